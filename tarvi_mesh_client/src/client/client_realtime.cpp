// The real-time channel: opening, heartbeat, silence, closing, reconnection, and the dispatch
// table of incoming events.
#include "client/catalog_appliers.h"
#include "client/client_support.h"
#include "client/kitchen_appliers.h"
#include "client/tarvi_satellite_client.h"
#include "client/venue_appliers.h"

#include <QUrlQuery>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorowebsocket.h>

namespace json = tarvi::json;
namespace bj = boost::json;
using State = SatelliteConnectionState::Value;

// Opens a channel to the given master and makes it the current socket only once the handshake has
// succeeded. A false result sets no connection state and schedules nothing, so retrying is up to
// the caller.
QCoro::Task<bool> TarviSatelliteClient::_openWebSocket(QString address, int port)
{
    const QPointer<TarviSatelliteClient> self(this);
    QUrl url = masterUrl(address, port, QStringLiteral("/ws"), QStringLiteral("ws"));
    if (!url.isValid()) {
        log(QStringLiteral("WebSocket connect failed: invalid address ") + address);
        co_return false;
    }
    QUrlQuery query;
    // Values are encoded before they enter the query, because QUrlQuery leaves a plus sign as it
    // is and takes a percent sequence as already encoded: a name such as Bar+1 travels as Bar%2B1.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    query.addQueryItem(QStringLiteral("token"), enc(_leaseToken.value_or(QString())));
    query.addQueryItem(QStringLiteral("app_type"), enc(SatelliteAppType::code(appType())));
    query.addQueryItem(QStringLiteral("device_id"), enc(_deviceId));
    query.addQueryItem(QStringLiteral("device_name"), enc(_deviceName));
    if (_stationFilter && !_stationFilter->isEmpty())
        query.addQueryItem(QStringLiteral("station_filter"), enc(*_stationFilter));
    url.setQuery(query);

    // Not a child of the client: a socket being closed may outlive it by a moment.
    auto* socket = new QWebSocket();
    const bool opened = co_await qCoro(socket).open(url, _timings.wsConnectTimeout);
    // The client may have been destroyed or disposed during the wait, so self is tested before a
    // member is read, and the socket, which has no parent, is released here.
    if (!self || _disposed) {
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    if (!opened) {
        log(QStringLiteral("WebSocket connect failed: ")
            + (socket->errorString().isEmpty() ? QStringLiteral("timed out") : socket->errorString()));
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    _socket = socket;
    _lastPongAt = _clock.now();
    _startHeartbeat();
    connect(socket, &QWebSocket::textMessageReceived, this, &TarviSatelliteClient::_handleWsMessage);
    // The comparison with _socket ignores a late close from a socket that has since been replaced.
    // _handleWsClosed clears _socket, so of an error and a disconnect the first one does the work
    // and one loss schedules one reconnect.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (_socket == socket)
            _handleWsClosed();
    });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) {
            if (_socket != socket)
                return;
            log(QStringLiteral("WebSocket error: ") + socket->errorString());
            _handleWsClosed();
        });
    co_return true;
}

void TarviSatelliteClient::_startHeartbeat()
{
    _heartbeatTimer.stop();
    // Counting starts afresh, otherwise the age of a PONG from an earlier channel could end the
    // new one at its first tick.
    _lastPongAt = _clock.now();
    _heartbeatTimer.start(_timings.heartbeatPeriod);
}

