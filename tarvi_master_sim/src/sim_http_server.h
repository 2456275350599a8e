#pragma once
// The reference master's listening socket: HTTP/1.1 with keep-alive on one port, and WebSocket
// upgrades on the same port handed to Qt WebSockets. Answers may come later than the request
// (the master's delay switch): a connection answers its requests one at a time, in order.

#include "http_wire.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>

class SimHttpServer : public QObject {
    Q_OBJECT

public:
    /// Answers one request; `reply` may be called later, at most once.
    using Responder = std::function<void(HttpResponse)>;
    using Handler = std::function<void(const HttpRequest&, Responder reply)>;
    /// Decides on a WebSocket upgrade: none accepts it; a response refuses it.
    using UpgradeFilter = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    explicit SimHttpServer(QObject* parent = nullptr);
    ~SimHttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return _server.isListening(); }
    /// Stops accepting connections (new ones are refused) and closes the open ones.
    void stopListening();
    quint16 port() const { return _server.serverPort(); }
    QHostAddress address() const { return _server.serverAddress(); }
    QString errorString() const { return _server.errorString(); }

    void setHandler(Handler handler) { _handler = std::move(handler); }
    void setUpgradeFilter(UpgradeFilter filter) { _upgradeFilter = std::move(filter); }

    /// Closes every HTTP connection (WebSockets belong to whoever took them).
    void closeAllConnections();
    int connectionCount() const { return int(_connections.size()); }

signals:
    /// A WebSocket was opened; the receiver takes ownership.
    void webSocketOpened(QWebSocket* socket);

private:
    void onNewConnection();
    void processBuffered(QTcpSocket* socket);
    void upgrade(QTcpSocket* socket);
    void forget(QTcpSocket* socket);

    QTcpServer _server;
    QWebSocketServer _webSockets;
    Handler _handler;
    UpgradeFilter _upgradeFilter;
    QSet<QTcpSocket*> _connections;
    QSet<QTcpSocket*> _awaitingReply;
    HttpRequestParser _parser;
};
