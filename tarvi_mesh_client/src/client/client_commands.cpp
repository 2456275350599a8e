// The kitchen commands: advance a ticket, tick a dish, recall, reprint, sold out, and the station
// this display follows. No command is optimistic: the master's success answer goes through the
// same appliers as its real-time events. In demo mode they apply locally at once.
#include "client/catalog_appliers.h"
#include "client/client_support.h"
#include "client/kitchen_appliers.h"
#include "client/tarvi_satellite_client.h"
#include "models/enum_alias.h"

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// Keeps an id within one path segment: "A/12" becomes "A%2F12" instead of adding a level to the
// path. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString segment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Strict on purpose of type: a missing "success", a 1 or the text "true" all count as failure, and
// the commands then leave the local data alone.
bool succeeded(const bj::object& result)
{
    const auto* s = result.if_contains("success");
    return s && s->is_bool() && s->get_bool();
}

// The station a bump is for, or none for every station.
std::optional<QString> bumpStation(const std::optional<QString>& code)
{
    const QString t = code.value_or(QString()).trimmed();
    // Blank text and "all" in any case, such as " ALL ", both mean every station. Any other code
    // is returned trimmed with its case kept.
    if (t.isEmpty() || t.compare(u"all", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return t;
}

} // namespace

// Builds the event the applier expects, sends it to the master with the device id added, merges
// the master's answer into it and applies it to `_data`. The parameters are taken by value because
// the coroutine still needs them after it has been suspended.
QCoro::Task<bool> TarviSatelliteClient::bumpKitchenOrder(
    QString orderId, KitchenStatus::Value status, std::optional<QString> stationCode)
{
    // The client may be destroyed while the request is pending. This pointer then turns null,
    // which is why it must be tested before `_disposed` or another member is read.
    const QPointer<TarviSatelliteClient> self(this);
    const auto station = bumpStation(stationCode);
    bj::object event;
    event["order_id"] = json::toValue(orderId);
    event["status"] = json::toValue(memberName(status));
    if (station)
        event["station"] = json::toValue(*station);
    if (!_isDemoMode) {
        // A copy, so that "device_id" goes to the master but not into the event applied locally.
        bj::object body = event;
        body["device_id"] = json::toValue(_deviceId);
        const bj::object result = co_await _postRpc(
            QStringLiteral("/api/kds/orders/") + segment(orderId) + QStringLiteral("/bump"), body, true);
        if (!self || _disposed || !succeeded(result))
            co_return false;
        // The master knows the resulting state of the whole ticket, so its "order_status" and
        // "order" travel with the event when present. Without them the applier has only the id,
        // status and station to work from.
        if (const auto* s = json::field(result, "order_status"))
            event["order_status"] = *s;
        if (const auto* order = json::objectAt(result, "order"))
            event["order"] = *order;
    }
    ApplyEffects effects;
    KitchenAppliers::applyKitchenOrderBumped(_data, event, _clock.now(), effects);
    applyEffects(effects);
    _safeNotifyListeners();
    co_return true;
}

// Same course as a bump, for one dish. Both ids go into the path encoded and into the body as they
// are.
QCoro::Task<bool> TarviSatelliteClient::toggleKitchenItem(QString orderId, QString itemId, KitchenStatus::Value status)
{
    const QPointer<TarviSatelliteClient> self(this);
    bj::object event;
    event["order_id"] = json::toValue(orderId);
    event["item_id"] = json::toValue(itemId);
    event["status"] = json::toValue(memberName(status));
    if (!_isDemoMode) {
        bj::object body = event;
        body["device_id"] = json::toValue(_deviceId);
        const bj::object result = co_await _postRpc(QStringLiteral("/api/kds/orders/") + segment(orderId)
                + QStringLiteral("/items/") + segment(itemId) + QStringLiteral("/toggle"),
            body, true);
        if (!self || _disposed || !succeeded(result))
            co_return false;
        // Ticking one dish can change the status of the whole ticket, so the master's value is
        // handed to the applier. No "order" object is taken over here.
        if (const auto* s = json::field(result, "order_status"))
            event["order_status"] = *s;
    }
    ApplyEffects effects;
    KitchenAppliers::applyKitchenItemToggled(_data, event, _clock.now(), effects);
    applyEffects(effects);
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> TarviSatelliteClient::recallKitchenOrder(QString orderId)
{
    const QPointer<TarviSatelliteClient> self(this);
    bj::object event;
    event["order_id"] = json::toValue(orderId);
    if (!_isDemoMode) {
        bj::object body = event;
        body["device_id"] = json::toValue(_deviceId);
        const bj::object result = co_await _postRpc(
            QStringLiteral("/api/kds/orders/") + segment(orderId) + QStringLiteral("/recall"), body, true);
        if (!self || _disposed || !succeeded(result))
            co_return false;
        // The recall event names no status, so the ticket as the master returns it is the only
        // further detail the applier gets.
        if (const auto* order = json::objectAt(result, "order"))
            event["order"] = *order;
    }
    ApplyEffects effects;
    KitchenAppliers::applyKitchenOrderRecalled(_data, event, effects);
    applyEffects(effects);
    _safeNotifyListeners();
    co_return true;
}

QCoro::Task<bool> TarviSatelliteClient::reprintKitchenOrder(QString orderId, std::optional<QString> stationCode)
{
    // A demo has no master to print, so the command reports success without sending anything.
    if (_isDemoMode)
        co_return true;
    const QPointer<TarviSatelliteClient> self(this);
    bj::object body;
    body["order_id"] = json::toValue(orderId);
    // Only a blank station is left out of the request. Unlike in a bump, "all" is sent as written.
    const QString station = stationCode.value_or(QString()).trimmed();
    if (!station.isEmpty())
        body["station"] = json::toValue(station);
    body["device_id"] = json::toValue(_deviceId);
    const bj::object result = co_await _postRpc(
        QStringLiteral("/api/kds/orders/") + segment(orderId) + QStringLiteral("/reprint"), body, false);
    // The order of the tests matters: `self` must be known to be alive before `_disposed` is read.
    // Nothing changes locally, since a reprint leaves the ticket as it was.
    co_return self && !_disposed && succeeded(result);
}

QCoro::Task<bool> TarviSatelliteClient::toggleProduct86(qint64 productId, bool is86, QString operatorName)
{
    const QPointer<TarviSatelliteClient> self(this);
    if (!_isDemoMode) {
        bj::object body;
        body["product_id"] = std::int64_t(productId);
        body["is_86"] = is86;
        const QString name = operatorName.trimmed();
        // A blank operator name is replaced by the device name, so the request says at least which
        // display acted.
        body["operator_name"] = json::toValue(name.isEmpty() ? _deviceName : name);
        body["device_id"] = json::toValue(_deviceId);
        const bj::object result = co_await _postRpc(QStringLiteral("/api/menu/86"), body, false);
        if (!self || _disposed || !succeeded(result))
            co_return false;
    }
    // Built from the arguments alone, not from the answer, so demo mode and a confirmed request
    // take the same path. The applier changes nothing for an id of 0 or less.
    bj::object event;
    event["product_id"] = std::int64_t(productId);
    event["is_86"] = is86;
    CatalogAppliers::applyProduct86Updated(_data, event);
    _safeNotifyListeners();
    co_return true;
}

void TarviSatelliteClient::setStationFilter(std::optional<QString> code)
{
    if (_disposed)
        return;
    const QString t = code.value_or(QString()).trimmed();
    // A missing or blank code clears the filter. Its key is then removed rather than stored empty,
    // so that `init` finds no filter at the next start.
    _stationFilter = t.isEmpty() ? std::nullopt : std::optional(t);
    if (_stationFilter)
        _store.setValue(prefKey("station_filter"), *_stationFilter);
    else
        _store.remove(prefKey("station_filter"));
    _store.sync();
    _safeNotifyListeners();
}
