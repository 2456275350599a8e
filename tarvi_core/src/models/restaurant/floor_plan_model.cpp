/*
 * Converts floors and their tables between JSON and shared records. The two kinds are read
 * separately: a table carries its floor's id as plain text, and nothing here checks that such a
 * floor exists. Both readers start from a data struct holding the defaults, overwrite it key by
 * key and wrap it at the end. The writers use the same keys, with enums as member names.
 */
#include "models/restaurant/floor_plan_model.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// A waiter id: a number's integer part (so 12.0 is 12), else the text form as a decimal integer.
std::optional<qint64> waiterId(const bj::object& map, std::string_view key)
{
    // Numbers are handled apart from text so that a fractional form is cut to its integer part:
    // 12.7 gives 12. Text such as "12" takes the other path and also gives 12.
    const auto* v = json::field(map, key);
    if (v && json::isNumber(*v))
        return json::integerPart(*v);
    return json::lenientInt(v);
}

} // namespace

Floor Floor::fromMap(const bj::object& map)
{
    FloorData d;
    d.id = json::text(map, "id");
    // Passing the field as its own default keeps the struct's initializer when the key is missing;
    // the number fields below do the same.
    d.name = json::text(map, "name", d.name);
    d.orderIndex = json::strictInt32(map, "order_index", d.orderIndex);
    d.gridWidth = json::strictReal(map, "grid_width", d.gridWidth);
    d.gridHeight = json::strictReal(map, "grid_height", d.gridHeight);
    d.colorHex = json::optText(map, "color_hex");
    // An absent flag means active. Zero alone makes the floor inactive, so 2 or -1 also counts as
    // active.
    d.isActive = json::optStrictInteger(map, "is_active").value_or(1) != 0;
    return Floor(std::move(d));
}

bj::object Floor::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(7);
    m["id"] = json::toValue(d.id);
    m["name"] = json::toValue(d.name);
    m["order_index"] = std::int64_t(d.orderIndex);
    m["grid_width"] = d.gridWidth;
    m["grid_height"] = d.gridHeight;
    m["color_hex"] = json::toValue(d.colorHex);
    // Written as 1 or 0, not as a JSON boolean, because fromMap reads this key as an integer. A
    // floor read with 5 is therefore written with 1.
    m["is_active"] = std::int64_t(d.isActive ? 1 : 0);
    return m;
}

// Numeric fields other than the waiter ids use the strict readers, so one malformed number rejects
// the table, whereas an unknown word in an enum field falls back to that enum's default.
RestaurantTable RestaurantTable::fromMap(const bj::object& map)
{
    RestaurantTableData d;
    d.id = json::text(map, "id");
    d.floorId = json::text(map, "floor_id");
    d.numberOrName = json::text(map, "number_or_name", d.numberOrName);
    d.seats = json::strictInt32(map, "seats", d.seats);
    d.shape = json::enumFrom(map, "shape", TableShape::fromString);
    d.posX = json::strictReal(map, "pos_x", d.posX);
    d.posY = json::strictReal(map, "pos_y", d.posY);
    d.width = json::strictReal(map, "width", d.width);
    d.height = json::strictReal(map, "height", d.height);
    d.status = json::enumFrom(map, "status", TableStatus::fromString);
    d.activeOrderId = json::optText(map, "active_order_id");
    d.activeOrderNumber = json::optText(map, "active_order_number");
    d.waiterName = json::optText(map, "waiter_name");
    // The active and the assigned waiter are separate optionals, and neither is filled in from the
    // other.
    d.activeWaiterId = waiterId(map, "active_waiter_id");
    d.assignedWaiterId = waiterId(map, "assigned_waiter_id");
    d.assignedWaiterName = json::optText(map, "assigned_waiter_name");
    // Unlike a play session's start, a missing seating time is not replaced by the current time,
    // so a table does not appear freshly seated.
    d.seatedAt = json::optDateTime(map, "seated_at");
    d.totalAmount = json::strictReal(map, "total_amount", d.totalAmount);
    d.guestCount = json::strictInt32(map, "guest_count", d.guestCount);
    d.notes = json::optText(map, "notes");
    d.tableKind = json::enumFrom(map, "table_kind", TableKind::fromString);
    // The billing, rate and relay fields are read whatever the table kind is, so a dining table
    // holds them too; check `tableKind` before relying on them.
    d.billiardBillingMode = json::enumFrom(map, "billiard_billing_mode", BilliardBillingMode::fromString);
    d.hourlyRate = json::strictReal(map, "hourly_rate", d.hourlyRate);
    d.nightHourlyRate = json::strictReal(map, "night_hourly_rate", d.nightHourlyRate);
    d.perGameRate = json::strictReal(map, "per_game_rate", d.perGameRate);
    // Unknown wording gives `none`, yet the host and channel below are still kept, so a filled
    // host does not prove that a relay type is set.
    d.relayType = json::enumFrom(map, "relay_type", BilliardRelayType::fromString);
    d.relayHost = json::optText(map, "relay_host");
    d.relayChannel = json::strictInt32(map, "relay_channel", d.relayChannel);
    d.relayTriggerMode = json::enumFrom(map, "relay_trigger_mode", BilliardRelayTriggerMode::fromString);
    return RestaurantTable(std::move(d));
}

bj::object RestaurantTable::toMap() const
{
    const auto& d = data();
    bj::object m;
    // One slot for each of the 29 keys below; keep the number in step when adding a field.
    m.reserve(29);
    m["id"] = json::toValue(d.id);
    m["floor_id"] = json::toValue(d.floorId);
    m["number_or_name"] = json::toValue(d.numberOrName);
    m["seats"] = std::int64_t(d.seats);
    m["shape"] = json::toValue(memberName(d.shape));
    m["pos_x"] = d.posX;
    m["pos_y"] = d.posY;
    m["width"] = d.width;
    m["height"] = d.height;
    m["status"] = json::toValue(memberName(d.status));
    m["active_order_id"] = json::toValue(d.activeOrderId);
    m["active_order_number"] = json::toValue(d.activeOrderNumber);
    m["waiter_name"] = json::toValue(d.waiterName);
    // An id that arrived as the text "12" leaves as the number 12, since the record holds
    // integers.
    m["active_waiter_id"] = json::toValue(d.activeWaiterId);
    m["assigned_waiter_id"] = json::toValue(d.assignedWaiterId);
    m["assigned_waiter_name"] = json::toValue(d.assignedWaiterName);
    m["seated_at"] = json::toValue(d.seatedAt);
    m["total_amount"] = d.totalAmount;
    m["guest_count"] = std::int64_t(d.guestCount);
    m["notes"] = json::toValue(d.notes);
    m["table_kind"] = json::toValue(memberName(d.tableKind));
    m["billiard_billing_mode"] = json::toValue(memberName(d.billiardBillingMode));
    m["hourly_rate"] = d.hourlyRate;
    m["night_hourly_rate"] = d.nightHourlyRate;
    m["per_game_rate"] = d.perGameRate;
    m["relay_type"] = json::toValue(memberName(d.relayType));
    m["relay_host"] = json::toValue(d.relayHost);
    m["relay_channel"] = std::int64_t(d.relayChannel);
    m["relay_trigger_mode"] = json::toValue(memberName(d.relayTriggerMode));
    return m;
}
