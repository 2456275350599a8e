/*
 * Boots a master loaded with sample data, then drives it as a device would, over real HTTP and
 * WebSocket connections. A test normally calls pair() first and hands the token to auth() for
 * later requests or to openChannel() for the real-time side. The waiting helpers spin an event
 * loop instead of blocking, so sockets and timers of the calling thread are still served
 * meanwhile.
 */
#pragma once
// A reference master started in-process on an ephemeral loopback port, and a plain HTTP client
// to talk to it (not the display's client: these tests check the master's side of the wire).

#include "master_sim.h"
#include "sample_restaurant.h"
#include "json/lenient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <memory>

/// Runs the event loop until `condition` holds or `ms` pass; returns whether it holds.
template<typename Condition> bool waitUntil(Condition condition, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QTest::qWait(5);
    // Evaluated once more after the loop, so a condition met during the last 5 ms wait still
    // counts. It runs at least twice in total and must have no side effects.
    return condition();
}

// A status of 0 means that no HTTP answer arrived, either because the connection failed or because
// the wait ran out.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    boost::json::object json() const
    {
        // Text that does not parse, an array and a scalar all become an empty object; compare
        // `body` itself to tell them apart.
        const auto v = tarvi::json::parseJson(std::string_view(body.constData(), std::size_t(body.size())));
        return v && v->is_object() ? v->get_object() : boost::json::object {};
    }
    QString text(std::string_view key) const { return tarvi::json::text(json(), key); }
};

class MasterSimFixture {
public:
    explicit MasterSimFixture(MasterSim::Options options = defaults())
        : sim(std::make_unique<MasterSim>(options))
    {
        // Data goes in before start(), so even the first request meets a filled master.
        sim->loadRestaurant(sampleRestaurant());
        for (const auto& file : sampleMedia())
            sim->book().addMedia(file);
        if (!sim->start())
            qFatal("the reference master did not start: %s", qPrintable(sim->errorString()));
    }

    static MasterSim::Options defaults()
    {
        MasterSim::Options o;
        // Port 0 lets the system pick a free port, so fixtures can run side by side; the real
        // number is known from sim->port() after start().
        o.port = 0;
        o.announce = false;
        o.pingIntervalMs = 0;
        o.leaseSecret = "test-secret";
        return o;
    }

    QString url(const QString& path) const
    {
        // The path is substituted last, so an escape such as %20 inside it is not taken for a
        // placeholder.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(sim->port()).arg(path);
    }

    /// One request, waited for (at most 5 s).
    HttpResult request(const QByteArray& method, const QString& path, const QByteArray& body = {},
        const QList<std::pair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest r {QUrl(url(path))};
        for (const auto& [k, v] : headers)
            r.setRawHeader(k, v);
        if (!body.isEmpty() && !r.hasRawHeader("Content-Type"))
            r.setRawHeader("Content-Type", "application/json");
        QNetworkReply* reply = _nam.sendCustomRequest(r, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when the loop goes out
        // of scope never fires.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return result;
    }

    /// Pairs a device and returns its lease token.
    QString pair(const QString& deviceId = QStringLiteral("kds-test-1"), const QString& code = {})
    {
        QByteArray body
            = "{\"device_id\":\"" + deviceId.toUtf8() + "\",\"device_name\":\"Écran test\",\"app_type\":\"kds\"";
        // Without a code the field is sent as JSON null, not as an empty text.
        body += code.isEmpty() ? QByteArray(",\"pairing_code\":null}") : ",\"pairing_code\":\"" + code.toUtf8() + "\"}";
        const auto answer = request("POST", QStringLiteral("/api/mesh/auth"), body);
        // A refusal ends the whole test run; a test that expects one calls request() itself.
        if (answer.status != 200)
            qFatal("pairing failed with HTTP %d: %s", answer.status, answer.body.constData());
        return answer.text("lease_token");
    }

    static QList<std::pair<QByteArray, QByteArray>> auth(
        const QString& token, const QString& deviceId = QStringLiteral("kds-test-1"))
    {
        return {{"X-Tarvi-Device-Id", deviceId.toUtf8()}, {"X-Tarvi-App-Type", "kds"},
            {"Authorization", "Bearer " + token.toUtf8()}};
    }

    /// Opens a display's real-time channel; null when the master refused it.
    std::unique_ptr<QWebSocket> openChannel(
        const QString& token, const QString& deviceId = QStringLiteral("kds-test-1"))
    {
        auto ws = std::make_unique<QWebSocket>();
        QUrl u(QStringLiteral("ws://127.0.0.1:%1/ws").arg(sim->port()));
        QUrlQuery q;
        // QUrlQuery leaves a plus sign as it is, which form decoding reads as a space, hence the
        // explicit encoding.
        q.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
        q.addQueryItem(QStringLiteral("app_type"), QStringLiteral("kds"));
        q.addQueryItem(QStringLiteral("device_id"), deviceId);
        q.addQueryItem(QStringLiteral("device_name"), QStringLiteral("Écran test"));
        u.setQuery(q);
        QEventLoop loop;
        QObject::connect(ws.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
        // Also awaited so that a refused connection need not use up the full 5 s.
        QObject::connect(ws.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        ws->open(u);
        loop.exec();
        if (ws->state() != QAbstractSocket::ConnectedState)
            return nullptr;
        // The master has registered the channel once it counts it.
        waitUntil([&] { return sim->connectedDevices().contains(deviceId); });
        return ws;
    }

    std::unique_ptr<MasterSim> sim;

private:
    // Declared after `sim`, so it is destroyed first and its connections close while the master
    // still exists.
    QNetworkAccessManager _nam;
};
