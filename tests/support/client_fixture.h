#pragma once
// A satellite client wired for tests: a memory preferences store, timings in milliseconds, and
// a scripted master for the answers the reference master never gives (any status, any body,
// late or not at all).

#include "client/tarvi_satellite_client.h"
#include "master_sim_fixture.h"
#include "platform/key_value_store.h"
#include "sim_http_server.h"

#include <QSignalSpy>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

inline Timings fastTimings()
{
    using ms = std::chrono::milliseconds;
    Timings t;
    t.handshakeTimeout = ms(1500);
    t.httpTimeout = ms(1500);
    t.wsConnectTimeout = ms(1500);
    t.wsCloseTimeout = ms(300);
    t.heartbeatPeriod = ms(40);
    t.heartbeatSilence = ms(120);
    t.reconnectStep = ms(60);
    return t;
}

/// One client with its store, disposed and deleted at the end of the test.
struct ClientUnderTest {
    explicit ClientUnderTest(
        Timings timings = fastTimings(), std::shared_ptr<MemoryKeyValueStore> sharedStore = nullptr)
        : store(sharedStore ? std::move(sharedStore) : std::make_shared<MemoryKeyValueStore>())
        , client(new TarviSatelliteClient(*store, timings))
        , changes(client, &TarviSatelliteClient::changed)
    {
    }
    ~ClientUnderTest()
    {
        // As the application does: dispose, then delete from the event loop, so that the
        // operations dispose cancelled resume (and end) first.
        client->dispose();
        client->deleteLater();
        QTest::qWait(50);
    }
    bool connectTo(quint16 port, std::optional<QString> code = std::nullopt)
    {
        return QCoro::waitFor(client->connectToMaster(QStringLiteral("127.0.0.1"), port, code));
    }
    std::optional<QString> stored(const char* name) const
    {
        return store->text(QStringLiteral("tarvi_mesh_kds_") + QLatin1String(name));
    }

    std::shared_ptr<MemoryKeyValueStore> store;
    TarviSatelliteClient* client;
    QSignalSpy changes;
};

/// A master that answers the handshake as told, accepts every WebSocket, and answers other
/// requests with 200 {}. Counts what it receives.
class ScriptedMaster : public QObject {
public:
    ScriptedMaster()
    {
        server.setHandler([this](const HttpRequest& r, SimHttpServer::Responder reply) {
            requests.append(r);
            if (r.path == u"/api/mesh/auth") {
                if (authDelayMs > 0) {
                    QTimer::singleShot(
                        authDelayMs, this, [this, reply] { reply(HttpResponse::json(authStatus, authBody)); });
                    return;
                }
                reply(HttpResponse::json(authStatus, authBody));
                return;
            }
            if (r.path.startsWith(u"/api/kds/") || r.path.startsWith(u"/api/menu/")) {
                const auto answer = dropWrites ? std::pair<int, QByteArray>(0, {})
                    : writeAnswers.isEmpty()   ? std::pair<int, QByteArray>(200, "{\"success\":true}")
                                               : writeAnswers.takeFirst();
                if (answer.first == 0) {
                    // The network is gone: this write and every later one (the HTTP stack
                    // sends a write again once on a fresh connection) are dropped.
                    dropWrites = true;
                    server.closeAllConnections();
                    return;
                }
                reply(HttpResponse::json(answer.first, answer.second));
                return;
            }
            reply(HttpResponse::json(200, "{}"));
        });
        connect(&server, &SimHttpServer::webSocketOpened, this, [this](QWebSocket* ws) {
            ws->setParent(this);
            sockets.append(ws);
        });
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("scripted master did not start");
    }
    quint16 port() const { return server.port(); }

    int authStatus = 200;
    QByteArray authBody = "{}";
    int authDelayMs = 0;
    /// Answers to the next writes, in order (status 0: the network fails from then on, until
    /// `dropWrites` is cleared); then 200 success.
    QList<std::pair<int, QByteArray>> writeAnswers;
    bool dropWrites = false;
    QList<HttpRequest> requests;
    int count(const QString& pathPart) const
    {
        return int(
            std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path.contains(pathPart); }));
    }
    QList<QWebSocket*> sockets;
    SimHttpServer server;
};
