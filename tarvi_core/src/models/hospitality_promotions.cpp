/*
 * Reads combo menus and pricing rules from JSON maps into shared records. Each reader fills a data
 * struct and moves it into its record, and a combo reads its slots through the slot reader, so one
 * malformed slot fails the whole combo. Slots and days can arrive as JSON text or as a real list,
 * and one helper settles which is used.
 */
#include "models/hospitality_promotions.h"

#include "json/lenient.h"

#include <boost/json/array.hpp>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// Day numbers and slot product ids: an integer as is, anything else a decimal integer text,
// 0 when it is not one (so that the range filters drop it).
qint64 dayOrId(const bj::value& element)
{
    // A JSON null becomes a null pointer here and so ends as 0, which the filters of both callers
    // drop.
    return json::lenientInt(element.is_null() ? nullptr : &element).value_or(0);
}

// The 64-bit number goes through saturatedInt because a plain cast would wrap: 4294967297 would
// become 1.
int strictCount(const bj::object& map, std::string_view key, qint64 fallback)
{
    return json::saturatedInt(json::strictInt(map, key, fallback));
}

// The list held as JSON text under `textKey` when that is a non-blank text, else the list under
// `listKey`. A text that is not the JSON of a list gives none, and `listKey` is then ignored.
std::optional<bj::array> listFromTextOrList(const bj::object& map, std::string_view textKey, std::string_view listKey)
{
    if (const auto* raw = json::field(map, textKey); raw && raw->is_string()) {
        const auto& s = raw->get_string();
        // Only the blank test trims. A text of spaces falls through to `listKey`, while "{}" is
        // decoded, is not a list and ends the search with none.
        if (!QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().isEmpty()) {
            auto decoded = json::parseJson(std::string_view(s.data(), s.size()));
            if (!decoded || !decoded->is_array())
                return std::nullopt;
            // The decoded document is local, so its array can be moved out; the list below belongs
            // to the caller's map and is copied.
            return std::move(decoded->get_array());
        }
    }
    if (const auto* list = json::field(map, listKey); list && list->is_array())
        return list->get_array();
    return std::nullopt;
}

} // namespace

ComboSlot ComboSlot::fromMap(const bj::object& map)
{
    ComboSlotData d;
    d.name = json::text(map, "name");
    d.allowedCategory = json::text(map, "allowed_category");
    if (const auto* ids = json::field(map, "allowed_product_ids")) {
        if (!ids->is_array())
            throw json::MalformedRecord("allowed_product_ids", "a list");
        // Order and duplicates are kept: [12, "7", 0, "x", 12] gives 12, 7, 12.
        for (const auto& element : ids->get_array())
            if (const qint64 id = dayOrId(element); id > 0)
                d.allowedProductIds.append(id);
    }
    // Passing the member as its own fallback leaves the struct's initialiser as the single place
    // for the default.
    d.quantity = strictCount(map, "quantity", d.quantity);
    d.isRequired = json::isNotSwitchedOff(json::field(map, "is_required"));
    return ComboSlot(std::move(d));
}

ComboMenu ComboMenu::fromMap(const bj::object& map)
{
    ComboMenuData d;
    d.id = json::text(map, "id");
    d.name = json::text(map, "name");
    d.category = json::text(map, "category");
    d.priceTtc = json::strictReal(map, "price_ttc", d.priceTtc);
    d.vatRate = json::strictReal(map, "vat_rate", d.vatRate);
    d.imagePath = json::text(map, "image_path");
    d.colorHex = json::text(map, "color_hex");
    d.isActive = json::isNotSwitchedOff(json::field(map, "is_active"));
    d.description = json::text(map, "description");
    if (const auto list = listFromTextOrList(map, "slots_json", "slots")) {
        d.comboSlots.reserve(qsizetype(list->size()));
        for (const auto& element : *list)
            if (const auto* slot = element.if_object())
                d.comboSlots.append(ComboSlot::fromMap(*slot));
    }
    return ComboMenu(std::move(d));
}

PricingRule PricingRule::fromMap(const bj::object& map)
{
    PricingRuleData d;
    d.id = json::text(map, "id");
    d.name = json::text(map, "name");
    // Days outside the range are dropped one by one without failing the rule: [1, "3", 8, null]
    // gives 1 and 3.
    if (const auto list = listFromTextOrList(map, "days_json", "days_of_week")) {
        for (const auto& element : *list)
            if (const qint64 day = dayOrId(element); day >= 1 && day <= 7)
                d.daysOfWeek.append(int(day));
    }
    d.discountType = json::text(map, "discount_type");
    d.discountValue = json::strictReal(map, "discount_value", d.discountValue);
    d.targetScope = json::text(map, "target_scope");
    d.targetCategory = json::text(map, "target_category");
    // This stays optional, so a product id of 0 remains distinct from having no target product.
    d.targetProductId = json::lenientInt(map, "target_product_id");
    d.startTime = json::text(map, "start_time");
    d.endTime = json::text(map, "end_time");
    d.isActive = json::isNotSwitchedOff(json::field(map, "is_active"));
    d.priority = strictCount(map, "priority", d.priority);
    return PricingRule(std::move(d));
}
