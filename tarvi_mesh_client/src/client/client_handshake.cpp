// The handshake with a master, the authorisation headers, refusals, lease refresh and revocation.
#include "client/client_support.h"
#include "client/tarvi_satellite_client.h"

#include <QHostAddress>

namespace json = tarvi::json;
namespace bj = boost::json;
using State = SatelliteConnectionState::Value;

namespace {

// The lease a master hands over (a handshake answer, a lease refresh): its "lease" object, else
// its "lease_token" decoded; and the token to present, that text, else the lease re-encoded.
std::pair<std::optional<LanLeaseToken>, std::optional<QString>> leaseIn(const bj::object& map)
{
    const auto tokenText = json::optTrimmedText(map, "lease_token");
    std::optional<LanLeaseToken> lease;
    if (const auto* l = json::objectAt(map, "lease"))
        lease = LanLeaseToken::fromJson(*l);
    else if (tokenText)
        lease = LanLeaseToken::decodeToken(*tokenText);
    // Text that does not decode is still returned, with no lease beside it. `connectToMaster`
    // stores such a token, whereas `_applyLeaseRefreshed` ignores the pair because the lease is
    // missing.
    if (tokenText)
        return {lease, tokenText};
    return {lease, lease ? std::optional(lease->encodeToken()) : std::nullopt};
}

} // namespace

HeaderList TarviSatelliteClient::_authHeaders(bool includeJsonContentType) const
{
    HeaderList headers;
    if (includeJsonContentType)
        headers.emplaceBack("Content-Type", "application/json");
    headers.emplaceBack("X-Tarvi-Device-Id", _deviceId.toUtf8());
    headers.emplaceBack("X-Tarvi-App-Type", SatelliteAppType::code(appType()).toUtf8());
    // Before the first handshake, or after a revocation event, there is no token and the header is
    // left out rather than sent empty.
    if (_leaseToken && !_leaseToken->isEmpty())
        headers.emplaceBack("Authorization", "Bearer " + _leaseToken->toUtf8());
    return headers;
}

// Sets state, code and message before the single notification, so listeners do not see the new
// state beside an old error.
void TarviSatelliteClient::setFailure(State state, QString code, QString message)
{
    _connectionState = state;
    _lastErrorCode = std::move(code);
    _lastErrorMessage = std::move(message);
    _safeNotifyListeners();
}

