// Writes to the master: one RPC path with a uniform result map, and the persistent offline
// outbox that keeps a write which could not reach the master until it is accepted.
#include "client/client_support.h"
#include "client/kitchen_appliers.h"
#include "client/tarvi_satellite_client.h"
#include "client/venue_appliers.h"

#include <QUuid>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// loadOfflineOutbox reads this key alone, so renaming it would leave the writes already stored on
// a device unread.
const QString kOutboxKey = QStringLiteral("tarvi_satellite_outbox_v1");
constexpr std::size_t kOutboxLimit = 200;

const char* const kAuthCodes[] = {
    "MISSING_TOKEN", "INVALID_LEASE", "LEASE_REQUIRED", "DEVICE_REVOKED", "PAIRING_REQUIRED", "INVALID_PAIRING_CODE"};

QString errorCodeOf(const bj::object& answer)
{
    const bj::value* raw = json::field(answer, "error_code", "code");
    return json::text(raw).trimmed().toUpper();
}

// An empty code counts too: a bare 401 is taken as an authorisation problem, while a 403 carrying,
// say, TABLE_LOCKED is an ordinary refusal of that one write.
bool isAuthorisationCode(const QString& code)
{
    return code.isEmpty() || std::any_of(std::begin(kAuthCodes), std::end(kAuthCodes), [&](const char* c) {
        return code == QLatin1String(c);
    });
}

// The answer's entries copied over `result`, so that the master's own fields win.
void mergeAnswer(bj::object& result, const bj::object& answer)
{
    for (const auto& kv : answer)
        result[kv.key()] = kv.value();
}

} // namespace

