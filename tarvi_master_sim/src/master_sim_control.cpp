// The control API under /sim/...: what tests, demos and trainers use to steer the master.
// Documented in docs/master-sim.md. Only this machine may use it unless the master was started
// with --control-from-lan: it can revoke devices and replace the restaurant.
#include "master_sim.h"

#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

// Always status 200, with the body sent exactly as the caller built it. The "success" flag is
// therefore present only where a branch added it: the push answer has it, while the state answer
// does not.
HttpResponse ok(const bj::object& body)
{
    return HttpResponse::json(200, QByteArray::fromStdString(json::serialize(body)));
}

HttpResponse ok()
{
    bj::object body;
    body["success"] = true;
    return ok(body);
}

// The refusal shape shared by all branches: "error_code" is a fixed string a test can match on,
// and the message is the French text for a person.
HttpResponse problem(int status, const char* code, const QString& message)
{
    bj::object body;
    body["success"] = false;
    body["error_code"] = code;
    body["message"] = json::toValue(message);
    return HttpResponse::json(status, QByteArray::fromStdString(json::serialize(body)));
}

} // namespace

// The command is picked by path tail and method together, and each path through the chain replies
// exactly once. A new branch must do the same: either reply and return early, or reply and fall
// out of the chain.
void MasterSim::handleControl(const HttpRequest& request, const SimHttpServer::Responder& reply)
{
    // Checked before the body is parsed, so a refused caller cannot change anything and learns
    // nothing about whether its command exists.
    if (!_options.controlFromLan && !request.peer.isLoopback()) {
        reply(problem(
            403, "CONTROL_FORBIDDEN", QStringLiteral("Le pilotage du simulateur n'est ouvert qu'à cette machine.")));
        return;
    }
    // "/sim/" is five characters, so "/sim/close-sockets" leaves "close-sockets". The prefix
    // itself is not checked here; the caller must route only such paths to this method.
    const QString what = request.path.mid(5); // after "/sim/"
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    bj::object body;
    // A blank body counts as an empty object, which lets commands without arguments be posted
    // bare. A JSON array or a plain number is refused with 400, and a body on any other method is
    // ignored.
    if (post && !request.body.trimmed().isEmpty()) {
        const auto parsed
            = json::parseJson(std::string_view(request.body.constData(), std::size_t(request.body.size())));
        if (!parsed || !parsed->is_object()) {
            reply(problem(400, "INVALID_JSON", QStringLiteral("Le corps doit être un objet JSON.")));
            return;
        }
        body = parsed->get_object();
    }

    // A MalformedRecord thrown by any branch becomes a 400 carrying its text. Nothing is rolled
    // back, so a branch should read all its fields before it changes the master.
    try {
        if (what == u"state" && get) {
            bj::object state;
            state["role"] = _options.standby ? "standby" : "primary";
            state["base_url"] = json::toValue(baseUrl());
            state["store_name"] = json::toValue(_book.storeName());
            state["pairing_required"] = _leases.pairingRequired();
            state["pairing_code"] = json::toValue(_leases.pairingCode());
            bj::array devices;
            for (const auto& d : connectedDevices())
                devices.push_back(json::toValue(d));
            state["connected_devices"] = std::move(devices);
            state["tickets"] = std::int64_t(_book.tickets().size());
            state["faults"] = _faults.toJson();
            state["requests"] = std::int64_t(_requests.size());
            reply(ok(state));
        } else if (what == u"faults" && (get || post)) {
            if (post) {
                // The pairing switch belongs to the lease authority and not to SimFaults, so it is
                // applied separately and added to the answer by hand below. When the field is
                // absent the current setting stays.
                _faults.update(body);
                if (const auto* v = json::field(body, "require_pairing"))
                    _leases.setPairingRequired(json::configFlag(v, _leases.pairingRequired()));
            }
            bj::object faults = _faults.toJson();
            faults["require_pairing"] = _leases.pairingRequired();
            reply(ok(faults));
        } else if (what == u"close-sockets" && post) {
            reply(ok());
            closeAllSockets();
        } else if (what == u"revoke" && post) {
            // Trimmed before the test, so an identifier made only of spaces is refused like a
            // missing one.
            const QString device = json::text(body, "device_id").trimmed();
            if (device.isEmpty()) {
                reply(problem(400, "INVALID_REQUEST", QStringLiteral("\"device_id\" requis.")));
                return;
            }
            revoke(device, json::text(body, "reason").trimmed());
            reply(ok());
        } else if (what == u"reinstate" && post) {
            _leases.reinstate(json::text(body, "device_id").trimmed());
            reply(ok());
        } else if (what == u"expire-leases" && post) {
            _leases.expireAll();
            reply(ok());
        } else if (what == u"refresh-lease" && post) {
            if (refreshLease(json::text(body, "device_id").trimmed()))
                reply(ok());
            else
                reply(
                    problem(404, "DEVICE_NOT_CONNECTED", QStringLiteral("Aucun écran connecté avec cet identifiant.")));
        } else if (what == u"push" && post) {
            const QString event = json::text(body, "event").trimmed();
            if (event.isEmpty()) {
                reply(problem(400, "INVALID_REQUEST", QStringLiteral("\"event\" requis.")));
                return;
            }
            // An absent payload and an explicit null both reach the displays as JSON null. Without
            // a "device_id" the empty string makes push address every display.
            const auto* payload = body.if_contains("payload");
            bj::object answer;
            answer["success"] = true;
            answer["displays"] = push(
                SimEvent {event, payload ? *payload : bj::value(nullptr)}, json::text(body, "device_id").trimmed());
            reply(ok(answer));
        } else if (what == u"tickets" && post) {
            const auto ticket = KitchenOrder::fromMap(body);
            // Tested before addTicket, so a ticket without an identifier never enters the book nor
            // gets announced.
            if (ticket.id().trimmed().isEmpty()) {
                reply(problem(400, "INVALID_REQUEST", QStringLiteral("Un ticket a besoin d'un \"id\".")));
                return;
            }
            addTicket(ticket);
            reply(ok());
        } else if (what == u"rush" && post) {
            // The cast wraps a negative seed instead of refusing it: -1 becomes 4294967295.
            startRush(json::strictReal(body, "per_minute", 0.0), quint32(json::strictInt(body, "seed", 0)));
            reply(ok());
        } else if (what == u"load" && post) {
            loadRestaurant(body);
            // Must follow the load, since the snapshot is taken from the book at this moment;
            // pushed earlier, it would show displays the previous restaurant.
            push(SimEvent {QStringLiteral("SNAPSHOT_SYNC"), _book.snapshot()});
            reply(ok());
        } else if (what == u"requests" && get) {
            // The bound is exclusive: since=41 lists from 42 on, so a test can pass the last
            // number it saw. A missing or non-numeric value reads as 0, below the first sequence
            // number, and lists everything.
            const qint64 since = request.query.queryItemValue(QStringLiteral("since")).toLongLong();
            const QString prefix = request.query.queryItemValue(QStringLiteral("path_prefix"), QUrl::FullyDecoded);
            bj::array list;
            for (const auto& r : _requests)
                if (r.seq > since && (prefix.isEmpty() || r.path.startsWith(prefix)))
                    list.push_back(r.toJson());
            bj::object answer;
            answer["requests"] = std::move(list);
            reply(ok(answer));
        } else if (what == u"requests" && request.method == "DELETE") {
            // Only the list is emptied. The sequence counter keeps running, so a "since" value
            // noted before the deletion remains usable.
            clearRequests();
            reply(ok());
        } else if (what == u"applications" && get) {
            bj::object counts;
            // Pairs come out in no particular order because the source is a QHash; compare them by
            // key.
            for (auto it = _applications.constBegin(); it != _applications.constEnd(); ++it)
                counts[it.key().toStdString()] = it.value();
            bj::object answer;
            answer["applications"] = std::move(counts);
            reply(ok(answer));
        } else if (what == u"snapshot" && get) {
            reply(ok(_book.snapshot()));
        } else {
            // Also reached by a known command sent with the wrong method, such as GET /sim/revoke,
            // which gives 404 and not 405.
            reply(problem(404, "NOT_FOUND", QStringLiteral("Commande de pilotage inconnue.")));
        }
    } catch (const json::MalformedRecord& e) {
        reply(problem(400, "INVALID_REQUEST", QString::fromUtf8(e.what())));
    }
}
