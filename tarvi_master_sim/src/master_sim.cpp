/*
 * Runs the master's HTTP and WebSocket side on top of the book and the lease authority. An API
 * request enters through handle(), is recorded, may be held back, and gets its answer from
 * route(); writes pass on to handleWrite(), which replies first and then pushes the resulting
 * events to the open sockets. WebSocket upgrades take their own path: filterUpgrade() checks the
 * lease, onWebSocket() registers the client and push() reaches it from then on. These paths share
 * the request log, the client list and the fault switches, and the identity is complete only once
 * start() has bound the port.
 */
#include "master_sim.h"

#include "json/lenient.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcSim, "tarvi.sim")

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

HttpResponse jsonAnswer(int status, const bj::object& body)
{
    return HttpResponse::json(status, QByteArray::fromStdString(json::serialize(body)));
}

HttpResponse refusalAnswer(const Refusal& refusal)
{
    return jsonAnswer(refusal.status, refusal.toJson());
}

HttpResponse errorAnswer(int status, const char* code, const QString& message)
{
    return refusalAnswer(Refusal {status, QString::fromLatin1(code), message});
}

// An empty result covers a missing header, another scheme and a blank token alike; check() answers
// it with MISSING_TOKEN unless the named device is revoked.
QString bearerToken(const HttpRequest& request)
{
    const QByteArray value = request.header("Authorization").trimmed();
    if (value.size() > 7 && value.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(value.mid(7)).trimmed();
    return {};
}

// Takes the first IPv4 address, in the order the system lists them, that is neither loopback nor
// link-local. A machine without one falls back to loopback; an advertised address in the options
// takes precedence over this search.
QString firstLanAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

// The path of a redacted copy for the console: a lease token never reaches a log line.
QString redactedTarget(const QByteArray& target)
{
    QString text = QString::fromUtf8(target);
    const qsizetype at = text.indexOf(u"token=");
    if (at >= 0) {
        const qsizetype end = text.indexOf(u'&', at);
        // Replaces just the value: in "/ws?token=abc&device_id=k1", `at` is 4 and `end` is 13, so
        // the 3 characters from position 10 go. Without a following '&' the rest of the text goes.
        text.replace(at + 6, (end < 0 ? text.size() : end) - at - 6, QStringLiteral("…"));
    }
    return text;
}

} // namespace

bj::object RecordedRequest::toJson() const
{
    bj::array hs;
    // An array of pairs rather than an object keeps repeated headers and their order.
    for (const auto& [k, v] : headers)
        hs.push_back(bj::array {bj::string_view(k.constData(), std::size_t(k.size())),
            bj::string_view(v.constData(), std::size_t(v.size()))});
    bj::object o;
    o["seq"] = seq;
    o["at_ms"] = atMs;
    o["method"] = bj::string_view(method.constData(), std::size_t(method.size()));
    o["target"] = bj::string_view(target.constData(), std::size_t(target.size()));
    o["path"] = json::toValue(path);
    o["query"] = json::toValue(query);
    o["headers"] = std::move(hs);
    o["body"] = json::toValue(QString::fromUtf8(body));
    o["peer"] = json::toValue(peer);
    o["status"] = status;
    return o;
}

bj::object SimFaults::toJson() const
{
    bj::object o;
    o["fail_next_writes"] = failNextWrites;
    o["write_failure_status"] = writeFailureStatus;
    o["fail_snapshots"] = failSnapshots;
    o["snapshot_failure_status"] = snapshotFailureStatus;
    o["ignore_ping"] = ignorePing;
    o["delay_ms"] = delayMs;
    o["refuse_websocket"] = refuseWebSocket;
    return o;
}