// Sends one write and describes the outcome in a map. With queueOnNetworkFailure set, a write that
// finds no master, gets no answer or gets a 5xx goes to the outbox and is reported as queued; a
// 4xx is final and is not stored. _lastRpcError holds the text of the latest failure and is
// cleared by a 2xx.
QCoro::Task<bj::object> TarviSatelliteClient::_postRpc(QString path, bj::object body, bool queueOnNetworkFailure)
{
    const QPointer<TarviSatelliteClient> self(this);
    std::optional<QString> key;
    // The key is made before the first attempt and goes into the body, the header and the outbox
    // entry. A replay therefore carries the same key as a first try whose answer was lost, which
    // lets the two be recognised as one write.
    if (queueOnNetworkFailure)
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bj::object copy = body;
    if (key)
        copy["idempotency_key"] = json::toValue(*key);

    bj::object result;
    const auto base = masterBaseUrl();
    if (!base) {
        if (key) {
            _enqueueOfflineWrite(copy, *key, path);
            _lastRpcError = QStringLiteral("Hors ligne — opération enregistrée dans la file d'attente locale.");
            result["success"] = false;
            result["queued"] = true;
            result["idempotency_key"] = json::toValue(*key);
        } else {
            _lastRpcError = QStringLiteral("Aucune caisse principale connectée.");
            result["success"] = false;
        }
        result["error"] = json::toValue(*_lastRpcError);
        co_return result;
    }

    HeaderList headers = _authHeaders();
    if (key)
        headers.emplaceBack(QByteArrayLiteral("X-Idempotency-Key"), key->toUtf8());
    const QUrl url(*base + path);
    const HttpAnswer answer
        = co_await _http.send(QByteArrayLiteral("POST"), url, headers, jsonBytes(copy), _timings.httpTimeout);
    // The client may be gone here, so the result is built from locals alone; a cancelled request
    // neither queues the write nor touches _lastRpcError.
    if (!self || _disposed || answer.failure == HttpAnswer::Failure::cancelled) {
        result["success"] = false;
        result["error"]
            = json::toValue(QStringLiteral("Erreur réseau lors de la communication avec la caisse principale."));
        co_return result;
    }

    if (answer.answered()) {
        const bj::object decoded = decodeMap(answer.body);
        const int status = answer.status;
        if (status >= 200 && status < 300) {
            _lastRpcError.reset();
            // A success field in the answer is kept, even when it is false; without one the 2xx
            // decides, so an empty 200 yields just success = true.
            const auto* success = json::field(decoded, "success");
            result["success"] = success ? *success : bj::value(true);
            mergeAnswer(result, decoded);
            co_return result;
        }
        if (status >= 500 && key) {
            _enqueueOfflineWrite(copy, *key, path);
            _lastRpcError = QStringLiteral("Caisse principale momentanément indisponible (HTTP ")
                + QString::number(status) + QStringLiteral(") — opération mise en file d'attente.");
            result["success"] = false;
            result["queued"] = true;
            result["status_code"] = status;
            result["idempotency_key"] = json::toValue(*key);
            result["error"] = json::toValue(*_lastRpcError);
            mergeAnswer(result, decoded);
            co_return result;
        }
        const QString code = errorCodeOf(decoded);
        const QString message = json::text(json::field(decoded, "message", "error")).trimmed();
        const QString serverError = QStringLiteral("Erreur serveur (HTTP ") + QString::number(status) + u')';
        _lastRpcError = message.isEmpty() ? serverError : message;
        if ((status == 401 || status == 403) && isAuthorisationCode(code)) {
            co_await _handleAuthRejection(decoded, status);
            if (!self)
                co_return result;
        }
        // These are defaults: mergeAnswer runs last, so a field of the same name in the master's
        // answer replaces them.
        result["success"] = false;
        result["status_code"] = status;
        const bj::value* rawCode = json::field(decoded, "error_code", "code");
        result["error_code"] = rawCode ? *rawCode : bj::value(nullptr);
        const bj::value* error = json::field(decoded, "error", "message");
        result["error"] = error ? *error : json::toValue(serverError);
        mergeAnswer(result, decoded);
        co_return result;
    }

    // Without an HTTP answer it is unknown whether the master carried out the write, which is why
    // the queued copy keeps its key.
    log(QStringLiteral("RPC POST ") + path + QStringLiteral(" failed: ") + answer.error);
    result["success"] = false;
    if (key) {
        _enqueueOfflineWrite(copy, *key, path);
        _lastRpcError
            = QStringLiteral("Erreur réseau — opération enregistrée en file d'attente pour envoi automatique.");
        result["queued"] = true;
        result["idempotency_key"] = json::toValue(*key);
    } else {
        _lastRpcError = QStringLiteral("Erreur réseau lors de la communication avec la caisse principale.");
    }
    result["error"] = json::toValue(*_lastRpcError);
    co_return result;
}

void TarviSatelliteClient::_enqueueOfflineWrite(const bj::object& body, QString key, QString path)
{
    key = key.trimmed();
    if (key.isEmpty())
        return;
    for (const auto& entry : _offlineOutbox)
        if (json::text(entry, "idempotency_key") == key)
            return;
    // At 200 entries the oldest makes room, so the newest write is kept and the size stays within
    // the limit.
    if (_offlineOutbox.size() >= kOutboxLimit)
        _offlineOutbox.erase(_offlineOutbox.begin());
    bj::object entry;
    entry["idempotency_key"] = json::toValue(key);
    entry["path"] = json::toValue(path);
    entry["body"] = body;
    entry["created_at"] = json::toValue(json::localDateTimeText(_clock.now()));
    _offlineOutbox.push_back(std::move(entry));
    _persistOfflineOutbox();
    _safeNotifyListeners();
}

// Rewrites the whole list, and removes the key when the list is empty so that the next load finds
// nothing. A false return leaves the in-memory outbox as it is, so its writes can still be
// replayed in this run.
bool TarviSatelliteClient::_persistOfflineOutbox()
{
    if (_offlineOutbox.empty()) {
        _store.remove(kOutboxKey);
    } else {
        bj::array list;
        for (const auto& entry : _offlineOutbox)
            list.push_back(entry);
        _store.setValue(kOutboxKey, QString::fromStdString(json::serialize(list)));
    }
    // The write must be on disk before the command that queued it returns.
    if (!_store.sync()) {
        log(QStringLiteral("Failed persisting offline outbox: the preferences store cannot be written"));
        return false;
    }
    return true;
}

