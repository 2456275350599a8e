// Snapshots applied key by key: the board settings, categories, tickets and ready alerts, the
// standby master, and a malformed key that stops the snapshot where it stands.
#include "client/snapshot_applier.h"
#include "json_fixture.h"

#include <QTest>

namespace {

// A fixed time handed to apply(), so the snapshot stamp can be compared exactly instead of against
// a moving clock.
const QDateTime kNow(QDate(2024, 5, 1), QTime(20, 15), Qt::LocalTime);

// Parses the text and applies it at kNow. Without an effects argument the side results go to a
// local object and are dropped. An exception for malformed data passes through to the caller, as
// throwsMalformed needs.
void apply(SatelliteData& data, const char* json, ApplyEffects* effects = nullptr)
{
    ApplyEffects local;
    SnapshotApplier::apply(data, jsonObject(json), kNow, effects ? *effects : local);
}

} // namespace

class TestSnapshotApplier : public QObject {
    Q_OBJECT

private slots:
    // A key that is absent leaves its record alone, so "{}" must not empty the board. The last two
    // checks also pin the defaults, 8 minutes for the warning and 15 for urgent, on which the
    // table below builds.
    void emptySnapshotOnlyStampsTheTime()
    {
        SatelliteData data;
        data.kitchenOrders = {KitchenOrder(KitchenOrderData {.id = "kept"})};
        data.storeName = QStringLiteral("Chez Lina");
        apply(data, "{}");
        QCOMPARE(data.lastSnapshotAt, std::optional(kNow));
        QCOMPARE(data.kitchenOrders.size(), 1);
        QCOMPARE(data.storeName, QString("Chez Lina"));
        QCOMPARE(data.kdsWarningMinutes, 8);
        QCOMPARE(data.kdsUrgentMinutes, 15);
    }

    // heldWarning is the value in place before the snapshot. The urgent threshold starts at its
    // default of 15 in each row, and the last two columns give what is held afterwards.
    void boardThresholds_data()
    {
        QTest::addColumn<int>("heldWarning");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("urgent");
        QTest::newRow("zero ignored") << 8 << QByteArray(R"({"kds_warning_minutes":0})") << 8 << 15;
        QTest::newRow("negative ignored") << 8 << QByteArray(R"({"kds_warning_minutes":-5})") << 8 << 15;
        QTest::newRow("capped at 120") << 8 << QByteArray(R"({"kds_warning_minutes":200})") << 120 << 15;
        QTest::newRow("truncated") << 8 << QByteArray(R"({"kds_warning_minutes":9.7})") << 9 << 15;
        QTest::newRow("null ignored") << 8 << QByteArray(R"({"kds_warning_minutes":null})") << 8 << 15;
        // The warning held is 20, so the 10 asked for is lifted to 20: a ticket must not turn
        // urgent before it reaches the warning.
        QTest::newRow("urgent raised to warning") << 20 << QByteArray(R"({"kds_urgent_minutes":10})") << 20 << 20;
        QTest::newRow("urgent capped at 240") << 20 << QByteArray(R"({"kds_urgent_minutes":500})") << 20 << 240;
        // The floor works one way only. A new warning of 30 leaves the held urgent value at 15,
        // because that value is adjusted when its own key arrives.
        QTest::newRow("warning raised above held urgent")
            << 8 << QByteArray(R"({"kds_warning_minutes":30})") << 30 << 15;
    }

    void boardThresholds()
    {
        QFETCH(int, heldWarning);
        QFETCH(QByteArray, json);
        QFETCH(int, warning);
        QFETCH(int, urgent);
        SatelliteData data;
        data.kdsWarningMinutes = heldWarning;
        apply(data, json.constData());
        QCOMPARE(data.kdsWarningMinutes, warning);
        QCOMPARE(data.kdsUrgentMinutes, urgent);
    }

    void storeAndCurrency()
    {
        SatelliteData data;
        ApplyEffects effects;
        // The currency symbol is handed on through the effects, while the store name goes straight
        // into the data; both lose their outer blanks. The badge flag sent as the text "true" does
        // not count as true.
        apply(data, R"({"store_name":"  Le Comptoir ","currency_symbol":" € ","show_paid_badge_on_kds":"true"})",
            &effects);
        QCOMPARE(data.storeName, QString("Le Comptoir"));
        QCOMPARE(effects.currencySymbol, std::optional<QString>("€"));
        QVERIFY(!data.showPaidBadgeOnKds); // only true or 1 switch it on
        // A blank name is ignored and the earlier one stays, whereas the number 1 does switch the
        // badge on.
        apply(data, R"({"store_name":"  ","show_paid_badge_on_kds":1})");
        QCOMPARE(data.storeName, QString("Le Comptoir"));
        QVERIFY(data.showPaidBadgeOnKds);
    }

    void categories()
    {
        SatelliteData data;
        // Plain names and objects may be mixed. " Boissons " is trimmed and then dropped as a
        // duplicate, and Entrées with order 1 comes before Plats with order 2 although it was sent
        // later.
        apply(data,
            R"({"categories":["Boissons",{"name":"Plats","display_order":2},{"name":"Entrées","display_order":1}," Boissons "]})");
        QCOMPARE(data.categories, (QStringList {"Boissons", "Entrées", "Plats"}));
        // Two of the four elements are objects, and those alone become full category records.
        QCOMPARE(data.posCategories.size(), 2);
        QCOMPARE(data.posCategories.first().name(), QString("Entrées"));
        // Without a list, names come from the products when none are held.
        SatelliteData fromProducts;
        // The names keep the order in which the products first mention them, trimmed, with the
        // second Plats left out.
        apply(fromProducts,
            R"({"products":[{"id":1,"category":"Plats"},{"id":2,"category":" Desserts "},{"id":3,"category":"Plats"}]})");
        QCOMPARE(fromProducts.categories, (QStringList {"Plats", "Desserts"}));
    }

