// Snapshots: fetched over HTTP (or asked for over the channel), applied through one applier.
#include "client/client_support.h"
#include "client/snapshot_applier.h"
#include "client/tarvi_satellite_client.h"

namespace json = tarvi::json;
namespace bj = boost::json;

void TarviSatelliteClient::_applySnapshot(const bj::object& snapshot)
{
    PendingEffects pending {this}; // also when a key fails: the keys before it stay applied
    SnapshotApplier::apply(_data, snapshot, _clock.now(), pending.effects);
}

void TarviSatelliteClient::applyEffects(ApplyEffects& effects)
{
    if (effects.currencySymbol)
        setCurrency(*effects.currencySymbol);
    for (const QString& line : std::as_const(effects.logLines))
        log(line);
    // Currency and log lines are carried out even on a disposed client; signals and the refresh
    // are not.
    if (!_disposed) {
        for (const auto& order : std::as_const(effects.newOrders))
            emit newKitchenOrder(order);
        for (const auto& order : std::as_const(effects.readyOrders))
            emit kitchenOrderReady(order);
    }
    // The media manifest goes to the media cache once it exists.
    if (effects.refreshSnapshot && !_disposed)
        refreshSnapshot();
    // Emptied so that a second call with the same object does not emit the signals again.
    effects = ApplyEffects {};
}

// HTTP comes first, and an open channel is asked when that fails: no base address, no answer, an
// unexpected status, or a snapshot that throws while being applied. A 401 or 403 goes to
// _handleAuthRejection and ends the refresh without asking the channel. Demo mode only stamps the
// time.
QCoro::Task<> TarviSatelliteClient::refreshSnapshot()
{
    if (_disposed)
        co_return;
    const QPointer<TarviSatelliteClient> self(this);
    if (_isDemoMode) {
        _data.lastSnapshotAt = _clock.now();
        _safeNotifyListeners();
        co_return;
    }
    if (const auto base = masterBaseUrl()) {
        const QUrl url(*base + QStringLiteral("/api/snapshot"));
        const HttpAnswer answer
            = co_await _http.send(QByteArrayLiteral("GET"), url, _authHeaders(), QByteArray(), _timings.httpTimeout);
        if (!self || _disposed || answer.failure == HttpAnswer::Failure::cancelled)
            co_return;
        if (answer.answered() && answer.status == 200) {
            const bj::object decoded = decodeMap(answer.body);
            try {
                // The master's map may hold the snapshot under its own key or be the snapshot
                // itself; both forms are accepted.
                if (const auto* inner = json::field(decoded, "snapshot"); inner && inner->is_object())
                    _applySnapshot(inner->get_object());
                else
                    _applySnapshot(decoded);
                _safeNotifyListeners();
                co_return;
            } catch (const std::exception& e) {
                log(QStringLiteral("HTTP snapshot refresh failed: ") + QString::fromUtf8(e.what()));
                // Keys applied before the failure remain in _data, so listeners are told even now,
                // and control then falls through to the channel request below.
                _safeNotifyListeners();
            }
        } else if (answer.answered() && (answer.status == 401 || answer.status == 403)) {
            co_await _handleAuthRejection(decodeMap(answer.body), answer.status);
            co_return;
        } else if (!answer.answered()) {
            log(QStringLiteral("HTTP snapshot refresh failed: ") + answer.error);
        }
    }
    // The reply is not awaited: it arrives as a SNAPSHOT_SYNC event and is applied by dispatch.
    if (_socket) {
        bj::object request;
        request["event"] = "SNAPSHOT_SYNC";
        request["device_id"] = json::toValue(_deviceId);
        request["timestamp"] = json::toValue(json::localDateTimeText(_clock.now()));
        sendOnChannel(request);
    }
}