// Replaces the in-memory outbox with the stored one, so it belongs before the first write of a
// run: an entry held only in memory would be lost. Missing, blank or unparsable text leaves the
// outbox unchanged.
void TarviSatelliteClient::loadOfflineOutbox()
{
    const auto text = _store.text(kOutboxKey);
    if (!text || text->trimmed().isEmpty())
        return;
    const auto value = json::parseJson(*text);
    if (!value) {
        log(QStringLiteral("Failed loading offline outbox: the stored text is not JSON"));
        return;
    }
    if (!value->is_array())
        return;
    std::vector<bj::object> loaded;
    QSet<QString> seen;
    for (const auto& e : value->get_array()) {
        const auto* entry = e.if_object();
        if (!entry)
            continue;
        const QString key = json::text(*entry, "idempotency_key").trimmed();
        const QString path = json::text(*entry, "path").trimmed();
        const auto* body = json::objectAt(*entry, "body");
        // An entry needs a key, a path and an object body to be replayed; of two with the same key
        // the first wins, which keeps the earlier place in the queue.
        if (key.isEmpty() || path.isEmpty() || !body || seen.contains(key))
            continue;
        seen.insert(key);
        bj::object rebuilt;
        rebuilt["idempotency_key"] = json::toValue(key);
        rebuilt["path"] = json::toValue(path);
        rebuilt["body"] = *body;
        rebuilt["created_at"]
            = json::toValue(json::optText(*entry, "created_at").value_or(json::localDateTimeText(_clock.now())));
        loaded.push_back(std::move(rebuilt));
        if (loaded.size() == kOutboxLimit)
            break;
    }
    _offlineOutbox = std::move(loaded);
}

// Replays the outbox one write at a time from the front and returns how many were accepted. An
// accepted or finally refused write lets the pass go on; no answer, a 5xx or an authorisation
// rejection ends it and leaves the rest for a later pass. The progress flag is needed because each
// wait returns to the event loop, where a second call could otherwise send the same entry again.
QCoro::Task<int> TarviSatelliteClient::flushOfflineOutbox()
{
    if (_disposed || _outboxFlushInProgress || _isDemoMode || _offlineOutbox.empty() || !masterBaseUrl())
        co_return 0;
    const QPointer<TarviSatelliteClient> self(this);
    _outboxFlushInProgress = true;
    int accepted = 0;
    while (!_offlineOutbox.empty() && !_disposed) {
        // A copy, since a write queued during the wait can move the vector's storage; body then
        // points into this copy.
        const bj::object entry = _offlineOutbox.front();
        const QString key = json::text(entry, "idempotency_key").trimmed();
        const QString path = json::text(entry, "path").trimmed();
        const auto* body = json::objectAt(entry, "body");
        if (key.isEmpty() || path.isEmpty() || !body) {
            _offlineOutbox.erase(_offlineOutbox.begin());
            _persistOfflineOutbox();
            continue;
        }
        bj::object copy = *body;
        copy["idempotency_key"] = json::toValue(key);
        HeaderList headers = _authHeaders();
        headers.emplaceBack(QByteArrayLiteral("X-Idempotency-Key"), key.toUtf8());
        const auto base = masterBaseUrl();
        if (!base)
            break;
        const QUrl url(*base + path);
        const HttpAnswer answer
            = co_await _http.send(QByteArrayLiteral("POST"), url, headers, jsonBytes(copy), _timings.httpTimeout);
        // With the client gone there is no flag left to reset; exits with a live client use break,
        // so that they reach the reset after the loop.
        if (!self)
            co_return accepted;
        if (_disposed)
            break;
        if (!answer.answered()) {
            if (answer.failure != HttpAnswer::Failure::cancelled)
                log(QStringLiteral("Outbox replay paused on ") + path + QStringLiteral(": ") + answer.error);
            break;
        }
        const bj::object decoded = decodeMap(answer.body);
        if (answer.status >= 200 && answer.status < 300) {
            // The shortened outbox is stored before the result is applied, so a throw from an
            // applier ends the pass with the removal already saved.
            _offlineOutbox.erase(_offlineOutbox.begin());
            ++accepted;
            _persistOfflineOutbox();
            try {
                _applyOutboxReplayResult(path, copy, decoded);
            } catch (const std::exception& e) {
                log(QStringLiteral("Outbox replay paused on ") + path + QStringLiteral(": ")
                    + QString::fromUtf8(e.what()));
                break;
            }
            continue;
        }
        if (answer.status < 500) {
            // For example, a 401 without a code keeps the entry and ends the pass, while a 409
            // drops the entry and moves on, so one refused write cannot block those behind it.
            if ((answer.status == 401 || answer.status == 403) && isAuthorisationCode(errorCodeOf(decoded))) {
                co_await _handleAuthRejection(decoded, answer.status);
                if (!self)
                    co_return accepted;
                break;
            }
            _offlineOutbox.erase(_offlineOutbox.begin()); // refused for good
            _persistOfflineOutbox();
            continue;
        }
        break; // the master is failing: try again at the next connection
    }
    _outboxFlushInProgress = false;
    if (accepted > 0 && !_disposed) {
        _safeNotifyListeners();
        // The replay patched only what each answer covered; a full snapshot brings in the rest. It
        // is started without waiting, so the count is returned without delay.
        if (_connectionState == SatelliteConnectionState::connected)
            refreshSnapshot();
    }
    co_return accepted;
}

