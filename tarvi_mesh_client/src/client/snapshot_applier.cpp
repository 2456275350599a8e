/*
 * Copies a master's snapshot into SatelliteData, one key after another, and handles the standby
 * address it may announce. apply() writes plain settings itself and hands venue records to
 * VenueAppliers; what the client must do afterwards goes into the effects. The order matters where
 * a later key reads an earlier result: the urgent limit uses the warning limit, and the category
 * fallback uses the products.
 */
#include "client/snapshot_applier.h"

#include "client/venue_appliers.h"
#include "json/lenient.h"
#include "json/string_pool.h"

#include <QUrl>
#include <algorithm>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace SnapshotApplier {

std::optional<QString> normalizeFailoverUrl(const std::optional<QString>& text)
{
    QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString lower = t.toLower();
    if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://"))
        t.prepend(QStringLiteral("http://"));
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().trimmed().isEmpty())
        return std::nullopt;
    // 8089 stands in whenever the text gives no port, for https as well. So till2/menu becomes
    // scheme http, host till2, port 8089.
    const int port = url.port(8089);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return url.scheme() + QStringLiteral("://") + url.host().trimmed() + u':' + QString::number(port);
}

void updateStandby(SatelliteData& data, const std::optional<QString>& announced)
{
    const auto normalized = normalizeFailoverUrl(announced);
    // Runs before the field is overwritten, as it needs the old address. A standby announced again
    // unchanged keeps its place among the candidates. With candidates A, B and standby A,
    // announcing C leaves B, C.
    if (data.standbySecondaryHostUrl && data.standbySecondaryHostUrl != normalized)
        data.failoverCandidates.removeAll(*data.standbySecondaryHostUrl);
    data.standbySecondaryHostUrl = normalized;
    if (normalized && !data.failoverCandidates.contains(*normalized))
        data.failoverCandidates.append(*normalized);
}

namespace {

// A board threshold: when present, a number or null; a number truncated toward zero.
std::optional<qint64> minutes(const bj::object& s, std::string_view key)
{
    if (!s.contains(key))
        return std::nullopt;
    return json::optStrictInt(s, key);
}

void applyCategories(SatelliteData& data, const bj::value* raw)
{
    // The array may mix plain names and records. Names keep their order and come first, then the
    // records' names by display order: Bar, Food (2), Drinks (1) gives Bar, Drinks, Food. Blank
    // and repeated names are skipped.
    if (raw && raw->is_array()) {
        QStringList names;
        QList<PosCategory> records;
        for (const auto& e : raw->get_array()) {
            if (e.is_string()) {
                const QString name = json::textForm(e).trimmed();
                if (!name.isEmpty() && !names.contains(name))
                    names.append(name);
            } else if (const auto* o = e.if_object()) {
                records.append(PosCategory::fromMap(*o));
            }
        }
        // An array of plain names only leaves the held records as they are, while the name list
        // below is replaced in any case, even by an empty one.
        if (!records.isEmpty()) {
            std::stable_sort(records.begin(), records.end(),
                [](const auto& a, const auto& b) { return a.displayOrder() < b.displayOrder(); });
            data.posCategories = records;
            for (const auto& r : records) {
                const QString name = r.name().trimmed();
                if (!name.isEmpty() && !names.contains(name))
                    names.append(name);
            }
        }
        data.categories = names;
    } else if (data.categories.isEmpty() && !data.products.isEmpty()) {
        // No usable category list came and none is held, so the names are taken from the products,
        // in order of first appearance.
        QStringList names;
        for (const auto& p : data.products) {
            const QString name = p.category().trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        data.categories = names;
    }
}

} // namespace

void apply(SatelliteData& data, const bj::object& s, const QDateTime& now, ApplyEffects& effects)
{
    const json::StringPoolScope pool;
    data.lastSnapshotAt = now;
    if (const auto name = json::optTrimmedText(s, "store_name"))
        data.storeName = *name;
    if (const auto symbol = json::optTrimmedText(s, "currency_symbol")) {
        data.currencySymbol = *symbol;
        effects.currencySymbol = *symbol;
    }
    VenueAppliers::applyKioskFlags(s);
    if (const auto warning = minutes(s, "kds_warning_minutes"); warning && *warning > 0)
        data.kdsWarningMinutes = int(std::min<qint64>(*warning, 120));
    // The lower bound is the warning limit just stored, so this must follow it. A warning of 200
    // is stored as 120, and an urgent limit of 90 is then raised to 120.
    if (const auto urgent = minutes(s, "kds_urgent_minutes"); urgent && *urgent > 0)
        data.kdsUrgentMinutes = int(std::clamp<qint64>(*urgent, data.kdsWarningMinutes, 240));
    if (s.contains("show_paid_badge_on_kds"))
        data.showPaidBadgeOnKds = json::flag(s, "show_paid_badge_on_kds");
    VenueAppliers::applyTableAccess(data, s);
    VenueAppliers::applyWaiterPay(data, s);
    VenueAppliers::applyKioskAutoReset(s);
    // The key's presence is tested apart from its value: an absent key keeps the standby, a blank
    // one removes it.
    if (s.contains("standby_secondary_host_url"))
        updateStandby(data, json::optText(s, "standby_secondary_host_url"));
    VenueAppliers::applyVisualIdentity(data, s, effects);
    VenueAppliers::applyFloors(s);
    VenueAppliers::applyTables(data, s);
    if (const auto* list = json::field(s, "products"); list && list->is_array()) {
        // Filled aside and assigned at the end, so a product that throws leaves the previous
        // catalog in place. Entries that are not objects are skipped.
        QList<Product> products;
        products.reserve(qsizetype(list->get_array().size()));
        for (const auto& e : list->get_array())
            if (const auto* o = e.if_object())
                products.append(Product::fromMap(*o));
        data.products = products;
    }
    applyCategories(data, json::field(s, "categories"));
    VenueAppliers::applyModifierGroups(s);
    if (const auto* list = json::field(s, "kitchen_orders"); list && list->is_array()) {
        data.kitchenOrders = KitchenOrder::listFromJson(list->get_array());
        QSet<QString> ready;
        for (const auto& o : std::as_const(data.kitchenOrders))
            if (o.status() == KitchenStatus::ready && o.tableId())
                ready.insert(o.tableId()->trimmed());
        // The snapshot can only withdraw alerts, not raise them. With alerts for T1 and T2 and
        // ready tickets at T2 and T3, only T2 remains.
        data.readyAlertTableIds.intersect(ready);
    }
    VenueAppliers::applyOpenOrderTabs(data, s, effects);
    VenueAppliers::applyOpenTableVersions(data, s);
    VenueAppliers::applyBilliardSessions(data, s);
    VenueAppliers::applyCombosAndPricing(s);
    if (const auto* manifest = json::field(s, "media_manifest"); manifest && manifest->is_array())
        effects.mediaManifest = manifest->get_array();
}

} // namespace SnapshotApplier
