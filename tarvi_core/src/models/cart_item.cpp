/*
 * Normalises a product, a quantity and options into one order line, prices it, and converts it to
 * and from a JSON map. The four-argument constructor and fromMap both pass through lineData, which
 * cleans serial numbers and completes the discount, so fromMap only has to gather options. Totals
 * are not stored: they are computed on each call from the discounted unit price and the quantity.
 * toMap writes them out, but fromMap does not read them back.
 */
#include "models/cart_item.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

#include <boost/json/array.hpp>

#include <algorithm>
#include <cmath>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

std::optional<QString> trimmedNonBlank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(std::move(t));
}

// Trimmed, without blank or repeated entries, first occurrence kept.
QStringList cleanSerialNumbers(const QStringList& given)
{
    QStringList out;
    for (const QString& entry : given) {
        const QString t = entry.trimmed();
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    }
    return out;
}

CartItemData lineData(Product product, double quantity, CourseType::Value course, CartItemOptions o)
{
    CartItemData d;
    // The product's price has to be read before the next statement moves the product away.
    d.unitPriceTtc = o.customUnitPriceTtc.value_or(product.priceTtc());
    d.product = std::move(product);
    d.quantity = quantity;
    d.discountPercent = o.discountPercent;
    d.discountAmount = o.discountAmount;
    d.discountType = o.discountType;
    d.serialNumber = trimmedNonBlank(o.serialNumber);
    d.serialNumbers = cleanSerialNumbers(o.serialNumbers);
    // A single number "B" with the list "A" gives "B", "A". With the list "A", "B" the order
    // stays, and serialNumber() then answers "A".
    if (d.serialNumber && !d.serialNumbers.contains(*d.serialNumber))
        d.serialNumbers.prepend(*d.serialNumber);
    d.variantId = o.variantId;
    d.variantLabel = std::move(o.variantLabel);
    d.lotId = o.lotId;
    d.lotNumber = std::move(o.lotNumber);
    d.note = std::move(o.note);
    d.selectedModifiers = std::move(o.selectedModifiers);
    d.course = course;
    d.sentToKitchenQty = o.sentToKitchenQty;
    d.isHeld = o.isHeld;
    d.seatNumber = o.seatNumber;
    d.vatRateOverride = o.vatRateOverride;
    d.isComp = o.isComp;
    d.compReason = std::move(o.compReason);
    d.lineId = std::move(o.lineId);

    // Each discount form is completed from the other, so that both are always on the line.
    if (d.discountType == DiscountType::amount) {
        // An amount of 5 on a price of 20 gives 25 percent; 30 on 20 is held at 100. The price
        // test avoids dividing by zero. When both forms are given they are kept even if they
        // disagree, and discountType decides which one sets the price.
        if (d.discountAmount > 0 && d.discountPercent == 0 && d.unitPriceTtc > 0)
            d.discountPercent = std::clamp(d.discountAmount / d.unitPriceTtc * 100.0, 0.0, 100.0);
    } else if (d.discountPercent > 0 && d.discountAmount == 0) {
        // 25 percent of 20 gives an amount of 5, per unit and not for the whole quantity.
        d.discountAmount = d.unitPriceTtc * d.discountPercent / 100.0;
    }
    return d;
}

// The modifiers held as JSON text; any unreadable part gives none. The line's own writer puts
// "is_default" as a boolean, which the modifier reader takes only as 1 or 0.
QList<ProductModifier> readModifiers(const bj::value* raw)
{
    const auto decoded = json::decodedJson(raw);
    if (!decoded || !decoded->is_array())
        return {};
    QList<ProductModifier> out;
    try {
        for (const auto& element : decoded->get_array()) {
            const auto* map = element.if_object();
            // One entry that is not an object drops the whole list, including the modifiers
            // already read. A MalformedRecord thrown while reading an entry has the same effect.
            if (!map)
                return {};
            // The source is const, so the flag is rewritten in a copy.
            bj::object normalized = *map;
            if (const auto* b = normalized.if_contains("is_default"); b && b->is_bool())
                normalized["is_default"] = std::int64_t(b->get_bool() ? 1 : 0);
            out.append(ProductModifier::fromMap(normalized));
        }
    } catch (const json::MalformedRecord&) {
        return {};
    }
    return out;
}

