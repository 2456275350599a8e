/*
 * Turns the waiter payment settings into a JSON map and back, and hashes them for Qt's hashed
 * containers. Reading fills a plain data struct flag by flag and then wraps it in the record;
 * writing takes the wrapped data and emits one boolean per field. The defaults come from the
 * struct's initialisers, not from this code. A new field joins the defaulted operator== by itself,
 * but has to be added by hand to the reader and the writer.
 */
#include "models/restaurant/waiter_pay_config.h"

#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

WaiterPayConfig WaiterPayConfig::fromMap(const bj::object& map)
{
    WaiterPayConfigData d;
    // Each field is its own fallback: with "waiter_pay_allow_cash" absent the flag stays true,
    // with "waiter_pay_enabled" absent it stays false.
    d.waiterPayEnabled = json::configFlag(map, "waiter_pay_enabled", d.waiterPayEnabled);
    d.waiterPayAllowCash = json::configFlag(map, "waiter_pay_allow_cash", d.waiterPayAllowCash);
    d.waiterPayAllowCard = json::configFlag(map, "waiter_pay_allow_card", d.waiterPayAllowCard);
    d.waiterPayAllowMixed = json::configFlag(map, "waiter_pay_allow_mixed", d.waiterPayAllowMixed);
    d.waiterPayAutoPrintReceipt = json::configFlag(map, "waiter_pay_auto_print_receipt", d.waiterPayAutoPrintReceipt);
    d.waiterPayRequireOpenShift = json::configFlag(map, "waiter_pay_require_open_shift", d.waiterPayRequireOpenShift);
    // The older key is the default of the newer one, so an unreadable new value still defers to it.
    d.waiterPayEnableTips
        = json::configFlag(map, "waiter_pay_enable_tips", json::configFlag(map, "enable_tips", d.waiterPayEnableTips));
    d.waiterPayAllowAllWaiters = json::configFlag(map, "waiter_pay_allow_all_waiters", d.waiterPayAllowAllWaiters);
    return WaiterPayConfig(d);
}

bj::object WaiterPayConfig::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(8);
    m["waiter_pay_enabled"] = d.waiterPayEnabled;
    m["waiter_pay_allow_cash"] = d.waiterPayAllowCash;
    m["waiter_pay_allow_card"] = d.waiterPayAllowCard;
    m["waiter_pay_allow_mixed"] = d.waiterPayAllowMixed;
    m["waiter_pay_auto_print_receipt"] = d.waiterPayAutoPrintReceipt;
    m["waiter_pay_require_open_shift"] = d.waiterPayRequireOpenShift;
    // Only the newer key is written, so a map holding just "enable_tips": true comes back with
    // "waiter_pay_enable_tips": true.
    m["waiter_pay_enable_tips"] = d.waiterPayEnableTips;
    m["waiter_pay_allow_all_waiters"] = d.waiterPayAllowAllWaiters;
    return m;
}

size_t qHash(const WaiterPayConfig& config, size_t seed) noexcept
{
    const auto& d = config.data();
    return qHashMulti(seed, d.waiterPayEnabled, d.waiterPayAllowCash, d.waiterPayAllowCard, d.waiterPayAllowMixed,
        d.waiterPayAutoPrintReceipt, d.waiterPayRequireOpenShift, d.waiterPayEnableTips, d.waiterPayAllowAllWaiters);
}
