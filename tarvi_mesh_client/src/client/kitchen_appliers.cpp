/*
 * Applies kitchen events to the held tickets and collects the announcements they cause.
 * applyOrderCallingUpdate falls through to applyKitchenOrderBumped, which hands whole tickets to
 * replaceOrderAndNotifyReady and single lines to applyKitchenItemToggled. Edits are made on a
 * local copy of the list, which is moved back once complete, so a return before that point leaves
 * the data as it was. Ready announcements compare the status before and after, so a ticket that
 * was already ready is not announced again unless the caller forces it.
 */
#include "client/kitchen_appliers.h"

#include "json/lenient.h"

#include <boost/json/array.hpp>

#include <algorithm>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace KitchenAppliers {

namespace {

KitchenStatus::Value statusFrom(const QString& text)
{
    return KitchenStatus::fromString(QStringView(text));
}

KitchenOrderItem withStatus(const KitchenOrderItem& item, KitchenStatus::Value status, const QDateTime& now)
{
    return item.copyWith(status, status == KitchenStatus::ready ? std::optional(now) : std::nullopt);
}

// Held ids are compared as they are; the payload's id has been trimmed.
qsizetype indexOfId(const QList<KitchenOrder>& orders, const QString& id)
{
    for (qsizetype i = 0; i < orders.size(); ++i)
        if (orders[i].id() == id)
            return i;
    return -1;
}

// Alerts are keyed by trimmed table id, so the id is trimmed here too. A ticket without a table
// has no alert to clear.
void clearReadyAlertWhenDone(SatelliteData& data, const KitchenOrder& order)
{
    const auto status = order.status();
    if ((status == KitchenStatus::served || status == KitchenStatus::cancelled) && order.tableId())
        data.readyAlertTableIds.remove(order.tableId()->trimmed());
}

// The station a bump is for; none when the payload names none or every station.
std::optional<KitchenStation::Value> bumpStation(const bj::object& payload)
{
    const auto text = json::optTrimmedText(payload, "station");
    if (!text || text->compare(u"all", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const auto station = KitchenStation::fromString(QStringView(*text));
    // Text that fromString maps to all also means no station, so callers only have to test whether
    // the optional is set.
    return station == KitchenStation::all ? std::nullopt : std::optional(station);
}

bool concernsStation(const KitchenOrder& order, KitchenStation::Value station)
{
    // A ticket without lines concerns every station, since nothing in it can rule one out.
    // Otherwise its resolved station or a single matching line is enough.
    if (order.items().isEmpty() || order.resolvedStation() == station)
        return true;
    for (const auto& item : order.items())
        if (item.station() == station)
            return true;
    return false;
}

} // namespace

void replaceOrderAndNotifyReady(
    SatelliteData& data, const KitchenOrder& order, bool forceEmitReady, ApplyEffects& effects)
{
    if (order.id().isEmpty())
        return;
    QList<KitchenOrder> orders = data.kitchenOrders;
    const qsizetype i = indexOfId(orders, order.id());
    // Read before the slot is overwritten; afterwards the earlier status is gone and a ticket
    // turning ready could not be told from one that already was.
    const bool wasReady = i >= 0 && orders[i].status() == KitchenStatus::ready;
    if (i >= 0)
        orders[i] = order;
    else
        orders.append(order);
    data.kitchenOrders = std::move(orders);
    clearReadyAlertWhenDone(data, order);
    if (forceEmitReady || (!wasReady && order.status() == KitchenStatus::ready))
        effects.readyOrders.append(order);
}

void applyKitchenOrderNew(SatelliteData& data, const bj::object& payload, ApplyEffects& effects)
{
    const bj::object* record = json::objectAt(payload, "order");
    KitchenOrder order = KitchenOrder::fromMap(record ? *record : payload);
    // Unlike indexOfId, this applier trims both sides, so a held id with stray spaces still
    // matches and is replaced rather than doubled.
    const QString id = order.id().trimmed();
    if (id.isEmpty())
        return;

    QList<KitchenOrder> orders = data.kitchenOrders;
    qsizetype found = -1;
    for (qsizetype i = 0; i < orders.size() && found < 0; ++i)
        if (orders[i].id().trimmed() == id)
            found = i;

    bool heldReady = false;
    if (found >= 0) {
        const KitchenOrder& held = orders[found];
        heldReady = held.status() == KitchenStatus::ready;
        // Without this, a ticket sent with only its header would wipe the lines already on the
        // display.
        if (order.items().isEmpty() && !held.items().isEmpty())
            order = order.copyWith(held.items());
        orders[found] = order;
        // Walks from the end so that a removal does not shift the indexes still to be visited, and
        // stops above the slot just written. With ids 7, 8, 7 and found 0, index 2 is removed and
        // 7, 8 remain.
        for (qsizetype i = orders.size() - 1; i > found; --i)
            if (orders[i].id().trimmed() == id)
                orders.removeAt(i);
    } else {
        orders.append(order);
    }
    data.kitchenOrders = std::move(orders);

    if (found < 0)
        effects.newOrders.append(order);
    // Independent of the test above: an unknown ticket that arrives already ready goes into both
    // lists.
    if (order.status() == KitchenStatus::ready && !heldReady)
        effects.readyOrders.append(order);
}

void applyKitchenOrderBumped(
    SatelliteData& data, const bj::object& payload, const QDateTime& now, ApplyEffects& effects)
{
    if (const auto deleted = json::optTrimmedText(payload, "deleted_order_id")) {
        QList<KitchenOrder> orders = data.kitchenOrders;
        // Removes every ticket with this id, whereas the other paths of this function change one.
        // An id that is not held removes nothing.
        orders.removeIf([&](const KitchenOrder& o) { return o.id() == *deleted; });
        data.kitchenOrders = std::move(orders);
        return;
    }
    if (const bj::object* record = json::objectAt(payload, "order")) {
        replaceOrderAndNotifyReady(data, KitchenOrder::fromMap(*record), false, effects);
        return;
    }
    const auto statusText = json::optTrimmedText(payload, "status");
    // Must come before the whole-ticket path below: a line toggle may carry order_id and status as
    // well, and would otherwise change every line of the ticket.
    if (statusText && json::optTrimmedText(payload, "item_id")) {
        applyKitchenItemToggled(data, payload, now, effects);
        return;
    }
    const auto orderId = json::optTrimmedText(payload, "order_id");
    if (!orderId || !statusText)
        return;
    const auto bumpStatus = statusFrom(*statusText);
    const auto station = bumpStation(payload);

    QList<KitchenOrder> orders = data.kitchenOrders;
    const qsizetype i = indexOfId(orders, *orderId);
    if (i < 0)
        return;
    // Kept as a value because the station check, the derived status and the ready test all need
    // the ticket as it was, even after its slot is overwritten.
    const KitchenOrder old = orders[i];
    if (station && !concernsStation(old, *station))
        return; // for another display

    QList<KitchenOrderItem> items = old.items();
    // Without a station every line takes the status. With one, lines of other stations keep
    // theirs, so one display does not finish another's work.
    for (auto& item : items)
        if (!station || item.station() == *station)
            item = withStatus(item, bumpStatus, now);

    // Three sources in order of precedence: the master's order_status, then the status derived
    // from the updated lines for a station bump, then the bumped status itself. So a bump to ready
    // with no station and no order_status makes the ticket ready too. The derivation must follow
    // the loop above, as it reads the new line statuses.
    KitchenStatus::Value status = bumpStatus;
    if (const auto orderStatus = json::optTrimmedText(payload, "order_status"))
        status = statusFrom(*orderStatus);
    else if (station)
        status = deriveOrderStatusFromItems(items, old.status());

    const KitchenOrder bumped = old.copyWith(std::move(items), status);
    orders[i] = bumped;
    data.kitchenOrders = std::move(orders);
    clearReadyAlertWhenDone(data, bumped);
    if (old.status() != KitchenStatus::ready && status == KitchenStatus::ready)
        effects.readyOrders.append(bumped);
}

void applyKitchenItemToggled(
    SatelliteData& data, const bj::object& payload, const QDateTime& now, ApplyEffects& effects)
{
    const auto itemId = json::optTrimmedText(payload, "item_id");
    const auto statusText = json::optTrimmedText(payload, "status");
    if (!itemId || !statusText)
        return;
    const auto lineStatus = statusFrom(*statusText);
    const auto orderId = json::optTrimmedText(payload, "order_id");

    QList<KitchenOrder> orders = data.kitchenOrders;
    // Without order_id the search covers all tickets and the first one holding the line wins. A
    // ticket that matches order_id but lacks the line does not end the search, and finding no line
    // at all changes nothing.
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const KitchenOrder old = orders[i];
        if (orderId && old.id() != *orderId)
            continue;
        QList<KitchenOrderItem> items = old.items();
        const auto line = std::find_if(
            items.begin(), items.end(), [&](const KitchenOrderItem& item) { return item.id() == *itemId; });
        if (line == items.end())
            continue;
        *line = withStatus(*line, lineStatus, now);

        const auto orderStatus = json::optTrimmedText(payload, "order_status");
        const auto status = orderStatus ? statusFrom(*orderStatus) : deriveOrderStatusFromItems(items, old.status());
        const KitchenOrder toggled = old.copyWith(std::move(items), status);
        orders[i] = toggled;
        // The local list is moved from here on, so the return below is what keeps the loop from
        // reading it again.
        data.kitchenOrders = std::move(orders);
        if (old.status() != KitchenStatus::ready && status == KitchenStatus::ready)
            effects.readyOrders.append(toggled);
        return;
    }
}

void applyKitchenOrderRecalled(SatelliteData& data, const bj::object& payload, ApplyEffects& effects)
{
    // This path can still append to effects.readyOrders, when the ticket sent is ready and the
    // held one was not. The order_id path below leaves the effects alone.
    if (const bj::object* record = json::objectAt(payload, "order")) {
        replaceOrderAndNotifyReady(data, KitchenOrder::fromMap(*record), false, effects);
        return;
    }
    const auto orderId = json::optTrimmedText(payload, "order_id");
    if (!orderId)
        return;
    QList<KitchenOrder> orders = data.kitchenOrders;
    const qsizetype i = indexOfId(orders, *orderId);
    if (i < 0)
        return;
    // Absent means back to preparing; a blank status reads as any unrecognised text does.
    const bj::value* statusValue = json::field(payload, "status");
    const auto status = statusValue ? statusFrom(json::textForm(*statusValue).trimmed()) : KitchenStatus::preparing;

    QList<KitchenOrderItem> items = orders[i].items();
    // A recall reaches every line whatever its station, so that lines and ticket end with the same
    // status.
    for (auto& item : items)
        item = item.copyWith(status);
    orders[i] = orders[i].copyWith(std::move(items), status);
    data.kitchenOrders = std::move(orders);
}

void applyOrderCallingUpdate(SatelliteData& data, const bj::value& payload, const QDateTime& now, ApplyEffects& effects)
{
    const bj::object* map = payload.if_object();
    if (!map)
        return;
    // The list is parsed in full before it is assigned, so a malformed ticket throws with the held
    // list intact. A kitchen_orders value that is not an array falls through to the next rules.
    if (const bj::value* list = json::field(*map, "kitchen_orders"); list && list->is_array()) {
        data.kitchenOrders = KitchenOrder::listFromJson(list->get_array());
        return;
    }
    if (const bj::object* record = json::objectAt(*map, "order")) {
        replaceOrderAndNotifyReady(data, KitchenOrder::fromMap(*record), false, effects);
        return;
    }
    applyKitchenOrderBumped(data, *map, now, effects);
}

} // namespace KitchenAppliers
