// Settings, visual identity, floor plan, menu options, billiard sessions and the waiter's ready
// alert. The open tabs live in venue_open_tabs.cpp.
#include "client/venue_appliers.h"

#include "client/kitchen_appliers.h"
#include "models/hospitality_promotions.h"
#include "json/lenient.h"

#include <algorithm>
#include <array>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace VenueAppliers {

namespace {

constexpr std::array<std::string_view, 3> kKioskFlagKeys {
    "kiosk_tpe_enabled", "kiosk_allow_counter_pay", "kiosk_require_tent_number"};
// These lists decide which settings a snapshot may change: mergedSettings copies nothing outside
// them, so a new setting has to be added here as well as to its config class.
constexpr std::array<std::string_view, 4> kTableAccessKeys {"waiter_table_access_mode", "allow_open_unassigned_tables",
    "hide_other_waiters_amounts", "allow_manager_override_locked_table"};
constexpr std::array<std::string_view, 8> kWaiterPayKeys {"waiter_pay_enabled", "waiter_pay_allow_cash",
    "waiter_pay_allow_card", "waiter_pay_allow_mixed", "waiter_pay_auto_print_receipt", "waiter_pay_require_open_shift",
    "waiter_pay_enable_tips", "waiter_pay_allow_all_waiters"};

/// The keys of `keys` that `snapshot` carries, written over `current`; none when it carries none.
template<std::size_t N>
std::optional<bj::object> mergedSettings(
    bj::object current, const bj::object& snapshot, const std::array<std::string_view, N>& keys)
{
    // Tells "nothing to change" apart from "merged", so that the callers skip rebuilding their
    // config when the snapshot carries none of the keys. With only "waiter_pay_enabled" present,
    // the result is that new value plus the other settings exactly as `current` held them.
    bool any = false;
    for (const auto key : keys) {
        if (const auto* v = json::field(snapshot, key)) {
            current[key] = *v;
            any = true;
        }
    }
    return any ? std::optional<bj::object>(std::move(current)) : std::nullopt;
}

// Elements that are not objects are skipped, so the result can be shorter than `list`: an object,
// a 5 and another object give two records. An exception from `reader` leaves before anything is
// returned, so a caller that assigns the result keeps its old list whole.
template<typename Record, typename Reader> QList<Record> readObjects(const bj::array& list, Reader reader)
{
    QList<Record> out;
    out.reserve(qsizetype(list.size()));
    for (const auto& element : list)
        if (const auto* map = element.if_object())
            out.append(reader(*map));
    return out;
}

/// `list` with `record` in place of the first record of the same id, or appended.
template<typename Record> QList<Record> replacedOrAppended(QList<Record> list, const Record& record)
{
    // `list` is the function's own copy, and the non-const begin() detaches it from shared data,
    // so the caller's list stays as it was until the result is assigned. The search stops at the
    // first match; a later record with the same id is left in place.
    const auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.id() == record.id(); });
    if (it != list.end())
        *it = record;
    else
        list.append(record);
    return list;
}

} // namespace

// --- snapshot steps ---

void applyKioskFlags(const bj::object& snapshot)
{
    for (const auto key : kKioskFlagKeys)
        static_cast<void>(json::flag(snapshot, key));
}

void applyTableAccess(SatelliteData& data, const bj::object& snapshot)
{
    // The held settings make a round trip through their map, so toMap and fromMap must agree on
    // the key names for untouched settings to survive. The new config is complete before it is
    // assigned; if fromMap throws, the held one remains.
    if (const auto merged = mergedSettings(data.tableAccessConfig.toMap(), snapshot, kTableAccessKeys))
        data.tableAccessConfig = TableAccessConfig::fromMap(*merged);
}

void applyWaiterPay(SatelliteData& data, const bj::object& snapshot)
{
    if (const auto merged = mergedSettings(data.waiterPayConfig.toMap(), snapshot, kWaiterPayKeys))
        data.waiterPayConfig = WaiterPayConfig::fromMap(*merged);
}

void applyKioskAutoReset(const bj::object& snapshot)
{
    // Only a JSON number is read here; a numeric text is passed over, as an absent key is.
    if (const auto* v = json::field(snapshot, "kiosk_auto_reset_seconds"); v && json::isNumber(*v))
        static_cast<void>(json::integerPart(*v));
}

