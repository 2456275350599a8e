// Writes that are never lost: the RPC result map, which failures queue, the persisted outbox,
// and its replay after a connection, against a scripted master and the reference master.
#include "client_fixture.h"
#include "json_fixture.h"

#include <QTest>

namespace bj = boost::json;
using tarvi::json::text;
using State = SatelliteConnectionState::Value;

namespace {

// Calls the RPC layer directly, below the kitchen commands, so path and queueing can be combined
// freely. The body is the same for each path. waitFor runs an event loop until the coroutine ends,
// which lets the test's master answer meanwhile.
bj::object post(TarviSatelliteClient* c, const char* path, bool queue)
{
    return QCoro::waitFor(
        c->_postRpc(QString::fromLatin1(path), jsonObject(R"({"order_id":"k1","status":"ready"})"), queue));
}

// The tests read and seed the store under this key, so it must stay equal to the one the client
// uses. Otherwise the check for a stored outbox finds nothing.
const QString kOutboxKey = QStringLiteral("tarvi_satellite_outbox_v1");

} // namespace

class TestRpcOutbox : public QObject {
    Q_OBJECT

private slots:
    // The expected maps are compared as text, so the order of their keys is part of each row.
    void resultMap_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<QByteArray>("expected"); // the result map, as JSON
        QTest::addColumn<int>("queued");
        // The client puts its own success in front and then copies the master's fields behind it.
        QTest::newRow("2xx success") << 200 << QByteArray(R"({"order_status":"ready"})") << true
                                     << QByteArray(R"({"success":true,"order_status":"ready"})") << 0;
        QTest::newRow("2xx empty body") << 204 << QByteArray() << false << QByteArray(R"({"success":true})") << 0;
        // The body outranks the HTTP status: a 200 that says success false remains a refusal.
        QTest::newRow("2xx refusing") << 200 << QByteArray(R"({"success":false,"error":"x"})") << false
                                      << QByteArray(R"({"success":false,"error":"x"})") << 0;
        // The star stands for the generated idempotency key, which resultMap masks before
        // comparing. The master's own message is kept at the end, apart from the client's error
        // text.
        QTest::newRow("503 queued")
            << 503 << QByteArray(R"({"message":"busy"})") << true
            << QByteArray(
                   "{\"success\":false,\"queued\":true,\"status_code\":503,\"idempotency_key\":\"*\","
                   "\"error\":\"Caisse principale momentanément indisponible (HTTP 503) — opération mise en file "
                   "d'attente.\",\"message\":\"busy\"}")
            << 1;
        // Without queueing, both queued and the key are missing, and error_code is null because
        // the empty body names no code. The raw string needs the delimiter j, since the text
        // itself contains a closing parenthesis followed by a quote, which would end a plain one.
        QTest::newRow("503 not queued")
            << 503 << QByteArray() << false
            << QByteArray(
                   R"j({"success":false,"status_code":503,"error_code":null,"error":"Erreur serveur (HTTP 503)"})j")
            << 0;
        // A conflict is a final answer, so nothing is queued although the caller allowed it. The
        // master's code appears twice: once as error_code, once under its own name.
        QTest::newRow("409 never queued")
            << 409 << QByteArray(R"({"code":"ALREADY_SERVED","message":"Déjà servi"})") << true
            << QByteArray(
                   R"({"success":false,"status_code":409,"error_code":"ALREADY_SERVED","error":"Déjà servi","code":"ALREADY_SERVED","message":"Déjà servi"})")
            << 0;
    }

    void resultMap()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, queue);
        QFETCH(QByteArray, expected);
        QFETCH(int, queued);
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        master.writeAnswers = {{status, answer}};
        bj::object result = post(t.client, "/api/kds/orders/k1/bump", queue);
        // The contains check is needed because operator[] would insert a missing key. Overwriting
        // an existing one keeps its position, so the text comparison below still holds.
        if (result.contains("idempotency_key"))
            result["idempotency_key"] = "*";
        QCOMPARE(QString::fromStdString(tarvi::json::serialize(result)), QString::fromUtf8(expected));
        QCOMPARE(int(t.client->offlineOutbox().size()), queued);
        const auto& sent = master.requests.last();
        // Header and body carry a key exactly when the write may be queued, as only then can it be
        // sent again later.
        QCOMPARE(sent.hasHeader("X-Idempotency-Key"), queue);
        QCOMPARE(jsonObject(sent.body.constData()).contains("idempotency_key"), queue);
        // Both places must hold the same key, so that the master sees one operation whichever of
        // them it reads.
        if (queue)
            QCOMPARE(sent.header("X-Idempotency-Key"),
                QByteArray::fromStdString(
                    std::string(jsonObject(sent.body.constData()).at("idempotency_key").as_string())));
    }

    // All rows answer 401. The code in the body, read from error_code or from code, decides what
    // happens to the session.
    void authorisationRefusals_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<SatelliteConnectionState::Value>("state");
        QTest::newRow("INVALID_LEASE ends the session")
            << QByteArray(R"({"error_code":"INVALID_LEASE"})") << State::disconnected;
        QTest::newRow("no code ends the session") << QByteArray("{}") << State::disconnected;
        QTest::newRow("pairing asked for") << QByteArray(R"({"code":"pairing_required"})") << State::pairingRequired;
        // SHIFT_CLOSED concerns the command and not the device's right to talk to the master, so
        // the connection survives.
        QTest::newRow("another code is only a failed command")
            << QByteArray(R"({"error_code":"SHIFT_CLOSED"})") << State::connected;
    }

    void authorisationRefusals()
    {
        QFETCH(QByteArray, answer);
        QFETCH(SatelliteConnectionState::Value, state);
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        master.writeAnswers = {{401, answer}};
        const auto result = post(t.client, "/api/kds/orders/k1/bump", true);
        QCOMPARE(result.at("success").as_bool(), false);
        // The write was posted with queueing allowed, yet a refused authorisation does not put it
        // in the queue.
        QVERIFY(!result.contains("queued"));
        QCOMPARE(t.client->connectionState(), state);
    }

    void networkFailures()
    {
        ScriptedMaster master;
        ClientUnderTest t;
        QVERIFY(t.connectTo(master.port()));
        // Status 0 makes the master fail at network level in place of an HTTP answer.
        master.writeAnswers = {{0, {}}};
        auto queued = post(t.client, "/api/kds/orders/k1/bump", true);
        QCOMPARE(queued.at("queued").as_bool(), true);
        QCOMPARE(text(queued, "error"),
            QString::fromUtf8("Erreur réseau — opération enregistrée en file d'attente pour envoi automatique."));
        // The same kind of failure without queueing: the result has no queued entry, and the
        // message is also kept in lastRpcError.
        auto lost = post(t.client, "/api/kds/orders/k1/reprint", false);
        QVERIFY(!lost.contains("queued"));
        QCOMPARE(t.client->lastRpcError(),
            std::optional(QString::fromUtf8("Erreur réseau lors de la communication avec la caisse principale.")));

        // Without any master, a queueing write waits and the others fail at once.
        ClientUnderTest offline;
        // This text differs from the one above: there a request was tried and lost, here no master
        // was connected to send it to.
        auto waiting = post(offline.client, "/api/kds/orders/k1/bump", true);
        QCOMPARE(text(waiting, "error"),
            QString::fromUtf8("Hors ligne — opération enregistrée dans la file d'attente locale."));
        QCOMPARE(int(offline.client->offlineOutbox().size()), 1);
        QCOMPARE(text(post(offline.client, "/api/menu/86", false), "error"),
            QString::fromUtf8("Aucune caisse principale connectée."));
    }

    // The store is read straight after the post, with no wait between, so a delayed save would
    // fail this test.
    void queuedWritesAreOnDiskAtOnce()
    {
        ClientUnderTest t;
        post(t.client, "/api/kds/orders/k1/bump", true);
        const auto stored = t.store->text(kOutboxKey);
        // Must come before the dereference below: QVERIFY leaves the test when nothing was stored.
        QVERIFY(stored);
        const auto list = jsonValue(stored->toUtf8().constData()).as_array();
        QCOMPARE(list.size(), std::size_t(1));
        const auto& entry = list[0].as_object();
        QStringList keys;
        for (const auto& kv : entry)
            keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
        // These four keys, in this order, are the stored form of an entry. Changing them affects
        // outboxes already on disk.
        QCOMPARE(keys, (QStringList {"idempotency_key", "path", "body", "created_at"}));
        QCOMPARE(text(entry, "path"), QString("/api/kds/orders/k1/bump"));
        // The body was saved with its key already inside, equal to the entry's, so a later replay
        // can repeat the first attempt's key.
        QCOMPARE(text(entry.at("body").as_object(), "idempotency_key"), text(entry, "idempotency_key"));
        QVERIFY(tarvi::json::parseIsoDateTime(QStringView(text(entry, "created_at"))));
    }

    void outboxLimitAndDuplicates()
    {
        ClientUnderTest t;
        // One write more than the outbox holds: 201 posts leave 200 entries. The count is checked,
        // not which write gave way.
        for (int i = 0; i < 201; ++i)
            post(t.client, "/api/kds/orders/k1/bump", true);
        QCOMPARE(int(t.client->offlineOutbox().size()), 200);
        // A stored outbox with a repeated key, a blank path and a body that is a list.
        t.store->setValue(kOutboxKey,
            QStringLiteral(R"([{"idempotency_key":"a","path":"/p","body":{}},)"
                           R"({"idempotency_key":" a ","path":"/q","body":{}},)"
                           R"({"idempotency_key":"b","path":"  ","body":{}},)"
                           R"({"idempotency_key":"c","path":"/r","body":[]},)"
                           R"(7,{"idempotency_key":"d","path":" /s ","body":{"x":1}}])"));
        // Loading replaces the 200 entries in memory. Of the six stored elements two survive: " a
        // " is trimmed and repeats a, b has a blank path, the body of c is a list, and 7 is no
        // object. That leaves a and d.
        t.client->loadOfflineOutbox();
        QCOMPARE(int(t.client->offlineOutbox().size()), 2);
        // The first entry with a repeated key wins, so the path is /p and not /q.
        QCOMPARE(text(t.client->offlineOutbox().front(), "path"), QString("/p"));
        QCOMPARE(text(t.client->offlineOutbox().back(), "path"), QString("/s"));
        // The stored entry d had no created_at; loading supplies one.
        QVERIFY(t.client->offlineOutbox().back().contains("created_at"));
    }

    // Covers damage at different depths: text that does not parse, JSON of the wrong shape, a
    // proper list with unusable entries, and no content at all.
    void damagedOutboxNeverStopsStartUp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "[{\"idempotency_key\":";
        QTest::newRow("an object") << "{\"idempotency_key\":\"a\"}";
        // The last element is an object with a valid path but no idempotency key, and that alone
        // rules it out.
        QTest::newRow("foreign entries") << "[1,\"x\",null,{\"path\":\"/p\"}]";
        QTest::newRow("blank") << "   ";
    }

    void damagedOutboxNeverStopsStartUp()
    {
        QFETCH(QString, stored);
        auto store = std::make_shared<MemoryKeyValueStore>();
        // Seeded before the client is built around the same store, as a restart would find it.
        store->setValue(kOutboxKey, stored);
        ClientUnderTest t(fastTimings(), store);
        QCoro::waitFor(t.client->init());
        QVERIFY(t.client->offlineOutbox().empty());
        // Reaching discovering shows that init went on past the damaged outbox and did not stop at
        // it.
        QCOMPARE(t.client->connectionState(), State::discovering);
    }

    void replay()
    {
        ScriptedMaster master;
        ClientUnderTest t;
        // Three writes wait; the master accepts two, then the network fails.
        for (int i = 0; i < 3; ++i)
            post(t.client, "/api/kds/orders/k1/bump", true);
        // Called on the spot to copy the keys before connecting, because the replay removes
        // entries from the outbox as they succeed.
        const auto keys = [&] {
            QStringList out;
            for (const auto& e : t.client->offlineOutbox())
                out << text(e, "idempotency_key");
            return out;
        }();
        master.writeAnswers = {{200, "{}"}, {200, "{}"}, {0, {}}};
        const int changesBefore = t.changes.count();
        QVERIFY(t.connectTo(master.port())); // the replay runs inside the connection
        const int changesAfter = t.changes.count(); // before the snapshot refresh it starts answers
        // The two accepted writes are gone. The third met the network failure and stays, still
        // under its original key.
        QCOMPARE(int(t.client->offlineOutbox().size()), 1);
        QCOMPARE(text(t.client->offlineOutbox().front(), "idempotency_key"), keys[2]);
        // In order, one at a time, each with its first key (the HTTP stack may send a write a
        // second time on a fresh connection when the first one dropped: with the same key).
        QStringList sent;
        // Other requests, such as the snapshot, are recorded in the same list, so the loop picks
        // out the bumps.
        for (const auto& r : master.requests)
            if (r.path.endsWith(u"/bump")) {
                const QString key = QString::fromUtf8(r.header("X-Idempotency-Key"));
                // Drops a key just when it equals the one before: A, A, B, C becomes A, B, C. A
                // replay out of order, such as A, B, A, stays visible and fails.
                if (sent.isEmpty() || sent.last() != key)
                    sent << key;
            }
        QCOMPARE(sent, keys);
        // The replay signals once for the whole run, although two entries left the outbox.
        QCOMPARE(changesAfter - changesBefore, 3); // authenticating, connected, the replay
        // The refresh is still under way when connectTo returns, so its request has to be waited
        // for.
        QVERIFY(waitUntil([&] { return master.count("/api/snapshot") == 1; }));
    }

    // Two writes wait in each row, so left and sent show whether the replay dropped the first and
    // moved on (0 and 2) or stopped and kept both (2 and 1).
    void replayAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("left"); // entries still waiting afterwards
        QTest::addColumn<int>("sent");
        QTest::addColumn<SatelliteConnectionState::Value>("state");
        QTest::newRow("404 drops it and goes on") << 404 << QByteArray("{}") << 0 << 2 << State::connected;
        // A server error may pass, so the write keeps its place at the head and the second is not
        // tried before it.
        QTest::newRow("500 stops with it first") << 500 << QByteArray("{}") << 2 << 1 << State::connected;
        // Ending the session must not cost any waiting write: both stay for a later connection.
        QTest::newRow("401 without a code stops") << 401 << QByteArray("{}") << 2 << 1 << State::disconnected;
        QTest::newRow("401 with another code drops it")
            << 401 << QByteArray(R"({"error_code":"NOPE"})") << 0 << 2 << State::connected;
    }

    void replayAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, left);
        QFETCH(int, sent);
        QFETCH(SatelliteConnectionState::Value, state);
        ScriptedMaster master;
        ClientUnderTest t;
        post(t.client, "/api/kds/orders/k1/bump", true);
        post(t.client, "/api/kds/orders/k1/recall", true);
        // One scripted answer for two waiting writes: it goes to the bump, which was queued first.
        master.writeAnswers = {{status, answer}};
        // The result is not checked, because in the row without a code the 401 ends the session
        // during the replay inside this call.
        t.connectTo(master.port());
        QCOMPARE(int(t.client->offlineOutbox().size()), left);
        // The prefix covers both the bump and the recall, so this counts attempts across the two
        // paths.
        QCOMPARE(master.count("/api/kds/"), sent);
        QCOMPARE(t.client->connectionState(), state);
    }

    void replayAppliesTheAnswer()
    {
        MasterSimFixture m;
        ClientUnderTest t;
        QVERIFY(t.connectTo(m.sim->port()));
        m.sim->faults().failNextWrites = 1;
        QVERIFY(!QCoro::waitFor(t.client->bumpKitchenOrder("ko-1003", KitchenStatus::ready)));
        QCOMPARE(int(t.client->offlineOutbox().size()), 1);
        // Read before the flush, which removes the entry once the master accepts it.
        const QString key = text(t.client->offlineOutbox().front(), "idempotency_key");
        QCOMPARE(QCoro::waitFor(t.client->flushOfflineOutbox()), 1);
        // Counts by key on the master's side: the failed first attempt and the replay together
        // took effect once.
        QCOMPARE(m.sim->applications(key), 1);
        const auto held = std::find_if(t.client->kitchenOrders().begin(), t.client->kitchenOrders().end(),
            [](const auto& o) { return o.id() == u"ko-1003"; });
        // The failed bump changed nothing on the board, so ready arrived through the answer to the
        // replay. No station was given, hence the whole ticket is ready.
        QCOMPARE(held->status(), KitchenStatus::ready);
        // A second replay of the same write would be answered from the master's journal.
        QCOMPARE(QCoro::waitFor(t.client->flushOfflineOutbox()), 0);
    }

    // A store that refuses writes must not turn into a lost command: the result still says queued,
    // and the entry is held in memory for a later flush.
    void storeFailureKeepsTheWriteInMemory()
    {
        ClientUnderTest t;
        t.store->failWrites = true;
        const auto result = post(t.client, "/api/kds/orders/k1/bump", true);
        QCOMPARE(result.at("queued").as_bool(), true);
        QCOMPARE(int(t.client->offlineOutbox().size()), 1);
    }
};

QTEST_GUILESS_MAIN(TestRpcOutbox)
#include "test_rpc_outbox.moc"
