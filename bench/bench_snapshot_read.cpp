// Reading a rush-hour snapshot: 2000 tickets of 6 lines each (about 4 MB of JSON) into a
// QList<KitchenOrder>, beside the raw Boost.JSON parse of the same bytes. The figure that
// matters is the ratio of the two, measured in the same run.
#include "models/kitchen_order_model.h"
#include "json/lenient.h"

#include "ratio_benchmarks.h"

#include <benchmark/benchmark.h>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <cstdio>
#include <map>

namespace bj = boost::json;

namespace {

// Builds a deterministic snapshot of kitchen orders and compares the CPU time of parsing it with
// that of turning it into a list of model objects. The reader parses into a monotonic resource and
// converts the array, so its time contains a parse of its own, and the ratio tells how much the
// conversion adds. All three benchmarks read the same cached text. main can instead write that
// text to a file and leave without measuring.
const char* const kLabels[]
    = {"Tajine poulet citron", "Couscous royal", "Pastilla au poulet", "Harira", "Salade marocaine", "Brochettes kefta",
        "Pizza margherita", "Mojito", "Thé à la menthe", "Crème brûlée", "Entrecôte grillée", "Frites maison"};
const char* const kStations[] = {"chaud", "froid", "bar", "pizza", "grill", "dessert"};
const char* const kCourses[] = {"drinks", "starter", "main", "dessert", "side"};
const char* const kStatuses[] = {"pending", "preparing", "ready", "held"};

// A local time (no zone, as tills write them) `seconds` after the start of the service.
bj::value localTime(int seconds)
{
    // The text carries no zone, so its meaning depends on the process time zone, which main sets
    // first.
    const QDateTime start(QDate(2024, 5, 1), QTime(11, 30), Qt::LocalTime);
    return tarvi::json::toValue(tarvi::json::localDateTimeText(start.addSecs(seconds)));
}

// Values come from the ticket and line counters alone, so equal arguments give equal bytes.
std::string buildSnapshot(int tickets, int linesPerTicket)
{
    bj::array orders;
    orders.reserve(std::size_t(tickets));
    for (int t = 0; t < tickets; ++t) {
        const QString orderId = QStringLiteral("ko-%1").arg(t, 6, 10, QLatin1Char('0'));
        bj::array items;
        for (int l = 0; l < linesPerTicket; ++l) {
            const int k = t * linesPerTicket + l;
            bj::object item;
            item["id"] = tarvi::json::toValue(orderId + QStringLiteral("-l%1").arg(l));
            item["kitchen_order_id"] = tarvi::json::toValue(orderId);
            // The 97 products and 12 labels cycle independently, so a product id does not imply a
            // label: k = 0 and k = 97 share id 1000 but have different labels.
            item["product_id"] = 1000 + k % 97;
            item["product_ref"] = tarvi::json::toValue(QStringLiteral("PLT-%1").arg(k % 97, 3, 10, QLatin1Char('0')));
            item["product_label"] = kLabels[k % 12];
            // Both branches are bj::value so that whole quantities stay integers in the JSON. With
            // bare numbers the conditional would make each of them a double.
            item["quantity"] = (k % 5 == 0) ? bj::value(1.5) : bj::value(1 + k % 3);
            item["course"] = kCourses[k % 5];
            item["status"] = kStatuses[k % 4];
            item["modifiers_json"] = (k % 3 == 0) ? R"(["Sans oignon","Bien cuit"])" : "[]";
            // The key is present even when there is no note, so the reader meets explicit nulls as
            // well as strings.
            item["notes"] = (k % 4 == 0) ? bj::value("Allergie : fruits à coque") : bj::value(nullptr);
            item["station"] = kStations[k % 6];
            item["prepared_at"] = (k % 4 == 2) ? localTime(t * 3 + 300 + l * 37) : bj::value(nullptr);
            items.push_back(std::move(item));
        }
        bj::object order;
        order["id"] = tarvi::json::toValue(orderId);
        // Two digits that start again every hundred tickets: tickets 7 and 107 are both #07. The
        // id, not this number, tells them apart.
        order["order_number"] = tarvi::json::toValue(QStringLiteral("#%1").arg(t % 100, 2, 10, QLatin1Char('0')));
        order["order_type"] = (t % 3 == 0) ? "takeaway" : "dineIn";
        order["table_id"] = tarvi::json::toValue(QStringLiteral("t%1").arg(t % 40));
        order["table_name"] = tarvi::json::toValue(QStringLiteral("Table %1").arg(t % 40));
        order["floor_name"] = "Salle principale";
        order["server_name"] = "Nadia";
        order["created_at"] = localTime(t * 3); // a ticket every 3 seconds
        order["status"] = kStatuses[t % 4];
        order["items"] = std::move(items);
        order["tent_number"] = nullptr;
        order["general_notes"] = (t % 5 == 0) ? bj::value("Client pressé") : bj::value(nullptr);
        order["guest_count"] = 1 + t % 6;
        order["station"] = nullptr;
        order["is_void_notice"] = false;
        order["is_paid"] = t % 2 == 0;
        order["sale_id"] = tarvi::json::toValue(QStringLiteral("S-%1").arg(t));
        order["daily_call_number"] = t % 300;
        order["show_on_tv"] = true;
        orders.push_back(std::move(order));
    }
    bj::object snapshot;
    snapshot["kitchen_orders"] = std::move(orders);
    return tarvi::json::serialize(snapshot);
}

const std::string& snapshot()
{
    // Constructed at the first call, which must come after main has set the time zone. Later calls
    // return the same string, so references to it stay valid for the whole program.
    static const std::string text = buildSnapshot(2000, 6);
    return text;
}

QList<KitchenOrder> readKitchenOrders(const std::string& text)
{
    // The resource comes first because locals are destroyed in reverse order and the document uses
    // its memory. Both are gone when the function returns, so the list may keep no reference into
    // the document. A missing key or a value of another type makes at() or as_array() throw.
    bj::monotonic_resource mr;
    bj::value doc = bj::parse(text, &mr);
    return KitchenOrder::listFromJson(doc.as_object().at("kitchen_orders").as_array());
}

// The raw parse as a caller would write it: boost::json::parse(bytes), default memory resource.
void BM_RawParse(benchmark::State& state)
{
    // Fetched before the loop, so building the text never falls inside the timed part.
    const std::string& text = snapshot();
    for (auto _ : state) {
        bj::value doc = bj::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    // Lets the library report throughput: total bytes are the iterations times the size of the
    // text. The casts keep the product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The same parse into a monotonic resource, as the snapshot reader does: the stricter yardstick.
void BM_RawParseMonotonic(benchmark::State& state)
{
    const std::string& text = snapshot();
    for (auto _ : state) {
        // A new resource for each iteration: a monotonic resource gives memory back only when it
        // is released or destroyed, so one shared by all iterations would keep growing.
        bj::monotonic_resource mr;
        bj::value doc = bj::parse(text, &mr);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_SnapshotToKitchenOrders(benchmark::State& state)
{
    const std::string& text = snapshot();
    for (auto _ : state) {
        // The timing covers the parse, the conversion and the destruction of the list at the end
        // of the iteration.
        QList<KitchenOrder> orders = readKitchenOrders(text);
        benchmark::DoNotOptimize(orders);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

TARVI_RATIO_BENCHMARK(BM_RawParse);
TARVI_RATIO_BENCHMARK(BM_RawParseMonotonic);
TARVI_RATIO_BENCHMARK(BM_SnapshotToKitchenOrders);

} // namespace

int main(int argc, char** argv)
{
    // Has to run before either path below, since both build the snapshot and with it the local
    // times.
    qputenv("TZ", "UTC");
    // --write-snapshot FILE: keep the document for other tools (the reference master, profilers).
    if (argc == 3 && std::string_view(argv[1]) == "--write-snapshot") {
        // An open failure or a short write ends with exit code 1. The test on out comes first, so
        // fwrite never gets a null file.
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out || std::fwrite(snapshot().data(), 1, snapshot().size(), out) != snapshot().size())
            return 1;
        // The close is checked as well, because buffered bytes may reach the disk only then and
        // fail there.
        return std::fclose(out) == 0 ? 0 : 1;
    }
    // Converts the snapshot once outside the benchmarks. The count should read 2000; a smaller one
    // would mean that the ratio covers less work than intended.
    std::printf("snapshot: %zu bytes, %lld tickets\n", snapshot().size(),
        static_cast<long long>(readKitchenOrders(snapshot()).size()));
    RatioReporter reporter;
    runInterleaved(argc, argv, reporter);
    // The names are those of the registered functions. A benchmark that did not run yields 0 here,
    // and the condition below then leaves the ratios out instead of dividing by it.
    const double raw = reporter.medians["BM_RawParse"];
    const double rawMonotonic = reporter.medians["BM_RawParseMonotonic"];
    const double full = reporter.medians["BM_SnapshotToKitchenOrders"];
    if (raw > 0 && rawMonotonic > 0 && full > 0) {
        // A reader at 60 ms beside a raw parse at 40 ms prints 1.50x.
        std::printf("snapshot to QList<KitchenOrder> / raw Boost.JSON parse (median CPU time): %.2fx "
                    "(target: at most 2.0x)\n",
            full / raw);
        std::printf(
            "snapshot to QList<KitchenOrder> / raw parse into a monotonic resource: %.2fx\n", full / rawMonotonic);
    }
    benchmark::Shutdown();
    return 0;
}