void applyVisualIdentity(SatelliteData& data, const bj::object& snapshot, ApplyEffects& effects)
{
    const auto* identity = json::objectAt(snapshot, "visual_identity");
    if (!identity)
        return;
    // fromMap finishes before the assignment starts, so a throw leaves the held identity intact.
    // Catching it here lets the snapshot steps that follow still run. Other exception types pass
    // through.
    try {
        data.visualIdentity = RestaurantVisualIdentity::fromMap(*identity);
    } catch (const json::MalformedRecord& e) {
        effects.logLines.append(QStringLiteral("visual_identity parse error: ") + QString::fromUtf8(e.what()));
    }
}

// Although no floor is stored, reading them has an effect: a malformed floor throws and so keeps
// the later steps of the snapshot, the tables among them, from being applied.
void applyFloors(const bj::object& snapshot)
{
    // The floors are only checked for readability, so their display order does not matter here.
    if (const auto* floors = json::listAt(snapshot, "floors"))
        static_cast<void>(readObjects<Floor>(
            *floors, [](const bj::object& floor) { return Floor::fromMap(normalizeBoolInts(floor, {"is_active"})); }));
}

void applyTables(SatelliteData& data, const bj::object& snapshot)
{
    // An empty list clears the tables, while a missing one keeps them. All records are read before
    // the assignment, so one malformed table leaves the previous plan complete instead of half
    // replaced.
    if (const auto* tables = json::listAt(snapshot, "tables"))
        data.tables = readObjects<RestaurantTable>(*tables, &RestaurantTable::fromMap);
}

void applyModifierGroups(const bj::object& snapshot)
{
    if (const auto* groups = json::listAt(snapshot, "modifier_groups"))
        static_cast<void>(parseModifierGroups(*groups));
}

void applyBilliardSessions(SatelliteData& data, const bj::object& snapshot)
{
    if (const auto* sessions = json::listAt(snapshot, "billiard_sessions"))
        data.billiardSessions = readObjects<BilliardSession>(*sessions, &BilliardSession::fromMap);
}

void applyCombosAndPricing(const bj::object& snapshot)
{
    if (const auto* combos = json::listAt(snapshot, "combo_menus"))
        static_cast<void>(readObjects<ComboMenu>(*combos, &ComboMenu::fromMap));
    if (const auto* rules = json::listAt(snapshot, "pricing_rules"))
        static_cast<void>(readObjects<PricingRule>(*rules, &PricingRule::fromMap));
}

// --- event handlers ---

void applyVisualIdentityUpdated(SatelliteData& data, const bj::object& payload, ApplyEffects& effects)
{
    // The identity is read first: when it throws, neither the held identity nor
    // `effects.mediaManifest` has changed. There is no guard as in applyVisualIdentity, so the
    // exception reaches the caller.
    data.visualIdentity = RestaurantVisualIdentity::fromMap(payload);
    if (const auto* manifest = json::listAt(payload, "media_manifest"))
        effects.mediaManifest = *manifest;
}

void applyTableUpdated(
    SatelliteData& data, const bj::value& payload, const std::function<void(const bj::object&)>& applySnapshot)
{
    const auto* map = payload.if_object();
    if (!map)
        return;
    // This test has to come before the single-table reading: a payload holding both a "tables"
    // list and an "id" would otherwise be taken for one table.
    if (json::listAt(*map, "floors") || json::listAt(*map, "tables")) {
        applySnapshot(*map);
        return;
    }
    const auto* nested = json::objectAt(*map, "table");
    // Both branches are existing objects, so this binds to part of `payload` without copying it.
    // {"table": {"id": "T4"}} and {"id": "T4"} therefore lead to the same update.
    const auto& tableMap = nested ? *nested : *map;
    if (json::text(tableMap, "id").isEmpty())
        return;
    // Read before anything is changed, so a malformed record leaves both the table list and the
    // ready alerts untouched.
    const auto table = RestaurantTable::fromMap(tableMap);
    data.tables = replacedOrAppended(data.tables, table);
    // Only the change to free ends the alert; an update with another status keeps the table
    // flagged.
    if (table.status() == TableStatus::free)
        data.readyAlertTableIds.remove(table.id());
}

void applyModifiersUpdated(const bj::value& payload)
{
    // Both accepted shapes end in the same parse, whose result is dropped; what remains is that an
    // unreadable group throws.
    if (const auto* groups = payload.if_array()) {
        static_cast<void>(parseModifierGroups(*groups));
    } else if (const auto* map = payload.if_object()) {
        if (const auto* listed = json::listAt(*map, "modifier_groups"))
            static_cast<void>(parseModifierGroups(*listed));
    }
}

