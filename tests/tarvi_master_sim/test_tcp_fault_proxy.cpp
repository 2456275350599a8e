// The fault relay between a client and a small upstream server, all on this test's event loop.
#include "tcp_fault_peers.h"
#include "tcp_fault_proxy.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <memory>
#include <vector>

using namespace tcp_fault_peers;

namespace {

// The three ways a connection can be ended from the proxy's side: by a mode set before the client
// connects, or by a call on a connection that is already up.
enum class Ending { ResetMode, ResetAll, CloseAll };

} // namespace

// Lets QVariant carry the enum, which the data column and QFETCH need. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

class TestTcpFaultProxy : public QObject {
    Q_OBJECT

private slots:
    // The large rows cannot pass in one read, so they exercise buffering. In the last one, 1048576
    // bytes in slices of 4096 make 256 slices each way.
    void relaysBothWays_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("latency");
        QTest::addColumn<int>("slice");
        QTest::newRow("a few bytes") << qsizetype(5) << 0 << 0;
        QTest::newRow("1 MiB") << qsizetype(1 << 20) << 0 << 0;
        QTest::newRow("1 MiB, delayed") << qsizetype(1 << 20) << 20 << 0;
        QTest::newRow("1 MiB in 4 KiB slices") << qsizetype(1 << 20) << 0 << 4096;
    }

    void relaysBothWays()
    {
        QFETCH(qsizetype, size);
        QFETCH(int, latency);
        QFETCH(int, slice);
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setLatency(latency);
        if (slice > 0) {
            proxy.setMode(TcpFaultProxy::Mode::Slice);
            proxy.setSliceBytes(slice);
            // With no pause between slices, the 256 slices are limited by the event loop alone and
            // not by a timer gap.
            proxy.setSliceGapMs(0);
        }
        const QByteArray data = payload(size);
        Client client(proxy.listenPort());
        // The socket is still connecting at this point; Qt buffers the bytes and sends them once
        // it is connected.
        client.socket.write(data);

        // The upstream echoes what it gets, so a full count at the client means the data has
        // crossed the proxy twice. The longer limit replaces the 5 s default for the large rows.
        QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), size, 20000);
        QVERIFY(upstream.received == data);
        QVERIFY(client.received == data);
        // Each direction has its own counter, so an echo of 5 bytes gives 5 and 5, not 10.
        QCOMPARE(proxy.bytesToServer(), size);
        QCOMPARE(proxy.bytesToClient(), size);
    }

    void delaysEachWayByLatency()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        Client client(proxy.listenPort());
        // Waiting for the upstream to accept keeps connection setup out of the measured time and
        // makes sure the new latency meets an existing connection.
        QTRY_COMPARE(upstream.accepted, 1);

        proxy.setLatency(150); // on a connection already open
        QElapsedTimer clock;
        clock.start();
        client.socket.write("ping");
        QTRY_COMPARE(upstream.received, QByteArray("ping"));
        const qint64 toServer = clock.elapsed();
        QTRY_COMPARE(client.received, QByteArray("ping"));
        const qint64 roundTrip = clock.elapsed();
        // Only lower bounds are checked: 150 ms one way and 150 + 150 = 300 ms for the round trip.
        // A busy machine can make the times longer but not shorter.
        QVERIFY2(toServer >= 150, qPrintable(QString::number(toServer)));
        QVERIFY2(roundTrip >= 300, qPrintable(QString::number(roundTrip)));
    }

    void keepsOrderWhenLatencyDrops()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        Client client(proxy.listenPort());
        QTRY_COMPARE(upstream.accepted, 1);

        proxy.setLatency(200);
        client.socket.write("first,");
        client.socket.flush();
        QTest::qWait(20); // the proxy reads it, and holds it for 200 ms
        // The first piece is due about 200 ms after it was read, while the second, sent some 20 ms
        // later, has no delay of its own. If each were sent on its own schedule, the second would
        // overtake and the stream would be scrambled.
        proxy.setLatency(0);
        client.socket.write("second");
        QTRY_COMPARE(client.received, QByteArray("first,second"));
        QCOMPARE(upstream.received, QByteArray("first,second"));
    }

    void halfOpenAcceptsButNeverAnswers()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setMode(TcpFaultProxy::Mode::HalfOpen);
        Client client(proxy.listenPort());
        // The client sees a normal connection because the proxy's side accepts it, though the
        // upstream is never contacted.
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(proxy.connectionCount(), 1);

        client.socket.write("anyone there?");
        client.socket.flush();
        QTest::qWait(100);
        QCOMPARE(upstream.accepted, 0);
        QCOMPARE(client.received, QByteArray());
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        // Nothing is left in the client's Qt buffer, so from its side the write went through. The
        // lack of an answer is the only sign of trouble.
        QCOMPARE(client.socket.bytesToWrite(), 0);

        // Half-open connections are still tracked, so they can be ended like the others, and
        // closing them must not reach out to the upstream late.
        proxy.closeAll();
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(upstream.accepted, 0);
        QCOMPARE(proxy.connectionCount(), 0);
    }

    void halfOpenStallsLiveConnectionsUntilLifted()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        Client client(proxy.listenPort());
        client.socket.write("before,");
        QTRY_COMPARE(client.received, QByteArray("before,"));

        proxy.setMode(TcpFaultProxy::Mode::HalfOpen);
        client.socket.write("during");
        client.socket.flush();
        QTest::qWait(100);
        // What was relayed before the switch stays delivered; only the new bytes are held back.
        QCOMPARE(upstream.received, QByteArray("before,"));

        proxy.setMode(TcpFaultProxy::Mode::Forward);
        // Stalled bytes are kept, not thrown away. Returning to Forward releases them in order
        // without the client sending anything more.
        QTRY_COMPARE(client.received, QByteArray("before,during"));
    }

    // The expected number is what a raw socket reports: ECONNRESET for an abortive end, 0 for an
    // orderly one.
    void endsConnections_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("expected");
        QTest::newRow("reset mode, new connection") << Ending::ResetMode << ECONNRESET;
        QTest::newRow("resetAll") << Ending::ResetAll << ECONNRESET;
        QTest::newRow("closeAll") << Ending::CloseAll << 0;
    }

    void endsConnections()
    {
        QFETCH(Ending, ending);
        QFETCH(int, expected);
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        // The mode has to be set before the client connects, since this row tests what happens to
        // a new connection.
        if (ending == Ending::ResetMode)
            proxy.setMode(TcpFaultProxy::Mode::Reset);
        RawClient client(proxy.listenPort());
        QVERIFY(client.connected);
        // The other two endings need a connection that has reached the upstream, and the outcome
        // is checked first so that an early end is not mistaken for the one asked for.
        if (ending != Ending::ResetMode) {
            QTRY_COMPARE(upstream.accepted, 1);
            QCOMPARE(client.outcome(), RawClient::stillOpen);
            ending == Ending::ResetAll ? proxy.resetAll() : proxy.closeAll();
        }

        QTRY_VERIFY(client.outcome() != RawClient::stillOpen);
        QCOMPARE(client.outcome(), expected);
        QTRY_COMPARE(proxy.connectionCount(), 0);
        // In reset mode the upstream is never reached and this compares 0 with 0. In the other
        // rows it waits until the one accepted connection has been closed on that side too.
        QTRY_COMPARE(upstream.closed, upstream.accepted);
    }

    void qtClientSeesResetAsRemoteClose()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setMode(TcpFaultProxy::Mode::Reset);
        Client client(proxy.listenPort());
        // The spies can be attached after the client is built because its connection completes on
        // the event loop, which has not run since.
        QSignalSpy connected(&client.socket, &QTcpSocket::connected);
        QSignalSpy errors(&client.socket, &QTcpSocket::errorOccurred);

        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(errors.count(), 1);
        // Qt reports this same error when the peer closes in an orderly way, so a Qt client cannot
        // tell the two apart. Tests that must know the difference use RawClient.
        QCOMPARE(errors.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::RemoteHostClosedError);
        QCOMPARE(client.received, QByteArray());
        QCOMPARE(upstream.accepted, 0);
    }

    // The second and third rows sit on the edges: the cut must hold for bytes still waiting out a
    // delay, and a limit equal to the answer's length must still end the connection. 700001 is no
    // multiple of 4096, so it falls inside a block of that size.
    void cutsAfterBytes_data()
    {
        QTest::addColumn<qsizetype>("answerSize");
        QTest::addColumn<qint64>("cut");
        QTest::addColumn<int>("latency");
        QTest::newRow("inside the first chunk") << qsizetype(1000) << qint64(10) << 0;
        QTest::newRow("inside the first chunk, delayed") << qsizetype(1000) << qint64(10) << 50;
        QTest::newRow("at the last byte") << qsizetype(1000) << qint64(1000) << 0;
        QTest::newRow("deep in a large answer") << qsizetype(1 << 20) << qint64(700001) << 0;
    }

    void cutsAfterBytes()
    {
        QFETCH(qsizetype, answerSize);
        QFETCH(qint64, cut);
        QFETCH(int, latency);
        const QByteArray answer = payload(answerSize);
        Upstream upstream(answer);
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setMode(TcpFaultProxy::Mode::CutAfterBytes);
        proxy.setCutAfterBytes(cut);
        proxy.setLatency(latency);
        // The client writes nothing; an upstream built with an answer sends it unprompted.
        Client client(proxy.listenPort());

        QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::UnconnectedState, 10000);
        // Exactly the allowed bytes must arrive, neither fewer because the close overtook them nor
        // more because a chunk was passed on whole. With a 1000 byte answer and a cut at 10, the
        // other 990 are dropped and not counted.
        QCOMPARE(qint64(client.received.size()), cut);
        QVERIFY(client.received == answer.left(cut));
        QCOMPARE(proxy.bytesToClient(), cut);
        QTRY_COMPARE(upstream.closed, 1);
        QTRY_COMPARE(proxy.connectionCount(), 0);
    }

    void leavesShorterAnswersWhole()
    {
        Upstream upstream("short answer");
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setMode(TcpFaultProxy::Mode::CutAfterBytes);
        proxy.setCutAfterBytes(1000);
        Client client(proxy.listenPort());

        QTRY_COMPARE(client.received, QByteArray("short answer"));
        // The 12 bytes stay under the limit of 1000, so nothing should close. The pause gives a
        // wrong close time to show itself.
        QTest::qWait(50);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    void slicesIntoSmallPieces_data()
    {
        QTest::addColumn<int>("slice");
        QTest::newRow("1 byte") << 1;
        QTest::newRow("7 bytes, not a divisor") << 7;
    }

    void slicesIntoSmallPieces()
    {
        QFETCH(int, slice);
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setMode(TcpFaultProxy::Mode::Slice);
        proxy.setSliceBytes(slice);
        const QByteArray data = payload(120);
        Client client(proxy.listenPort());
        client.socket.write(data);

        QVERIFY(eventually([&] { return client.received.size() == data.size(); }));
        QVERIFY(upstream.received == data);
        // Equality on both sides shows that slicing changes how the bytes are grouped, not their
        // order or content.
        QVERIFY(client.received == data);
        // Two pieces may land in one read when the loop runs late, but not many more.
        const int pieces = int((data.size() + slice - 1) / slice);
        QVERIFY2(upstream.reads >= pieces / 2, qPrintable(QString::number(upstream.reads)));
        QVERIFY2(client.reads >= pieces / 2, qPrintable(QString::number(client.reads)));
    }

    // Either side may close first, with and without delay. The delayed rows matter most, since the
    // close is then noticed while the last bytes are still being held.
    void passesCloseOnAfterWhatIsOwed_data()
    {
        QTest::addColumn<bool>("serverCloses");
        QTest::addColumn<int>("latency");
        QTest::newRow("server answers and closes") << true << 0;
        QTest::newRow("server answers and closes, delayed") << true << 100;
        QTest::newRow("client sends and closes") << false << 0;
        QTest::newRow("client sends and closes, delayed") << false << 100;
    }

    void passesCloseOnAfterWhatIsOwed()
    {
        QFETCH(bool, serverCloses);
        QFETCH(int, latency);
        const QByteArray lastWords = payload(3000);
        Upstream upstream(serverCloses ? lastWords : QByteArray(), serverCloses);
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        proxy.setLatency(latency);
        Client client(proxy.listenPort());
        if (!serverCloses) {
            client.socket.write(lastWords);
            // Qt closes only after the buffered bytes have been written, so the client may ask for
            // this before it is even connected.
            client.socket.disconnectFromHost();
        }

        QTRY_COMPARE(upstream.closed, 1);
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        // Just the side that was owed data is checked. A close passed on at once would cut the
        // 3000 bytes short.
        QVERIFY((serverCloses ? client.received : upstream.received) == lastWords);
        QTRY_COMPARE(proxy.connectionCount(), 0);
    }

    void closesClientWhenUpstreamRefuses()
    {
        quint16 deadPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            deadPort = probe.serverPort();
        }
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), deadPort);
        QVERIFY(proxy.listen());
        QSignalSpy closed(&proxy, &TcpFaultProxy::connectionClosed);
        Client client(proxy.listenPort());
        client.socket.write("hello?");

        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(client.received, QByteArray());
        // Though both halves of the connection come to an end, it must be reported closed once.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(proxy.connectionCount(), 0);
    }

    void survivesConnectionChurn()
    {
        Upstream upstream;
        TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), upstream.port());
        QVERIFY(proxy.listen());
        QSignalSpy opened(&proxy, &TcpFaultProxy::connectionOpened);
        // Taken with the upstream and proxy already listening, so their own sockets are part of
        // the count. Clients, proxy and upstream share this process, so a descriptor leaked by any
        // of them shows up against it.
        const int baseline = openDescriptors();
        const TcpFaultProxy::Mode modes[]
            = {TcpFaultProxy::Mode::Forward, TcpFaultProxy::Mode::HalfOpen, TcpFaultProxy::Mode::Reset};

        // The modes take turns, so a connection left over from one would be caught before the next
        // begins.
        for (int round = 0; round < 100; ++round) {
            const TcpFaultProxy::Mode mode = modes[round % 3];
            proxy.setMode(mode);
            const qsizetype openedBefore = opened.count();
            std::vector<std::unique_ptr<Client>> clients;
            for (int i = 0; i < 10; ++i) {
                RawClient quitter(proxy.listenPort()); // gone before the proxy even accepts it
                QVERIFY(quitter.connected);
                // Each client lives on the heap because the connection below holds its address,
                // which must not change when the vector grows.
                auto& client = clients.emplace_back(std::make_unique<Client>(proxy.listenPort()));
                client->socket.write("x");
                QObject::connect(&client->socket, &QTcpSocket::connected, &client->socket, &QTcpSocket::abort);
            }
            if (mode == TcpFaultProxy::Mode::Reset) {
                // Accepts are served in order: once this one is reset, so are all before it.
                RawClient last(proxy.listenPort());
                QVERIFY(eventually([&] { return last.outcome() == ECONNRESET; }));
            } else {
                // The spy counts across all rounds, so the target is relative: ten quitters and
                // ten clients add 20.
                QVERIFY(eventually([&] { return opened.count() == openedBefore + 20; }));
            }
            QVERIFY(eventually([&] { return proxy.connectionCount() == 0; }));
            // The client objects go before descriptors are counted, so that none of their sockets
            // can be taken for a leak.
            clients.clear();
            QVERIFY2(eventually([&] { return openDescriptors() == baseline; }),
                qPrintable(QStringLiteral("round %1: %2 descriptors open, %3 before")
                               .arg(round)
                               .arg(openDescriptors())
                               .arg(baseline)));
        }

        proxy.setMode(TcpFaultProxy::Mode::Forward);
        // After a thousand clients and as many quitters the same proxy must still relay, and this
        // last connection must give its descriptors back as well.
        Client last(proxy.listenPort());
        last.socket.write("still here");
        QTRY_COMPARE(last.received, QByteArray("still here"));
        last.socket.disconnectFromHost();
        QTRY_COMPARE(proxy.connectionCount(), 0);
        QTRY_COMPARE(openDescriptors(), baseline);
    }
};

QTEST_GUILESS_MAIN(TestTcpFaultProxy)
#include "test_tcp_fault_proxy.moc"
