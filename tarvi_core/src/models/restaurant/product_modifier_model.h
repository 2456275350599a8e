#pragma once
// Menu options offered with some products: a ModifierGroup ("Cuisson", "Sauce") and the
// ProductModifier choices inside it. The kitchen display shows neither; the shared client reads
// them for the master's other satellite kinds, and open-tab lines carry the chosen modifiers.
//
// The wire writes "is_default" and "is_required" as integers; the client turns booleans into
// 1/0 before calling these readers, which accept integers only.

#include "models/shared_record.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>

struct ProductModifierData {
    QString id {};
    QString groupId {};
    QString name {};
    double priceDelta = 0.0;
    bool isDefault = true;
    int maxQty = 1;

    bool operator==(const ProductModifierData&) const = default;
};

/// One option of a modifier group, with the price it adds to the line.
class ProductModifier : public SharedRecord<ProductModifierData> {
public:
    ProductModifier() = default;
    explicit ProductModifier(ProductModifierData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Texts default to ""; "price_delta" (default 0.0) and "max_qty" (integer part, default 1)
    /// must be numbers; "is_default" must be an integer and is false only for 0 (absent: true).
    /// Throws tarvi::json::MalformedRecord on a value of the wrong kind.
    static ProductModifier fromMap(const boost::json::object& map);
    /// "id", "group_id", "name", "price_delta" (real), "is_default" (boolean), "max_qty" (integer).
    boost::json::object toMap() const;

    TARVI_FIELD(id, QString)
    TARVI_FIELD(groupId, QString)
    TARVI_FIELD(name, QString)
    double priceDelta() const { return data().priceDelta; }
    bool isDefault() const { return data().isDefault; }
    int maxQty() const { return data().maxQty; }
};

struct ModifierGroupData {
    QString id {};
    QString name {};
    std::optional<QString> categoryFilter {};
    QList<qint64> productIds {};
    bool isRequired = true;
    int minSelections = 0;
    int maxSelections = 1;
    QList<ProductModifier> modifiers {};

    bool operator==(const ModifierGroupData&) const = default;
};

/// A group of options, attached to products by id or to a whole category.
class ModifierGroup : public SharedRecord<ModifierGroupData> {
public:
    ModifierGroup() = default;
    explicit ModifierGroup(ModifierGroupData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads the group's own keys; its modifiers are read by the caller from the group's
    /// "modifiers" list and handed in. "category_filter" is trimmed (blank: none); the product
    /// ids come from "product_ids", else "productIds", through parseProductIds. "is_required"
    /// must be an integer, false only for 0 (absent: true); "min_selections" (default 0) and
    /// "max_selections" (default 1) must be numbers. Throws tarvi::json::MalformedRecord.
    static ModifierGroup fromMap(const boost::json::object& map, QList<ProductModifier> modifiers);

    /// Product ids from whatever the master wrote: a list, a number, or a text such as
    /// "[12, 7;12 | 3]" (commas, semicolons, bars and blanks separate). Numbers contribute their
    /// integer part, texts must be decimal integers (others are skipped); repeats are dropped,
    /// first occurrence kept. Absent (nullptr) or JSON null gives an empty list.
    static QList<qint64> parseProductIds(const boost::json::value* value);
    static QList<qint64> parseProductIds(const boost::json::value& value);

    TARVI_FIELD(id, QString)
    TARVI_FIELD(name, QString)
    TARVI_FIELD(categoryFilter, std::optional<QString>)
    TARVI_FIELD(productIds, QList<qint64>)
    bool isRequired() const { return data().isRequired; }
    int minSelections() const { return data().minSelections; }
    int maxSelections() const { return data().maxSelections; }
    TARVI_FIELD(modifiers, QList<ProductModifier>)
};
