// A rush-hour snapshot applied by the client: 2000 tickets of 6 lines and 500 products, from
// the bytes to the applied state, beside the raw Boost.JSON parse of the same bytes. The figure
// that matters is the ratio, measured in the same run.
#include "client/snapshot_applier.h"
#include "json/lenient.h"

#include "ratio_benchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <QDateTime>

#include <cstdio>
#include <map>

namespace bj = boost::json;
namespace json = tarvi::json;

namespace {

// Generates one large JSON snapshot and times three ways of consuming it: a plain parse, a parse
// into a monotonic resource, and a parse followed by applying the document to fresh client state.
// The text is built once and shared by all three, so they read identical bytes. The reporter
// collects the median CPU times under the function names, and main turns them into ratios once all
// runs are done.
const char* const kStations[] = {"chaud", "froid", "bar", "pizza", "grill", "dessert"};
const char* const kStatuses[] = {"pending", "preparing", "ready", "held"};

// Seconds count from 11:30, so at(3600) is 12:30:00. The start is a local time, which is why main
// fixes the time zone before anything calls this.
bj::value at(int seconds)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(11, 30), Qt::LocalTime);
    return json::toValue(json::localDateTimeText(start.addSecs(seconds)));
}

// All values are derived from loop counters, with no randomness, so each run of the program
// measures the same document.
std::string buildSnapshot()
{
    bj::array products;
    for (int p = 0; p < 500; ++p) {
        bj::object o;
        o["id"] = 1000 + p;
        o["ref"] = json::toValue(QStringLiteral("REF-%1").arg(p));
        o["label"] = json::toValue(QStringLiteral("Produit maison numéro %1").arg(p));
        // Padded to nine digits after the prefix: p = 7 gives 611000000007.
        o["barcode"] = json::toValue(QStringLiteral("611%1").arg(p, 9, 10, QLatin1Char('0')));
        o["price_ttc"] = 25.0 + p % 90;
        o["price_ht"] = (25.0 + p % 90) / 1.1;
        o["vat_rate"] = 10.0;
        o["stock_reel"] = double(p % 40);
        o["category"] = json::toValue(QStringLiteral("Catégorie %1").arg(p % 12));
        o["kitchen_station"] = kStations[p % 6];
        o["is_86"] = p % 50 == 0;
        products.push_back(std::move(o));
    }
    bj::array tickets;
    for (int t = 0; t < 2000; ++t) {
        const QString id = QStringLiteral("ko-%1").arg(t, 6, 10, QLatin1Char('0'));
        bj::array items;
        for (int l = 0; l < 6; ++l) {
            const int k = t * 6 + l;
            bj::object i;
            i["id"] = json::toValue(id + QStringLiteral("-l%1").arg(l));
            i["kitchen_order_id"] = json::toValue(id);
            i["product_id"] = 1000 + k % 500;
            i["product_ref"] = json::toValue(QStringLiteral("REF-%1").arg(k % 500));
            i["product_label"] = json::toValue(QStringLiteral("Produit maison numéro %1").arg(k % 500));
            // Mixes fractional and whole numbers. Each branch is wrapped in bj::value because a
            // bare 1.5 beside an int would turn the whole numbers into doubles.
            i["quantity"] = (k % 5 == 0) ? bj::value(1.5) : bj::value(1 + k % 3);
            i["course"] = "main";
            i["status"] = kStatuses[k % 4];
            // JSON text held in a string, so its quotes are escaped again in the snapshot.
            i["modifiers_json"] = (k % 3 == 0) ? R"(["Sans oignon","Bien cuit"])" : "[]";
            i["station"] = kStations[k % 6];
            i["prepared_at"] = (k % 4 == 2) ? at(t * 3 + 300 + l * 37) : bj::value(nullptr);
            items.push_back(std::move(i));
        }
        bj::object o;
        o["id"] = json::toValue(id);
        o["order_number"] = json::toValue(QStringLiteral("#%1").arg(t % 100));
        o["order_type"] = (t % 3 == 0) ? "takeaway" : "dineIn";
        o["table_id"] = json::toValue(QStringLiteral("t%1").arg(t % 40));
        o["table_name"] = json::toValue(QStringLiteral("Table %1").arg(t % 40));
        o["server_name"] = "Nadia";
        o["created_at"] = at(t * 3);
        o["status"] = kStatuses[t % 4];
        o["items"] = std::move(items);
        o["guest_count"] = 1 + t % 6;
        o["is_paid"] = t % 2 == 0;
        o["daily_call_number"] = t % 300;
        tickets.push_back(std::move(o));
    }
    bj::object s;
    s["store_name"] = "Le Comptoir de Tarvi";
    s["currency_symbol"] = "DH";
    s["kds_warning_minutes"] = 10;
    s["kds_urgent_minutes"] = 20;
    s["products"] = std::move(products);
    s["categories"] = bj::array {"Entrées", "Plats", "Desserts"};
    s["kitchen_orders"] = std::move(tickets);
    return json::serialize(s);
}

const std::string& snapshot()
{
    // Built on the first call and kept. main makes that call when it prints the size, so no timed
    // loop pays for the construction.
    static const std::string text = buildSnapshot();
    return text;
}

void BM_RawParse(benchmark::State& state)
{
    for (auto _ : state) {
        // The document is destroyed within each iteration, so freeing its nodes one by one is part
        // of this time.
        bj::value doc = bj::parse(snapshot());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_RawParseMonotonic(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared before the document so that it is destroyed after it; the value's memory lives
        // in this resource.
        bj::monotonic_resource mr;
        bj::value doc = bj::parse(snapshot(), &mr);
        benchmark::DoNotOptimize(doc);
    }
}

// As the client does it: one parse into a monotonic resource, the document dropped afterwards.
void BM_SnapshotApply(benchmark::State& state)
{
    // Read once, outside the timed loop, so that each iteration applies with the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        // Each iteration starts from empty state, so this measures a first snapshot, not an update
        // over existing tickets. The state outlives the inner block, so it must hold nothing that
        // points into the document.
        SatelliteData data;
        {
            bj::monotonic_resource mr;
            const bj::value doc = bj::parse(snapshot(), &mr);
            ApplyEffects effects;
            SnapshotApplier::apply(data, doc.as_object(), now, effects);
        }
        benchmark::DoNotOptimize(data);
    }
}

TARVI_RATIO_BENCHMARK(BM_RawParse);
TARVI_RATIO_BENCHMARK(BM_RawParseMonotonic);
TARVI_RATIO_BENCHMARK(BM_SnapshotApply);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the first snapshot() call, whose dates are made in local time.
    qputenv("TZ", "UTC");
    std::printf("snapshot: %zu bytes (2000 tickets x 6 lines, 500 products)\n", snapshot().size());
    RatioReporter reporter;
    runInterleaved(argc, argv, reporter);
    // The keys must match the function names registered above. A benchmark left out by a
    // command-line filter has no entry, and operator[] then gives 0, which the test below uses to
    // skip the ratios and the division.
    const double raw = reporter.medians["BM_RawParse"], mono = reporter.medians["BM_RawParseMonotonic"],
                 apply = reporter.medians["BM_SnapshotApply"];
    if (raw > 0 && mono > 0 && apply > 0) {
        // Medians of 50 ms and 20 ms would print 2.50x. The target is shown but does not affect
        // the exit code.
        std::printf(
            "snapshot apply / raw Boost.JSON parse (median CPU time): %.2fx (target: at most 2.5x)\n", apply / raw);
        std::printf("snapshot apply / raw parse into a monotonic resource: %.2fx\n", apply / mono);
    }
    benchmark::Shutdown();
    return 0;
}
