/*
 * Reads kitchen tickets and their lines from JSON, writes them back and answers questions about
 * them. A list read opens a string pool, then each ticket looks up its keys once and reads its
 * lines through the line reader. Records are not edited in place: copyWith copies the data,
 * changes it and wraps it in a new record. The ticket's stored status and the status derived from
 * its lines are separate, and nothing here keeps them in step.
 */
#include "models/kitchen_order_model.h"

#include "models/enum_alias.h"
#include "json/lenient.h"
#include "json/string_pool.h"

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// These values index kItemKeys, so both must keep the same order; swapping two entries in only one
// of them would silently read the wrong field. The last member sizes the array, and a name left
// out there would leave an empty key at the end.
enum ItemKey {
    kItemId,
    kItemOrderId,
    kItemProductId,
    kItemProductRef,
    kItemProductLabel,
    kItemQuantity,
    kItemCourse,
    kItemStatus,
    kItemModifiers,
    kItemNotes,
    kItemStation,
    kItemPreparedAt,
    kItemKeyCount
};
constexpr std::array<std::string_view, kItemKeyCount> kItemKeys {"id", "kitchen_order_id", "product_id", "product_ref",
    "product_label", "quantity", "course", "status", "modifiers_json", "notes", "station", "prepared_at"};

// Paired by position with kOrderKeys, under the same rule as the line keys above.
enum OrderKey {
    kId,
    kOrderNumber,
    kOrderType,
    kTableId,
    kTableName,
    kFloorName,
    kServerName,
    kCreatedAt,
    kStatus,
    kItems,
    kTentNumber,
    kGeneralNotes,
    kGuestCount,
    kStation,
    kIsVoidNotice,
    kVoidReason,
    kIsPaid,
    kSaleId,
    kDailyCallNumber,
    kShowOnTv,
    kOrderKeyCount
};
constexpr std::array<std::string_view, kOrderKeyCount> kOrderKeys {"id", "order_number", "order_type", "table_id",
    "table_name", "floor_name", "server_name", "created_at", "status", "items", "tent_number", "general_notes",
    "guest_count", "station", "is_void_notice", "void_reason", "is_paid", "sale_id", "daily_call_number", "show_on_tv"};

// Keeps "no value" apart from an empty text, which sharedText's plain QString cannot express.
std::optional<QString> optSharedText(const bj::value* v)
{
    return v ? std::optional<QString>(json::sharedText(v)) : std::nullopt;
}

// Takes the modifiers as JSON text or as an already decoded value. A text that is a plain list of
// strings takes the short route with shared strings; other text is parsed in full, and its
// elements are turned into text. Anything that is not a list gives no modifiers and does not fail
// the line.
QStringList readModifiers(const bj::value* raw)
{
    QStringList out;
    if (!raw)
        return out;
    if (const auto* s = raw->if_string()) {
        if (const auto plain = json::plainStringList(std::string_view(s->data(), s->size()))) {
            out.reserve(qsizetype(plain->size));
            for (std::size_t i = 0; i < plain->size; ++i)
                out.append(json::sharedText(plain->items[i]));
            return out;
        }
        // Other small documents are parsed into a stack buffer.
        unsigned char buffer[1024];
        // `decoded` allocates from this resource, so the buffer and `mr` must be declared before
        // it and outlive it. A document that needs more than the 1024 bytes continues on the heap.
        bj::monotonic_resource mr(buffer, sizeof buffer);
        boost::system::error_code ec;
        const bj::value decoded = bj::parse(*s, ec, &mr);
        if (ec || !decoded.is_array())
            return out;
        const auto& list = decoded.get_array();
        out.reserve(qsizetype(list.size()));
        for (const auto& e : list)
            out.append(json::textForm(e));
        return out;
    }
    const auto decoded = json::decodedJson(raw);
    if (!decoded || !decoded->is_array())
        return out;
    for (const auto& e : decoded->get_array())
        out.append(json::textForm(e));
    return out;
}

// The modifiers go out as one text that holds a JSON list, not as a nested array, which is the
// form the string branch of readModifiers takes.
bj::value modifiersText(const QStringList& modifiers)
{
    bj::array list;
    list.reserve(std::size_t(modifiers.size()));
    for (const auto& m : modifiers)
        list.push_back(json::toValue(m));
    return json::toValue(json::serializeToQString(list));
}

} // namespace

