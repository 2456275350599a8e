// The satellite client against real peers on loopback: identity and persistence, the handshake
// and its refusals, snapshots, the real-time channel, reconnection and disposal.
#include "client_fixture.h"
#include "json_fixture.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

namespace bj = boost::json;
using State = SatelliteConnectionState::Value;
// Lets the enum travel inside a QVariant, which is how the refusals table keeps its state column
// and how QFETCH reads it back.
Q_DECLARE_METATYPE(SatelliteConnectionState::Value)

class TestSatelliteClient : public QObject {
    Q_OBJECT

private slots:
    // Two clients share one store, one after the other. The inner scope ends the first before the
    // second is built, so the id and name the second reports can only have come through the store.
    void firstAndSecondStart()
    {
        auto store = std::make_shared<MemoryKeyValueStore>();
        QString id;
        {
            ClientUnderTest t(fastTimings(), store);
            QCoro::waitFor(t.client->init());
            id = t.client->deviceId();
            // The id has to be a version 4 UUID in lower case without braces: the third group
            // begins with 4 and the fourth with 8, 9, a or b. The anchors also refuse the braces
            // that QUuid::toString() adds by default.
            QVERIFY(QRegularExpression(
                QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                        .match(id)
                        .hasMatch());
            QCOMPARE(t.stored("device_id"), std::optional(id));
            QCOMPARE(t.stored("device_name"), std::optional<QString>("Tarvi KDS"));
            // With no master in the store, init() ends in discovering and the client shows its
            // defaults: port 8089 and its own product name as the store name.
            QVERIFY(!t.client->masterIp());
            QCOMPARE(t.client->masterPort(), 8089);
            QCOMPARE(t.client->connectionState(), State::discovering);
            QCOMPARE(t.client->storeName(), QString("Tarvi POS"));
        }
        ClientUnderTest again(fastTimings(), store);
        QCoro::waitFor(again.client->init());
        QCOMPARE(again.client->deviceId(), id);
        QCOMPARE(again.client->deviceName(), QString("Tarvi KDS"));
    }

    // A stored id made of blanks counts as no id, while a stored filter with blanks around it is
    // kept and trimmed, here from " grill " to "grill".
    void blankStoredIdentityIsReplaced()
    {
        auto store = std::make_shared<MemoryKeyValueStore>();
        store->setValue("tarvi_mesh_kds_device_id", "   ");
        store->setValue("tarvi_mesh_kds_station_filter", " grill ");
        ClientUnderTest t(fastTimings(), store);
        // Read before init() on purpose. The client already has an id when constructed, and init()
        // must keep and store that one; a second id made during init() would change the device's
        // identity between the two reads.
        const QString constructed = t.client->deviceId();
        QCoro::waitFor(t.client->init());
        QCOMPARE(t.client->deviceId(), constructed);
        QCOMPARE(t.stored("device_id"), std::optional(constructed));
        QCOMPARE(t.client->stationFilter(), std::optional<QString>("grill"));
    }

    // The first client pairs and leaves its lease, address and port in the store. The second has
    // nothing but that store and must be connected when init() returns, without a connect call
    // from the test.
    void pairingAndReconnectingAtStart()
    {
        MasterSimFixture m;
        auto store = std::make_shared<MemoryKeyValueStore>();
        {
            ClientUnderTest t(fastTimings(), store);
            QCoro::waitFor(t.client->init());
            QVERIFY(t.connectTo(m.sim->port()));
            QCOMPARE(t.client->connectionState(), State::connected);
            QVERIFY(t.client->hasOpenChannel());
            QCOMPARE(t.client->storeName(), QString("Le Comptoir de Tarvi"));
            QCOMPARE(t.stored("master_ip"), std::optional<QString>("127.0.0.1"));
            // The port is stored as a number, unlike the address and the token, so it is read with
            // integer() and under its full key.
            QCOMPARE(t.store->integer("tarvi_mesh_kds_master_port"), std::optional<qint64>(m.sim->port()));
            QCOMPARE(t.stored("lease_token"), t.client->leaseToken());
            QVERIFY(!t.client->kitchenOrders().isEmpty()); // the inline snapshot
            // What went on the wire: the handshake body, keys in order.
            const auto& auth = m.sim->requests().first();
            QCOMPARE(auth.path, QString("/api/mesh/auth"));
            QStringList keys;
            // A boost::json object iterates in insertion order, so this list holds the keys as
            // they were written in the body. A changed order fails the comparison as surely as a
            // missing key.
            for (const auto& kv : jsonObject(auth.body.constData()))
                keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
            QCOMPARE(keys, (QStringList {"device_id", "device_name", "app_type", "pairing_code", "station_filter"}));
            // Without a code the key is still sent, with null as its value.
            QVERIFY(jsonObject(auth.body.constData()).at("pairing_code").is_null());
        }
        // A restart with a valid lease goes straight back to the master, without a code.
        m.sim->leases().setPairingRequired(true);
        // Requests of the first client are dropped, so that first() below is the second client's
        // own handshake.
        m.sim->clearRequests();
        ClientUnderTest again(fastTimings(), store);
        QCoro::waitFor(again.client->init());
        QCOMPARE(again.client->connectionState(), State::connected);
        const auto body = jsonObject(m.sim->requests().first().body.constData());
        // Pairing is required by now and no code was given, so the token taken from the store is
        // what the handshake has to offer.
        QVERIFY(body.contains("existing_lease_token"));
    }

    // One client makes three attempts in a row: no code, a wrong code, the right code. A refusal
    // must leave it able to try again, and the last error code must follow the latest attempt.
    void pairingCode()
    {
        MasterSimFixture m;
        m.sim->leases().setPairingRequired(true);
        m.sim->leases().setPairingCode("271828");
        ClientUnderTest t;
        QVERIFY(!t.connectTo(m.sim->port()));
        QCOMPARE(t.client->connectionState(), State::pairingRequired);
        QCOMPARE(t.client->lastErrorCode(), std::optional<QString>("PAIRING_REQUIRED"));
        QVERIFY(!t.connectTo(m.sim->port(), QStringLiteral("000000")));
        QCOMPARE(t.client->lastErrorCode(), std::optional<QString>("INVALID_PAIRING_CODE"));
        // Blanks around a typed code do not keep it from matching.
        QVERIFY(t.connectTo(m.sim->port(), QStringLiteral(" 271828 ")));
        QCOMPARE(t.client->connectionState(), State::connected);
    }

    // The error code may arrive under error_code, code or error. The two pairing codes lead to
    // pairingRequired and DEVICE_REVOKED to revoked; the other rows end in disconnected. A body
    // without a code gives HTTP_ followed by the status, as in HTTP_500.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<SatelliteConnectionState::Value>("state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The code is compared and reported in capitals, so "pairing_required" comes out as
        // PAIRING_REQUIRED. The body has no message, hence the client's own French text.
        QTest::newRow("pairing code in lower case")
            << 401 << QByteArray(R"({"error_code":"pairing_required"})") << State::pairingRequired << "PAIRING_REQUIRED"
            << QString::fromUtf8("Code d'appairage requis par la caisse principale. Saisissez le code à 6 chiffres "
                                 "affiché dans Tarvi POS.");
        QTest::newRow("wrong code via code key")
            << 401 << QByteArray(R"({"code":"INVALID_PAIRING_CODE"})") << State::pairingRequired
            << "INVALID_PAIRING_CODE"
            << QString::fromUtf8(
                   "Code d'appairage incorrect ou expiré. Vérifiez le code affiché sur la caisse principale.");
        QTest::newRow("revoked")
            << 403 << QByteArray(R"({"error":"DEVICE_REVOKED"})") << State::revoked << "DEVICE_REVOKED"
            << QString::fromUtf8(
                   "Cet appareil a été révoqué par la caisse principale. Demandez une réautorisation dans Tarvi POS.");
        // A 403 by itself is not a revocation: without DEVICE_REVOKED the session is merely
        // disconnected, and no sessionRevoked follows. The master's message is shown in place of
        // the client's text, with its outer blanks removed.
        QTest::newRow("403 with a message only")
            << 403 << QByteArray(R"({"message":"  Fermé pour inventaire  "})") << State::disconnected << "HTTP_403"
            << "Fermé pour inventaire";
        // An unknown code is passed on as received, but the state does not become pairingRequired
        // just because the status is 401. The text then falls back to a general one that names the
        // status.
        QTest::newRow("401 with another code")
            << 401 << QByteArray(R"({"error_code":"TENANT_LOCKED"})") << State::disconnected << "TENANT_LOCKED"
            << QString::fromUtf8("Accès refusé par la caisse principale (HTTP 401).");
        // The body is not JSON at all, and this must end as an ordinary refusal built from the
        // status.
        QTest::newRow("other status") << 500 << QByteArray("oops") << State::disconnected << "HTTP_500"
                                      << QString::fromUtf8("Réponse inattendue de la caisse principale (HTTP 500).");
        QTest::newRow("other status with a message")
            << 409 << QByteArray(R"({"message":"Conflit"})") << State::disconnected << "HTTP_409"
            << "Conflit";
    }

    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(SatelliteConnectionState::Value, state);
        QFETCH(QString, code);
        QFETCH(QString, message);
        ScriptedMaster master;
        master.authStatus = status;
        master.authBody = body;
        ClientUnderTest t;
        // Attached before connecting, because the revocation is signalled during the attempt
        // itself. The count must be 1 in the revoked row and 0 in the others, so a plain refusal
        // cannot pass for a revocation.
        QSignalSpy revoked(t.client, &TarviSatelliteClient::sessionRevoked);
        QVERIFY(!t.connectTo(master.port()));
        QCOMPARE(t.client->connectionState(), state);
        QCOMPARE(t.client->lastErrorCode(), std::optional(code));
        QCOMPARE(t.client->lastErrorMessage(), std::optional(message));
        QCOMPARE(revoked.count(), state == State::revoked ? 1 : 0);
    }

    void failuresWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("code");
        QTest::newRow("blank") << "   "
                               << "INVALID_IP";
        QTest::newRow("address with a port") << "127.0.0.1:8089"
                                             << "INVALID_ADDRESS";
        QTest::newRow("address with a path") << "127.0.0.1/caisse"
                                             << "INVALID_ADDRESS";
        QTest::newRow("nobody listening") << "closed"
                                          << "NETWORK_ERROR";
        QTest::newRow("master too slow") << "slow"
                                         << "TIMEOUT";
    }

    void failuresWithoutAnAnswer()
    {
        QFETCH(QString, address);
        QFETCH(QString, code);
        ScriptedMaster master;
        // The answer comes after 3000 ms and the client gives up after 200 ms, so the slow row
        // ends on the timeout with a wide margin on a loaded machine.
        master.authDelayMs = 3000;
        Timings timings = fastTimings();
        timings.handshakeTimeout = std::chrono::milliseconds(200);
        ClientUnderTest t(timings);
        int port = master.port();
        if (address == u"closed") {
            // Listening on port 0 makes the system pick a free port. Once the probe is closed
            // nobody listens there, and the connection is refused at once instead of running into
            // the timeout.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
            probe.close();
        }
        const QString host = (address == u"closed" || address == u"slow") ? QStringLiteral("127.0.0.1") : address;
        QVERIFY(!QCoro::waitFor(t.client->connectToMaster(host, port)));
        QCOMPARE(t.client->connectionState(), State::disconnected);
        QCOMPARE(t.client->lastErrorCode(), std::optional(code));
        // The wording is left open here; what counts is that the user gets some text for each of
        // these failures.
        QVERIFY(!t.client->lastErrorMessage().value_or(QString()).isEmpty());
        // A blank address has to be turned down before anything goes out, so the scripted master
        // must have seen no request.
        if (code == u"INVALID_IP")
            QVERIFY(master.requests.isEmpty());
    }

    // The answer holds a lease object and no ready-made token. The client has to encode the token
    // from the object, store it, and present it on later requests; the store name and currency
    // come from the same object.
    void leaseObjectOnly()
    {
        ScriptedMaster master;
        LanLeaseTokenData d;
        d.deviceId = QStringLiteral("whoever");
        d.clientName = QStringLiteral("Chez Lina");
        d.currencySymbol = QStringLiteral("€");
        // Valid for one hour, 3,600,000 ms from now, so the lease cannot run out during the test.
        d.validUntilMs = QDateTime::currentMSecsSinceEpoch() + 3600000;
        master.authBody
            = "{\"lease\":" + QByteArray::fromStdString(tarvi::json::serialize(LanLeaseToken(d).toJson())) + "}";
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        // Encoding the same data must give the same text each time, otherwise the client's token
        // could not be compared with this one.
        const QString token = LanLeaseToken(d).encodeToken();
        QCOMPARE(t.client->leaseToken(), std::optional(token));
        QCOMPARE(t.stored("lease_token"), std::optional(token));
        QCOMPARE(t.client->storeName(), QString("Chez Lina"));
        QCOMPARE(t.client->currencySymbol(), QString("€"));
        QCoro::waitFor(t.client->refreshSnapshot());
        // The snapshot request is the latest one the master received, so its headers show the
        // self-encoded token in use as the bearer.
        QCOMPARE(master.requests.last().header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(master.requests.last().header("X-Tarvi-App-Type"), QByteArray("kds"));
    }

    // The handshake succeeds here and the real-time channel is what fails. That is still a failed
    // connection for the caller, with WS_CONNECT_FAILED as its code.
    void channelRefusedSchedulesReconnection()
    {
        MasterSimFixture m;
        m.sim->faults().refuseWebSocket = true;
        ClientUnderTest t;
        QVERIFY(!t.connectTo(m.sim->port()));
        QCOMPARE(t.client->lastErrorCode(), std::optional<QString>("WS_CONNECT_FAILED"));
        m.sim->faults().refuseWebSocket = false;
        // No second connect call is made: reaching connected proves that the failed attempt had
        // scheduled another by itself.
        QVERIFY(waitUntil([&] { return t.client->connectionState() == State::connected; }));
    }

    // refreshSnapshot() is tried on both of its routes: first over HTTP, then with HTTP snapshots
    // failing, where the request must go out as a SNAPSHOT_SYNC message on the open channel.
    void snapshotsOverHttpAndOverTheChannel()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        KitchenOrderData d;
        d.id = QStringLiteral("ko-fresh");
        d.createdAt = QDateTime::currentDateTime();
        m.sim->book().addTicket(KitchenOrder(d)); // no event: only a snapshot brings it
        QCoro::waitFor(t.client->refreshSnapshot());
        QCOMPARE(t.client->kitchenOrders().last().id(), QString("ko-fresh"));

        m.sim->faults().failSnapshots = true;
        // The time of the last snapshot serves as the sign that a new one was applied. It is read
        // before the refresh, and the requests are cleared, so that neither an earlier snapshot
        // nor an earlier message can satisfy the checks.
        const auto before = t.client->lastSnapshotAt();
        m.sim->clearRequests();
        QCoro::waitFor(t.client->refreshSnapshot());
        // The reply on the channel is a message of its own and may come after refreshSnapshot()
        // has returned, hence the wait.
        QVERIFY(waitUntil([&] { return t.client->lastSnapshotAt() != before; }));
        const bool askedOnChannel = std::any_of(m.sim->requests().begin(), m.sim->requests().end(),
            [](const auto& r) { return r.method == "WS" && r.body.contains("SNAPSHOT_SYNC"); });
        QVERIFY(askedOnChannel);
    }

    void eventsFromTheMaster()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        // The spies start after the connection is up, so tickets from the first snapshot play no
        // part in the counts, and the final count of 1 stands for ko-live alone.
        QSignalSpy fresh(t.client, &TarviSatelliteClient::newKitchenOrder);
        QSignalSpy ready(t.client, &TarviSatelliteClient::kitchenOrderReady);
        KitchenOrderData d;
        d.id = QStringLiteral("ko-live");
        d.createdAt = QDateTime::currentDateTime();
        d.items = {KitchenOrderItem(KitchenOrderItemData {.id = "l1", .station = KitchenStation::bar})};
        m.sim->addTicket(KitchenOrder(d));
        QVERIFY(fresh.wait(2000));
        QCOMPARE(fresh.first().first().value<KitchenOrder>().id(), QString("ko-live"));

        // Another display bumps it; this one follows.
        const QString other = m.pair("kds-other");
        m.request("POST", "/api/kds/orders/ko-live/bump", R"({"order_id":"ko-live","status":"ready"})",
            MasterSimFixture::auth(other, "kds-other"));
        QVERIFY(waitUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(t.client->kitchenOrders().last().status(), KitchenStatus::ready);

        m.request(
            "POST", "/api/menu/86", R"({"product_id":201,"is_86":true})", MasterSimFixture::auth(other, "kds-other"));
        QVERIFY(waitUntil([&] {
            return std::any_of(t.client->products().begin(), t.client->products().end(),
                [](const Product& p) { return p.id() == 201 && p.is86(); });
        }));
        // A malformed frame is dropped and the channel stays.
        m.sim->push(SimEvent {QStringLiteral("KITCHEN_ORDER_NEW"), jsonValue(R"({"id":"bad","guest_count":"2"})")});
        m.sim->push(SimEvent {QStringLiteral("KITCHEN_ORDER_NEW"), jsonValue(R"([1,2])")});
        // A plain delay, because the point is that nothing happens; there is no signal to wait
        // for.
        QTest::qWait(100);
        QVERIFY(t.client->hasOpenChannel());
        QCOMPARE(fresh.count(), 1);
    }

    void leaseRefreshAndRevocation()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        const auto first = t.client->leaseToken();
        // The master renews the lease on its own initiative. The client must take the new token
        // from the channel and store it too, or the next start would offer the old one.
        QVERIFY(m.sim->refreshLease(t.client->deviceId()));
        QVERIFY(waitUntil([&] { return t.client->leaseToken() != first; }));
        QCOMPARE(t.stored("lease_token"), t.client->leaseToken());

        QSignalSpy revoked(t.client, &TarviSatelliteClient::sessionRevoked);
        m.sim->revoke(t.client->deviceId(), QStringLiteral("Écran remplacé"));
        QVERIFY(revoked.wait(2000));
        QCOMPARE(revoked.first().first().toString(), QString("Écran remplacé"));
        QCOMPARE(t.client->connectionState(), State::revoked);
        // A revoked device must not keep its lease on disk, where the next start would pick it up
        // and offer it again.
        QVERIFY(!t.stored("lease_token"));
        QVERIFY(!t.client->hasOpenChannel());
        m.sim->clearRequests();
        QTest::qWait(300); // several reconnection periods: none may come
        QVERIFY(m.sim->requests().isEmpty());
    }

    // The sockets stay open and only the ping goes unanswered, so nothing but the client's own
    // watch on the silence can end the connection. Once pings are answered again it has to return
    // without being asked.
    void silentMasterIsLeftAndRejoined()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        m.sim->faults().ignorePing = true;
        QVERIFY(waitUntil([&] { return t.client->connectionState() != State::connected; }, 2000));
        m.sim->faults().ignorePing = false;
        QVERIFY(waitUntil([&] { return t.client->connectionState() == State::connected; }, 2000));
    }

    void reconnectionSchedule()
    {
        MasterSimFixture m;
        Timings timings = fastTimings();
        // Steps of 100 ms are large enough to tell one, two and three steps apart in the measured
        // gaps.
        timings.reconnectStep = std::chrono::milliseconds(100);
        ClientUnderTest t(timings);
        QVERIFY(t.connectTo(m.sim->port()));
        m.sim->faults().refuseWebSocket = true; // every attempt fails after its handshake
        m.sim->clearRequests();
        m.sim->closeAllSockets();
        // Refusal is switched on before the sockets are closed; in the other order the first
        // attempt could succeed and end the series. Five handshakes are awaited because they give
        // the four gaps checked below.
        QVERIFY(waitUntil(
            [&] {
                return std::count_if(m.sim->requests().begin(), m.sim->requests().end(), [](const auto& r) {
                    return r.path == u"/api/mesh/auth";
                }) >= 5;
            },
            8000));
        QList<qint64> at;
        for (const auto& r : m.sim->requests())
            if (r.path == u"/api/mesh/auth")
                at << r.atMs;
        // A failed attempt schedules once inside the handshake and once after it: the gaps grow
        // by one step per attempt up to three steps.
        for (int i = 1; i < 5; ++i) {
            const qint64 gap = at[i] - at[i - 1];
            // The 5 ms allow for timers that fire slightly early. The upper bound is the longest
            // delay, 300 ms, plus 250 ms for the attempt itself and a busy machine.
            QVERIFY2(gap >= 100 - 5, qPrintable(QString::number(gap)));
            QVERIFY2(gap <= 300 + 250, qPrintable(QString::number(gap)));
        }
        // The fourth gap must have reached the cap of three steps, 300 ms less the tolerance. A
        // schedule that stayed at one step would pass the loop and fail here.
        QVERIFY(at[4] - at[3] >= 300 - 5);
    }

    void disconnectCancelsAPendingReconnection()
    {
        MasterSimFixture m;
        Timings timings = fastTimings();
        timings.reconnectStep = std::chrono::milliseconds(150);
        ClientUnderTest t(timings);
        QVERIFY(t.connectTo(m.sim->port()));
        m.sim->closeAllSockets();
        // The lost connection is seen first, so a reconnection is pending when disconnect() is
        // called.
        QVERIFY(waitUntil([&] { return t.client->connectionState() == State::disconnected; }));
        QCoro::waitFor(t.client->disconnect());
        m.sim->clearRequests();
        // Longer than the largest delay, three steps of 150 ms or 450 ms, so an attempt that was
        // not cancelled would show up in the requests.
        QTest::qWait(500);
        QVERIFY(m.sim->requests().isEmpty());
        QCOMPARE(t.client->connectionState(), State::disconnected);
        QVERIFY(!t.client->masterIp());
        // Leaving on purpose forgets the master and the lease, so that the next start does not go
        // back there; the tickets on screen are not part of that.
        QVERIFY(!t.stored("lease_token") && !t.stored("master_ip"));
        QVERIFY(!t.client->kitchenOrders().isEmpty()); // the records stay
    }

    void disposeIsFinal()
    {
        ScriptedMaster master;
        // The answer takes 400 ms and dispose() comes after about 50 ms, in the middle of the
        // handshake.
        master.authDelayMs = 400;
        // Plain pointers, because the order of destruction is under test. The client is given a
        // reference to the store, so the store is deleted last, after the wait has let the
        // deferred deletion run.
        auto* store = new MemoryKeyValueStore;
        auto* client = new TarviSatelliteClient(*store, fastTimings());
        QSignalSpy changes(client, &TarviSatelliteClient::changed);
        bool finished = false, result = true;
        // The client is also the context of the callback, so the callback is not run once the
        // client is gone.
        QCoro::connect(client->connectToMaster(QStringLiteral("127.0.0.1"), master.port()), client, [&](bool ok) {
            finished = true;
            result = ok;
        });
        QTest::qWait(50);
        const int before = changes.count();
        client->dispose();
        client->dispose();
        // Neither the first dispose() nor the repeated one may emit changed: listeners are being
        // torn down too.
        QCOMPARE(changes.count(), before);
        QVERIFY(client->isDisposed());
        client->deleteLater();
        QTest::qWait(700); // the master answers after the client is gone
        // Both endings are accepted: the callback did not run, or it ran and reported failure. A
        // success after dispose() is what must not happen.
        QVERIFY(!finished || !result);
        delete store;
    }

    void tokenNeverInALogLine()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        const QString token = t.client->leaseToken().value_or(QString());
        // An empty token would spoil the checks below, since contains() is true of every line when
        // given an empty text.
        QVERIFY(!token.isEmpty());
        // A message handler is a plain function pointer, so its lambda cannot capture; the list
        // has to be static, and is cleared because statics outlive a run of the method.
        static QStringList lines;
        lines.clear();
        const auto previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { lines << msg; });
        // A filter, not rules: the test runner's QT_LOGGING_RULES would win over rules.
        static QLoggingCategory::CategoryFilter previousFilter = nullptr;
        // installFilter() passes the existing categories to the new filter before it returns, when
        // previousFilter is still null; the check inside the lambda is needed for that first pass.
        // Later categories go through the earlier filter first and then have debug output enabled
        // for tarvi.client.
        previousFilter = QLoggingCategory::installFilter([](QLoggingCategory* category) {
            if (previousFilter)
                previousFilter(category);
            if (qstrcmp(category->categoryName(), "tarvi.client") == 0)
                category->setEnabled(QtDebugMsg, true);
        });
        m.sim->faults().refuseWebSocket = true;
        m.sim->closeAllSockets();
        // Seeing this line proves that the client's debug output is really captured. Without it
        // the loop below could pass on an empty list.
        QVERIFY(waitUntil([&] { return lines.join(u'\n').contains(u"WebSocket connect failed"); }, 3000));
        // Both hooks are put back before the checks, because a failing QVERIFY2 returns from the
        // method at once.
        QLoggingCategory::installFilter(previousFilter);
        qInstallMessageHandler(previous);
        for (const QString& line : std::as_const(lines)) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            // Inside a URL the token would appear percent-encoded, and the plain search above
            // would miss it.
            QVERIFY2(!line.contains(QString::fromLatin1(QUrl::toPercentEncoding(token))), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestSatelliteClient)
#include "test_satellite_client.moc"
