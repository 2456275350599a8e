// How fast the reference master pushes real-time events to a room full of displays: 20
// WebSocket channels, each event a whole ticket (as a bump sends it). Master and displays
// share this process and its event loop, so the figure is a floor for the master alone.
#include "master_sim.h"
#include "sample_restaurant.h"
#include "json/lenient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSocket>

#include <cstdio>
#include <memory>

namespace bj = boost::json;

namespace {

// Pushes one prepared event thousands of times through a simulated master and stops the clock when
// the slowest display has counted them all. Each display first posts its device id to get a lease
// token, then opens a WebSocket with it. The post blocks in a nested event loop, which also lets
// the master in this process answer; a reply that is not a JSON object yields an empty token. Once
// every socket is up, a timer feeds the pushes while the main loop keeps delivering, and the
// per-display counters decide when the run is over.
QString pair(QNetworkAccessManager& nam, quint16 port, const QString& device)
{
    QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/mesh/auth").arg(port)));
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = nam.post(r, "{\"device_id\":\"" + device.toUtf8() + "\",\"app_type\":\"kds\"}");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const auto answer = tarvi::json::parseJson(reply->readAll().toStdString());
    reply->deleteLater();
    return answer && answer->is_object() ? tarvi::json::text(answer->get_object(), "lease_token") : QString();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvi.sim.debug=false"));
    constexpr int kDisplays = 20;
    constexpr int kEvents = 4000;

    MasterSim::Options options;
    options.port = 0;
    options.announce = false;
    options.pingIntervalMs = 0;
    options.inlineSnapshot = false;
    MasterSim sim(options);
    sim.loadRestaurant(sampleRestaurant());
    if (!sim.start())
        return 1;

    QNetworkAccessManager nam;
    std::vector<std::unique_ptr<QWebSocket>> displays;
    // Sized once, before the handlers capture it by reference. Each handler copies its own index i
    // and adds to that slot alone.
    std::vector<int> received(kDisplays, 0);
    int ready = 0;
    for (int i = 0; i < kDisplays; ++i) {
        const QString device = QStringLiteral("bench-%1").arg(i);
        const QString token = pair(nam, sim.port(), device);
        auto ws = std::make_unique<QWebSocket>();
        QObject::connect(ws.get(), &QWebSocket::connected, &app, [&ready] { ++ready; });
        QObject::connect(
            ws.get(), &QWebSocket::textMessageReceived, &app, [&received, i](const QString&) { ++received[i]; });
        // Token and device are filled in by one two-argument call. In a chain of single calls, an
        // escape such as %3D inside the encoded token could be taken for the placeholder %3.
        ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?token=%2&app_type=kds&device_id=%3")
                          .arg(sim.port())
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)), device)));
        displays.push_back(std::move(ws));
    }
    QElapsedTimer wait;
    wait.start();
    // Both ends must agree: a client can see its connection open before the master has counted the
    // socket, and an event pushed in between could miss it.
    while ((ready < kDisplays || sim.webSocketCount() < kDisplays) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (sim.webSocketCount() < kDisplays) {
        std::fprintf(stderr, "only %d of %d displays connected\n", sim.webSocketCount(), kDisplays);
        return 1;
    }

    // The event is built once, so building the ticket is not part of the timing. first() needs at
    // least one ticket in the sample restaurant.
    bj::object payload;
    payload["order"] = sim.book().tickets().first().toMap();
    payload["order_status"] = "preparing";
    const SimEvent event {QStringLiteral("KITCHEN_ORDER_BUMPED"), payload};
    const auto frameBytes = event.frame().size();

    QElapsedTimer clock;
    clock.start();
    int pushed = 0;
    // Push in slices so that sockets get written and read while the master keeps pushing.
    QTimer pusher;
    // A zero interval fires whenever the event loop comes round. With 50 pushes a tick, 4000
    // events take 80 ticks, and the last one stops the timer.
    QObject::connect(&pusher, &QTimer::timeout, &app, [&] {
        for (int n = 0; n < 50 && pushed < kEvents; ++n, ++pushed)
            sim.push(event);
        if (pushed == kEvents)
            pusher.stop();
    });
    pusher.start(0);
    // One display that is behind is enough to keep the clock running.
    const auto allDelivered = [&] {
        for (int r : received)
            if (r < kEvents)
                return false;
        return true;
    };
    while (!allDelivered() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!allDelivered()) {
        std::fprintf(stderr, "not every event arrived within 120 s\n");
        return 1;
    }
    std::printf("pushed %d events of %lld bytes to %d displays in %.2f s\n", kEvents,
        static_cast<long long>(frameBytes), kDisplays, seconds);
    // If the run took 2 s, this would print 2000 events/s and 40000 frames/s, because each event
    // counts once per display. A megabyte is 1e6 bytes here.
    std::printf("master fan-out: %.0f events/s to %d displays (%.0f frames/s delivered, %.1f MB/s)\n",
        kEvents / seconds, kDisplays, kEvents * kDisplays / seconds,
        double(frameBytes) * kEvents * kDisplays / seconds / 1e6);
    return 0;
}
