#pragma once
// Appliers of the master's kitchen events: a new ticket, a bump (a status change, possibly for
// one station only, or a deletion), one line ticked, a recall and a calling-screen update. The
// kitchen commands and the outbox replay call the same functions with the master's answer, so
// local and remote changes follow one path.
//
// Every applier builds a new list and assigns it to `data.kitchenOrders` as a whole: a list
// handed out before never changes. A ticket object that cannot be read throws
// tarvi::json::MalformedRecord before anything is changed. Tickets to announce are appended to
// `effects.newOrders` (onNewKitchenOrder) and `effects.readyOrders` (onKitchenOrderReady);
// the appliers never notify. Payload texts are read as their text form, trimmed.

#include "client/satellite_data.h"

#include <QDateTime>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace KitchenAppliers {

/// "KITCHEN_ORDER_NEW": the ticket under "order" (or the payload itself) is inserted, or
/// replaces the held ticket of the same trimmed id (whose later duplicates are dropped); a
/// ticket that arrives without lines keeps the held lines. Announced as new when its id was not
/// held, as ready when it arrives ready and was not held ready.
void applyKitchenOrderNew(SatelliteData& data, const boost::json::object& payload, ApplyEffects& effects);

/// "KITCHEN_ORDER_BUMPED", first rule that applies: "deleted_order_id" removes the ticket;
/// "order" replaces the whole ticket; "item_id" with "status" is a line toggle; otherwise
/// "order_id" and "status" set the status of every line (or, with a "station", of the lines at
/// that station) and of the ticket ("order_status" when given, else derived from the lines for
/// a station bump). Lines bumped to ready are stamped with `now`. A station bump for a ticket
/// with no line at that station and of another station is ignored.
void applyKitchenOrderBumped(
    SatelliteData& data, const boost::json::object& payload, const QDateTime& now, ApplyEffects& effects);

/// "KITCHEN_ITEM_TOGGLED": the first line with "item_id" (in the ticket "order_id" when given)
/// gets "status" (stamped with `now` when ready); the ticket takes "order_status" when given,
/// else the status its lines give. Announced as ready when the ticket has just become ready.
void applyKitchenItemToggled(
    SatelliteData& data, const boost::json::object& payload, const QDateTime& now, ApplyEffects& effects);

/// "KITCHEN_ORDER_RECALLED": "order" replaces the whole ticket; otherwise the ticket "order_id"
/// and all its lines take "status" (`preparing` when absent). Nothing is announced.
void applyKitchenOrderRecalled(SatelliteData& data, const boost::json::object& payload, ApplyEffects& effects);

/// "ORDER_CALLING_UPDATE": "kitchen_orders" replaces the whole list (nothing announced);
/// "order" replaces one ticket; any other map is applied as a bump. A payload that is not a map
/// is ignored.
void applyOrderCallingUpdate(
    SatelliteData& data, const boost::json::value& payload, const QDateTime& now, ApplyEffects& effects);

/// Replaces the held ticket with the same id (exact) or appends it; a ticket without id is
/// ignored. A served or cancelled ticket clears its table's ready alert. Announced as ready when
/// `forceEmitReady` is set, or when it is ready and the held one was not.
void replaceOrderAndNotifyReady(
    SatelliteData& data, const KitchenOrder& order, bool forceEmitReady, ApplyEffects& effects);

} // namespace KitchenAppliers
