// The reference master's real-time side: the channel's door, the envelope and heartbeat, the
// events writes push to every display, revocation and lease renewal, LAN announcements and the
// rush generator.
#include "json_fixture.h"
#include "master_sim_fixture.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace bj = boost::json;
using tarvi::json::text;

namespace {

// Every frame a channel receives, read as {"event", "payload"}.
struct Inbox {
    // The slot captures this Inbox by address, so the object must stay where it was built and no
    // frame may be delivered once it is gone. Tests declare it after the socket and let both go
    // out of scope together. Frames that fail to parse, or that parse to something other than an
    // object, are dropped, so an array such as [1,2] would leave no trace here.
    explicit Inbox(QWebSocket* ws)
    {
        QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [this](const QString& frame) {
            const auto v = tarvi::json::parseJson(frame);
            if (v && v->is_object())
                frames.append(v->get_object());
        });
    }
    // Gives back a copy of the earliest stored frame with this event. A later frame of the same
    // name stays hidden until the list is cleared.
    std::optional<bj::object> find(const QString& event) const
    {
        for (const auto& f : frames)
            if (text(f, "event") == event)
                return f;
        return std::nullopt;
    }
    // Looks at what has already been stored as well as what is still to come, so an event that
    // arrives while a request is being answered is not missed. False means the time ran out.
    bool waitFor(const QString& event, int ms = 3000) const
    {
        return waitUntil([&] { return find(event).has_value(); }, ms);
    }
    // Kept in arrival order. Tests also read or clear it directly when they count frames or need
    // to forget earlier ones.
    QList<bj::object> frames;
};

} // namespace