// Applies a partial change: each current value is passed as the fallback, so that a key left out
// of the request leaves its switch as it was.
void SimFaults::update(const bj::object& c)
{
    failNextWrites = std::max(0, json::strictInt32(c, "fail_next_writes", failNextWrites));
    writeFailureStatus = json::strictInt32(c, "write_failure_status", writeFailureStatus);
    if (const auto* v = json::field(c, "fail_snapshots"))
        failSnapshots = json::configFlag(v, failSnapshots);
    snapshotFailureStatus = json::strictInt32(c, "snapshot_failure_status", snapshotFailureStatus);
    if (const auto* v = json::field(c, "ignore_ping"))
        ignorePing = json::configFlag(v, ignorePing);
    // Kept within two minutes: 200000 becomes 120000, and -5 becomes 0, which handle() treats as
    // no delay.
    delayMs = std::clamp(json::strictInt32(c, "delay_ms", delayMs), 0, 120000);
    if (const auto* v = json::field(c, "refuse_websocket"))
        refuseWebSocket = json::configFlag(v, refuseWebSocket);
}

// Without a configured secret, two random 64-bit numbers in hex form one, so leases from an
// earlier run no longer verify. The initialisers read `_options`, since `options` has been moved
// from by then.
MasterSim::MasterSim(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _leases(_options.leaseSecret.isEmpty() ? QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                  + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                             : _options.leaseSecret)
{
    _clock.start();
    _http.setHandler([this](const HttpRequest& r, SimHttpServer::Responder reply) { handle(r, std::move(reply)); });
    _http.setUpgradeFilter([this](const HttpRequest& r) { return filterUpgrade(r); });
    connect(&_http, &SimHttpServer::webSocketOpened, this, &MasterSim::onWebSocket);
    connect(&_pingTimer, &QTimer::timeout, this, &MasterSim::sendPings);
    connect(&_announceTimer, &QTimer::timeout, this, &MasterSim::announce);
    connect(&_rushTimer, &QTimer::timeout, this, [this] {
        if (_rush)
            addTicket(_rush->next(_book.products(), QDateTime::currentDateTime()));
    });
    _leases.setLeaseValidityMs(_options.leaseValidityMs);
    _leases.setPairingRequired(_options.requirePairing);
    if (!_options.pairingCode.isEmpty())
        _leases.setPairingCode(_options.pairingCode);
    _book.setStandbyUrl(_options.standbyUrl);
}

// The sockets are children of this object and their disconnected handlers use `_clients`, so they
// are closed while the members still exist.
MasterSim::~MasterSim()
{
    closeAllSockets();
}

bool MasterSim::start()
{
    // Listening comes first: with port 0 the real port is known only afterwards, and
    // refreshIdentity() puts it into the leases and announcements.
    if (!_http.listen(_options.bindAddress, _options.port)) {
        _error = _http.errorString();
        return false;
    }
    refreshIdentity();
    if (_options.pingIntervalMs > 0)
        _pingTimer.start(_options.pingIntervalMs);
    if (_options.announce && _options.announceIntervalMs > 0) {
        _announceTimer.start(_options.announceIntervalMs);
        // The timer first fires after a full interval, so one announcement goes out right away.
        announce();
    }
    return true;
}

void MasterSim::loadRestaurant(const bj::object& document)
{
    _book.load(document);
    refreshIdentity();
}

void MasterSim::refreshIdentity()
{
    MasterIdentity identity;
    identity.storeName = _book.storeName().isEmpty() ? identity.storeName : _book.storeName();
    identity.currencySymbol = _book.currencySymbol().isEmpty() ? identity.currencySymbol : _book.currencySymbol();
    identity.port = _http.port();
    if (!_options.advertisedIp.isEmpty())
        identity.advertisedIp = _options.advertisedIp;
    else if (_options.bindAddress == QHostAddress::Any || _options.bindAddress == QHostAddress::AnyIPv4)
        identity.advertisedIp = firstLanAddress();
    else
        identity.advertisedIp = _options.bindAddress.toString();
    _leases.setIdentity(identity);
}

QString MasterSim::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(_leases.identity().advertisedIp).arg(port());
}

