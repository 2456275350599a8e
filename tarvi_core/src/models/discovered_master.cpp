/*
 * Converts a discovered master between its JSON form and the shared record. Reading fills a plain
 * data struct whose initialisers act as the defaults, then moves it into the record. The time of
 * discovery comes from the caller, so the "discovered_at" that toJson writes is not read back.
 */
#include "models/discovered_master.h"

#include "json/lenient.h"

namespace json = tarvi::json;

DiscoveredMasterPos DiscoveredMasterPos::fromJson(
    const boost::json::object& map, const QString& fallbackAddress, const QDateTime& now)
{
    DiscoveredMasterPosData d;
    d.ip = json::optTrimmedText(map, "ip").value_or(fallbackAddress);
    // The 8089 repeats the initialiser of `port` in the header, so a new default has to be changed
    // in both places.
    d.port = json::saturatedInt(json::lenientInt(map, "port").value_or(8089));
    if (const auto name = json::optTrimmedText(map, "store_name"))
        d.storeName = *name;
    d.masterHwid = json::text(map, "master_hwid", d.masterHwid);
    d.tenantSlug = json::text(map, "tenant_slug", d.tenantSlug);
    // Only the JSON boolean true sets this flag; the number 1 or the text "true" leaves it false.
    const auto* pairing = json::field(map, "pairing_code_required");
    d.pairingCodeRequired = pairing && pairing->is_bool() && pairing->get_bool();
    d.currencySymbol = json::text(map, "currency_symbol", d.currencySymbol);
    d.version = json::text(map, "version", d.version);
    d.discoveredAt = now;
    return DiscoveredMasterPos(std::move(d));
}

boost::json::object DiscoveredMasterPos::toJson() const
{
    const auto& d = data();
    boost::json::object o;
    o["ip"] = json::toValue(d.ip);
    o["port"] = d.port;
    o["store_name"] = json::toValue(d.storeName);
    o["master_hwid"] = json::toValue(d.masterHwid);
    o["tenant_slug"] = json::toValue(d.tenantSlug);
    o["pairing_code_required"] = d.pairingCodeRequired;
    o["currency_symbol"] = json::toValue(d.currencySymbol);
    o["version"] = json::toValue(d.version);
    o["discovered_at"] = json::toValue(json::localDateTimeText(d.discoveredAt));
    return o;
}