    void ticketsAndReadyAlerts()
    {
        SatelliteData data;
        data.readyAlertTableIds = {QStringLiteral("12"), QStringLiteral("7")};
        // The stray 3 is skipped. Table 12 keeps its alert because its ticket is ready, with " 12
        // " matched after trimming; table 7 loses its alert because its ticket is still being
        // prepared.
        apply(data,
            R"({"kitchen_orders":[{"id":"a","status":"ready","table_id":" 12 "},{"id":"b","status":"preparing","table_id":"7"},3]})");
        QCOMPARE(data.kitchenOrders.size(), 2);
        QCOMPARE(data.readyAlertTableIds, QSet<QString> {"12"});
        apply(data, R"({"kitchen_orders":[{"id":"a","status":"served","table_id":"12"}]})");
        QVERIFY(data.readyAlertTableIds.isEmpty());
        // An empty list is a real answer and clears the tickets, unlike an absent key.
        apply(data, R"({"kitchen_orders":[]})");
        QVERIFY(data.kitchenOrders.isEmpty());
        ApplyEffects effects;
        apply(data, R"({"kitchen_orders":[{"id":"c","status":"ready"}]})", &effects);
        QVERIFY(effects.newOrders.isEmpty() && effects.readyOrders.isEmpty()); // snapshots announce nothing
    }

    // The normal form is scheme, host and port, nothing more. A bare address gets http and port
    // 8089; path, query and outer blanks go. An empty optional means the announcement is unusable,
    // such as port 70000, above the limit of 65535.
    void standbyUrls_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<std::optional<QString>>("normalized");
        QTest::newRow("bare address") << "192.168.1.30" << std::optional<QString>("http://192.168.1.30:8089");
        QTest::newRow("https with port, path and query")
            << " https://standby.local:9443/api/x?y=1 " << std::optional<QString>("https://standby.local:9443");
        QTest::newRow("scheme in capitals") << "HTTP://10.0.0.2:8089" << std::optional<QString>("http://10.0.0.2:8089");
        QTest::newRow("blank") << "   " << std::optional<QString>();
        QTest::newRow("port out of range") << "10.0.0.2:70000" << std::optional<QString>();
        QTest::newRow("no host") << "http://:8089" << std::optional<QString>();
    }

    void standbyUrls()
    {
        QFETCH(QString, announced);
        QFETCH(std::optional<QString>, normalized);
        QCOMPARE(SnapshotApplier::normalizeFailoverUrl(announced), normalized);
    }

    void standbyCandidates()
    {
        SatelliteData data;
        apply(data, R"({"standby_secondary_host_url":"10.0.0.2"})");
        // The same address announced again must not add a second entry.
        apply(data, R"({"standby_secondary_host_url":"10.0.0.2"})");
        QCOMPARE(data.failoverCandidates, QStringList {"http://10.0.0.2:8089"});
        // A new address replaces the old one, so the list does not collect masters that are no
        // longer on standby.
        apply(data, R"({"standby_secondary_host_url":"10.0.0.3"})");
        QCOMPARE(data.failoverCandidates, QStringList {"http://10.0.0.3:8089"});
        apply(data, "{}");
        QCOMPARE(data.failoverCandidates, QStringList {"http://10.0.0.3:8089"});
        // Null withdraws the standby master, whereas an absent key keeps it. The minute thresholds
        // treat null differently and ignore it.
        apply(data, R"({"standby_secondary_host_url":null})");
        QVERIFY(data.failoverCandidates.isEmpty());
    }

    void malformedKeyStopsTheSnapshotThere()
    {
        SatelliteData data;
        ApplyEffects effects;
        // There is no rollback. The store name was applied before the text "12" stopped the
        // snapshot and stays; the products come after it and are not reached.
        QVERIFY(throwsMalformed([&] {
            apply(data, R"({"store_name":"Avant","kds_warning_minutes":"12","products":[{"id":1}]})", &effects);
        }));
        QCOMPARE(data.storeName, QString("Avant"));
        QVERIFY(data.products.isEmpty());
        QVERIFY(throwsMalformed([&] {
            apply(data,
                R"({"products":[{"id":1}],"kitchen_orders":[{"id":"x","guest_count":"2"}],"media_manifest":[{}]})",
                &effects);
        }));
        QCOMPARE(data.products.size(), 1);
        // The ticket list fails as a whole and leaves the held one as it was, and the manifest
        // behind it is not handed on.
        QVERIFY(data.kitchenOrders.isEmpty());
        QVERIFY(!effects.mediaManifest);
    }

    void mediaManifestIsHandedOn()
    {
        SatelliteData data;
        ApplyEffects effects;
        // The manifest is passed to the caller through the effects; here its single entry must
        // arrive.
        apply(data, R"({"media_manifest":[{"filename":"a.png"}]})", &effects);
        QVERIFY(effects.mediaManifest);
        QCOMPARE(effects.mediaManifest->size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotApplier)
#include "test_snapshot_applier.moc"
