#pragma once
// One line of an open tab on the master till: a product, a quantity, the unit price including
// VAT (TTC), a discount, and the kitchen and service details of the line. The line computes its
// own totals including VAT, excluding VAT (HT) and the VAT itself. The kitchen display shows no
// open tab; the shared client keeps the lines for the master's other satellite kinds.

#include "models/course_type.h"
#include "models/discount_type.h"
#include "models/product.h"
#include "models/restaurant/product_modifier_model.h"
#include "models/shared_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <boost/json/object.hpp>

#include <optional>

/// The optional constructor parameters of a CartItem, named at the call site:
/// `CartItem(product, 2, CourseType::main, {.discountPercent = 25})`.
struct CartItemOptions {
    std::optional<double> customUnitPriceTtc = std::nullopt; // default: the product's priceTtc
    double discountPercent = 0.0;
    double discountAmount = 0.0;
    DiscountType::Value discountType = DiscountType::percentage;
    std::optional<QString> serialNumber = std::nullopt; // trimmed; blank means none
    QStringList serialNumbers = {};
    std::optional<qint64> variantId = std::nullopt;
    std::optional<QString> variantLabel = std::nullopt;
    std::optional<qint64> lotId = std::nullopt;
    std::optional<QString> lotNumber = std::nullopt;
    std::optional<QString> note = std::nullopt;
    QList<ProductModifier> selectedModifiers = {};
    double sentToKitchenQty = 0.0;
    bool isHeld = false;
    std::optional<int> seatNumber = std::nullopt;
    std::optional<double> vatRateOverride = std::nullopt;
    bool isComp = false;
    std::optional<QString> compReason = std::nullopt;
    std::optional<QString> lineId = std::nullopt;
};

struct CartItemData {
    Product product {};
    double quantity = 1.0;
    double unitPriceTtc = 0.0;
    double discountPercent = 0.0;
    double discountAmount = 0.0;
    DiscountType::Value discountType = DiscountType::percentage;
    std::optional<QString> serialNumber {};
    QStringList serialNumbers {};
    std::optional<qint64> variantId {};
    std::optional<QString> variantLabel {};
    std::optional<qint64> lotId {};
    std::optional<QString> lotNumber {};
    std::optional<QString> note {};
    QList<ProductModifier> selectedModifiers {};
    CourseType::Value course = CourseType::main;
    double sentToKitchenQty = 0.0;
    bool isHeld = false;
    std::optional<int> seatNumber {};
    std::optional<double> vatRateOverride {};
    bool isComp = false;
    std::optional<QString> compReason {};
    std::optional<QString> lineId {};

    bool operator==(const CartItemData&) const = default;
};

class CartItem : public SharedRecord<CartItemData> {
public:
    CartItem() = default;
    /// Builds a line. The serial numbers are trimmed, blank and repeated entries dropped, and the
    /// single serial number (trimmed, blank meaning none) put first when the list lacks it.
    /// Discount completion: an `amount` discount with no percentage gets the matching percentage
    /// (clamped to 0..100) when the unit price is above 0; a `percentage` discount with no amount
    /// gets the matching amount per unit.
    CartItem(Product product, double quantity, CourseType::Value course, CartItemOptions options = {});

    /// Reads a line of an open tab; the caller supplies its product. A "vat_rate" that differs
    /// from the product's by more than 0.001 replaces the product by a copy at that rate (with
    /// its price excluding VAT recomputed). Unreadable "modifiers_json" gives no modifiers.
    /// "quantity" (default 1.0), "unit_price_ttc" (default: the product's price), the discounts,
    /// "sent_to_kitchen_qty", "seat_number", "vat_rate" and "vat_rate_override" must be numbers;
    /// throws tarvi::json::MalformedRecord otherwise.
    static CartItem fromMap(const boost::json::object& map, const Product& product);
    /// The line with its totals, keys in the documented order; "modifiers_json" holds the JSON
    /// text of the modifiers' maps.
    boost::json::object toMap() const;
    boost::json::object toJson() const { return toMap(); }

    /// The VAT override when there is one, else the product's rate (percent).
    double effectiveVatRate() const;
    /// The unit price after discount: 0 for a complimentary line; a negative price as is;
    /// a percentage discount unclamped; an amount discount clamped to 0..unit price.
    double unitPriceDiscountedTtc() const;
    double totalTtc() const;
    /// totalTtc without VAT; equal to totalTtc when the effective rate is not above 0.
    double totalHt() const;
    double totalVat() const;
    /// The first serial number of the list, else the single one.
    std::optional<QString> serialNumber() const;
    /// The serial numbers as written: the list, else the single one, else none.
    QStringList effectiveSerialNumbers() const;

    TARVI_FIELD(product, Product)
    double quantity() const { return data().quantity; }
    double unitPriceTtc() const { return data().unitPriceTtc; }
    double discountPercent() const { return data().discountPercent; }
    double discountAmount() const { return data().discountAmount; }
    DiscountType::Value discountType() const { return data().discountType; }
    TARVI_FIELD(serialNumbers, QStringList)
    std::optional<qint64> variantId() const { return data().variantId; }
    TARVI_FIELD(variantLabel, std::optional<QString>)
    std::optional<qint64> lotId() const { return data().lotId; }
    TARVI_FIELD(lotNumber, std::optional<QString>)
    TARVI_FIELD(note, std::optional<QString>)
    TARVI_FIELD(selectedModifiers, QList<ProductModifier>)
    CourseType::Value course() const { return data().course; }
    double sentToKitchenQty() const { return data().sentToKitchenQty; }
    bool isHeld() const { return data().isHeld; }
    std::optional<int> seatNumber() const { return data().seatNumber; }
    std::optional<double> vatRateOverride() const { return data().vatRateOverride; }
    bool isComp() const { return data().isComp; }
    TARVI_FIELD(compReason, std::optional<QString>)
    TARVI_FIELD(lineId, std::optional<QString>)
};
