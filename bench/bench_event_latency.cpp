// How long a new ticket takes from the master's frame to the client's change notification, with
// 500 tickets already on the board, beside a loopback WebSocket echo of the same frame.
// Master, client and echo share this process and its event loop.
#include "client/tarvi_satellite_client.h"
#include "master_sim.h"
#include "platform/key_value_store.h"
#include "sample_restaurant.h"
#include "json/lenient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWebSocket>
#include <QWebSocketServer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

namespace bj = boost::json;

namespace {

// Times two paths over one event loop and prints their percentiles side by side. A simulated
// master is filled with tickets, the client connects and takes them in, and new tickets are then
// pushed one at a time, each awaited before the next. Afterwards a bare WebSocket pair bounces a
// frame of the same kind, which shows how much of the delay is plain transport. Both phases share
// one clock and one send time, which works because a single message is under way at a time.
constexpr int kHeld = 500;
constexpr int kSamples = 400;

// The line ids are built from the ticket id, so distinct values of n give distinct lines too.
// Stations run from 1 to 6, one for each of the six lines.
KitchenOrder ticket(int n)
{
    KitchenOrderData d;
    d.id = QStringLiteral("held-%1").arg(n);
    d.orderNumber = QStringLiteral("#%1").arg(n % 100);
    d.createdAt = QDateTime::currentDateTime();
    d.tableId = QStringLiteral("t%1").arg(n % 30);
    for (int l = 0; l < 6; ++l)
        d.items.append(KitchenOrderItem(KitchenOrderItemData {
            .id = d.id + QStringLiteral("-l%1").arg(l),
            .kitchenOrderId = d.id,
            .productId = 200 + l,
            .productLabel = QStringLiteral("Tajine poulet citron"),
            .modifiers = {QStringLiteral("Sans oignon")},
            .station = KitchenStation::Value(1 + l % 6),
        }));
    return KitchenOrder(d);
}

// Polls without sleeping: processEvents returns at once when nothing is pending, so no wake-up
// delay enters the measurement. After 5 seconds it gives up silently, and the caller learns of it
// from the missing sample.
void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Percentiles {
    double p50, p99, max;
};

// Takes a copy, so sorting leaves the caller's samples in order. With 400 samples p50 is v[200],
// p99 is v[396] and max is v[399]. The vector must not be empty, since back() and the indexes need
// an element.
Percentiles percentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvi.*.debug=false"));

    MasterSim::Options options;
    options.port = 0;
    options.announce = false;
    options.pingIntervalMs = 0;
    MasterSim sim(options);
    sim.loadRestaurant(sampleRestaurant());
    // The tickets go in before the master starts, so they are on the board when the client
    // connects.
    for (int n = 0; n < kHeld; ++n)
        sim.book().addTicket(ticket(n));
    if (!sim.start())
        return 1;

    MemoryKeyValueStore store;
    TarviSatelliteClient client(store);
    // The size is looked at only after a successful connection. Having more than 500 tickets is
    // accepted, having fewer would measure a lighter board than the one printed.
    if (!QCoro::waitFor(client.connectToMaster(QStringLiteral("127.0.0.1"), sim.port()))
        || client.kitchenOrders().size() < kHeld) {
        std::fprintf(stderr, "the client did not connect with %d tickets\n", kHeld);
        return 1;
    }

    // From the master's frame to the client's notification.
    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0;
    std::vector<double> arrival;
    bool arrived = false;
    // Elapsed nanoseconds become milliseconds: 250000 ns is stored as 0.25.
    QObject::connect(&client, &TarviSatelliteClient::newKitchenOrder, &app, [&](const KitchenOrder&) {
        arrival.push_back(double(clock.nsecsElapsed() - sentAt) / 1e6);
        arrived = true;
    });
    for (int i = 0; i < kSamples; ++i) {
        // Numbers from 100000 up keep the line ids apart from those of the held tickets, which
        // stop at 499.
        KitchenOrderData d = ticket(100000 + i).data();
        d.id = QStringLiteral("new-%1").arg(i);
        bj::object payload;
        payload["order"] = KitchenOrder(d).toMap();
        const SimEvent event {QStringLiteral("KITCHEN_ORDER_NEW"), payload};
        // The flag is cleared before the push so that an earlier arrival cannot end this wait. The
        // send time is taken after the payload is built, which leaves that work out of the sample.
        arrived = false;
        sentAt = clock.nsecsElapsed();
        sim.push(event);
        waitUntil([&] { return arrived; });
    }
    const QByteArray frame = [&] {
        bj::object payload;
        payload["order"] = ticket(424242).toMap();
        return SimEvent {QStringLiteral("KITCHEN_ORDER_NEW"), payload}.frame();
    }();

    // The same frame echoed by a bare WebSocket server, sent by a bare client.
    QWebSocketServer echo(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    echo.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&echo, &QWebSocketServer::newConnection, &app, [&] {
        // The server stays the parent of this socket, so nothing here deletes it.
        QWebSocket* s = echo.nextPendingConnection();
        QObject::connect(s, &QWebSocket::textMessageReceived, s, [s](const QString& m) { s->sendTextMessage(m); });
    });
    QWebSocket peer;
    bool open = false;
    QObject::connect(&peer, &QWebSocket::connected, &app, [&] { open = true; });
    peer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(echo.serverPort())));
    waitUntil([&] { return open; });
    std::vector<double> echoed;
    bool back = false;
    QObject::connect(&peer, &QWebSocket::textMessageReceived, &app, [&](const QString&) {
        echoed.push_back(double(clock.nsecsElapsed() - sentAt) / 1e6);
        back = true;
    });
    const QString text = QString::fromUtf8(frame);
    for (int i = 0; i < kSamples; ++i) {
        back = false;
        // From here on the shared send time belongs to the echo phase.
        sentAt = clock.nsecsElapsed();
        peer.sendTextMessage(text);
        waitUntil([&] { return back; });
    }

    // A wait that timed out shows up here as a short vector. Checking before the percentiles also
    // keeps empty vectors away from them.
    if (arrival.size() < kSamples || echoed.size() < kSamples) {
        std::fprintf(stderr, "lost samples: %zu new tickets, %zu echoes\n", arrival.size(), echoed.size());
        return 1;
    }
    const auto a = percentiles(arrival), e = percentiles(echoed);
    std::printf(
        "frame of %lld bytes, %d tickets held, %d samples\n", static_cast<long long>(frame.size()), kHeld, kSamples);
    std::printf("KITCHEN_ORDER_NEW to notification: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", a.p50, a.p99, a.max);
    std::printf("loopback WebSocket echo:           p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", e.p50, e.p99, e.max);
    // The sign is printed explicitly: 1.2 ms against 0.4 ms gives +0.800 ms. The target is for the
    // reader and does not change the exit code.
    std::printf("p99 difference: %+.3f ms (target: at most +1 ms)\n", a.p99 - e.p99);
    client.dispose();
    return 0;
}
