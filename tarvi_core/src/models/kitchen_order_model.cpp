#include "models/kitchen_order_model.h"

#include "json/lenient.h"
#include "models/enum_alias.h"

#include <boost/json/array.hpp>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// Status and course: the reader of the value's text form, or of none.
KitchenStatus::Value readStatus(const bj::object& map)
{
    const auto t = json::optText(map, "status");
    return KitchenStatus::fromString(t ? std::optional<QStringView>(*t) : std::nullopt);
}

QStringList readModifiers(const bj::value* raw)
{
    QStringList out;
    const auto decoded = json::decodedJson(raw);
    if (!decoded || !decoded->is_array())
        return out;
    const auto& list = decoded->get_array();
    out.reserve(qsizetype(list.size()));
    for (const auto& e : list)
        out.append(json::textForm(e));
    return out;
}

bj::value modifiersText(const QStringList& modifiers)
{
    bj::array list;
    list.reserve(std::size_t(modifiers.size()));
    for (const auto& m : modifiers)
        list.push_back(json::toValue(m));
    return json::toValue(json::serializeToQString(list));
}

bj::value dateText(const std::optional<QDateTime>& dt)
{
    return dt ? json::toValue(json::isoDateTimeText(*dt)) : bj::value(nullptr);
}

} // namespace

KitchenOrderItem KitchenOrderItem::fromMap(const bj::object& map)
{
    KitchenOrderItemData d;
    d.id = json::text(map, "id");
    d.kitchenOrderId = json::text(map, "kitchen_order_id");
    d.productId = json::strictInt(map, "product_id", 0);
    d.productRef = json::text(map, "product_ref");
    d.productLabel = json::text(map, "product_label");
    d.quantity = json::strictReal(map, "quantity", 1.0);
    const auto course = json::optText(map, "course");
    d.course = CourseType::fromString(course ? std::optional<QStringView>(*course) : std::nullopt);
    d.status = readStatus(map);
    d.modifiers = readModifiers(json::field(map, "modifiers_json"));
    d.notes = json::optText(map, "notes");
    d.station = KitchenStation::fromString(json::text(map, "station"));
    d.preparedAt = json::optDateTime(map, "prepared_at");
    return KitchenOrderItem(std::move(d));
}

bj::object KitchenOrderItem::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(12);
    m["id"] = json::toValue(d.id);
    m["kitchen_order_id"] = json::toValue(d.kitchenOrderId);
    m["product_id"] = std::int64_t(d.productId);
    m["product_ref"] = json::toValue(d.productRef);
    m["product_label"] = json::toValue(d.productLabel);
    m["quantity"] = d.quantity;
    m["course"] = json::toValue(memberName(d.course));
    m["status"] = json::toValue(memberName(d.status));
    m["modifiers_json"] = modifiersText(d.modifiers);
    m["notes"] = json::toValue(d.notes);
    m["station"] = json::toValue(memberName(d.station));
    m["prepared_at"] = dateText(d.preparedAt);
    return m;
}

KitchenOrderItem KitchenOrderItem::copyWith(KitchenStatus::Value status,
                                            std::optional<QDateTime> preparedAt) const
{
    KitchenOrderItemData d = data();
    d.status = status;
    if (preparedAt)
        d.preparedAt = std::move(preparedAt);
    return KitchenOrderItem(std::move(d));
}

KitchenOrder KitchenOrder::fromMap(const bj::object& map)
{
    KitchenOrderData d;
    d.id = json::text(map, "id");
    d.orderNumber = json::text(map, "order_number", d.orderNumber);
    d.orderType = json::text(map, "order_type", d.orderType);
    d.tableId = json::optText(map, "table_id");
    d.tableName = json::optText(map, "table_name");
    d.floorName = json::optText(map, "floor_name");
    d.serverName = json::text(map, "server_name", d.serverName);
    d.createdAt = json::optDateTime(map, "created_at").value_or(QDateTime::currentDateTime());
    d.status = readStatus(map);
    if (const auto* items = json::field(map, "items"); items && items->is_array()) {
        const auto& list = items->get_array();
        d.items.reserve(qsizetype(list.size()));
        for (const auto& e : list)
            if (const auto* o = e.if_object())
                d.items.append(KitchenOrderItem::fromMap(*o));
    }
    d.tentNumber = json::optText(map, "tent_number");
    d.generalNotes = json::optText(map, "general_notes");
    d.guestCount = json::saturatedInt(json::strictInt(map, "guest_count", 0));
    if (const auto station = json::optText(map, "station"); station && !station->trimmed().isEmpty())
        d.station = KitchenStation::fromString(*station);
    d.isVoidNotice = json::flag(map, "is_void_notice");
    d.voidReason = json::optText(map, "void_reason");
    d.isPaid = json::flag(map, "is_paid");
    d.saleId = json::optText(map, "sale_id");
    if (const auto n = json::optStrictInt(map, "daily_call_number"))
        d.dailyCallNumber = json::saturatedInt(*n);
    d.showOnTv = json::flag(map, "show_on_tv");
    return KitchenOrder(std::move(d));
}

bj::object KitchenOrder::toMap() const
{
    const auto& d = data();
    bj::array items;
    items.reserve(std::size_t(d.items.size()));
    for (const auto& item : d.items)
        items.push_back(item.toMap());

    bj::object m;
    m.reserve(20);
    m["id"] = json::toValue(d.id);
    m["order_number"] = json::toValue(d.orderNumber);
    m["order_type"] = json::toValue(d.orderType);
    m["table_id"] = json::toValue(d.tableId);
    m["table_name"] = json::toValue(d.tableName);
    m["floor_name"] = json::toValue(d.floorName);
    m["server_name"] = json::toValue(d.serverName);
    m["created_at"] = json::toValue(json::isoDateTimeText(d.createdAt));
    m["status"] = json::toValue(memberName(d.status));
    m["items"] = std::move(items);
    m["tent_number"] = json::toValue(d.tentNumber);
    m["general_notes"] = json::toValue(d.generalNotes);
    m["guest_count"] = std::int64_t(d.guestCount);
    m["station"] = d.station ? json::toValue(memberName(*d.station)) : bj::value(nullptr);
    m["is_void_notice"] = d.isVoidNotice;
    m["void_reason"] = json::toValue(d.voidReason);
    m["is_paid"] = d.isPaid;
    m["sale_id"] = json::toValue(d.saleId);
    m["daily_call_number"] = d.dailyCallNumber ? bj::value(std::int64_t(*d.dailyCallNumber)) : bj::value(nullptr);
    m["show_on_tv"] = d.showOnTv;
    return m;
}

KitchenOrder KitchenOrder::copyWith(std::optional<QList<KitchenOrderItem>> items,
                                    std::optional<KitchenStatus::Value> status) const
{
    KitchenOrderData d = data();
    if (items)
        d.items = std::move(*items);
    if (status)
        d.status = *status;
    return KitchenOrder(std::move(d));
}

bool KitchenOrder::isDineIn() const
{
    return data().orderType == u"dineIn" || data().orderType == u"table";
}

bool KitchenOrder::isDineInCounter() const
{
    return isDineIn() && (!data().tableId || data().tableId->trimmed().isEmpty());
}

KitchenStation::Value KitchenOrder::resolvedStation() const
{
    const auto& d = data();
    if (d.station && *d.station != KitchenStation::all)
        return *d.station;
    if (d.items.isEmpty())
        return KitchenStation::all;
    const auto first = d.items.first().station();
    for (const auto& item : d.items)
        if (item.station() != first)
            return KitchenStation::all;
    return first;
}
