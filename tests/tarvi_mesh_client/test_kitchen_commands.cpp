// The kitchen commands as the master sees them (paths, bodies, keys) and what they change on the
// board: only after the master's success, through the appliers of its events.
#include "client/client_test_access.h"
#include "client_fixture.h"
#include "json_fixture.h"

#include <QTest>

namespace bj = boost::json;
using tarvi::json::text;

namespace {

// Boost.JSON keeps the members of a parsed object in the order of the text, so the returned list
// also shows the order in which the client wrote its keys.
QStringList keysOf(const QByteArray& body)
{
    QStringList keys;
    for (const auto& kv : jsonObject(body.constData()))
        keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
    return keys;
}

// Returns a copy, so an order taken before a command stays as it was while the board changes. An
// unknown id gives a default-built order and not a failure, so the check that follows must be able
// to tell the two apart.
KitchenOrder held(const TarviSatelliteClient* c, const QString& id)
{
    for (const auto& o : c->kitchenOrders())
        if (o.id() == id)
            return o;
    return {};
}

} // namespace

class TestKitchenCommands : public QObject {
    Q_OBJECT

private slots:
    // The first column is what the caller passes, the second what the body must carry. An empty
    // optional in the second means that the key is left out, not sent as null or as empty text.
    void bumpStation_data()
    {
        QTest::addColumn<std::optional<QString>>("station");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        // ALL stands for the whole order, so it is sent like no station at all.
        QTest::newRow("ALL in capitals") << std::optional<QString>("ALL") << std::optional<QString>();
        QTest::newRow("blanks only") << std::optional<QString>("   ") << std::optional<QString>();
        // Blanks are trimmed from both ends: " grill " goes out as "grill", and by the same rule
        // three blanks become nothing.
        QTest::newRow("grill with blanks") << std::optional<QString>(" grill ") << std::optional<QString>("grill");
    }

    void bumpStation()
    {
        QFETCH(std::optional<QString>, station);
        QFETCH(std::optional<QString>, sent);
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        QVERIFY(QCoro::waitFor(t.client->bumpKitchenOrder("k1", KitchenStatus::ready, station)));
        const auto body = jsonObject(master.requests.last().body.constData());
        // Tests the key and not its value: a station sent as null would count as present and fail
        // the first three rows.
        QCOMPARE(json_has(body, "station"), sent.has_value());
        if (sent)
            QCOMPARE(text(body, "station"), *sent);
        // Just the first two keys have a fixed place here, since the optional station may shift
        // those that follow.
        QCOMPARE(keysOf(master.requests.last().body).mid(0, 2), (QStringList {"order_id", "status"}));
        QVERIFY(keysOf(master.requests.last().body).contains("device_id"));
    }

    // The ids hold a slash and a blank on purpose. Unencoded, the slash in "A/7 b" would split the
    // order id into two path segments.
    void identifiersAreEncodedInThePathOnly()
    {
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        QVERIFY(QCoro::waitFor(t.client->toggleKitchenItem("A/7 b", "l 1", KitchenStatus::ready)));
        const auto& r = master.requests.last();
        // Compared in raw form, because a decoded path would look the same whether or not the
        // slash had been escaped.
        QCOMPARE(r.rawPath, QByteArray("/api/kds/orders/A%2F7%20b/items/l%201/toggle"));
        QCOMPARE(text(jsonObject(r.body.constData()), "order_id"), QString("A/7 b"));
        QCOMPARE(text(jsonObject(r.body.constData()), "item_id"), QString("l 1"));
        // The complete list is compared, so a key that is added, lost or moved fails here.
        QCOMPARE(keysOf(r.body), (QStringList {"order_id", "item_id", "status", "device_id", "idempotency_key"}));
    }

    void answersReachTheBoard()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        // The reference master answers with the whole ticket.
        QVERIFY(QCoro::waitFor(t.client->bumpKitchenOrder("ko-1003", KitchenStatus::ready, QStringLiteral("grill"))));
        // The command asked for ready, but for the grill alone. A board still at preparing shows
        // that the status came from the master's ticket and not from the argument.
        QCOMPARE(held(t.client, "ko-1003").status(), KitchenStatus::preparing); // the bar line still waits
        QCOMPARE(held(t.client, "ko-1003"), *m.sim->book().ticket("ko-1003"));
        QVERIFY(QCoro::waitFor(t.client->recallKitchenOrder("ko-1008")));
        QCOMPARE(held(t.client, "ko-1008").status(), KitchenStatus::preparing);