// Turns an accepted replay into the kind of event that dispatch handles and feeds it to the same
// kitchen applier, so both routes change _data alike; item writes update the table's tab directly.
// The end of the path picks the case, and other paths change nothing here.
void TarviSatelliteClient::_applyOutboxReplayResult(
    const QString& path, const bj::object& sent, const bj::object& answer)
{
    PendingEffects pending {this};
    ApplyEffects& effects = pending.effects;
    const auto copyKey = [](bj::object& to, const bj::object& from, std::string_view key) {
        if (const auto* v = json::field(from, key))
            to[key] = *v;
    };
    if (path.endsWith(u"/bump")) {
        bj::object event;
        copyKey(event, sent, "order_id");
        copyKey(event, sent, "status");
        copyKey(event, sent, "station");
        copyKey(event, answer, "order_status");
        if (const auto* order = json::objectAt(answer, "order"))
            event["order"] = *order;
        KitchenAppliers::applyKitchenOrderBumped(_data, event, _clock.now(), effects);
    } else if (path.endsWith(u"/toggle")) {
        bj::object event;
        copyKey(event, sent, "order_id");
        copyKey(event, sent, "item_id");
        copyKey(event, sent, "status");
        copyKey(event, answer, "order_status");
        KitchenAppliers::applyKitchenItemToggled(_data, event, _clock.now(), effects);
    } else if (path.endsWith(u"/recall")) {
        bj::object event;
        copyKey(event, sent, "order_id");
        if (const auto* order = json::objectAt(answer, "order"))
            event["order"] = *order;
        KitchenAppliers::applyKitchenOrderRecalled(_data, event, effects);
    } else if (path.endsWith(u"/items") || path.endsWith(u"/items/merge")) {
        const QString tableId = json::text(sent, "table_id").trimmed();
        if (tableId.isEmpty())
            return;
        // A version that is missing, not a number or not above zero keeps the recorded one: with 7
        // recorded, an answer of 0 leaves 7 and an answer of 9 sets 9.
        if (const auto* version = json::field(answer, "tab_version"); version && json::isNumber(*version)) {
            const qint64 v = json::integerPart(*version);
            if (v > 0)
                _data.openTableVersions.insert(tableId, v);
        }
        // The answer's list replaces the whole tab instead of adding to it; without a list the tab
        // stays as it was.
        if (const auto* items = json::listAt(answer, "items"))
            _data.openTabs.insert(tableId, VenueAppliers::parseCartItemsList(_data, *items, effects));
    }
}