KitchenOrderItem KitchenOrderItem::fromMap(const bj::object& map)
{
    const json::Fields f(map, kItemKeys);
    KitchenOrderItemData d;
    d.id = json::text(f[kItemId]);
    d.kitchenOrderId = json::sharedText(f[kItemOrderId]);
    // A missing product id becomes 0 and a missing quantity becomes 1.0, so a line without a
    // quantity counts as one item.
    d.productId = json::optStrictInt(f[kItemProductId], f.key(kItemProductId)).value_or(0);
    d.productRef = json::sharedText(f[kItemProductRef]);
    d.productLabel = json::sharedText(f[kItemProductLabel]);
    d.quantity = json::optStrictReal(f[kItemQuantity], f.key(kItemQuantity)).value_or(1.0);
    d.course = json::enumFrom(f[kItemCourse], CourseType::fromString);
    d.status = json::enumFrom(f[kItemStatus], KitchenStatus::fromString);
    d.modifiers = readModifiers(f[kItemModifiers]);
    d.notes = optSharedText(f[kItemNotes]);
    // A line without a station reads as the empty text, hence the hot kitchen.
    d.station = f[kItemStation] ? json::enumFrom(f[kItemStation], KitchenStation::fromString)
                                : KitchenStation::fromString(QStringView());
    d.preparedAt = json::optDateTime(f[kItemPreparedAt]);
    return KitchenOrderItem(std::move(d));
}

// Enumerations are written by member name and rely on the alias tables to be read again:
// `coldKitchen` goes out as "coldKitchen" and matches the alias "coldkitchen". Without that row it
// would come back as `hotKitchen`.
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
    m["prepared_at"] = json::toValue(d.preparedAt);
    return m;
}

// Leaving out `preparedAt` keeps the old time, so this method cannot clear it: a line set back
// from `ready` to `preparing` still carries its earlier time.
KitchenOrderItem KitchenOrderItem::copyWith(KitchenStatus::Value status, std::optional<QDateTime> preparedAt) const
{
    KitchenOrderItemData d = data();
    d.status = status;
    if (preparedAt)
        d.preparedAt = std::move(preparedAt);
    return KitchenOrderItem(std::move(d));
}

KitchenOrder KitchenOrder::fromMap(const bj::object& map)
{
    const json::Fields f(map, kOrderKeys);
    KitchenOrderData d;
    d.id = json::sharedText(f[kId]); // shared with its lines' kitchen_order_id
    d.orderNumber = json::sharedText(f[kOrderNumber], d.orderNumber);
    d.orderType = json::sharedText(f[kOrderType], d.orderType);
    d.tableId = optSharedText(f[kTableId]);
    d.tableName = optSharedText(f[kTableName]);
    d.floorName = optSharedText(f[kFloorName]);
    d.serverName = json::sharedText(f[kServerName], d.serverName);
    // Because the fallback is the clock, reading the same map twice without a usable time can give
    // two records whose data differ.
    if (auto created = json::optDateTime(f[kCreatedAt]))
        d.createdAt = std::move(*created);
    else
        d.createdAt = QDateTime::currentDateTime();
    d.status = json::enumFrom(f[kStatus], KitchenStatus::fromString);
    if (const auto* items = f[kItems]; items && items->is_array()) {
        const auto& list = items->get_array();
        d.items.reserve(qsizetype(list.size()));
        for (const auto& e : list)
            if (const auto* o = e.if_object())
                d.items.append(KitchenOrderItem::fromMap(*o));
    }
    d.tentNumber = json::optText(f[kTentNumber]);
    d.generalNotes = json::optText(f[kGeneralNotes]);
    d.guestCount = json::saturatedInt(json::optStrictInt(f[kGuestCount], f.key(kGuestCount)).value_or(0));
    // A blank station stays none, unlike on a line, where a missing one gives the hot kitchen.
    // That lets resolvedStation look at the lines instead.
    if (const auto station = json::optText(f[kStation]); station && !station->trimmed().isEmpty())
        d.station = KitchenStation::fromString(*station);
    d.isVoidNotice = json::isFlagTrue(f[kIsVoidNotice]);
    d.voidReason = json::optText(f[kVoidReason]);
    d.isPaid = json::isFlagTrue(f[kIsPaid]);
    d.saleId = json::optText(f[kSaleId]);
    // Kept optional so that no call number differs from 0, whereas a missing guest count simply
    // becomes 0.
    if (const auto n = json::optStrictInt(f[kDailyCallNumber], f.key(kDailyCallNumber)))
        d.dailyCallNumber = json::saturatedInt(*n);
    d.showOnTv = json::isFlagTrue(f[kShowOnTv]);
    return KitchenOrder(std::move(d));
}

