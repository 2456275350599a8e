/*
 * Reads a catalog product from loosely typed JSON and writes it back under one fixed set of keys.
 * The reader fills a plain data struct, leaning on local helpers for alias keys, one-flags and
 * barcodes, then wraps it in a Product. Since the writer knows the primary keys alone, a rate read
 * from "tva_tx" comes out as "vat_rate". Copies with changes start from the existing data and do
 * not go through the reader's clean-up again.
 */
#include "models/product.h"

#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// A real under one of several keys: the first key holding a number wins; failing that, the
// text form of the first key holding anything is parsed; failing that, the fallback.
double aliasedReal(const bj::object& map, std::initializer_list<std::string_view> keys, double fallback)
{
    // Remembers the first non-numeric value met, for use when no key holds a number.
    const bj::value* firstPresent = nullptr;
    for (auto key : keys) {
        const auto* v = json::field(map, key);
        if (!v)
            continue;
        // A number under a later key beats text under an earlier one: "price_ht" as text "9.5"
        // with "price" as number 8 gives 8.0.
        if (json::isNumber(*v))
            return json::toReal(*v);
        if (!firstPresent)
            firstPresent = v;
    }
    // Just one text is tried: when it yields no number the fallback is returned, without looking
    // at text under the later keys.
    return json::lenientReal(firstPresent).value_or(fallback);
}

// The text must be exactly "1", so " 1" or "1.0" as text is false, while the numbers 1 and 1.0 are
// both true.
bool isOne(const bj::value* v)
{
    if (!v)
        return false;
    if (const auto* s = v->if_string())
        return *s == "1";
    return json::isNumber(*v) && json::toReal(*v) == 1.0;
}

std::optional<QString> readBarcode(const bj::object& map, std::string_view key)
{
    auto t = json::optTrimmedText(map, key);
    // The word "null" in any letter case counts as no barcode, so it is never kept as a code.
    if (t && t->compare(u"null", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return t;
}

} // namespace

Product Product::fromMap(const bj::object& map)
{
    ProductData d;
    d.id = json::lenientInt(map, "id").value_or(0);
    d.ref = json::text(map, "ref");
    d.label = json::text(map, "label");
    d.barcode = readBarcode(map, "barcode");
    d.priceTtc = json::lenientReal(map, "price_ttc").value_or(0.0);
    d.priceHt = aliasedReal(map, {"price_ht", "price"}, 0.0);
    d.vatRate = aliasedReal(map, {"vat_rate", "tva_tx"}, 20.0);
    d.costPriceHt = aliasedReal(map, {"cost_price_ht", "cost_price", "pmp"}, 0.0);
    d.stockReel = json::lenientReal(map, "stock_reel").value_or(0.0);
    // A numeric "is_service" decides alone, even a 0 beside "fk_product_type" 1, and its integer
    // part is stored unclamped, so 2 stays 2. Otherwise a 1 under either type key makes the
    // product a service.
    if (const auto* s = json::field(map, "is_service"); s && json::isNumber(*s))
        d.isService = json::integerPart(*s);
    else
        d.isService = (isOne(json::field(map, "fk_product_type")) || isOne(json::field(map, "type"))) ? 1 : 0;
    // The struct's own initializer is passed as the default, so a missing category keeps
    // "Général".
    d.category = json::text(map, "category", d.category);
    d.subcategory = json::optText(map, "subcategory");
    d.subsubcategory = json::optText(map, "subsubcategory");
    d.colorHex = json::optText(map, "color_hex");
    d.imagePath = resolveImagePath(json::optText(map, "image_path"));
    // Left optional, unlike the id above, so no supplier stays distinct from supplier 0.
    d.supplierId = json::lenientInt(map, "supplier_id");
    d.supplierName = json::optText(map, "supplier_name");
    d.warehouseId = json::lenientInt(map, "warehouse_id");
    d.kitchenStation = json::optText(map, "kitchen_station");
    d.defaultCourse = json::optText(map, "default_course");
    d.is86 = json::flag(map, "is_86");
    d.minStockAlert = json::lenientReal(map, "min_stock_alert").value_or(0.0);
    d.priceWholesale = json::lenientReal(map, "price_wholesale").value_or(0.0);
    d.packBarcode = readBarcode(map, "pack_barcode");
    d.packQty = json::lenientReal(map, "pack_qty").value_or(0.0);
    d.packPriceTtc = json::lenientReal(map, "pack_price_ttc").value_or(0.0);
    d.trackImei = json::flag(map, "track_imei");
    d.trackLots = json::flag(map, "track_lots");
    d.hasVariants = json::flag(map, "has_variants");
    return Product(std::move(d));
}

bj::object Product::toMap() const
{
    const auto& d = data();
    bj::object m;
    // Room for all the keys written below; a field added to the record needs a line here and one
    // in fromMap to survive a round trip.
    m.reserve(29);
    m["id"] = std::int64_t(d.id);
    m["ref"] = json::toValue(d.ref);
    m["label"] = json::toValue(d.label);
    m["barcode"] = json::toValue(d.barcode);
    m["price_ttc"] = d.priceTtc;
    m["price_ht"] = d.priceHt;
    m["vat_rate"] = d.vatRate;
    m["cost_price_ht"] = d.costPriceHt;
    m["stock_reel"] = d.stockReel;
    m["is_service"] = std::int64_t(d.isService);
    m["category"] = json::toValue(d.category);
    m["subcategory"] = json::toValue(d.subcategory);
    m["subsubcategory"] = json::toValue(d.subsubcategory);
    m["color_hex"] = json::toValue(d.colorHex);
    m["image_path"] = json::toValue(d.imagePath);
    m["supplier_id"] = json::toValue(d.supplierId);
    m["supplier_name"] = json::toValue(d.supplierName);
    m["warehouse_id"] = json::toValue(d.warehouseId);
    m["kitchen_station"] = json::toValue(d.kitchenStation);
    m["default_course"] = json::toValue(d.defaultCourse);
    m["is_86"] = d.is86;
    m["min_stock_alert"] = d.minStockAlert;
    m["price_wholesale"] = d.priceWholesale;
    m["pack_barcode"] = json::toValue(d.packBarcode);
    m["pack_qty"] = d.packQty;
    m["pack_price_ttc"] = d.packPriceTtc;
    m["track_imei"] = d.trackImei;
    m["track_lots"] = d.trackLots;
    m["has_variants"] = d.hasVariants;
    return m;
}

// Works on its own copy, so this product is left as it was. An engaged optional counts even when
// it holds 0.0 or false: `is86` set to false clears the flag. The two prices and the VAT rate are
// replaced independently; changing one does not recompute the others.
Product Product::copyWith(const ProductChanges& changes) const
{
    ProductData d = data();
    if (changes.label)
        d.label = *changes.label;
    if (changes.priceTtc)
        d.priceTtc = *changes.priceTtc;
    if (changes.priceHt)
        d.priceHt = *changes.priceHt;
    if (changes.vatRate)
        d.vatRate = *changes.vatRate;
    if (changes.stockReel)
        d.stockReel = *changes.stockReel;
    if (changes.is86)
        d.is86 = *changes.is86;
    return Product(std::move(d));
}

std::optional<QString> Product::resolveImagePath(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    QString trimmed = path->trimmed();
    // The prefix is tested after trimming, so leading blanks do not hide a placeholder path; the
    // comparison is case-sensitive.
    if (trimmed.isEmpty() || trimmed.startsWith(u"assets/images/products/"))
        return std::nullopt;
    return trimmed;
}
