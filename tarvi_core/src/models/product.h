#pragma once
// One sellable item of the master till's catalog, as the satellite receives it in the snapshot.
// The kitchen display uses its label, ref, category, id and sold-out flag (`is86`); the other
// fields are carried so that the same record serves the master's other satellite kinds.

#include "models/shared_record.h"

#include <QString>
#include <boost/json/object.hpp>

#include <optional>

struct ProductData {
    qint64 id = 0;
    QString ref {};
    QString label {};
    std::optional<QString> barcode {};
    double priceTtc = 0.0;
    double priceHt = 0.0;
    double vatRate = 20.0; // percent
    double costPriceHt = 0.0;
    double stockReel = 0.0;
    qint64 isService = 0; // 0 or 1 as the master writes it
    QString category = QStringLiteral("Général");
    std::optional<QString> subcategory {};
    std::optional<QString> subsubcategory {};
    std::optional<QString> colorHex {};
    std::optional<QString> imagePath {};
    std::optional<qint64> supplierId {};
    std::optional<QString> supplierName {};
    std::optional<qint64> warehouseId {};
    std::optional<QString> kitchenStation {}; // as sent, not mapped to a station
    std::optional<QString> defaultCourse {}; // as sent, not mapped to a course
    bool is86 = false;
    double minStockAlert = 0.0;
    double priceWholesale = 0.0;
    std::optional<QString> packBarcode {};
    double packQty = 0.0;
    double packPriceTtc = 0.0;
    bool trackImei = false;
    bool trackLots = false;
    bool hasVariants = false;

    bool operator==(const ProductData&) const = default;
};

/// The fields `Product::copyWith` can replace; a field left empty keeps its value.
/// (Each member has an initializer so that designated initializers may name any subset.)
struct ProductChanges {
    std::optional<QString> label = std::nullopt;
    std::optional<double> priceTtc = std::nullopt;
    std::optional<double> priceHt = std::nullopt;
    std::optional<double> vatRate = std::nullopt;
    std::optional<double> stockReel = std::nullopt;
    std::optional<bool> is86 = std::nullopt;
};

class Product : public SharedRecord<ProductData> {
public:
    Product() = default;
    explicit Product(ProductData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a product; never fails: every field has a default, numbers may come as text and
    /// several fields have alias keys ("price", "tva_tx", "cost_price", "pmp", ...).
    static Product fromMap(const boost::json::object& map);
    /// The 29 fields under their primary keys, in field order; absent optionals as null.
    boost::json::object toMap() const;
    boost::json::object toJson() const { return toMap(); }

    Product copyWith(const ProductChanges& changes) const;

    /// Trimmed path, or none for a blank path or a bundled placeholder under
    /// "assets/images/products/".
    static std::optional<QString> resolveImagePath(const std::optional<QString>& path);

    qint64 id() const { return data().id; }
    TARVI_FIELD(ref, QString)
    TARVI_FIELD(label, QString)
    TARVI_FIELD(barcode, std::optional<QString>)
    double priceTtc() const { return data().priceTtc; }
    double priceHt() const { return data().priceHt; }
    double vatRate() const { return data().vatRate; }
    double costPriceHt() const { return data().costPriceHt; }
    double stockReel() const { return data().stockReel; }
    qint64 isService() const { return data().isService; }
    TARVI_FIELD(category, QString)
    TARVI_FIELD(subcategory, std::optional<QString>)
    TARVI_FIELD(subsubcategory, std::optional<QString>)
    TARVI_FIELD(colorHex, std::optional<QString>)
    TARVI_FIELD(imagePath, std::optional<QString>)
    std::optional<qint64> supplierId() const { return data().supplierId; }
    TARVI_FIELD(supplierName, std::optional<QString>)
    std::optional<qint64> warehouseId() const { return data().warehouseId; }
    TARVI_FIELD(kitchenStation, std::optional<QString>)
    TARVI_FIELD(defaultCourse, std::optional<QString>)
    bool is86() const { return data().is86; }
    double minStockAlert() const { return data().minStockAlert; }
    double priceWholesale() const { return data().priceWholesale; }
    TARVI_FIELD(packBarcode, std::optional<QString>)
    double packQty() const { return data().packQty; }
    double packPriceTtc() const { return data().packPriceTtc; }
    bool trackImei() const { return data().trackImei; }
    bool trackLots() const { return data().trackLots; }
    bool hasVariants() const { return data().hasVariants; }
};
