#pragma once
// HTTP/1.1 as the reference master speaks it: requests parsed incrementally from a socket's
// bytes (keeping the headers in the order and spelling the client sent), and responses
// written with a Content-Length. Small on purpose: the peers are displays and test clients.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>
#include <utility>

struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent: path and query
    QByteArray rawPath; // the path as sent, still percent-encoded
    QString path; // percent-decoded (for logs; route on segments())
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;
    QHostAddress peer;

    /// The path's segments, each percent-decoded on its own, so that an encoded "/" inside an
    /// identifier stays inside its segment.
    QStringList segments() const;
    /// The first header with this name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    /// A WebSocket upgrade request ("Upgrade: websocket").
    bool isWebSocketUpgrade() const;
    /// The client asked to close the connection after this request.
    bool wantsClose() const;
};

struct HttpResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QByteArray& body);
    static HttpResponse bytes(int status, const QByteArray& contentType, const QByteArray& body);
    /// The bytes on the wire: status line, headers, Content-Length, body.
    QByteArray serialize(bool keepAlive) const;
};

/// The standard reason phrase of a status ("OK", "Not Found", ...).
QByteArray reasonPhrase(int status);

/// Splits a connection's byte stream into requests.
class HttpRequestParser {
public:
    enum class Result { needMore, complete, error };

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

    /// Looks at the start of `buffer`. On `complete`, `request` holds the first request and
    /// `consumed` its length in bytes; on `error`, `errorStatus` is the status to answer with
    /// (400, 413, 431, 501) and the connection should be closed after it.
    Result parse(const QByteArray& buffer, HttpRequest& request, qsizetype& consumed, int& errorStatus) const;
    /// Only the head (request line and headers) of the first request, for deciding on an
    /// upgrade before any byte is taken from the socket.
    Result parseHead(const QByteArray& buffer, HttpRequest& request, qsizetype& headLength, int& errorStatus) const;
};