void MasterSim::log(const QString& line) const
{
    qCDebug(lcSim).noquote() << line;
}

// Serves both as the answer to /api/health and as the announcement datagram, so a change here
// reaches displays both ways.
bj::object MasterSim::health() const
{
    const auto& id = _leases.identity();
    bj::object h;
    h["app"] = "Tarvi POS";
    h["service"] = "tarvi_pos_master";
    h["protocol"] = 2;
    h["status"] = "online";
    h["role"] = _options.standby ? "standby" : "primary";
    h["ip"] = json::toValue(id.advertisedIp);
    h["port"] = int(port());
    h["store_name"] = json::toValue(id.storeName);
    h["master_hwid"] = json::toValue(id.masterHwid);
    h["tenant_slug"] = json::toValue(id.tenantSlug);
    h["pairing_code_required"] = _leases.pairingRequired();
    h["currency_symbol"] = json::toValue(id.currencySymbol);
    h["version"] = json::toValue(_options.version);
    return h;
}

void MasterSim::announce()
{
    QHostAddress target = _options.announceAddress;
    if (target.isNull())
        target = _options.bindAddress.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::Broadcast;
    _announceSocket.writeDatagram(QByteArray::fromStdString(json::serialize(health())), target, _options.announcePort);
}

void MasterSim::record(const HttpRequest& request)
{
    // A long rush or soak keeps the newest requests only.
    constexpr qsizetype kKeep = 50000;
    // At 50000 records the oldest 5000 go in one step, leaving 45000 before the new one is added.
    // Records can thus move or vanish, so handle() remembers a `seq` rather than a position.
    if (_requests.size() >= kKeep)
        _requests.remove(0, kKeep / 10);
    RecordedRequest r;
    r.seq = _nextSeq++;
    r.atMs = QDateTime::currentMSecsSinceEpoch();
    r.method = request.method;
    r.target = request.target;
    r.path = request.path;
    r.query = request.query.toString(QUrl::FullyEncoded);
    r.headers = request.headers;
    r.body = request.body;
    r.peer = request.peer.toString();
    _requests.append(std::move(r));
}

// Control requests are neither recorded nor delayed, so a test can inspect the log or lift a fault
// without disturbing either.
void MasterSim::handle(const HttpRequest& request, SimHttpServer::Responder reply)
{
    const bool control = request.path.startsWith(u"/sim/") || request.path == u"/sim";
    qint64 seq = 0;
    if (!control) {
        record(request);
        seq = _requests.last().seq;
    }
    // Wrap the reply: record the status, log one line, honour the delay switch.
    auto answer = [this, seq, method = request.method, target = request.target, reply](HttpResponse response) {
        // Searches from the newest, where a recent request sits. For control requests `seq` is 0
        // and the loop ends before its first step; a record already trimmed by record() is not
        // found, and then no requestRecorded is emitted.
        for (auto it = _requests.rbegin(); it != _requests.rend() && seq; ++it)
            if (it->seq == seq) {
                it->status = response.status;
                emit requestRecorded(*it);
                break;
            }
        log(QStringLiteral("HTTP %1 %2 -> %3")
                .arg(QString::fromLatin1(method), redactedTarget(target))
                .arg(response.status));
        reply(std::move(response));
    };
    if (control) {
        handleControl(request, answer);
        return;
    }
    if (_faults.delayMs > 0) {
        // The timer fires after handle() has returned, so the request and the reply wrapper are
        // copied into the lambda. With `this` as context, the call is dropped if the MasterSim is
        // gone by then. A write therefore takes effect after the delay, not before it.
        QTimer::singleShot(_faults.delayMs, this, [this, request, answer] { route(request, answer); });
        return;
    }
    route(request, answer);
}

