/*
 * Turns JSON objects into menu option groups and their choices, and writes a single choice back to
 * JSON. Each reader fills a plain data struct, whose initial values serve as the defaults, and
 * then moves it into the record. The caller reads the choices first and hands the finished list to
 * the group reader, which adds only the group's own keys. Product ids pass through one collector,
 * so a list, a number and a text all end as the same kind of ordered list without repeats.
 */
#include "models/restaurant/product_modifier_model.h"

#include "json/lenient.h"

#include <QRegularExpression>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// An integer-only switch that is on unless it holds 0.
bool integerSwitch(const bj::object& map, std::string_view key)
{
    // An absent value becomes 1, so it counts as on; 2 and -1 do too, since only 0 is compared.
    return json::optStrictInteger(map, key).value_or(1) != 0;
}

int strictCount(const bj::object& map, std::string_view key, qint64 fallback)
{
    return json::saturatedInt(json::strictInt(map, key, fallback));
}

// Keeps ids in order of first appearance: 12, 7, 12 gives 12, 7. Each addition searches the whole
// list, so the cost grows with the square of its length.
class IdCollector {
public:
    // A number gives its integer part; anything else must be a decimal integer text.
    void add(const bj::value* element)
    {
        if (!element || element->is_null())
            return;
        std::optional<qint64> id;
        if (json::isNumber(*element))
            id = json::integerPart(*element);
        else
            id = json::parseDecimalInt(QStringView(json::textForm(*element)));
        // A text that does not parse leaves the id empty and is skipped here without an error.
        if (id && !_ids.contains(*id))
            _ids.append(*id);
    }
    void add(QStringView piece)
    {
        if (const auto id = json::parseDecimalInt(piece); id && !_ids.contains(*id))
            _ids.append(*id);
    }
    // Moves the list out, so this must be the last call on a collector.
    QList<qint64> take() { return std::move(_ids); }

private:
    QList<qint64> _ids;
};

} // namespace

ProductModifier ProductModifier::fromMap(const bj::object& map)
{
    ProductModifierData d;
    d.id = json::text(map, "id");
    d.groupId = json::text(map, "group_id");
    d.name = json::text(map, "name");
    d.priceDelta = json::strictReal(map, "price_delta", d.priceDelta);
    d.isDefault = integerSwitch(map, "is_default");
    d.maxQty = strictCount(map, "max_qty", d.maxQty);
    return ProductModifier(std::move(d));
}

bj::object ProductModifier::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(6);
    m["id"] = json::toValue(d.id);
    m["group_id"] = json::toValue(d.groupId);
    m["name"] = json::toValue(d.name);
    m["price_delta"] = d.priceDelta;
    // Written as a boolean although fromMap takes an integer, so convert it to 1 or 0 before
    // reading this map back.
    m["is_default"] = d.isDefault;
    m["max_qty"] = std::int64_t(d.maxQty);
    return m;
}

ModifierGroup ModifierGroup::fromMap(const bj::object& map, QList<ProductModifier> modifiers)
{
    ModifierGroupData d;
    d.id = json::text(map, "id");
    d.name = json::text(map, "name");
    d.categoryFilter = json::optTrimmedText(map, "category_filter");
    d.productIds = parseProductIds(json::field(map, "product_ids", "productIds"));
    d.isRequired = integerSwitch(map, "is_required");
    d.minSelections = strictCount(map, "min_selections", d.minSelections);
    d.maxSelections = strictCount(map, "max_selections", d.maxSelections);
    d.modifiers = std::move(modifiers);
    return ModifierGroup(std::move(d));
}

QList<qint64> ModifierGroup::parseProductIds(const bj::value& value)
{
    return parseProductIds(&value);
}

QList<qint64> ModifierGroup::parseProductIds(const bj::value* value)
{
    IdCollector ids;
    if (!value || value->is_null())
        return ids.take();
    if (const auto* list = value->if_array()) {
        for (const auto& element : *list)
            ids.add(&element);
        return ids.take();
    }
    if (json::isNumber(*value)) {
        ids.add(value);
        return ids.take();
    }
    // A text list, possibly bracketed: "[12, 7;12 | 3]".
    QString text = json::textForm(*value).trimmed();
    // Brackets go only as a pair. With just the opening one, "[12, 7" keeps it on the first piece,
    // which then fails to parse, leaving 7.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2).trimmed();
    // The plus sign makes a run such as ", " one separator. The pattern is static, so it is built
    // once.
    static const QRegularExpression separators(QStringLiteral("[,;|\\s]+"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts))
        ids.add(QStringView(piece));
    return ids.take();
}