class TestMasterRealtime : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a fault
    // switch or a revocation set by one row cannot change the outcome of the next.
    void init() { _m = std::make_unique<MasterSimFixture>(); }
    void cleanup() { _m.reset(); }

    // Only the first row leaves both the lease and the switches as pairing made them. Each other
    // row spoils one condition, so its refusal has a single cause.
    void channelDoor_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("opens");
        QTest::newRow("valid lease") << "valid" << true;
        QTest::newRow("no token") << "none" << false;
        QTest::newRow("another device's token") << "other" << false;
        QTest::newRow("upgrade refused by switch") << "refused" << false;
        QTest::newRow("revoked device") << "revoked" << false;
    }

    void channelDoor()
    {
        QFETCH(QString, situation);
        QFETCH(bool, opens);
        QString token = _m->pair();
        QString device = QStringLiteral("kds-test-1");
        if (situation == u"none")
            token.clear();
        // The token stays the one issued to kds-test-1 while the channel claims another device, so
        // this row passes only if the master ties a token to its device.
        if (situation == u"other")
            device = QStringLiteral("kds-other");
        if (situation == u"refused")
            _m->sim->faults().refuseWebSocket = true;
        // Revoking comes after pairing, so the token was good when issued and is turned away
        // because of the device's later state.
        if (situation == u"revoked")
            _m->sim->leases().revoke(device);
        const auto ws = _m->openChannel(token, device);
        QCOMPARE(ws != nullptr, opens);
        // A refused upgrade is logged too, which lets the test tell the reasons apart when the
        // client side only sees a null channel. The last entry must still be the upgrade, so no
        // other request may come between.
        const auto& upgrade = _m->sim->requests().last();
        QCOMPARE(upgrade.path, QString("/ws"));
        // 101 is the HTTP status for switching protocols. A missing token and a token of another
        // device both give 401, a revoked device gives 403, and the refusal switch gives 503.
        QCOMPARE(upgrade.status, opens ? 101 : (situation == u"refused" ? 503 : situation == u"revoked" ? 403 : 401));
    }

    void heartbeat()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        ws->sendTextMessage(
            R"({"event":"PING","device_id":"kds-test-1","app_type":"kds","timestamp":"2024-05-01T12:00:00"})");
        QVERIFY(inbox.waitFor("PONG"));
        // Besides finding the answer, this shows that one PING brings one frame and that nothing
        // else was pushed meanwhile. The next check compares the whole object, so an added field
        // in the PONG would fail it.
        QCOMPARE(inbox.frames.size(), 1);
        QCOMPARE(bj::value(inbox.frames.first()), bj::value(jsonObject(R"({"event":"PONG"})")));
        // Messages on an open channel go into the same log as HTTP requests, under the method WS.
        QCOMPARE(_m->sim->requests().last().method, QByteArray("WS"));

        // The first PONG has to be forgotten, or the search below would find it and the silence
        // could not be shown.
        inbox.frames.clear();
        _m->sim->faults().ignorePing = true;
        ws->sendTextMessage(R"({"event":"PING"})");
        // Silence can only be shown by letting time pass: 150 ms in which a PONG could have come.
        QTest::qWait(150);
        QVERIFY(!inbox.find("PONG"));
        // Garbage does not close the channel.
        ws->sendTextMessage("not json");
        ws->sendTextMessage("[1,2]");
        QTest::qWait(50);
        QCOMPARE(ws->state(), QAbstractSocket::ConnectedState);
    }

    void mastersOwnPings()
    {
        // The ping interval has to be in the options before the master is built, so this test
        // makes its own fixture and leaves the shared one idle. The client sends nothing, so the
        // PING can only come from the master's timer.
        auto options = MasterSimFixture::defaults();
        options.pingIntervalMs = 50;
        MasterSimFixture m(options);
        const auto ws = m.openChannel(m.pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        QVERIFY(inbox.waitFor("PING"));
    }

    void snapshotOnRequest()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        ws->sendTextMessage(R"({"event":"SNAPSHOT_SYNC","device_id":"kds-test-1","timestamp":"2024-05-01T12:00:00"})");
        QVERIFY(inbox.waitFor("SNAPSHOT_SYNC"));
        // The optional returned by find is a temporary; auto copies the payload out of it before
        // it goes away. Binding a reference here would leave it dangling.
        const auto payload = inbox.find("SNAPSHOT_SYNC")->at("payload").as_object();
        QCOMPARE(payload.at("kitchen_orders").as_array().size(), std::size_t(_m->sim->book().tickets().size()));
    }

    // Each row pairs a write with the event it must cause. The paths and ids refer to tickets and
    // a product the master holds from the start, so changing that starting data can break these
    // rows.
    void writesReachEveryDisplay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("event");
        QTest::newRow("bump") << "/api/kds/orders/ko-1002/bump"
                              << QByteArray(R"({"order_id":"ko-1002","status":"ready"})") << "KITCHEN_ORDER_BUMPED";
        QTest::newRow("toggle") << "/api/kds/orders/ko-1002/items/ko-1002-l2/toggle"
                                << QByteArray(R"({"order_id":"ko-1002","item_id":"ko-1002-l2","status":"ready"})")
                                << "KITCHEN_ITEM_TOGGLED";
        QTest::newRow("recall") << "/api/kds/orders/ko-1008/recall" << QByteArray(R"({"order_id":"ko-1008"})")
                                << "KITCHEN_ORDER_RECALLED";
        QTest::newRow("86") << "/api/menu/86" << QByteArray(R"({"product_id":301,"is_86":true,"operator_name":"Chef"})")
                            << "PRODUCT_86_UPDATED";
    }

    void writesReachEveryDisplay()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, event);
        // This token is kept because the write below is sent as kds-a. The second display only
        // listens.
        const QString first = _m->pair("kds-a");
        const auto a = _m->openChannel(first, "kds-a");
        const auto b = _m->openChannel(_m->pair("kds-b"), "kds-b");
        QVERIFY(a && b);
        Inbox inboxA(a.get()), inboxB(b.get());
        QCOMPARE(_m->request("POST", path, body, MasterSimFixture::auth(first, "kds-a")).status, 200);
        QVERIFY(inboxA.waitFor(event));
        QVERIFY(inboxB.waitFor(event));
        // Both displays, the writer included, must get the same event. Boost.JSON compares objects
        // by their members, so key order does not matter.
        QCOMPARE(bj::value(*inboxA.find(event)), bj::value(*inboxB.find(event)));
        // What a display applies from the event matches the master.
        const auto payload = inboxA.find(event)->at("payload").as_object();
        // Payloads without an order skip this step. Where there is one, it is parsed the way a
        // display would and compared with the master's own ticket after the write.
        if (const auto* order = payload.if_contains("order"))
            QCOMPARE(KitchenOrder::fromMap(order->as_object()), *_m->sim->book().ticket(text(payload, "order_id")));
    }

    void newTicketsAreAnnounced()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        // The channel is already open and the inbox attached before the ticket is posted, so the
        // announcement cannot slip by unseen.
        QCOMPARE(_m->request("POST", "/sim/tickets",
                       R"({"id":"ko-new","order_number":"42","items":[{"id":"l1","product_label":"Harira"}]})")
                     .status,
            200);
        QVERIFY(inbox.waitFor("KITCHEN_ORDER_NEW"));
        QCOMPARE(text(inbox.find("KITCHEN_ORDER_NEW")->at("payload").at("order").as_object(), "id"), QString("ko-new"));
    }

    void revocationAndRenewal()
    {
        const QString token = _m->pair();
        const auto ws = _m->openChannel(token);
        QVERIFY(ws);
        Inbox inbox(ws.get());
        QCOMPARE(_m->request("POST", "/sim/refresh-lease", R"({"device_id":"kds-test-1"})").status, 200);
        QVERIFY(inbox.waitFor("LEASE_REFRESHED"));
        const QString renewed = text(inbox.find("LEASE_REFRESHED")->at("payload").as_object(), "lease_token");
        // Proves that the token carried by the event works before the device is revoked. The same
        // token fails further down, so that failure comes from the revocation and not from a bad
        // renewal.
        QCOMPARE(_m->request("GET", "/api/snapshot", {}, MasterSimFixture::auth(renewed)).status, 200);

        QCOMPARE(_m->request("POST", "/sim/revoke", R"({"device_id":"kds-test-1","reason":"Écran volé"})").status, 200);
        QVERIFY(inbox.waitFor("SESSION_REVOKED"));
        const auto payload = inbox.find("SESSION_REVOKED")->at("payload").as_object();
        QCOMPARE(text(payload, "device_id"), QString("kds-test-1"));
        // The accented reason also checks that non-ASCII text survives the way from the request
        // body to the event.
        QCOMPARE(text(payload, "reason"), QString("Écran volé"));
        QCOMPARE(_m->request("GET", "/api/snapshot", {}, MasterSimFixture::auth(renewed)).text("error_code"),
            QString("DEVICE_REVOKED"));
        // A revoked device cannot get back in by authenticating again: this request is refused as
        // well, not just the old lease.
        QCOMPARE(_m->request("POST", "/api/mesh/auth", R"({"device_id":"kds-test-1"})").status, 403);
    }

    void closeSocketsSwitch()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        QSignalSpy closed(ws.get(), &QWebSocket::disconnected);
        _m->request("POST", "/sim/close-sockets");
        // The signal may fire while the request is still being answered. The wait then sees no new
        // one and returns false after 3 s, and the count settles it.
        QVERIFY(closed.wait(3000) || closed.count() == 1);
        // The server drops its own record of the channel separately from the client's disconnect,
        // hence the second wait.
        QVERIFY(waitUntil([&] { return _m->sim->webSocketCount() == 0; }));
    }

    void pushAnyEvent()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        const auto answer = _m->request(
            "POST", "/sim/push", R"({"event":"TABLE_UPDATED","payload":{"id":"t3","status":"occupied"}})");
        // The answer reports how many displays the event went to, here the one channel opened
        // above.
        QCOMPARE(answer.json().at("displays").as_int64(), 1);
        QVERIFY(inbox.waitFor("TABLE_UPDATED"));
    }

    void announcesItselfOnTheLan()
    {
        QUdpSocket listener;
        // Port 0 lets the system choose a free port. The listener is bound before the master is
        // built, because the master needs that port in its options and its first datagram would
        // otherwise find no one.
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        auto options = MasterSimFixture::defaults();
        options.announce = true;
        options.announceAddress = QHostAddress::LocalHost;
        options.announcePort = listener.localPort();
        options.announceIntervalMs = 50;
        options.requirePairing = true;
        MasterSimFixture m(options);
        QVERIFY(waitUntil([&] { return listener.hasPendingDatagrams(); }));
        const auto datagram = listener.receiveDatagram();
        const auto o = jsonObject(datagram.data().constData());
        QCOMPARE(text(o, "service"), QString("tarvi_pos_master"));
        // The announced port must be the one the master really listens on, since a display would
        // connect to it.
        QCOMPARE(o.at("port").as_int64(), m.sim->port());
        QCOMPARE(o.at("pairing_code_required").as_bool(), true);
        QCOMPARE(text(o, "store_name"), QString("Le Comptoir de Tarvi"));
    }

    void rushFillsTheBoard()
    {
        const auto ws = _m->openChannel(_m->pair());
        QVERIFY(ws);
        Inbox inbox(ws.get());
        const auto before = _m->sim->book().tickets().size();
        _m->sim->startRush(6000, 7); // one ticket every 10 ms
        // At 10 ms a ticket, 20 frames take about 200 ms.
        QVERIFY(waitUntil([&] { return inbox.frames.size() >= 20; }));
        _m->sim->stopRush();
        // The master may have made tickets whose frames had not arrived when the rush stopped, so
        // the book can be ahead of the inbox and the check is a lower bound.
        QVERIFY(_m->sim->book().tickets().size() >= before + 20);
        QSet<KitchenStation::Value> stations;
        for (const auto& f : inbox.frames) {
            // Reading payload and order with at() throws if either is absent, so this loop counts
            // on ticket events being the only frames received.
            const auto order = KitchenOrder::fromMap(f.at("payload").at("order").as_object());
            QVERIFY(!order.items().isEmpty());
            for (const auto& line : order.items())
                stations.insert(line.station());
        }
        // Stations are gathered over all the tickets, since one order alone need not touch four of
        // them.
        QVERIFY(stations.size() >= 4);
    }

    void rushIsReproducible()
    {
        const auto products = _m->sim->book().products();
        const QDateTime now(QDate(2024, 5, 1), QTime(20, 0), Qt::LocalTime);
        // Products and clock time are the same for all three, so the seed is the only difference.
        // The calls below alternate between the generators: if they drew from one shared random
        // source, a and b would drift apart despite both starting from 42.
        RushGenerator a(42), b(42), c(43);
        QList<KitchenOrder> fromA, fromB, fromC;
        for (int i = 0; i < 30; ++i) {
            fromA << a.next(products, now);
            fromB << b.next(products, now);
            fromC << c.next(products, now);
        }
        QCOMPARE(fromA, fromB);
        QVERIFY(fromA != fromC);
        const bool someHeld
            = std::any_of(fromA.begin(), fromA.end(), [](const auto& o) { return o.status() == KitchenStatus::held; });
        const bool someNotes
            = std::any_of(fromA.begin(), fromA.end(), [](const auto& o) { return o.generalNotes().has_value(); });
        // One held ticket or one note among the 30 is enough, so a change to the generator may
        // lose one of the two without failing here.
        QVERIFY(someHeld || someNotes);
    }

private:
    std::unique_ptr<MasterSimFixture> _m;
};

QTEST_GUILESS_MAIN(TestMasterRealtime)
#include "test_master_realtime.moc"