        // A bare success applies the command's own values.
        ScriptedMaster bare;
        // A second client, so that the first keeps its own master. The ticket k1 is written
        // straight into the client's data after the connection, which gives the bare success
        // something to change.
        ClientUnderTest u;
        QVERIFY(u.connectTo(bare.port()));
        TarviSatelliteClientTestAccess::data(*u.client).kitchenOrders = {KitchenOrder(
            KitchenOrderData {.id = "k1", .items = {KitchenOrderItem(KitchenOrderItemData {.id = "l1"})}})};
        QVERIFY(QCoro::waitFor(u.client->bumpKitchenOrder("k1", KitchenStatus::ready)));
        // With no ticket in the answer, ready can come from nowhere but the command's own
        // argument.
        QCOMPARE(held(u.client, "k1").status(), KitchenStatus::ready);
    }

    void unavailableMasterChangesNothing()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        const auto before = held(t.client, "ko-1003");
        // One write fails, which the bump below uses up.
        m.sim->faults().failNextWrites = 1;
        QVERIFY(!QCoro::waitFor(t.client->bumpKitchenOrder("ko-1003", KitchenStatus::ready)));
        // Compares the whole order, so a change made ahead of the master's answer would show in
        // any compared field, not just in the status.
        QCOMPARE(held(t.client, "ko-1003"), before);
        QCOMPARE(int(t.client->offlineOutbox().size()), 1);
        QVERIFY(text(t.client->offlineOutbox().front(), "path").endsWith(u"/bump"));
        // Reprint and 86 never wait in the outbox.
        m.sim->faults().failNextWrites = 2;
        QVERIFY(!QCoro::waitFor(t.client->reprintKitchenOrder("ko-1003")));
        QVERIFY(!QCoro::waitFor(t.client->toggleProduct86(201, true, "Chef")));
        // The one entry is still the bump from above. Had the reprint or the 86 been stored too,
        // the count would be 2 or 3.
        QCOMPARE(int(t.client->offlineOutbox().size()), 1);
    }

    void soldOut()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        // An operator name of blanks counts as missing, and the device name is sent in its place.
        QVERIFY(QCoro::waitFor(t.client->toggleProduct86(201, true, "   ")));
        const auto body = jsonObject(m.sim->requests().last().body.constData());
        QCOMPARE(text(body, "operator_name"), t.client->deviceName());
        // The JSON types matter as well as the values: 201 in quotes would parse as a string and
        // fail here.
        QVERIFY(body.at("product_id").is_int64());
        QVERIFY(body.at("is_86").is_bool());
        const auto product = std::find_if(
            t.client->products().begin(), t.client->products().end(), [](const Product& p) { return p.id() == 201; });
        QVERIFY(product->is86());
    }

    void stationFilter()
    {
        ClientUnderTest t;
        t.client->setStationFilter(QStringLiteral(" bar "));
        QCOMPARE(t.client->stationFilter(), std::optional<QString>("bar"));
        QCOMPARE(t.stored("station_filter"), std::optional<QString>("bar"));
        // Taken after the first call, so that the difference below measures the clearing alone.
        const int changes = t.changes.count();
        // A null string clears the filter: the stored key is removed, not kept with an empty
        // value, and one change is signalled.
        t.client->setStationFilter(QString());
        QVERIFY(!t.client->stationFilter());
        QVERIFY(!t.stored("station_filter"));
        QCOMPARE(t.changes.count(), changes + 1);
    }

    void demoModeSendsNothing()
    {
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        // Switched on after a real connection, so a master is there to receive whatever the client
        // might still send.
        TarviSatelliteClientTestAccess::setDemoMode(*t.client, true);
        TarviSatelliteClientTestAccess::data(*t.client).kitchenOrders = {KitchenOrder(KitchenOrderData {.id = "d1"})};
        const auto before = master.count("/api/kds/");
        QVERIFY(QCoro::waitFor(t.client->reprintKitchenOrder("d1")));
        QVERIFY(QCoro::waitFor(t.client->bumpKitchenOrder("d1", KitchenStatus::preparing)));
        // The bump still moves the local board, here to preparing, although no request was
        // counted.
        QCOMPARE(held(t.client, "d1").status(), KitchenStatus::preparing);
        QCOMPARE(master.count("/api/kds/"), before);
        // Zero replayed writes: the two commands left nothing that a flush would send.
        QCOMPARE(QCoro::waitFor(t.client->flushOfflineOutbox()), 0);
    }

private:
    static bool json_has(const bj::object& o, std::string_view k) { return o.contains(k); }
};

QTEST_GUILESS_MAIN(TestKitchenCommands)
#include "test_kitchen_commands.moc"