void TarviSatelliteClient::heartbeatTick()
{
    if (_disposed || !_socket || _connectionState != State::connected)
        return;
    const QDateTime now = _clock.now();
    // No recorded PONG counts as alive, and the limit itself is still allowed: with a limit of
    // 30000 ms, a gap of 30000 sends another PING and 30001 drops the channel.
    if (!_lastPongAt || _lastPongAt->msecsTo(now) <= _timings.heartbeatSilence.count()) {
        bj::object ping;
        ping["event"] = "PING";
        ping["device_id"] = json::toValue(_deviceId);
        ping["app_type"] = json::toValue(SatelliteAppType::code(appType()));
        ping["timestamp"] = json::toValue(json::localDateTimeText(now));
        if (_socket->sendTextMessage(QString::fromUtf8(jsonBytes(ping))) <= 0)
            _handleWsClosed();
        return;
    }
    log(QStringLiteral("Heartbeat timeout — scheduling reconnect"));
    // A QCoro task runs at once up to its first suspension, so _socket is already null when this
    // call returns and the closing handshake finishes on its own. The socket's signals to the
    // client are cut too, so the state change and the reconnect have to be done here.
    _closeWebSocketOnly();
    _connectionState = State::disconnected;
    _safeNotifyListeners();
    _scheduleReconnect();
}

void TarviSatelliteClient::sendOnChannel(const bj::object& message)
{
    if (_socket)
        _socket->sendTextMessage(QString::fromUtf8(jsonBytes(message)));
}

void TarviSatelliteClient::_handleWsMessage(const QString& frame)
{
    if (_disposed)
        return;
    // The catch keeps exceptions from the appliers out of Qt's signal delivery, which does not
    // support them; a bad frame is logged and the channel stays open.
    try {
        const auto value = json::parseJson(frame);
        if (!value || !value->is_object())
            return;
        const auto& envelope = value->get_object();
        const QString event = json::text(envelope, "event").trimmed();
        if (event.isEmpty())
            return;
        const auto* payload = envelope.if_contains("payload");
        dispatch(event, payload ? *payload : bj::value(nullptr));
    } catch (const std::exception& e) {
        log(QStringLiteral("Failed parsing WS message: ") + QString::fromUtf8(e.what()));
    }
}

// The dispatch table. A handler marked for maps runs only for an object payload.
void TarviSatelliteClient::dispatch(const QString& event, const bj::value& payload)
{
    const auto* map = payload.if_object();
    const QDateTime now = _clock.now();
    // Signals, log lines and refresh requests are collected in effects while the appliers change
    // _data; pending hands them over as it goes out of scope, after the listeners have been
    // notified below.
    PendingEffects pending {this};
    ApplyEffects& effects = pending.effects;

    if (event == u"PONG") {
        _lastPongAt = now;
        return;
    }
    if (event == u"PING") {
        bj::object pong;
        pong["event"] = "PONG";
        sendOnChannel(pong);
        return;
    }
    if (event == u"LEASE_REFRESHED") {
        if (map)
            _applyLeaseRefreshed(*map);
        return;
    }
    if (event == u"SESSION_REVOKED") {
        _applySessionRevoked(map ? *map : bj::object {});
        return;
    }

    // The events above return before this point; those below share one notification. A known name
    // with the wrong payload shape ends in the last branch like an unknown one, so listeners are
    // not woken for it.
    bool handled = true;
    if (event == u"SNAPSHOT_SYNC" && map)
        _applySnapshot(*map);
    else if (event == u"TABLE_UPDATED")
        VenueAppliers::applyTableUpdated(_data, payload, [this](const bj::object& s) { _applySnapshot(s); });
    else if (event == u"OPEN_TAB_UPDATED" && map)
        VenueAppliers::upsertOpenTab(_data, *map, effects);
    else if (event == u"OPEN_TAB_DELETED" && map)
        VenueAppliers::deleteOpenTab(_data, *map);
    else if (event == u"MODIFIERS_UPDATED")
        VenueAppliers::applyModifiersUpdated(payload);
    else if (event == u"KITCHEN_ORDER_NEW" && map)
        KitchenAppliers::applyKitchenOrderNew(_data, *map, effects);
    else if (event == u"KITCHEN_ORDER_BUMPED" && map)
        KitchenAppliers::applyKitchenOrderBumped(_data, *map, now, effects);
    else if (event == u"KITCHEN_ITEM_TOGGLED" && map)
        KitchenAppliers::applyKitchenItemToggled(_data, *map, now, effects);
    else if (event == u"KITCHEN_ORDER_RECALLED" && map)
        KitchenAppliers::applyKitchenOrderRecalled(_data, *map, effects);
    else if (event == u"ORDER_CALLING_UPDATE")
        KitchenAppliers::applyOrderCallingUpdate(_data, payload, now, effects);
    else if (event == u"STOCK_UPDATED" && map)
        CatalogAppliers::applyStockUpdated(_data, *map, effects);
    else if (event == u"PRODUCT_86_UPDATED" && map)
        CatalogAppliers::applyProduct86Updated(_data, *map);
    else if (event == u"VISUAL_IDENTITY_UPDATED" && map)
        VenueAppliers::applyVisualIdentityUpdated(_data, *map, effects);
    else if (event == u"BILLIARD_UPDATED")
        VenueAppliers::applyBilliardUpdated(_data, payload);
    else if (event == u"WAITER_TABLE_READY_ALERT" && map)
        VenueAppliers::applyWaiterTableReadyAlert(_data, *map, now, effects);
    else
        handled = false;
    if (handled)
        _safeNotifyListeners();
}

