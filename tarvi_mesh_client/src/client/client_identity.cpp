// Identity, persisted preferences, start-up, disconnect and dispose.
#include "client/tarvi_satellite_client.h"

#include "client/client_log.h"
#include "utils/currency_formatter.h"

#include <QUuid>
#include <algorithm>

// Sets defaults and connects the timers; stored preferences are read later by `init`. The random
// device id lasts only until `init` finds a stored one.
TarviSatelliteClient::TarviSatelliteClient(KeyValueStore& store, Timings timings, Clock clock, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _timings(timings)
    , _clock(std::move(clock))
    , _http(_nam)
    , _deviceId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    _deviceName = defaultDeviceName();
    _heartbeatTimer.setInterval(_timings.heartbeatPeriod);
    connect(&_heartbeatTimer, &QTimer::timeout, this, &TarviSatelliteClient::heartbeatTick);
    _reconnectTimer.setSingleShot(true);
    // The timer fires once per start, so each retry has to be scheduled anew. The address is read
    // when it fires, not when it was set.
    connect(&_reconnectTimer, &QTimer::timeout, this, [this] { reconnectNow(_reconnectAddress); });
    connect(&_discoveryPruneTimer, &QTimer::timeout, this, &TarviSatelliteClient::pruneDiscoveredMasters);
}

TarviSatelliteClient::~TarviSatelliteClient()
{
    dispose();
}

QString TarviSatelliteClient::prefKey(const char* name) const
{
    // The app type is part of the key, so different apps sharing one store keep separate settings.
    // With a type code of "kds", "device_id" becomes "tarvi_mesh_kds_device_id".
    return QStringLiteral("tarvi_mesh_") + SatelliteAppType::code(appType()) + u'_' + QLatin1String(name);
}

QString TarviSatelliteClient::defaultDeviceName() const
{
    const QString label = appLabel().trimmed();
    if (!label.isEmpty())
        return label;
    // Depends on the current device id: one beginning "3f9a" gives "KDS-3F9A".
    return QStringLiteral("KDS-") + _deviceId.left(4).toUpper();
}

void TarviSatelliteClient::log(const QString& line) const
{
    qCDebug(lcClient).noquote() << QStringLiteral("[TarviSatelliteClient] ") + redacted(line);
}

QString TarviSatelliteClient::redacted(QString text) const
{
    // The token can appear in a URL, so its percent-encoded form is masked as well as the plain
    // one. An empty token has to be skipped, because replacing empty text would insert the mark
    // between all the characters of the line.
    if (_leaseToken && !_leaseToken->isEmpty()) {
        text.replace(*_leaseToken, QStringLiteral("…"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(*_leaseToken)), QStringLiteral("…"));
    }
    return redactTokens(text);
}

void TarviSatelliteClient::_safeNotifyListeners()
{
    // No change signal leaves the client once it is disposed, so callers need not test for it.
    if (!_disposed)
        emit changed();
}

void TarviSatelliteClient::setCurrency(const QString& symbol)
{
    // Held in this client and also passed to the shared formatter. Until a symbol has been set
    // here, `currencySymbol` returns the formatter's own.
    _currencySymbol = symbol;
    TarviCurrency::setCurrencySymbol(symbol);
}

QString TarviSatelliteClient::currencySymbol() const
{
    return _currencySymbol.value_or(TarviCurrency::currencySymbol());
}

QString TarviSatelliteClient::storeName() const
{
    if (!_data.storeName.isEmpty())
        return _data.storeName;
    if (!_data.visualIdentity.brandName().isEmpty())
        return _data.visualIdentity.brandName();
    if (_lease)
        return _lease->clientName();
    return QStringLiteral("Tarvi POS");
}

