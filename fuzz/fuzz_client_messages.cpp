// What the network hands the client, from anyone: real-time frames through the dispatcher, the
// same bytes as a snapshot through the snapshot applier, and as a LAN announcement. A record may
// be refused (MalformedRecord, logged and dropped); nothing may crash, hang or leak.
#include "client/client_test_access.h"
#include "client/discovery.h"
#include "client/snapshot_applier.h"
#include "json/lenient.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <memory>

namespace {

struct World {
    World()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tarvi.*.debug=false"));
        client = std::make_unique<TarviSatelliteClient>(store);
    }
    int argc = 1;
    char arg0[8] = "fuzz";
    char* argv[1] = {arg0};
    QCoreApplication app {argc, argv};
    MemoryKeyValueStore store;
    std::unique_ptr<TarviSatelliteClient> client;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TarviSatelliteClientTestAccess::resetData(*world.client);
    TarviSatelliteClientTestAccess::handleWsMessage(*world.client, QString::fromUtf8(bytes));

    if (const auto value = tarvi::json::parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        value && value->is_object()) {
        SatelliteData snapshotData;
        ApplyEffects effects;
        try {
            SnapshotApplier::apply(snapshotData, value->get_object(), QDateTime::currentDateTime(), effects);
        } catch (const tarvi::json::MalformedRecord&) {
        }
        // Every frame shape as the payload of every event the dispatcher knows.
        static const char* const events[] = {"SNAPSHOT_SYNC", "KITCHEN_ORDER_NEW", "KITCHEN_ORDER_BUMPED",
            "KITCHEN_ITEM_TOGGLED", "KITCHEN_ORDER_RECALLED", "ORDER_CALLING_UPDATE", "STOCK_UPDATED",
            "PRODUCT_86_UPDATED", "TABLE_UPDATED", "OPEN_TAB_UPDATED", "OPEN_TAB_DELETED", "MODIFIERS_UPDATED",
            "BILLIARD_UPDATED", "VISUAL_IDENTITY_UPDATED", "WAITER_TABLE_READY_ALERT"};
        const std::string payload = tarvi::json::serialize(*value);
        for (const char* event : events)
            TarviSatelliteClientTestAccess::handleWsMessage(*world.client,
                QStringLiteral("{\"event\":\"%1\",\"payload\":").arg(QLatin1String(event))
                    + QString::fromStdString(payload) + u'}');
    }
    readAnnouncement(bytes, QHostAddress(QHostAddress::LocalHost), QDateTime::currentDateTime());

    // The same bytes as a stored offline outbox: whatever is usable loads, the rest is dropped.
    world.store.setValue(QStringLiteral("tarvi_satellite_outbox_v1"), QString::fromUtf8(bytes));
    world.client->loadOfflineOutbox();
    if (world.client->offlineOutbox().size() > 200)
        std::abort();
    for (const auto& entry : world.client->offlineOutbox())
        if (!entry.contains("idempotency_key") || !entry.at("body").is_object())
            std::abort();
    return 0;
}