// A list, or a non-blank text holding the JSON of one; each entry's text form.
QStringList readSerialNumbers(const bj::value* raw)
{
    // Declared at function level because listValue may point into it until the loop below has
    // finished.
    std::optional<bj::value> decoded;
    if (raw && raw->is_string() && !json::textForm(*raw).trimmed().isEmpty())
        decoded = json::decodedJson(raw);
    const bj::value* listValue = (raw && raw->is_array()) ? raw : (decoded ? &*decoded : nullptr);
    QStringList out;
    if (!listValue || !listValue->is_array())
        return out;
    // Null entries are skipped; numbers and other values are kept as their text form.
    for (const auto& element : listValue->get_array())
        if (!element.is_null())
            out.append(json::textForm(element));
    return cleanSerialNumbers(out);
}

} // namespace

CartItem::CartItem(Product product, double quantity, CourseType::Value course, CartItemOptions options)
    : SharedRecord(lineData(std::move(product), quantity, course, std::move(options)))
{
}

CartItem CartItem::fromMap(const bj::object& map, const Product& product)
{
    CartItemOptions o;
    o.discountType = json::enumFrom(map, "discount_type", DiscountType::fromString);

    Product lineProduct = product;
    // The price including VAT is the fixed point when the rate changes: 120 at a rate of 10 gives
    // 120 / 1.10, about 109.09 excluding VAT. The tolerance keeps a tiny rounding difference in
    // the stored rate from replacing the product.
    if (const auto rate = json::optStrictReal(map, "vat_rate"); rate && std::abs(*rate - product.vatRate()) > 0.001) {
        const double priceHt = *rate == 0.0 ? product.priceTtc() : product.priceTtc() / (1.0 + *rate / 100.0);
        lineProduct = product.copyWith({.priceHt = priceHt, .vatRate = *rate});
    }
    o.vatRateOverride = json::optStrictReal(map, "vat_rate_override");
    o.selectedModifiers = readModifiers(json::field(map, "modifiers_json"));

    // The identifying fields from here to the serial numbers are looked up under a snake_case and
    // a camelCase key; toMap writes the snake_case one.
    o.lineId = json::optTrimmedText(json::field(map, "line_id", "lineId"));
    o.serialNumber = json::optTrimmedText(json::field(map, "serial_number", "serialNumber"));
    o.variantId = json::lenientInt(json::field(map, "variant_id", "variantId"));
    o.variantLabel = json::optTrimmedText(json::field(map, "variant_label", "variantLabel"));
    o.lotId = json::lenientInt(json::field(map, "lot_id", "lotId"));
    o.lotNumber = json::optTrimmedText(json::field(map, "lot_number", "lotNumber"));
    o.serialNumbers = readSerialNumbers(json::field(map, "serial_numbers", "serialNumbers"));

    const double quantity = json::strictReal(map, "quantity", 1.0);
    // When absent this stays empty, and lineData takes the price of lineProduct, that is, after
    // any change of rate above.
    o.customUnitPriceTtc = json::optStrictReal(map, "unit_price_ttc");
    o.discountPercent = json::strictReal(map, "discount_percent", 0.0);
    // A missing discount figure reads as 0, which is the value lineData treats as "to be
    // completed" from the other form.
    o.discountAmount = json::strictReal(map, "discount_amount", 0.0);
    o.sentToKitchenQty = json::strictReal(map, "sent_to_kitchen_qty", 0.0);
    if (const auto seat = json::optStrictInt(map, "seat_number"))
        o.seatNumber = json::saturatedInt(*seat);

    o.note = json::optText(map, "note");
    o.compReason = json::optText(map, "comp_reason");
    const auto course = json::enumFrom(map, "course", CourseType::fromString);
    o.isHeld = json::flag(map, "is_held");
    o.isComp = json::flag(map, "is_comp");
    return CartItem(std::move(lineProduct), quantity, course, std::move(o));
}