// Closes the current link, posts the device's identity to the master, takes over the lease, names
// and snapshot from the answer, then opens the WebSocket. The result is true only when both the
// handshake and the socket succeeded. After each suspension the client is checked again, since it
// may have been destroyed or disposed meanwhile.
QCoro::Task<bool> TarviSatelliteClient::connectToMaster(QString address, int port, std::optional<QString> pairingCode)
{
    if (_disposed)
        co_return false;
    const QPointer<TarviSatelliteClient> self(this);
    address = address.trimmed();
    if (address.isEmpty()) {
        setFailure(State::disconnected, QStringLiteral("INVALID_IP"),
            QStringLiteral("Veuillez saisir une adresse IP valide pour la caisse principale."));
        co_return false;
    }
    const QString where = address + u':' + QString::number(port);

    _isDemoMode = false;
    _manualDisconnect = false;
    // A reconnect still waiting would start a second handshake alongside this one.
    _reconnectTimer.stop();
    co_await _closeWebSocketOnly();
    if (!self || _disposed)
        co_return false;

    // The address is kept in memory before the master has answered, so it still names the last
    // master tried after a failure. It reaches the preferences only once the handshake succeeds.
    _masterIp = address;
    _masterPort = port;
    _connectionState = State::authenticating;
    _lastErrorCode.reset();
    _lastErrorMessage.reset();
    _safeNotifyListeners();

    bj::object body;
    body["device_id"] = json::toValue(_deviceId);
    body["device_name"] = json::toValue(_deviceName);
    body["app_type"] = json::toValue(SatelliteAppType::code(appType()));
    const QString code = pairingCode.value_or(QString()).trimmed();
    // The key is sent in every case: null says that no code was entered.
    body["pairing_code"] = code.isEmpty() ? bj::value(nullptr) : json::toValue(code);
    body["station_filter"] = json::toValue(_stationFilter);
    // The lease already held goes into the body here. The headers of this request carry just the
    // content type, not the bearer token.
    if (_leaseToken && !_leaseToken->isEmpty())
        body["existing_lease_token"] = json::toValue(*_leaseToken);

    // (Arguments are built first: g++ 12 cannot pass string literals into a coroutine call.)
    HeaderList headers;
    headers.emplaceBack(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    const QUrl url = masterUrl(address, port, QStringLiteral("/api/mesh/auth"));
    const HttpAnswer answer
        = co_await _http.send(QByteArrayLiteral("POST"), url, headers, jsonBytes(body), _timings.handshakeTimeout);
    if (!self || _disposed)
        co_return false;

    try {
        switch (answer.failure) {
        case HttpAnswer::Failure::none:
            break;
        case HttpAnswer::Failure::cancelled:
            // A cancelled request leaves the state and the error text as they are.
            co_return false;
        case HttpAnswer::Failure::timeout:
            setFailure(State::disconnected, QStringLiteral("TIMEOUT"),
                QStringLiteral("Délai dépassé en contactant la caisse principale (") + where
                    + QStringLiteral("). Vérifiez que Tarvi POS est ouvert."));
            co_return false;
        case HttpAnswer::Failure::badUrl:
            setFailure(State::disconnected, QStringLiteral("INVALID_ADDRESS"),
                QStringLiteral("Adresse de la caisse principale invalide (") + address
                    + QStringLiteral(") : saisissez une adresse IP ou un nom d'hôte, sans port ni chemin."));
            co_return false;
        case HttpAnswer::Failure::network:
            // Sends a network failure to the handler at the end, which also takes exceptions
            // raised while the answer is being processed. Both end as NETWORK_ERROR.
            throw std::runtime_error(answer.error.toStdString());
        }

        const bj::object decoded = decodeMap(answer.body);
        if (answer.status == 200 || answer.status == 201) {
            // The answer replaces lease and token together, so an answer that brings neither
            // clears both in memory.
            const auto [lease, token] = leaseIn(decoded);
            _lease = lease;
            _leaseToken = token;
            // The master's own "store_name" comes first, then the client name in the lease. With
            // neither, the name known so far stays. The currency symbol below follows the same
            // order.
            if (const auto name = json::optTrimmedText(decoded, "store_name"))
                _data.storeName = *name;
            else if (lease && !lease->clientName().trimmed().isEmpty())
                _data.storeName = lease->clientName().trimmed();
            if (const auto symbol = json::optTrimmedText(decoded, "currency_symbol"))
                setCurrency(*symbol);
            else if (lease && !lease->currencySymbol().trimmed().isEmpty())
                setCurrency(lease->currencySymbol().trimmed());
            // Saved before the socket is tried, so a failure there does not cost the lease just
            // obtained.
            _persistConnectionState();
            // Applied before the socket opens, so that real-time events arriving over it act on
            // this data and are not overwritten by it.
            if (const auto* snapshot = json::field(decoded, "snapshot"); snapshot && snapshot->is_object())
                _applySnapshot(snapshot->get_object());

            const bool opened = co_await _openWebSocket(address, port);
            if (!self || _disposed)
                co_return false;
            if (opened) {
                _reconnectAttempts = 0;
                // Discovery ends only once the socket is open; until then the other masters remain
                // listed as choices.
                co_await stopDiscovery();
                if (!self || _disposed)
                    co_return false;
                _connectionState = State::connected;
                _lastErrorCode.reset();
                _lastErrorMessage.reset();
                _safeNotifyListeners();
                // Listeners already see the connected state while the queue is being sent, but the
                // caller gets its result only after the flush. No member is read after that wait,
                // so no further check is needed.
                if (!_offlineOutbox.empty())
                    co_await flushOfflineOutbox();
                co_return true;
            }
            setFailure(State::disconnected, QStringLiteral("WS_CONNECT_FAILED"),
                QStringLiteral("Authentification réussie mais impossible d'ouvrir la liaison temps réel WebSocket (")
                    + where + QStringLiteral(")."));
            // Of the failures handled in this method, this is the one that plans a retry: the
            // master accepted the device and only the real-time link is lacking.
            _scheduleReconnect();
            co_return false;
        }
        if (answer.status == 401 || answer.status == 403) {
            // Sets the state, the error and the notification itself, so nothing is left to do
            // here.
            co_await _handleAuthRejection(decoded, answer.status);
            co_return false;
        }
        const auto message = json::optTrimmedText(decoded, "message");
        // Without a message from the master, a status of 500 gives the code "HTTP_500" and the
        // general text with the same number.
        setFailure(State::disconnected, QStringLiteral("HTTP_") + QString::number(answer.status),
            message.value_or(QStringLiteral("Réponse inattendue de la caisse principale (HTTP ")
                + QString::number(answer.status) + QStringLiteral(").")));
        co_return false;
    } catch (const std::exception& e) {
        // The exception may have come after a suspension, so the client is checked before `log`
        // and `setFailure` use it.
        if (!self || _disposed)
            co_return false;
        log(QStringLiteral("Auth connection error (") + where + QStringLiteral("): ") + QString::fromUtf8(e.what()));
        setFailure(State::disconnected, QStringLiteral("NETWORK_ERROR"),
            QStringLiteral("Impossible de joindre la caisse principale (") + where
                + QStringLiteral("). Vérifiez le réseau local Wi-Fi / Ethernet."));
        co_return false;
    }
}

// Maps the master's refusal to a state the screen can act on: ask for a pairing code, report a
// revocation, or simply be disconnected. The code is looked for under three keys and put in upper
// case, so "pairing_required" is recognised too. The master's message takes precedence over the
// built-in text.
QCoro::Task<> TarviSatelliteClient::_handleAuthRejection(bj::object answer, int status)
{
    const bj::value* rawCode = json::field(answer, "error_code", "code");
    if (!rawCode)
        rawCode = json::field(answer, "error");
    const QString code = json::text(rawCode).trimmed().toUpper();
    const QString message = json::text(json::field(answer, "message", "error_message")).trimmed();
    // A refusal with no code still gets one: status 403 is recorded as "HTTP_403" and falls into
    // the last branch below.
    if (code.isEmpty())
        _lastErrorCode = QStringLiteral("HTTP_") + QString::number(status);
    else
        _lastErrorCode = code;
    const auto messageOr = [&](const QString& fallback) { return message.isEmpty() ? fallback : message; };
    if (code == u"PAIRING_REQUIRED") {
        _connectionState = State::pairingRequired;
        _lastErrorMessage = messageOr(QStringLiteral("Code d'appairage requis par la caisse principale. Saisissez le "
                                                     "code à 6 chiffres affiché dans Tarvi POS."));
    } else if (code == u"INVALID_PAIRING_CODE") {
        _connectionState = State::pairingRequired;
        _lastErrorMessage = messageOr(
            QStringLiteral("Code d'appairage incorrect ou expiré. Vérifiez le code affiché sur la caisse principale."));
    } else if (code == u"DEVICE_REVOKED") {
        _connectionState = State::revoked;
        _lastErrorMessage = messageOr(QStringLiteral(
            "Cet appareil a été révoqué par la caisse principale. Demandez une réautorisation dans Tarvi POS."));
        // With no stored token, the next start finds no lease and goes to discovery instead of
        // connecting.
        _clearPersistedLease();
        if (!_disposed)
            emit sessionRevoked(*_lastErrorMessage);
    } else {
        _connectionState = State::disconnected;
        _lastErrorMessage = messageOr(QStringLiteral("Accès refusé par la caisse principale (HTTP ")
            + QString::number(status) + QStringLiteral(")."));
    }
    _safeNotifyListeners();
    co_return;
}

// Handles a revocation received as an event, not as a refused handshake. It stops the retry,
// forgets the lease in memory, closes the socket and then removes the stored token.
QCoro::Task<> TarviSatelliteClient::_applySessionRevoked(bj::object payload)
{
    const QPointer<TarviSatelliteClient> self(this);
    const QString device = json::text(payload, "device_id").trimmed();
    // An event naming another device is ignored. One without a device id applies to this device as
    // well.
    if (!device.isEmpty() && device != _deviceId)
        co_return;
    QString reason = json::text(json::field(payload, "reason", "message")).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("Session révoquée par la caisse principale Tarvi POS.");
    _reconnectTimer.stop();
    // State and lease change before the wait for the socket to close, so code running meanwhile
    // already sees a revoked client without a token.
    _connectionState = State::revoked;
    _lastErrorCode = QStringLiteral("DEVICE_REVOKED");
    _lastErrorMessage = reason;
    _lease.reset();
    _leaseToken.reset();
    co_await _closeWebSocketOnly();
    // Being disposed is no reason to stop here: the stored token must still go. Only the signals
    // below depend on `_disposed`.
    if (!self)
        co_return;
    _clearPersistedLease();
    if (!_disposed) {
        emit sessionRevoked(reason);
        _safeNotifyListeners();
    }
}

QCoro::Task<> TarviSatelliteClient::_applyLeaseRefreshed(bj::object payload)
{
    const auto [lease, token] = leaseIn(payload);
    // A refresh that holds no readable lease leaves the current lease and token in force.
    if (!lease)
        co_return;
    _lease = lease;
    _leaseToken = token;
    _persistConnectionState();
    _safeNotifyListeners();
    co_return;
}