std::optional<QString> TarviSatelliteClient::masterBaseUrl() const
{
    if (!_masterIp || _masterIp->trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("http://") + _masterIp->trimmed() + u':' + QString::number(_masterPort);
}

// Together with `completedKitchenOrders` this splits the tickets in two by opposite tests, so each
// ticket is in exactly one of the lists. Active tickets come oldest first.
QList<KitchenOrder> TarviSatelliteClient::activeKitchenOrders() const
{
    QList<KitchenOrder> out;
    for (const auto& o : _data.kitchenOrders)
        if (o.status() != KitchenStatus::served && o.status() != KitchenStatus::cancelled)
            out.append(o);
    // The stable sort keeps tickets created at the same moment in their stored order, so they do
    // not change places between calls.
    std::stable_sort(
        out.begin(), out.end(), [](const auto& a, const auto& b) { return a.createdAt() < b.createdAt(); });
    return out;
}

QList<KitchenOrder> TarviSatelliteClient::completedKitchenOrders() const
{
    QList<KitchenOrder> out;
    for (const auto& o : _data.kitchenOrders)
        if (o.status() == KitchenStatus::served || o.status() == KitchenStatus::cancelled)
            out.append(o);
    // Newest first, so the tickets created last are on top.
    std::stable_sort(
        out.begin(), out.end(), [](const auto& a, const auto& b) { return a.createdAt() > b.createdAt(); });
    return out;
}

// Restores identity, filter, master and lease from the store, loads the offline queue, then
// connects to the known master if the lease is still valid. Otherwise it starts listening for
// masters.
QCoro::Task<> TarviSatelliteClient::init()
{
    if (_disposed)
        co_return;
    const QPointer<TarviSatelliteClient> self(this);
    // Treats blank stored text like a missing value, so it cannot replace a default.
    const auto trimmedText = [this](const char* name) -> std::optional<QString> {
        const auto t = _store.text(prefKey(name));
        if (!t || t->trimmed().isEmpty())
            return std::nullopt;
        return t->trimmed();
    };
    if (const auto id = trimmedText("device_id"))
        _deviceId = *id;
    else
        _store.setValue(prefKey("device_id"), _deviceId);
    if (const auto name = trimmedText("device_name")) {
        _deviceName = *name;
    } else {
        // Worked out again because the default may contain part of the device id, which may just
        // have been replaced by the stored one.
        _deviceName = defaultDeviceName();
        _store.setValue(prefKey("device_name"), _deviceName);
    }
    // A stored filter wins over one set beforehand. The latter is saved only when the store has
    // none.
    if (const auto filter = trimmedText("station_filter"))
        _stationFilter = *filter;
    else if (_stationFilter && !_stationFilter->trimmed().isEmpty())
        _store.setValue(prefKey("station_filter"), _stationFilter->trimmed());
    if (const auto ip = trimmedText("master_ip"))
        _masterIp = *ip;
    _masterPort = int(_store.integer(prefKey("master_port")).value_or(kDefaultMasterPort));
    if (const auto token = trimmedText("lease_token")) {
        // A token that cannot be decoded is not used, and lease and token stay unset, which leads
        // to discovery below.
        if (const auto lease = LanLeaseToken::decodeToken(*token)) {
            _lease = lease;
            _leaseToken = *token;
            if (!lease->clientName().trimmed().isEmpty())
                _data.storeName = lease->clientName().trimmed();
            if (!lease->currencySymbol().trimmed().isEmpty())
                setCurrency(lease->currencySymbol().trimmed());
        }
    }
    // An unwritable store is only logged; the start goes on with the values in memory.
    if (!_store.sync())
        log(QStringLiteral("Failed loading preferences: the preferences store cannot be written"));

    if (!self || _disposed)
        co_return;
    loadOfflineOutbox();
    // The media cache directory is prepared here once the cache exists.
    _safeNotifyListeners();

    // An expired lease or an unknown address skips the attempt and goes straight to discovery.
    if (_lease && _lease->isValidAtMs(_clock.nowMs()) && _masterIp && !_masterIp->trimmed().isEmpty()) {
        const bool connected = co_await connectToMaster(*_masterIp, _masterPort);
        // Discovery follows only a failure that left the client disconnected. After a refusal the
        // state is pairing required or revoked, and the screen must deal with that first.
        if (!self || connected || _disposed || _connectionState != SatelliteConnectionState::disconnected)
            co_return;
    }
    co_await startDiscovery();
}

void TarviSatelliteClient::_persistConnectionState()
{
    _store.setValue(prefKey("device_id"), _deviceId);
    _store.setValue(prefKey("device_name"), _deviceName);
    // Only values that are present are written, so an empty member leaves the earlier stored value
    // in place. Removal is the task of the two clearing methods and `setStationFilter`.
    if (_masterIp && !_masterIp->isEmpty()) {
        _store.setValue(prefKey("master_ip"), *_masterIp);
        _store.setValue(prefKey("master_port"), _masterPort);
    }
    if (_leaseToken && !_leaseToken->isEmpty())
        _store.setValue(prefKey("lease_token"), *_leaseToken);
    if (_stationFilter && !_stationFilter->isEmpty())
        _store.setValue(prefKey("station_filter"), *_stationFilter);
    if (!_store.sync())
        log(QStringLiteral("Failed persisting lease: the preferences store cannot be written"));
}

void TarviSatelliteClient::_clearPersistedLease()
{
    _store.remove(prefKey("lease_token"));
    _store.sync();
}

void TarviSatelliteClient::_clearPersistedMasterAndLease()
{
    _store.remove(prefKey("master_ip"));
    _store.remove(prefKey("master_port"));
    _store.remove(prefKey("lease_token"));
    _store.sync();
}

// Ends the link and discovery, then forgets the master and the lease in memory and in the store.
// Device id, device name and station filter stay stored, so a later pairing uses the same
// identity.
QCoro::Task<> TarviSatelliteClient::disconnect()
{
    const QPointer<TarviSatelliteClient> self(this);
    _isDemoMode = false;
    _lastRpcError.reset();
    _manualDisconnect = true;
    _reconnectTimer.stop();
    co_await _closeWebSocketOnly();
    // Only destruction ends the work early. A client disposed during the wait still forgets its
    // master and lease, and merely skips the state change and notification.
    if (!self)
        co_return;
    co_await stopDiscovery();
    if (!self)
        co_return;
    _masterIp.reset();
    _masterPort = kDefaultMasterPort;
    _lease.reset();
    _leaseToken.reset();
    _data.openTableVersions.clear();
    _clearPersistedMasterAndLease();
    if (!_disposed) {
        _connectionState = SatelliteConnectionState::disconnected;
        _lastErrorCode.reset();
        _lastErrorMessage.reset();
        _safeNotifyListeners();
    }
}

void TarviSatelliteClient::dispose()
{
    if (_disposed)
        return;
    // Set before anything is torn down, so coroutines resumed from here on stop at their checks
    // and no change signal is sent. The test above makes a second call harmless, such as the
    // destructor's after an explicit one.
    _disposed = true;
    _manualDisconnect = true;
    _heartbeatTimer.stop();
    _reconnectTimer.stop();
    _discoveryPruneTimer.stop();
    if (_udpSocket) {
        _udpSocket->disconnect(this);
        _udpSocket->close();
        _udpSocket.reset();
    }
    if (_socket) {
        QWebSocket* socket = _socket;
        // The member is cleared and the signals are cut before `abort`, so the closing socket
        // cannot call back into the client.
        _socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Comes last: a coroutine whose request is cancelled finds `_disposed` set and the sockets
    // already gone, whether it resumes at once or later.
    _http.cancelAll();
}
