#pragma once
// The one long-lived object through which the display talks to its master till: the device
// identity and its persistence, the handshake and lease, snapshots, the real-time channel and
// the appliers of its events. Every change of public state ends with one `changed()`; none after
// dispose(). The owner calls dispose() and then deleteLater(); dispose never frees the object.
//
// The operations are split by concern over several .cpp files: identity and persistence,
// handshake, snapshot, real-time channel and dispatch.

#include "client/http_exchange.h"
#include "client/satellite_data.h"
#include "models/discovered_master.h"
#include "models/satellite_mesh_models.h"
#include "platform/key_value_store.h"
#include "platform/timings.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class TarviSatelliteClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(int connectionState READ connectionStateValue NOTIFY changed)
    Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString lastErrorCode READ lastErrorCodeText NOTIFY changed)
    Q_PROPERTY(QString lastErrorMessage READ lastErrorMessageText NOTIFY changed)
    Q_PROPERTY(bool isDemoMode READ isDemoMode NOTIFY changed)

public:
    static constexpr int kDefaultMasterPort = 8089;

    explicit TarviSatelliteClient(
        KeyValueStore& store, Timings timings = {}, Clock clock = {}, QObject* parent = nullptr);
    ~TarviSatelliteClient() override;

    // --- life cycle (identity and persistence) ---
    /// Reads or creates the identity and the saved master, station filter and lease, then
    /// reconnects to the saved master when its lease is valid, or starts LAN discovery.
    QCoro::Task<> init();
    /// Forgets the master and the lease; keeps the identity and every received record.
    QCoro::Task<> disconnect();
    /// Releases timers, sockets, requests and streams. Final; a second call does nothing.
    void dispose();

    // --- handshake ---
    /// Authenticates against a master and opens the real-time channel; true when connected.
    QCoro::Task<bool> connectToMaster(QString address, int port, std::optional<QString> pairingCode = std::nullopt);
    /// The authorisation headers of every request after the handshake.
    HeaderList _authHeaders(bool includeJsonContentType = true) const;

    // --- snapshot ---
    /// Asks the master for a snapshot over HTTP, or over the channel when HTTP fails.
    QCoro::Task<> refreshSnapshot();

    // --- kitchen commands (true when the master accepted, or applied in demo mode) ---
    QCoro::Task<bool> bumpKitchenOrder(
        QString orderId, KitchenStatus::Value status, std::optional<QString> stationCode = std::nullopt);
    QCoro::Task<bool> toggleKitchenItem(QString orderId, QString itemId, KitchenStatus::Value status);
    QCoro::Task<bool> recallKitchenOrder(QString orderId);
    QCoro::Task<bool> reprintKitchenOrder(QString orderId, std::optional<QString> stationCode = std::nullopt);
    QCoro::Task<bool> toggleProduct86(qint64 productId, bool is86, QString operatorName);
    /// The station this display follows (a station code, or none for all); kept in preferences.
    void setStationFilter(std::optional<QString> code);

    // --- writes and the offline outbox ---
    /// Posts a write; with `queueOnNetworkFailure` it carries an idempotency key and waits in
    /// the outbox when the master cannot take it. Never throws: failures are in the map.
    QCoro::Task<boost::json::object> _postRpc(
        QString path, boost::json::object body, bool queueOnNetworkFailure = false);
    /// Replays the outbox, oldest first, one write at a time; the number the master accepted.
    QCoro::Task<int> flushOfflineOutbox();
    /// Replaces the outbox in memory with the stored one.
    void loadOfflineOutbox();
    const std::vector<boost::json::object>& offlineOutbox() const { return _offlineOutbox; }

    // --- discovery ---
    /// (Re)starts listening for the masters' LAN announcements.
    QCoro::Task<> startDiscovery();
    QCoro::Task<> stopDiscovery();
    /// The masters heard of recently, by store name then address.
    QList<DiscoveredMasterPos> discoveredMasters() const;
    int discoveryPort() const { return _discoveryPort; }
    void setDiscoveryPort(int port) { _discoveryPort = port; }
    bool isDiscovering() const { return _udpSocket != nullptr; }

    // --- public state ---
    SatelliteAppType::Value appType() const { return SatelliteAppType::kds; }
    QString appLabel() const { return QStringLiteral("Tarvi KDS"); }
    const QString& deviceId() const { return _deviceId; }
    const QString& deviceName() const { return _deviceName; }
    const std::optional<QString>& stationFilter() const { return _stationFilter; }
    const std::optional<QString>& masterIp() const { return _masterIp; }
    int masterPort() const { return _masterPort; }
    const std::optional<LanLeaseToken>& lease() const { return _lease; }
    const std::optional<QString>& leaseToken() const { return _leaseToken; }
    SatelliteConnectionState::Value connectionState() const { return _connectionState; }
    const std::optional<QString>& lastErrorCode() const { return _lastErrorCode; }
    const std::optional<QString>& lastErrorMessage() const { return _lastErrorMessage; }
    const std::optional<QString>& lastRpcError() const { return _lastRpcError; }
    bool isDemoMode() const { return _isDemoMode; }
    bool isDisposed() const { return _disposed; }
    QString currencySymbol() const;
    QString storeName() const;
    std::optional<QString> masterBaseUrl() const;

    const SatelliteData& data() const { return _data; }
    const QList<KitchenOrder>& kitchenOrders() const { return _data.kitchenOrders; }
    /// Tickets neither served nor cancelled, oldest first.
    QList<KitchenOrder> activeKitchenOrders() const;
    /// Served and cancelled tickets, newest first.
    QList<KitchenOrder> completedKitchenOrders() const;
    const QList<Product>& products() const { return _data.products; }
    int kdsWarningMinutes() const { return _data.kdsWarningMinutes; }
    int kdsUrgentMinutes() const { return _data.kdsUrgentMinutes; }
    bool showPaidBadgeOnKds() const { return _data.showPaidBadgeOnKds; }
    const std::optional<QDateTime>& lastSnapshotAt() const { return _data.lastSnapshotAt; }

    const Timings& timings() const { return _timings; }
    const Clock& clock() const { return _clock; }
    bool hasOpenChannel() const { return _socket != nullptr; }

