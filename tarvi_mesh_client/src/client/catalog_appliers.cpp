/*
 * Applies two catalog events to the product list in `data`. Both functions read their keys
 * leniently, work on a copy of the list, swap matching products for `copyWith` results and move
 * the copy back. A stock event can instead ask for a new snapshot through `effects`, and then the
 * list stays as it is.
 */
#include "client/catalog_appliers.h"

#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

namespace CatalogAppliers {

namespace {

// A missing key arrives as a null pointer and counts as false, as does the text "true".
bool isBooleanTrue(const bj::value* v)
{
    const bool* b = v ? v->if_bool() : nullptr;
    return b && *b;
}

} // namespace

void applyStockUpdated(SatelliteData& data, const bj::object& payload, ApplyEffects& effects)
{
    // Only the boolean asks for a refresh; 1 does not.
    if (isBooleanTrue(json::field(payload, "refreshCatalog"))
        || isBooleanTrue(json::field(payload, "refresh_catalog"))) {
        effects.refreshSnapshot = true;
        return;
    }
    const auto productId = json::lenientInt(json::field(payload, "productId", "product_id"));
    const QString ref = json::text(payload, "ref").trimmed();
    if (!productId && ref.isEmpty())
        return;

    // `field` is given two names here, so the third spelling needs its own lookup.
    const bj::value* stock = json::field(payload, "stockReel", "newStock");
    if (!stock)
        stock = json::field(payload, "stock_reel");
    const ProductChanges changes {
        .label = json::optText(payload, "label"),
        .priceTtc = json::lenientReal(json::field(payload, "priceTtc", "price_ttc")),
        .priceHt = json::lenientReal(json::field(payload, "priceHt", "price_ht")),
        .stockReel = json::lenientReal(stock),
    };

    QList<Product> products = data.products;
    for (auto& product : products)
        if ((productId && product.id() == *productId) || (!ref.isEmpty() && product.ref() == ref))
            product = product.copyWith(changes);
    data.products = std::move(products);
}

void applyProduct86Updated(SatelliteData& data, const bj::object& payload)
{
    const auto productId = json::lenientInt(json::field(payload, "product_id", "productId"));
    if (!productId || *productId <= 0)
        return;
    const bool soldOut = json::flag(payload, "is_86") || json::flag(payload, "is86");

    QList<Product> products = data.products;
    bool matched = false;
    // Writing through this loop detaches the copy, so `data.products` keeps its old content until
    // the move below.
    for (auto& product : products) {
        if (product.id() != *productId)
            continue;
        product = product.copyWith({.is86 = soldOut});
        matched = true;
    }
    if (matched)
        data.products = std::move(products);
}

} // namespace CatalogAppliers
