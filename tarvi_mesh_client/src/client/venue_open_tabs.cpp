// Open tabs: the lines, header and version of each table's running bill.
#include "client/venue_appliers.h"
#include "json/lenient.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace VenueAppliers {

namespace {

// Adds or overwrites entries and never removes one, so tables absent from `versions` keep theirs;
// the last version received for a table wins. For example {" T4 ": "7", "T5": 0} stores 7 under
// "T4" and passes over "T5". Trimming makes the keys match the ids under which upsertOpenTab
// stores its tabs.
void mergeOpenTableVersions(SatelliteData& data, const bj::object& versions)
{
    for (const auto& kv : versions) {
        const QString tableId = QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())).trimmed();
        const auto version = json::lenientInt(&kv.value());
        if (!tableId.isEmpty() && version && *version > 0)
            data.openTableVersions.insert(tableId, *version);
    }
}

// The catalog may not know a line's product (deleted since, or sold off-menu): the line still
// needs one to carry its label and price.
Product placeholderProduct(const bj::object& line, qint64 productId, double unitPrice)
{
    // These two count only when they are JSON numbers; otherwise the placeholder takes 0.0 and 1.
    const auto* vatRate = json::field(line, "vat_rate");
    const auto* isService = json::field(line, "is_service");
    return Product(ProductData {
        .id = productId,
        .ref = json::text(line, "product_ref", QStringLiteral("ITEM-") + QString::number(productId)),
        .label = json::text(line, "product_label", QStringLiteral("Article")),
        .priceTtc = unitPrice,
        .priceHt = unitPrice,
        .vatRate = vatRate && json::isNumber(*vatRate) ? json::toReal(*vatRate) : 0.0,
        .isService = isService && json::isNumber(*isService) ? json::integerPart(*isService) : 1,
        .category = json::text(line, "product_category", QStringLiteral("Général")),
    });
}

// A missing or unreadable id becomes 0 instead of an error. Unless the catalog holds a product 0,
// such a line gets a placeholder, with the reference "ITEM-0" if it brings no "product_ref" of its
// own.
qint64 productIdOf(const bj::object& line)
{
    const auto* v = json::field(line, "product_id");
    if (!v)
        return 0;
    return json::isNumber(*v) ? json::integerPart(*v) : json::lenientInt(v).value_or(0);
}

} // namespace

void applyOpenOrderTabs(SatelliteData& data, const bj::object& snapshot, ApplyEffects& effects)
{
    const auto* tabs = json::listAt(snapshot, "open_order_tabs");
    if (!tabs)
        return;
    // Cleared only once the list is known to be there, so a snapshot without it keeps the held
    // tabs. Versions are cleared too, which is why applyOpenTableVersions has to run after this
    // step: entries merged earlier would be lost.
    data.openTabs = {};
    data.openTabMetadata = {};
    data.openTableVersions = {};
    for (const auto& element : *tabs)
        if (const auto* tab = element.if_object())
            upsertOpenTab(data, *tab, effects);
}

void applyOpenTableVersions(SatelliteData& data, const bj::object& snapshot)
{
    if (const auto* versions = json::objectAt(snapshot, "open_table_versions"))
        mergeOpenTableVersions(data, *versions);
}

