#pragma once
// The reference master till: the HTTP API, the real-time WebSocket and the LAN announcements a
// kitchen display relies on, over the restaurant held in a KitchenBook. Every request is recorded
// so tests can check exactly what a display sent, and fault switches make the master slow,
// failing, silent or unwilling on demand. Tests start one in-process on an ephemeral port;
// `tarvi-master-sim` runs one for installers and demos.

#include "kitchen_book.h"
#include "lease_authority.h"
#include "rush_generator.h"
#include "sim_http_server.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

#include <memory>

/// One request as it arrived, with the status it was answered with.
struct RecordedRequest {
    qint64 seq = 0;
    qint64 atMs = 0;
    QByteArray method; // "WS" for a message a display sent on its WebSocket
    QByteArray target;
    QString path;
    QString query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer;
    int status = 0;

    /// The first header with this name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    boost::json::object toJson() const;
};

/// The fault switches. Each can be set in-process or through POST /sim/faults.
struct SimFaults {
    int failNextWrites = 0; ///< answer the next N writes with `writeFailureStatus`
    int writeFailureStatus = 503;
    bool failSnapshots = false; ///< answer GET /api/snapshot with `snapshotFailureStatus`
    int snapshotFailureStatus = 503;
    bool ignorePing = false; ///< never answer a display's PING
    int delayMs = 0; ///< answer every HTTP request this much later
    bool refuseWebSocket = false; ///< answer upgrades with 503

    boost::json::object toJson() const;
    void update(const boost::json::object& changes);
};

class MasterSim : public QObject {
    Q_OBJECT

public:
    struct Options {
        QHostAddress bindAddress = QHostAddress::LocalHost;
        quint16 port = 8089; ///< 0: any free port
        QString advertisedIp; ///< empty: the bind address, or the first LAN address when bound to all
        bool standby = false;
        QString standbyUrl; ///< announced in snapshots as the standby master
        QByteArray leaseSecret; ///< empty: a random secret for this run
        qint64 leaseValidityMs = 24LL * 3600 * 1000;
        bool requirePairing = false;
        QString pairingCode; ///< empty: a random six-digit code
        int pingIntervalMs = 25000;
        bool inlineSnapshot = true; ///< the handshake answer carries a snapshot
        bool announce = true;
        QHostAddress announceAddress; ///< null: broadcast on a LAN, loopback when bound to loopback
        quint16 announcePort = 8090;
        int announceIntervalMs = 3000;
        bool controlFromLan = false; ///< accept /sim/... from other hosts than this one
        QString version = QStringLiteral("1.1.0");
    };

    explicit MasterSim(Options options, QObject* parent = nullptr);
    ~MasterSim() override;

    bool start();
    /// Replaces the restaurant (a snapshot-shaped document, see KitchenBook::load).
    void loadRestaurant(const boost::json::object& document);
    QString errorString() const { return _error; }
    quint16 port() const { return _http.port(); }
    QString baseUrl() const;
    const Options& options() const { return _options; }

    KitchenBook& book() { return _book; }
    LeaseAuthority& leases() { return _leases; }
    SimFaults& faults() { return _faults; }

    const QList<RecordedRequest>& requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }
    /// How many times a write with this idempotency key changed the master (0 or 1).
    int applications(const QString& key) const { return _applications.value(key); }
    const QHash<QString, int>& allApplications() const { return _applications; }

    /// Sends an event to every display, or to the displays of one device.
    int push(const SimEvent& event, const QString& deviceId = {});
    /// Adds a ticket as the till would and announces it.
    void addTicket(const KitchenOrder& order);
    void closeAllSockets();
    /// The master goes away (connections refused) and comes back on the same port with the
    /// same restaurant, leases and write journal, as a till restarting would.
    void stopListening();
    bool resumeListening();
    /// The remembered answer to a write key: its status, or 0 when the key is unknown.
    int answeredStatus(const QString& key) const { return _answers.value(key).status; }
    void revoke(const QString& deviceId, const QString& reason = {});
    bool refreshLease(const QString& deviceId);
    int webSocketCount() const { return int(_clients.size()); }
    QStringList connectedDevices() const;

    void startRush(double ticketsPerMinute, quint32 seed = 0);
    void stopRush();

    /// The health answer, also the body of the LAN announcement.
    boost::json::object health() const;

signals:
    void requestRecorded(const RecordedRequest& request);
    void webSocketsChanged();
    void eventPushed(const QString& name, int displays);

private:
    struct Client {
        QWebSocket* socket = nullptr;
        QString deviceId;
        QString deviceName;
        QString stationFilter;
    };

    void handle(const HttpRequest& request, SimHttpServer::Responder reply);
    void route(const HttpRequest& request, const SimHttpServer::Responder& reply);
    void handleControl(const HttpRequest& request, const SimHttpServer::Responder& reply);
    void handleWrite(const HttpRequest& request, const SimHttpServer::Responder& reply);
    std::optional<HttpResponse> checkAccess(const HttpRequest& request) const;
    std::optional<HttpResponse> filterUpgrade(const HttpRequest& request);
    void onWebSocket(QWebSocket* socket);
    void onWebSocketMessage(QWebSocket* socket, const QString& text);
    void sendPings();
    void announce();
    void record(const HttpRequest& request);
    void log(const QString& line) const;
    void refreshIdentity();

    Options _options;
    SimHttpServer _http;
    KitchenBook _book;
    LeaseAuthority _leases;
    SimFaults _faults;
    QString _error;
    QList<RecordedRequest> _requests;
    qint64 _nextSeq = 1;
    QElapsedTimer _clock;
    struct StoredAnswer {
        int status = 0;
        QByteArray body {};
    };
    QHash<QString, StoredAnswer> _answers;
    QHash<QString, int> _applications;
    QList<Client> _clients;
    QTimer _pingTimer;
    QTimer _announceTimer;
    QUdpSocket _announceSocket;
    QTimer _rushTimer;
    std::unique_ptr<RushGenerator> _rush;
};
