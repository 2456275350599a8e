/*
 * Accepts TCP connections and turns their buffered bytes into either one HTTP request for the
 * handler or a WebSocket handed to Qt. Two sets steer everything: _connections holds the sockets
 * this object still serves, and _awaitingReply those whose current request has no answer yet.
 * Incoming data leads to processBuffered(), which takes one request and marks the socket; the
 * reply clears the mark and queues another pass for what is still buffered. A socket that leaves
 * _connections is ignored from then on, even by a late reply.
 */
#include "sim_http_server.h"

SimHttpServer::SimHttpServer(QObject* parent)
    : QObject(parent)
    , _webSockets(QStringLiteral("tarvi-master-sim"), QWebSocketServer::NonSecureMode)
{
    connect(&_server, &QTcpServer::newConnection, this, &SimHttpServer::onNewConnection);
    connect(&_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (_webSockets.hasPendingConnections())
            emit webSocketOpened(_webSockets.nextPendingConnection());
    });
}

SimHttpServer::~SimHttpServer()
{
    closeAllConnections();
}

bool SimHttpServer::listen(const QHostAddress& address, quint16 port)
{
    return _server.listen(address, port);
}

void SimHttpServer::stopListening()
{
    _server.close();
    closeAllConnections();
}

void SimHttpServer::closeAllConnections()
{
    // A copy, because forget() edits _connections during the loop. Forgetting before the abort
    // also means that a reply still held by the handler finds its socket gone and does nothing.
    const auto sockets = _connections;
    for (QTcpSocket* socket : sockets) {
        forget(socket);
        socket->abort();
        socket->deleteLater();
    }
}

void SimHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // Events are small frames sent one at a time: without this, Nagle's algorithm holds
        // some back until the peer's delayed acknowledgement, tens of milliseconds later.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        _connections.insert(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { processBuffered(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
    }
}

void SimHttpServer::forget(QTcpSocket* socket)
{
    _connections.remove(socket);
    _awaitingReply.remove(socket);
}

// Requests stay in the socket's buffer until they are answered: the head is only peeked at,
// so that a WebSocket upgrade reaches Qt WebSockets with every byte of its handshake.
void SimHttpServer::processBuffered(QTcpSocket* socket)
{
    // While a reply is pending, further requests stay unread in the socket. This is what keeps the
    // answers of a pipelining client in order.
    if (!_connections.contains(socket) || _awaitingReply.contains(socket))
        return;
    const QByteArray buffered = socket->peek(socket->bytesAvailable());
    if (buffered.isEmpty())
        return;

    HttpRequest request;
    qsizetype length = 0;
    int errorStatus = 400;
    auto result = _parser.parseHead(buffered, request, length, errorStatus);
    if (result == HttpRequestParser::Result::complete && request.isWebSocketUpgrade()) {
        request.peer = socket->peerAddress();
        if (auto refusal = _upgradeFilter ? _upgradeFilter(request) : std::nullopt) {
            socket->read(length);
            socket->write(refusal->serialize(false));
            socket->disconnectFromHost();
            forget(socket);
        } else {
            upgrade(socket);
        }
        return;
    }
    if (result == HttpRequestParser::Result::complete)
        result = _parser.parse(buffered, request, length, errorStatus);
    if (result == HttpRequestParser::Result::needMore)
        return;
    if (result == HttpRequestParser::Result::error) {
        const QByteArray body = "{\"error_code\":\"BAD_REQUEST\",\"message\":\"Requête HTTP illisible.\"}";
        // After a parse error the start of the next request is unknown, so the rest of the buffer
        // is thrown away and the connection ends.
        socket->readAll();
        socket->write(HttpResponse::json(errorStatus, body).serialize(false));
        socket->disconnectFromHost();
        forget(socket);
        return;
    }

    // Takes only this request off the buffer; bytes of a following one stay for the next pass.
    socket->read(length);
    request.peer = socket->peerAddress();
    const bool keepAlive = !request.wantsClose();
    _awaitingReply.insert(socket);
    // The reply may run long after this call, when the socket has been deleted. The shared flag is
    // common to all copies of the responder, so a second call through any copy is ignored.
    QPointer<QTcpSocket> guard(socket);
    auto reply = [this, guard, keepAlive, answered = std::make_shared<bool>(false)](HttpResponse response) {
        if (*answered || !guard || !_connections.contains(guard.data()))
            return;
        *answered = true;
        // Must be cleared before the queued pass below runs, or that pass would return at its
        // first check.
        _awaitingReply.remove(guard.data());
        guard->write(response.serialize(keepAlive));
        if (!keepAlive) {
            guard->disconnectFromHost();
            forget(guard.data());
            return;
        }
        // The next request may already be waiting in the buffer.
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                if (guard)
                    processBuffered(guard.data());
            },
            Qt::QueuedConnection);
    };
    if (_handler)
        _handler(request, reply);
    else
        reply(HttpResponse::json(404, "{}"));
}

void SimHttpServer::upgrade(QTcpSocket* socket)
{
    // Both of this object's ties to the socket are cut before the handover. Otherwise the
    // readyRead handler would still react to WebSocket frames, and the disconnected handler would
    // delete a socket that is no longer ours.
    forget(socket);
    socket->disconnect(this);
    _webSockets.handleConnection(socket);
}