void upsertOpenTab(SatelliteData& data, const bj::object& tab, ApplyEffects& effects)
{
    // This one trimmed id keys the lines, the header and the version, and deleteOpenTab relies on
    // that to remove them together.
    QString tableId = json::optTrimmedText(tab, "table_id").value_or(QString());
    if (tableId.isEmpty())
        tableId = json::optTrimmedText(tab, "id").value_or(QString());
    if (tableId.isEmpty())
        return;

    const bj::array* lines = nullptr;
    // Declared outside the branch because `lines` may point into it and is still used after the
    // branch ends.
    std::optional<bj::value> decoded;
    // A present "items" decides alone: if it is not a list, the tab gets no lines and "items_json"
    // is not tried.
    if (const auto* items = json::field(tab, "items")) {
        lines = items->if_array();
    } else if (const auto* itemsJson = json::field(tab, "items_json")) {
        decoded = json::decodedJson(itemsJson);
        lines = decoded ? decoded->if_array() : nullptr;
    }
    // Replaces the earlier lines as a whole. A tab without a readable list is still stored, with
    // no lines, so the table counts as having one.
    data.openTabs.insert(tableId, lines ? parseCartItemsList(data, *lines, effects) : QList<CartItem>());

    bj::object header;
    for (const auto& kv : tab)
        if (kv.key() != "items" && kv.key() != "items_json")
            header.emplace(kv.key(), kv.value());
    // A known header is replaced at its position and a new one goes to the end, which keeps the
    // arrival order that the search in deleteOpenTab depends on.
    auto headers = data.openTabMetadata;
    const auto held
        = std::find_if(headers.begin(), headers.end(), [&](const OpenTabHeader& h) { return h.tableId == tableId; });
    if (held != headers.end())
        held->header = std::move(header);
    else
        headers.append({.tableId = tableId, .header = std::move(header)});
    data.openTabMetadata = std::move(headers);

    // A missing, zero or negative version leaves the held one standing. The map merged next can
    // overwrite this value if it names the same table.
    if (const auto version = json::lenientInt(tab, "tab_version"); version && *version > 0)
        data.openTableVersions.insert(tableId, *version);
    if (const auto* versions = json::objectAt(tab, "open_table_versions"))
        mergeOpenTableVersions(data, *versions);
}

void deleteOpenTab(SatelliteData& data, const bj::object& payload)
{
    QString tableId = json::optTrimmedText(payload, "table_id").value_or(QString());
    if (tableId.isEmpty()) {
        const QString id = json::optTrimmedText(payload, "id").value_or(QString());
        if (id.isEmpty())
            return;
        // The id may be that of the table or of the tab: with a header "id" of "tab-9" stored
        // under table "T4", a payload {"id": "tab-9"} deletes the tab of "T4".
        const auto& headers = data.openTabMetadata;
        const auto found = std::find_if(headers.cbegin(), headers.cend(),
            [&](const OpenTabHeader& h) { return h.tableId == id || json::text(h.header, "id") == id; });
        if (found == headers.cend())
            return;
        // Copied out here, since the list that `found` points into is replaced further down.
        tableId = found->tableId;
    }
    data.openTabs.remove(tableId);
    auto headers = data.openTabMetadata;
    headers.removeIf([&](const OpenTabHeader& h) { return h.tableId == tableId; });
    data.openTabMetadata = std::move(headers);
    data.openTableVersions.remove(tableId);
    data.readyAlertTableIds.remove(tableId);
}

QList<CartItem> parseCartItemsList(const SatelliteData& data, const bj::array& lines, ApplyEffects& effects)
{
    // Indexed once per call, so that each line is a hash lookup and not a search through all
    // products. If two products share an id, the later one is used.
    QHash<qint64, Product> catalog;
    catalog.reserve(data.products.size());
    for (const auto& product : data.products)
        catalog.insert(product.id(), product);

    QList<CartItem> items;
    items.reserve(qsizetype(lines.size()));
    for (const auto& element : lines) {
        const auto* source = element.if_object();
        if (!source)
            continue;
        // A copy, because price and quantity are rewritten as real numbers before
        // CartItem::fromMap sees them. A price of "4.50" becomes 4.5; a missing price counts as
        // 0.0 and a missing quantity as 1.0.
        bj::object line = *source;
        const qint64 productId = productIdOf(line);
        const double unitPrice = json::lenientReal(line, "unit_price_ttc").value_or(0.0);
        line["unit_price_ttc"] = unitPrice;
        line["quantity"] = json::lenientReal(line, "quantity").value_or(1.0);
        const auto known = catalog.constFind(productId);
        const Product product = known != catalog.cend() ? *known : placeholderProduct(line, productId, unitPrice);
        // Guarded line by line, so that one malformed line costs only itself and the rest of the
        // tab is kept.
        try {
            items.append(CartItem::fromMap(line, product));
        } catch (const json::MalformedRecord& e) {
            effects.logLines.append(QStringLiteral("CartItem parse skipped: ") + QString::fromUtf8(e.what()));
        }
    }
    return items;
}

} // namespace VenueAppliers