void applyBilliardUpdated(SatelliteData& data, const bj::value& payload)
{
    // A bare list is the complete set of sessions, so an empty one clears them.
    if (const auto* sessions = payload.if_array()) {
        data.billiardSessions = readObjects<BilliardSession>(*sessions, &BilliardSession::fromMap);
        return;
    }
    const auto* map = payload.if_object();
    if (!map)
        return;
    // The full list takes precedence: an object with both "billiard_sessions" and "session"
    // replaces everything, and its single session is not looked at.
    if (const auto* sessions = json::listAt(*map, "billiard_sessions")) {
        data.billiardSessions = readObjects<BilliardSession>(*sessions, &BilliardSession::fromMap);
        return;
    }
    const auto* nested = json::objectAt(*map, "session");
    const auto& sessionMap = nested ? *nested : *map;
    if (json::text(sessionMap, "id").isEmpty())
        return;
    data.billiardSessions = replacedOrAppended(data.billiardSessions, BilliardSession::fromMap(sessionMap));
}

void applyWaiterTableReadyAlert(
    SatelliteData& data, const bj::object& payload, const QDateTime& now, ApplyEffects& effects)
{
    // The flag is set before any ticket is handled, so it stays even if reading the "order" object
    // below throws. An alert without a table id still goes on to announce a ticket.
    const QString tableId = json::optTrimmedText(payload, "table_id").value_or(QString());
    if (!tableId.isEmpty())
        data.readyAlertTableIds.insert(tableId);

    // A full "order" object wins over "order_id", which is not consulted when both are present.
    if (const auto* order = json::objectAt(payload, "order")) {
        KitchenAppliers::replaceOrderAndNotifyReady(data, KitchenOrder::fromMap(*order), true, effects);
        return;
    }

    const QString orderId = json::optTrimmedText(payload, "order_id").value_or(QString());
    if (!orderId.isEmpty()) {
        // Edited as a copy and moved back, so that a reader of the earlier list keeps seeing it
        // unchanged.
        auto orders = data.kitchenOrders;
        const auto held
            = std::find_if(orders.begin(), orders.end(), [&](const KitchenOrder& o) { return o.id() == orderId; });
        if (held != orders.end()) {
            *held = held->copyWith(std::nullopt, KitchenStatus::ready);
            // Must precede the move below, because `held` points into the list that is moved away.
            effects.readyOrders.append(*held);
            data.kitchenOrders = std::move(orders);
            return;
        }
    }

    // The board learns that the table is ready without holding its ticket: announce a stand-in
    // that is never added to the tickets.
    effects.readyOrders.append(KitchenOrder(KitchenOrderData {
        .id = orderId.isEmpty() ? QStringLiteral("alert_") + QString::number(now.toMSecsSinceEpoch()) : orderId,
        .orderNumber = json::text(payload, "order_number", QStringLiteral("#PRETS")),
        .orderType = QStringLiteral("dineIn"),
        .tableId = tableId.isEmpty() ? std::nullopt : std::optional<QString>(tableId),
        .tableName = json::optText(payload, "table_name"),
        .serverName = json::text(payload, "waiter_name", QStringLiteral("Cuisine")),
        .createdAt = now,
        .status = KitchenStatus::ready,
    }));
}

// --- shared steps ---

QList<ModifierGroup> parseModifierGroups(const bj::array& groups)
{
    // Groups and modifiers are read by nested readObjects calls, so a single malformed modifier
    // throws through both levels and no group is returned.
    return readObjects<ModifierGroup>(groups, [](const bj::object& source) {
        // Everything below reads from this normalized copy, not from `source`, so
        // ModifierGroup::fromMap gets "is_required" as 1 or 0 where a boolean was sent.
        const auto group = normalizeBoolInts(source, {"is_required"});
        // Stays empty when the group has no "modifiers" list; the group itself is still returned.
        QList<ProductModifier> modifiers;
        if (const auto* listed = json::listAt(group, "modifiers"))
            modifiers = readObjects<ProductModifier>(*listed, [](const bj::object& modifier) {
                return ProductModifier::fromMap(normalizeBoolInts(modifier, {"is_default"}));
            });
        return ModifierGroup::fromMap(group, std::move(modifiers));
    });
}

bj::object normalizeBoolInts(const bj::object& map, std::initializer_list<std::string_view> keys)
{
    // Works on a copy, since `map` belongs to the caller. Absent keys are not added and values of
    // other kinds stay as they are: {"is_default": true} becomes {"is_default": 1}, whereas
    // {"is_default": "yes"} is returned unchanged.
    bj::object out = map;
    for (const auto key : keys)
        if (auto* v = out.if_contains(key); v && v->is_bool())
            *v = std::int64_t(v->get_bool() ? 1 : 0);
    return out;
}

} // namespace VenueAppliers