void TarviSatelliteClient::_handleWsClosed()
{
    if (_disposed)
        return;
    _heartbeatTimer.stop();
    if (_socket) {
        // Cutting the signals first keeps this socket from reporting the same loss again, and
        // deleteLater is needed because the call can come from one of the socket's own signals.
        _socket->disconnect(this);
        _socket->deleteLater();
        _socket = nullptr;
    }
    if (_manualDisconnect)
        return;
    // These two states must survive the loss of the socket; replaced by disconnected, they would
    // no longer stop _scheduleReconnect.
    if (_connectionState == State::revoked || _connectionState == State::pairingRequired)
        return;
    _connectionState = State::disconnected;
    _safeNotifyListeners();
    _scheduleReconnect();
}

void TarviSatelliteClient::_scheduleReconnect()
{
    if (_disposed || _manualDisconnect)
        return;
    if (_connectionState == State::revoked || _connectionState == State::pairingRequired)
        return;
    if (!_masterIp || _masterIp->trimmed().isEmpty())
        return;
    _reconnectAddress = *_masterIp;
    _reconnectTimer.stop();
    _reconnectAttempts += 1;
    // Linear back-off with a ceiling: with a step of 2 s and a maximum of 5 steps, attempts 1, 2
    // and 3 wait 2, 4 and 6 s, and from the fifth on the wait stays at 10 s.
    const int steps = std::clamp(_reconnectAttempts, 1, _timings.reconnectMaxSteps);
    _reconnectTimer.start(_timings.reconnectStep * steps);
}

QCoro::Task<> TarviSatelliteClient::reconnectNow(QString address)
{
    const QPointer<TarviSatelliteClient> self(this);
    if (_disposed || _manualDisconnect || _connectionState == State::connected)
        co_return;
    const bool connected = co_await connectToMaster(address, _masterPort);
    if (!self || connected)
        co_return;
    if (_disposed || _manualDisconnect || _connectionState == State::connected)
        co_return;
    // A standby master announced in the snapshot is tried here from the second attempt on.
    if (_connectionState == State::disconnected)
        _scheduleReconnect();
}

// _socket is cleared before the wait, so nothing more is sent on a closing socket and a new one
// can be installed meanwhile. After the wait only the local pointer is used, so the client need
// not exist any longer.
QCoro::Task<> TarviSatelliteClient::_closeWebSocketOnly()
{
    _heartbeatTimer.stop();
    QWebSocket* socket = _socket;
    _socket = nullptr;
    if (!socket)
        co_return;
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->close();
        // The close may complete at once; disconnected has then already been emitted, and waiting
        // for it would last the full timeout.
        if (socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(socket, &QWebSocket::disconnected, _timings.wsCloseTimeout);
    }
    socket->deleteLater();
}