signals:
    /// Public state changed.
    void changed();
    /// A ticket whose id was not held before arrived by a real-time event.
    void newKitchenOrder(const KitchenOrder& order);
    /// A ticket became ready, or was announced ready.
    void kitchenOrderReady(const KitchenOrder& order);
    /// The master revoked this device; the French reason.
    void sessionRevoked(const QString& reason);

private:
    friend class TarviSatelliteClientTestAccess;

    int connectionStateValue() const { return int(_connectionState); }
    QString lastErrorCodeText() const { return _lastErrorCode.value_or(QString()); }
    QString lastErrorMessageText() const { return _lastErrorMessage.value_or(QString()); }

    // identity and persistence
    QString prefKey(const char* name) const;
    QString defaultDeviceName() const;
    void _safeNotifyListeners();
    void _persistConnectionState();
    void _clearPersistedLease();
    void _clearPersistedMasterAndLease();
    void setCurrency(const QString& symbol);

    // handshake
    QCoro::Task<> _handleAuthRejection(boost::json::object answer, int status);
    QCoro::Task<> _applySessionRevoked(boost::json::object payload);
    QCoro::Task<> _applyLeaseRefreshed(boost::json::object payload);
    void setFailure(SatelliteConnectionState::Value state, QString code, QString message);

    // discovery
    void pruneDiscoveredMasters();

    // outbox
    void _enqueueOfflineWrite(const boost::json::object& body, QString key, QString path);
    bool _persistOfflineOutbox();
    void _applyOutboxReplayResult(
        const QString& path, const boost::json::object& sent, const boost::json::object& answer);

    // snapshot
    void _applySnapshot(const boost::json::object& snapshot);
    void applyEffects(ApplyEffects& effects);
    /// Effects gathered by appliers, handed to applyEffects() when the scope ends, also when an
    /// applier throws: what it changed before failing stays, and so do its stream events.
    struct PendingEffects {
        TarviSatelliteClient* client;
        ApplyEffects effects {};
        ~PendingEffects() { client->applyEffects(effects); }
    };

    // real-time channel
    QCoro::Task<bool> _openWebSocket(QString address, int port);
    void _startHeartbeat();
    void heartbeatTick();
    void _handleWsMessage(const QString& frame);
    void _handleWsClosed();
    void _scheduleReconnect();
    QCoro::Task<> reconnectNow(QString address);
    QCoro::Task<> _closeWebSocketOnly();
    void dispatch(const QString& event, const boost::json::value& payload);
    void sendOnChannel(const boost::json::object& message);
    QString redacted(QString text) const;
    void log(const QString& line) const;

    KeyValueStore& _store;
    Timings _timings;
    Clock _clock;
    QNetworkAccessManager _nam;
    HttpExchange _http;

    bool _disposed = false;
    bool _manualDisconnect = false;
    int _reconnectAttempts = 0;
    bool _isDemoMode = false;

    QString _deviceId;
    QString _deviceName;
    std::optional<QString> _stationFilter;
    std::optional<QString> _masterIp;
    int _masterPort = kDefaultMasterPort;
    std::optional<LanLeaseToken> _lease;
    std::optional<QString> _leaseToken;
    std::optional<QString> _currencySymbol;
    SatelliteConnectionState::Value _connectionState = SatelliteConnectionState::disconnected;
    std::optional<QString> _lastErrorCode;
    std::optional<QString> _lastErrorMessage;
    std::optional<QString> _lastRpcError;

    SatelliteData _data;
    std::vector<boost::json::object> _offlineOutbox;
    bool _outboxFlushInProgress = false;

    QWebSocket* _socket = nullptr; // owned; deleted when the channel ends
    std::optional<QDateTime> _lastPongAt;
    QTimer _heartbeatTimer;
    QTimer _reconnectTimer;
    QString _reconnectAddress;

    int _discoveryPort = 8090;
    std::unique_ptr<QUdpSocket> _udpSocket;
    QTimer _discoveryPruneTimer;
    QHash<QString, DiscoveredMasterPos> _discoveredMasters;
};