// An empty result lets the request through. Without the device header the lease alone names the
// device.
std::optional<HttpResponse> MasterSim::checkAccess(const HttpRequest& request) const
{
    const QString device = QString::fromUtf8(request.header("X-Tarvi-Device-Id")).trimmed();
    if (auto refusal = _leases.check(bearerToken(request), device))
        return refusalAnswer(*refusal);
    return std::nullopt;
}

void MasterSim::route(const HttpRequest& request, const SimHttpServer::Responder& reply)
{
    const QStringList seg = request.segments();
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (seg.size() < 2 || seg[0] != u"api") {
        reply(errorAnswer(404, "NOT_FOUND", QStringLiteral("Adresse inconnue.")));
        return;
    }
    const QString area = seg[1];

    // Health and pairing sit above the access check, because a new display has no lease yet when
    // it looks for a master.
    if (area == u"health" && seg.size() == 2) {
        reply(get ? jsonAnswer(200, health()) : errorAnswer(405, "METHOD_NOT_ALLOWED", QStringLiteral("GET attendu.")));
        return;
    }
    if (area == u"mesh" && seg.size() == 3 && seg[2] == u"auth") {
        if (!post) {
            reply(errorAnswer(405, "METHOD_NOT_ALLOWED", QStringLiteral("POST attendu.")));
            return;
        }
        const auto body = json::parseJson(std::string_view(request.body.constData(), std::size_t(request.body.size())));
        if (!body || !body->is_object()) {
            reply(errorAnswer(400, "INVALID_JSON", QStringLiteral("Le corps doit être un objet JSON.")));
            return;
        }
        auto outcome = _leases.authenticate(body->get_object());
        if (auto* refusal = std::get_if<Refusal>(&outcome)) {
            reply(refusalAnswer(*refusal));
            return;
        }
        const auto& grant = std::get<LeaseAuthority::Grant>(outcome);
        bj::object answer;
        answer["success"] = true;
        answer["lease_token"] = json::toValue(grant.token);
        answer["lease"] = grant.lease.toJson();
        answer["store_name"] = json::toValue(_leases.identity().storeName);
        answer["currency_symbol"] = json::toValue(_leases.identity().currencySymbol);
        if (_options.inlineSnapshot)
            answer["snapshot"] = _book.snapshot();
        log(QStringLiteral("PAIR device %1 (%2)").arg(grant.lease.deviceId(), grant.lease.deviceName()));
        reply(jsonAnswer(200, answer));
        return;
    }

    // From here on a valid lease is required, even to learn that a path under /api does not exist;
    // a route placed above this line answers without one.
    if (auto refused = checkAccess(request)) {
        reply(*refused);
        return;
    }
    if (area == u"snapshot" && seg.size() == 2 && get) {
        if (_faults.failSnapshots) {
            reply(errorAnswer(_faults.snapshotFailureStatus, "SNAPSHOT_UNAVAILABLE",
                QStringLiteral("Instantané momentanément indisponible.")));
            return;
        }
        bj::object answer;
        answer["success"] = true;
        answer["snapshot"] = _book.snapshot();
        reply(jsonAnswer(200, answer));
        return;
    }
    if (area == u"tv" && seg.size() == 3 && seg[2] == u"board" && get) {
        reply(jsonAnswer(200, _book.tvBoard()));
        return;
    }
    if (area == u"media" && seg.size() == 3 && get) {
        const MediaFile* file = _book.media(seg[2]);
        if (!file) {
            reply(errorAnswer(404, "MEDIA_NOT_FOUND", QStringLiteral("Fichier inconnu.")));
            return;
        }
        reply(HttpResponse::bytes(200, "application/octet-stream", file->bytes));
        return;
    }
    // Lets in kds order paths of five or more segments and leaves the exact match to
    // handleWrite(): /api/kds/orders/T1/bump has 5 and /api/kds/orders/T1/items/I1/toggle has 7,
    // while a path of 6 ends in its 404.
    if ((area == u"kds" && seg.size() >= 5 && seg[2] == u"orders")
        || (area == u"menu" && seg.size() == 3 && seg[2] == u"86")) {
        if (!post) {
            reply(errorAnswer(405, "METHOD_NOT_ALLOWED", QStringLiteral("POST attendu.")));
            return;
        }
        handleWrite(request, reply);
        return;
    }
    reply(errorAnswer(404, "NOT_FOUND", QStringLiteral("Adresse inconnue.")));
}

