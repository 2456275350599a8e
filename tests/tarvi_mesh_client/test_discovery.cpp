// Passive LAN discovery: what counts as a master's announcement, and the list of masters heard
// of, with real datagrams on loopback.
#include "client/discovery.h"
#include "client_fixture.h"
#include "json_fixture.h"

#include <QTest>
#include <QUdpSocket>

// The first two tests call the parsing and sorting functions directly. The last one runs a whole
// client against real UDP datagrams, so it depends on timing and waits for conditions instead of
// sleeping for fixed periods.
class TestDiscovery : public QObject {
    Q_OBJECT

private slots:
    // In refused rows the address, port and store are fillers: the test returns before comparing
    // them.
    void announcements_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("store");
        QTest::newRow("full") << QByteArray(
            R"({"service":"tarvi_pos_master","ip":" 10.0.0.5 ","port":9000,"store_name":" Chez Lina "})")
                              << true << "10.0.0.5" << 9000 << "Chez Lina";
        // Every field except the service is missing: the address comes from the sender, the port
        // falls back to 8089 and the store to a default name. The service name matches whatever
        // its letter case.
        QTest::newRow("sender address when no ip") << QByteArray(R"({"service":"TARVI_POS_MESH"})") << true
                                                   << "192.168.1.77" << 8089 << "Tarvi POS (Caisse Principale)";
        // A blank address counts as missing, the service name is trimmed, and a port sent as text
        // is still read: "8100" gives 8100.
        QTest::newRow("blank ip") << QByteArray(R"({"service":" lethum_pos_mesh ","ip":"  ","port":"8100"})") << true
                                  << "192.168.1.77" << 8100 << "Tarvi POS (Caisse Principale)";
        // 9000.0 is a double in JSON, not an integer, so the default 8089 is used instead.
        QTest::newRow("real port") << QByteArray(R"({"service":"tarvi_pos_mesh","port":9000.0})") << true
                                   << "192.168.1.77" << 8089 << "Tarvi POS (Caisse Principale)";
        QTest::newRow("other service") << QByteArray(R"({"service":"printer","ip":"10.0.0.9"})") << false << "" << 0
                                       << "";
        QTest::newRow("no service") << QByteArray(R"({"ip":"10.0.0.9"})") << false << "" << 0 << "";
        QTest::newRow("not an object") << QByteArray(R"(["tarvi_pos_master"])") << false << "" << 0 << "";
        QTest::newRow("not JSON") << QByteArray("tarvi_pos_master") << false << "" << 0 << "";
        // An ordinary literal, since a raw one would keep \xff as four characters instead of one
        // invalid byte. The bad byte is in the store name, yet the whole datagram is refused.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"service\":\"tarvi_pos_master\",\"store_name\":\"\xff\"}")
                                       << false << "" << 0 << "";
    }

    void announcements()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        QFETCH(QString, ip);
        QFETCH(int, port);
        QFETCH(QString, store);
        const auto master = readAnnouncement(
            datagram, QHostAddress(QStringLiteral("::ffff:192.168.1.77")), QDateTime::currentDateTime());
        QCOMPARE(master.has_value(), accepted);
        if (!master)
            return;
        QCOMPARE(master->ip(), ip);
        QCOMPARE(master->port(), port);
        QCOMPARE(master->storeName(), store);
    }

    void sorting()
    {
        // One shared time for the three masters, so the order cannot come from when they were
        // heard.
        const QDateTime now = QDateTime::currentDateTime();
        auto make = [&](const char* store, const char* ip) {
            return DiscoveredMasterPos(DiscoveredMasterPosData {.ip = ip, .storeName = store, .discoveredAt = now});
        };
        const auto sorted
            = sortedMasters({make("zinc", "10.0.0.1"), make("Atlas", "10.0.0.9"), make("atlas", "10.0.0.10")});
        QCOMPARE(sorted[0].ip(), QString("10.0.0.10"));
        QCOMPARE(sorted[1].ip(), QString("10.0.0.9"));
        QCOMPARE(sorted[2].storeName(), QString("zinc"));
    }

    void hearsMastersAndForgetsSilentOnes()
    {
        // Binding to port 0 makes the system pick a free port. The probe must be closed before the
        // client starts, or it would still hold that port.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        const quint16 port = probe.localPort();
        probe.close();
        Timings timings = fastTimings();
        // Short enough for the single announcement sent below to expire while the test waits.
        timings.discoveryPrune = std::chrono::milliseconds(40);
        timings.discoveryMaxAge = std::chrono::milliseconds(150);
        ClientUnderTest t(timings);
        t.client->setDiscoveryPort(port);
        // Completes before anything is sent, because UDP does not keep a datagram for a socket
        // that is not bound yet.
        QCoro::waitFor(t.client->startDiscovery());
        QVERIFY(t.client->isDiscovering());
        QCOMPARE(t.client->connectionState(), SatelliteConnectionState::discovering);

        QUdpSocket sender;
        // Carries no address, so the master must be listed under the loopback address it was sent
        // from.
        sender.writeDatagram(
            R"({"service":"tarvi_pos_master","port":8089,"store_name":"Le Comptoir"})", QHostAddress::LocalHost, port);
        sender.writeDatagram("garbage", QHostAddress::LocalHost, port);
        QVERIFY(waitUntil([&] { return t.client->discoveredMasters().size() == 1; }));
        QCOMPARE(t.client->discoveredMasters().first().ip(), QString("127.0.0.1"));
        QCOMPARE(t.client->discoveredMasters().first().storeName(), QString("Le Comptoir"));
        // Nothing more is sent, so the entry can only leave the list by growing too old.
        QVERIFY(waitUntil([&] { return t.client->discoveredMasters().isEmpty(); }));

        QCoro::waitFor(t.client->stopDiscovery());
        QVERIFY(!t.client->isDiscovering());
        QCOMPARE(t.client->connectionState(), SatelliteConnectionState::discovering); // stopping leaves the state
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "test_discovery.moc"