// `pool` is not used by name, but its lifetime has to span the loop for the texts to be shared. An
// exception from one ticket leaves this method, so a single malformed line loses the whole list.
QList<KitchenOrder> KitchenOrder::listFromJson(const bj::array& list)
{
    const json::StringPoolScope pool;
    QList<KitchenOrder> orders;
    orders.reserve(qsizetype(list.size()));
    for (const auto& e : list)
        if (const auto* o = e.if_object())
            orders.append(fromMap(*o));
    return orders;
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
    m["created_at"] = json::toValue(d.createdAt);
    m["status"] = json::toValue(memberName(d.status));
    m["items"] = std::move(items);
    m["tent_number"] = json::toValue(d.tentNumber);
    m["general_notes"] = json::toValue(d.generalNotes);
    m["guest_count"] = std::int64_t(d.guestCount);
    // Both branches must have the type bj::value, hence the explicit null. The key is written even
    // when the ticket has no station.
    m["station"] = d.station ? json::toValue(memberName(*d.station)) : bj::value(nullptr);
    m["is_void_notice"] = d.isVoidNotice;
    m["void_reason"] = json::toValue(d.voidReason);
    m["is_paid"] = d.isPaid;
    m["sale_id"] = json::toValue(d.saleId);
    m["daily_call_number"] = d.dailyCallNumber ? bj::value(std::int64_t(*d.dailyCallNumber)) : bj::value(nullptr);
    m["show_on_tv"] = d.showOnTv;
    return m;
}

// None keeps the current lines, while an empty list removes them all. New lines do not change the
// status; a caller who wants it to follow passes the result of deriveOrderStatusFromItems.
KitchenOrder KitchenOrder::copyWith(
    std::optional<QList<KitchenOrderItem>> items, std::optional<KitchenStatus::Value> status) const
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

// Only the table id decides: a blank id counts as no table, even when a table name is present.
bool KitchenOrder::isDineInCounter() const
{
    return isDineIn() && (!data().tableId || data().tableId->trimmed().isEmpty());
}

// Two lines for `bar` give `bar`; one for `bar` and one for `grill` give `all`, as does a ticket
// without lines. Cancelled lines count here, unlike in deriveOrderStatusFromItems.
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

// One pass gathers four facts about the lines that are not cancelled. Served and ready give
// `ready`, ready and pending give `preparing`, and held and pending give the fallback.
KitchenStatus::Value deriveOrderStatusFromItems(const QList<KitchenOrderItem>& items, KitchenStatus::Value fallback)
{
    bool any = false, allServed = true, allReadyOrServed = true, anyStarted = false;
    for (const auto& item : items) {
        const auto s = item.status();
        if (s == KitchenStatus::cancelled)
            continue;
        any = true;
        allServed = allServed && s == KitchenStatus::served;
        allReadyOrServed = allReadyOrServed && (s == KitchenStatus::ready || s == KitchenStatus::served);
        anyStarted
            = anyStarted || s == KitchenStatus::preparing || s == KitchenStatus::ready || s == KitchenStatus::served;
    }
    // This test must come first: with no line counted, `allServed` is still true from its start
    // value, and a fully cancelled ticket would read as served.
    if (!any)
        return fallback;
    // Tested before `allReadyOrServed`, which is also true when every counted line is served and
    // would otherwise give `ready`.
    if (allServed)
        return KitchenStatus::served;
    if (allReadyOrServed)
        return KitchenStatus::ready;
    return anyStarted ? KitchenStatus::preparing : fallback;
}