// Every write is applied once per idempotency key: a replay gets the first answer back. A
// failure of the master itself (5xx) is never remembered, so the replay gets a fresh attempt.
void MasterSim::handleWrite(const HttpRequest& request, const SimHttpServer::Responder& reply)
{
    const auto parsed = json::parseJson(std::string_view(request.body.constData(), std::size_t(request.body.size())));
    if (!parsed || !parsed->is_object()) {
        reply(errorAnswer(400, "INVALID_JSON", QStringLiteral("Le corps doit être un objet JSON.")));
        return;
    }
    const bj::object& body = parsed->get_object();
    const QString headerKey = QString::fromUtf8(request.header("X-Idempotency-Key")).trimmed();
    const QString bodyKey = json::text(body, "idempotency_key").trimmed();
    // One key in either place is enough; two different ones are refused, since the answer is
    // stored under a single key.
    if (!headerKey.isEmpty() && !bodyKey.isEmpty() && headerKey != bodyKey) {
        reply(errorAnswer(400, "IDEMPOTENCY_KEY_MISMATCH",
            QStringLiteral("La clé d'idempotence de l'en-tête et celle du corps diffèrent.")));
        return;
    }
    const QString key = headerKey.isEmpty() ? bodyKey : headerKey;
    if (!key.isEmpty()) {
        // Looked up before the fault switch, so a replay of a write already answered gets that
        // answer and does not use up a simulated failure.
        if (const auto it = _answers.constFind(key); it != _answers.constEnd()) {
            log(QStringLiteral("REPLAY %1").arg(key));
            reply(HttpResponse::json(it->status, it->body));
            return;
        }
    }
    // Returns without storing anything, even if writeFailureStatus is below 500, so the same key
    // is tried afresh next time. With failNextWrites at 2, the third new write reaches the book.
    if (_faults.failNextWrites > 0) {
        --_faults.failNextWrites;
        reply(errorAnswer(_faults.writeFailureStatus, "MASTER_UNAVAILABLE",
            QStringLiteral("Caisse principale momentanément indisponible.")));
        return;
    }

    const QStringList seg = request.segments();
    WriteOutcome outcome;
    try {
        if (seg[1] == u"menu")
            outcome = _book.set86(body);
        else if (seg.size() == 5 && seg[4] == u"bump")
            outcome = _book.bump(seg[3], body);
        else if (seg.size() == 5 && seg[4] == u"recall")
            outcome = _book.recall(seg[3], body);
        else if (seg.size() == 5 && seg[4] == u"reprint")
            outcome = _book.reprint(seg[3], body);
        else if (seg.size() == 7 && seg[4] == u"items" && seg[6] == u"toggle")
            outcome = _book.toggleItem(seg[3], seg[5], body);
        else
            outcome = WriteOutcome::refused(404, "NOT_FOUND", QStringLiteral("Adresse inconnue."));
    } catch (const json::MalformedRecord& e) {
        outcome = WriteOutcome::refused(400, "INVALID_REQUEST", QString::fromUtf8(e.what()));
    }
    const HttpResponse response = jsonAnswer(outcome.status, outcome.body);
    // Refusals such as a 404 are remembered too, but `_applications` counts just the successful
    // writes, so it tells how often a key really took effect.
    if (!key.isEmpty() && outcome.status < 500) {
        _answers.insert(key, StoredAnswer {response.status, response.body});
        if (outcome.status < 300)
            _applications[key] += 1;
    }
    // The answer leaves before the events. A replay returned above pushes none, so displays do not
    // hear of the same change again.
    reply(response);
    for (const auto& event : outcome.events)
        push(event);
}

