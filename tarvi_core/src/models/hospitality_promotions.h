#pragma once
// Fixed-price combo menus (ComboMenu with its ComboSlot choices) and time-based pricing rules
// (PricingRule). The kitchen display never evaluates them; the shared client reads them for the
// master's other satellite kinds, and a value of the wrong kind fails the read.
//
// Defaults when a key is absent or null: texts "", numbers 0, a slot's quantity 1, a combo's
// VAT rate 20.0 (the catalog's default rate), active and required flags true, no days, no slots.
// The texts of a pricing rule ("discount_type", "target_scope", "start_time", "end_time") are
// kept as the master wrote them.

#include "models/shared_record.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>

#include <optional>

struct ComboSlotData {
    QString name {};
    QString allowedCategory {};
    QList<qint64> allowedProductIds {};
    int quantity = 1;
    bool isRequired = true;

    bool operator==(const ComboSlotData&) const = default;
};

/// One choice within a combo: a number of items from a category or from a list of products.
class ComboSlot : public SharedRecord<ComboSlotData> {
public:
    ComboSlot() = default;
    explicit ComboSlot(ComboSlotData data)
        : SharedRecord(std::move(data))
    {
    }

    /// "allowed_product_ids" must be a list: integers are kept as they are, other elements are
    /// read as decimal integer texts (0 when they are not), and only ids above 0 remain.
    /// "quantity" must be a number (integer part). "is_required" is false only for the boolean
    /// false or the integer 0. Throws tarvi::json::MalformedRecord on a value of the wrong kind.
    static ComboSlot fromMap(const boost::json::object& map);

    TARVI_FIELD(name, QString)
    TARVI_FIELD(allowedCategory, QString)
    TARVI_FIELD(allowedProductIds, QList<qint64>)
    int quantity() const { return data().quantity; }
    bool isRequired() const { return data().isRequired; }
};

struct ComboMenuData {
    QString id {};
    QString name {};
    QString category {};
    double priceTtc = 0.0;
    double vatRate = 20.0;
    QString imagePath {};
    QString colorHex {};
    bool isActive = true;
    QString description {};
    QList<ComboSlot> comboSlots {}; // "slots" on the wire; Qt reserves the word `slots`

    bool operator==(const ComboMenuData&) const = default;
};

/// A fixed-price menu made of slots.
class ComboMenu : public SharedRecord<ComboMenuData> {
public:
    ComboMenu() = default;
    explicit ComboMenu(ComboMenuData data)
        : SharedRecord(std::move(data))
    {
    }

    /// "price_ttc" and "vat_rate" must be numbers; "is_active" is false only for the boolean
    /// false or the integer 0. The slots come from "slots_json" when it is a non-blank text (JSON
    /// of a list; anything else gives no slots and "slots" is not consulted), else from a "slots"
    /// list; elements that are not maps are skipped. Throws tarvi::json::MalformedRecord.
    static ComboMenu fromMap(const boost::json::object& map);

    TARVI_FIELD(id, QString)
    TARVI_FIELD(name, QString)
    TARVI_FIELD(category, QString)
    double priceTtc() const { return data().priceTtc; }
    double vatRate() const { return data().vatRate; }
    TARVI_FIELD(imagePath, QString)
    TARVI_FIELD(colorHex, QString)
    bool isActive() const { return data().isActive; }
    TARVI_FIELD(description, QString)
    TARVI_FIELD(comboSlots, QList<ComboSlot>)
};

struct PricingRuleData {
    QString id {};
    QString name {};
    QList<int> daysOfWeek {};
    QString discountType {};
    double discountValue = 0.0;
    QString targetScope {};
    QString targetCategory {};
    std::optional<qint64> targetProductId {};
    QString startTime {};
    QString endTime {};
    bool isActive = true;
    int priority = 0;

    bool operator==(const PricingRuleData&) const = default;
};

/// A discount that applies on some days of the week (1 to 7) and hours.
class PricingRule : public SharedRecord<PricingRuleData> {
public:
    PricingRule() = default;
    explicit PricingRule(PricingRuleData data)
        : SharedRecord(std::move(data))
    {
    }

    /// The days come from "days_json" when it is a non-blank text (JSON of a list; anything else
    /// gives no days and "days_of_week" is not consulted), else from a "days_of_week" list;
    /// integers are kept, other elements read as decimal integer texts, and only 1 to 7 remain.
    /// "target_product_id" is an integer or a decimal integer text (else none).
    /// "discount_value" and "priority" must be numbers; "is_active" as for ComboMenu.
    /// Throws tarvi::json::MalformedRecord on a value of the wrong kind.
    static PricingRule fromMap(const boost::json::object& map);

    TARVI_FIELD(id, QString)
    TARVI_FIELD(name, QString)
    TARVI_FIELD(daysOfWeek, QList<int>)
    TARVI_FIELD(discountType, QString)
    double discountValue() const { return data().discountValue; }
    TARVI_FIELD(targetScope, QString)
    TARVI_FIELD(targetCategory, QString)
    std::optional<qint64> targetProductId() const { return data().targetProductId; }
    TARVI_FIELD(startTime, QString)
    TARVI_FIELD(endTime, QString)
    bool isActive() const { return data().isActive; }
    int priority() const { return data().priority; }
};
