#pragma once
// Appliers of the master's catalog events: a product's stock, prices or label changed, or it was
// marked sold out ("86") or available again. Each builds a new product list and assigns it to
// `data.products` as a whole, so a list handed out before never changes. Nothing here fails:
// unknown products, unreadable numbers and missing keys only make an event change less.

#include "client/satellite_data.h"

#include <boost/json/object.hpp>

namespace CatalogAppliers {

/// "STOCK_UPDATED". When "refreshCatalog" or "refresh_catalog" is the boolean true, sets
/// `effects.refreshSnapshot` and changes nothing else. Otherwise every product matching the id
/// ("productId", then "product_id") or the trimmed "ref" takes the stock ("stockReel",
/// "newStock", "stock_reel"), prices ("priceTtc"/"price_ttc", "priceHt"/"price_ht") and label
/// that were given and readable; an event naming neither id nor reference is ignored.
void applyStockUpdated(SatelliteData& data, const boost::json::object& payload, ApplyEffects& effects);

/// "PRODUCT_86_UPDATED": every product with the id ("product_id", then "productId"; a positive
/// integer or its decimal text) becomes sold out when "is_86" or "is86" is true or 1, available
/// otherwise. The list is replaced only when a product matched.
void applyProduct86Updated(SatelliteData& data, const boost::json::object& payload);

} // namespace CatalogAppliers