// An empty result lets the upgrade go ahead. The request is recorded first because `refuse` and
// the success path both write the status to `_requests.last()`; no other record may be added in
// between.
std::optional<HttpResponse> MasterSim::filterUpgrade(const HttpRequest& request)
{
    record(request);
    const auto refuse = [this](HttpResponse response) {
        _requests.last().status = response.status;
        emit requestRecorded(_requests.last());
        log(QStringLiteral("WS refused -> %1").arg(response.status));
        return std::optional<HttpResponse>(std::move(response));
    };
    if (request.segments() != QStringList {QStringLiteral("ws")})
        return refuse(errorAnswer(404, "NOT_FOUND", QStringLiteral("Adresse inconnue.")));
    if (_faults.refuseWebSocket)
        return refuse(errorAnswer(503, "WS_UNAVAILABLE", QStringLiteral("Liaison temps réel indisponible.")));
    const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const QString device = request.query.queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded);
    if (auto refusal = _leases.check(token, device))
        return refuse(refusalAnswer(*refusal));
    _requests.last().status = 101;
    emit requestRecorded(_requests.last());
    return std::nullopt;
}

void MasterSim::onWebSocket(QWebSocket* socket)
{
    const QUrlQuery query(socket->requestUrl());
    Client client;
    client.socket = socket;
    client.deviceId = query.queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded);
    client.deviceName = query.queryItemValue(QStringLiteral("device_name"), QUrl::FullyDecoded);
    client.stationFilter = query.queryItemValue(QStringLiteral("station_filter"), QUrl::FullyDecoded);
    socket->setParent(this);
    _clients.append(client);
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString& text) { onWebSocketMessage(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // The client leaves the list before the socket is released, so push() and sendPings() do
        // not meet a dead pointer. deleteLater() is needed because the socket is still emitting
        // this very signal.
        _clients.removeIf([socket](const Client& c) { return c.socket == socket; });
        socket->deleteLater();
        log(QStringLiteral("WS closed (%1 open)").arg(_clients.size()));
        emit webSocketsChanged();
    });
    log(QStringLiteral("WS opened for device %1 (%2 open)").arg(client.deviceId).arg(_clients.size()));
    emit webSocketsChanged();
}

// Each message is recorded as a made-up request with method WS, so tests find HTTP and socket
// traffic in one sequence. Text that is no JSON object, and events other than the two below, get
// no reply; a PONG therefore just lands in the log.
void MasterSim::onWebSocketMessage(QWebSocket* socket, const QString& text)
{
    HttpRequest asRequest;
    asRequest.method = "WS";
    asRequest.target = "/ws";
    asRequest.rawPath = "/ws";
    asRequest.path = QStringLiteral("/ws");
    asRequest.body = text.toUtf8();
    asRequest.peer = socket->peerAddress();
    record(asRequest);
    emit requestRecorded(_requests.last());

    const auto message = json::parseJson(text);
    if (!message || !message->is_object())
        return;
    const QString event = json::text(message->get_object(), "event").trimmed();
    if (event == u"PING") {
        if (!_faults.ignorePing)
            socket->sendTextMessage(QStringLiteral("{\"event\":\"PONG\"}"));
    } else if (event == u"SNAPSHOT_SYNC") {
        socket->sendTextMessage(
            QString::fromUtf8(SimEvent {QStringLiteral("SNAPSHOT_SYNC"), _book.snapshot()}.frame()));
    }
}

void MasterSim::sendPings()
{
    for (const auto& c : std::as_const(_clients))
        c.socket->sendTextMessage(QStringLiteral("{\"event\":\"PING\"}"));
}