bj::object CartItem::toMap() const
{
    const auto& d = data();
    const auto& p = d.product;
    bj::object m;
    // Thirty is the number of keys when every optional one is written.
    m.reserve(30);
    // A blank line id, variant label or lot number leaves its key out altogether.
    if (const auto lineId = trimmedNonBlank(d.lineId))
        m["line_id"] = json::toValue(*lineId);
    m["product_id"] = std::int64_t(p.id());
    m["product_ref"] = json::toValue(p.ref());
    m["product_label"] = json::toValue(p.label());
    m["product_category"] = json::toValue(p.category());
    m["quantity"] = d.quantity;
    m["unit_price_ttc"] = d.unitPriceTtc;
    m["discount_percent"] = d.discountPercent;
    m["discount_amount"] = d.discountAmount;
    m["discount_type"] = json::toValue(memberName(d.discountType));
    m["total_ttc"] = totalTtc();
    m["total_ht"] = totalHt();
    m["total_vat"] = totalVat();
    // This is the effective rate, so an override shows here as well as under "vat_rate_override",
    // and the rate matches the totals just written.
    m["vat_rate"] = effectiveVatRate();
    // Written as a number, whereas "is_held" and "is_comp" are written as booleans.
    m["is_service"] = std::int64_t(p.isService());
    m["serial_number"] = json::toValue(serialNumber());
    if (const QStringList serials = effectiveSerialNumbers(); !serials.isEmpty()) {
        bj::array list;
        for (const QString& s : serials)
            list.push_back(json::toValue(s));
        m["serial_numbers"] = std::move(list);
    }
    if (d.variantId)
        m["variant_id"] = std::int64_t(*d.variantId);
    if (const auto label = trimmedNonBlank(d.variantLabel))
        m["variant_label"] = json::toValue(*label);
    if (d.lotId)
        m["lot_id"] = std::int64_t(*d.lotId);
    if (const auto lot = trimmedNonBlank(d.lotNumber))
        m["lot_number"] = json::toValue(*lot);
    m["note"] = json::toValue(d.note);
    m["course"] = json::toValue(memberName(d.course));
    m["sent_to_kitchen_qty"] = d.sentToKitchenQty;
    m["is_held"] = d.isHeld;
    // Unlike the variant and lot ids, the seat key is always present, with null for no seat.
    m["seat_number"] = d.seatNumber ? bj::value(std::int64_t(*d.seatNumber)) : bj::value(nullptr);
    m["vat_rate_override"] = json::toValue(d.vatRateOverride);
    m["is_comp"] = d.isComp;
    m["comp_reason"] = json::toValue(d.compReason);
    bj::array modifiers;
    modifiers.reserve(std::size_t(d.selectedModifiers.size()));
    for (const auto& modifier : d.selectedModifiers)
        modifiers.push_back(modifier.toMap());
    m["modifiers_json"] = json::toValue(json::serializeToQString(modifiers));
    return m;
}

double CartItem::effectiveVatRate() const
{
    return data().vatRateOverride.value_or(data().product.vatRate());
}

double CartItem::unitPriceDiscountedTtc() const
{
    const auto& d = data();
    // Tested first, so a complimentary line costs 0 even when its price is negative.
    if (d.isComp)
        return 0.0;
    // Must come before the clamp below: std::clamp is undefined when its upper bound is less than
    // its lower one, as a negative price would make it.
    if (d.unitPriceTtc < 0)
        return d.unitPriceTtc;
    if (d.discountType == DiscountType::percentage)
        return d.unitPriceTtc * (1.0 - d.discountPercent / 100.0);
    // An amount of 30 on a price of 20 gives 0, not -10, and a negative amount cannot raise the
    // price above 20.
    return std::clamp(d.unitPriceTtc - d.discountAmount, 0.0, d.unitPriceTtc);
}

double CartItem::totalTtc() const
{
    // Nothing is rounded here or in the two totals derived from it, so rounding is left to the
    // caller.
    return unitPriceDiscountedTtc() * data().quantity;
}

double CartItem::totalHt() const
{
    const double rate = effectiveVatRate();
    // 110 at a rate of 10 gives 100 excluding VAT, which leaves 10 for totalVat().
    return rate > 0 ? totalTtc() / (1.0 + rate / 100.0) : totalTtc();
}

double CartItem::totalVat() const
{
    // Taken as a difference rather than from the rate, so that the two parts add up to the total
    // including VAT.
    return totalTtc() - totalHt();
}

std::optional<QString> CartItem::serialNumber() const
{
    // lineData puts any single number into the list, so for a line it built an empty list means
    // there is no serial number at all.
    if (!data().serialNumbers.isEmpty())
        return data().serialNumbers.first();
    return data().serialNumber;
}

QStringList CartItem::effectiveSerialNumbers() const
{
    // Cleaning again changes nothing for a list that came through lineData.
    if (!data().serialNumbers.isEmpty())
        return cleanSerialNumbers(data().serialNumbers);
    if (const auto single = trimmedNonBlank(data().serialNumber))
        return {*single};
    return {};
}