// An empty `deviceId` means all clients. One device may hold several sockets and each gets the
// frame, so the returned count is of sockets, not devices.
int MasterSim::push(const SimEvent& event, const QString& deviceId)
{
    const QString frame = QString::fromUtf8(event.frame());
    int sent = 0;
    for (const auto& c : std::as_const(_clients))
        if (deviceId.isEmpty() || c.deviceId == deviceId) {
            c.socket->sendTextMessage(frame);
            ++sent;
        }
    log(QStringLiteral("EVENT %1 -> %2 display(s)").arg(event.name).arg(sent));
    emit eventPushed(event.name, sent);
    return sent;
}

void MasterSim::addTicket(const KitchenOrder& order)
{
    push(_book.addTicket(order));
}

void MasterSim::closeAllSockets()
{
    _http.closeAllConnections();
    // abort() can run the disconnected handler, which removes from `_clients`, so the loop walks a
    // copy.
    const auto clients = _clients;
    for (const auto& c : clients)
        c.socket->abort();
}

// The lease identity, the book and the stored answers stay, so resumeListening() continues where
// this left off. The rush timer is not stopped: tickets still enter the book while nobody is
// connected.
void MasterSim::stopListening()
{
    _pingTimer.stop();
    _announceTimer.stop();
    const auto clients = _clients;
    for (const auto& c : clients)
        c.socket->abort();
    _http.stopListening();
}

bool MasterSim::resumeListening()
{
    // Read from the identity, which keeps the port found by start(); with port 0 in the options, a
    // new listen could pick another one and displays would not find the master at its old address.
    const quint16 port = _leases.identity().port;
    if (_http.isListening())
        return true;
    if (!_http.listen(_options.bindAddress, port))
        return false;
    if (_options.pingIntervalMs > 0)
        _pingTimer.start(_options.pingIntervalMs);
    if (_options.announce && _options.announceIntervalMs > 0)
        _announceTimer.start(_options.announceIntervalMs);
    return true;
}

void MasterSim::revoke(const QString& deviceId, const QString& reason)
{
    // Revoked before the event is pushed, so a display that reacts at once already meets a 403.
    _leases.revoke(deviceId);
    bj::object payload;
    payload["device_id"] = json::toValue(deviceId);
    payload["reason"]
        = json::toValue(reason.isEmpty() ? QStringLiteral("Appareil révoqué depuis la caisse principale.") : reason);
    push(SimEvent {QStringLiteral("SESSION_REVOKED"), std::move(payload)}, deviceId);
}

// Works only for a connected device, whose name is taken from its socket; false means not
// connected or revoked. grant() does not look at revocation, so the test here is what keeps a
// revoked device from getting a new lease.
bool MasterSim::refreshLease(const QString& deviceId)
{
    QString name;
    bool known = false;
    for (const auto& c : std::as_const(_clients))
        if (c.deviceId == deviceId) {
            name = c.deviceName;
            known = true;
        }
    if (!known || _leases.isRevoked(deviceId))
        return false;
    const auto grant = _leases.grant(deviceId, name, SatelliteAppType::kds);
    bj::object payload;
    payload["lease_token"] = json::toValue(grant.token);
    payload["lease"] = grant.lease.toJson();
    push(SimEvent {QStringLiteral("LEASE_REFRESHED"), std::move(payload)}, deviceId);
    return true;
}

QStringList MasterSim::connectedDevices() const
{
    QStringList out;
    for (const auto& c : _clients)
        out << c.deviceId;
    return out;
}

void MasterSim::startRush(double ticketsPerMinute, quint32 seed)
{
    if (ticketsPerMinute <= 0) {
        stopRush();
        return;
    }
    _rush = std::make_unique<RushGenerator>(seed ? seed : QRandomGenerator::global()->generate());
    // 6 tickets a minute give 10000 ms. The floor of 1 keeps very high rates from truncating to 0,
    // which would fire the timer on every pass of the event loop.
    _rushTimer.start(std::max(1, int(60000.0 / ticketsPerMinute)));
}

void MasterSim::stopRush()
{
    _rushTimer.stop();
    _rush.reset();
}
