/*
 * Turns received bytes into an HttpRequest and an HttpResponse back into bytes. parse() first has
 * parseHead() split the request line and headers, then uses the header lookups to find the body's
 * length and cuts the body out. The parser keeps no state between calls: after needMore the caller
 * appends bytes to the same buffer and parses again from its start, and after complete it drops
 * the consumed bytes before looking for the next request.
 */
#include "http_wire.h"

#include <QUrl>

namespace {

bool isTokenChar(char c)
{
    // Explicit ranges keep the test independent of the C locale and refuse bytes above 127. A NUL
    // is refused as well, because the view's length leaves out the literal's terminator.
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || extra.find(c) != std::string_view::npos;
}

bool equalsIgnoringCase(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList HttpRequest::segments() const
{
    // Splitting comes before decoding: "/api//a%2Fb" gives "api" and "a/b". Empty parts are
    // dropped, so leading, doubled and trailing slashes make no segment.
    QStringList out;
    for (const QByteArray& part : rawPath.split('/'))
        if (!part.isEmpty())
            out << QUrl::fromPercentEncoding(part);
    return out;
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    // Tells a header that is absent from one sent with an empty value; header() returns an empty
    // array for both.
    for (const auto& kv : headers)
        if (equalsIgnoringCase(kv.first, name))
            return true;
    return false;
}

bool HttpRequest::isWebSocketUpgrade() const
{
    return header("Upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

bool HttpRequest::wantsClose() const
{
    return header("Connection").trimmed().compare("close", Qt::CaseInsensitive) == 0;
}

HttpResponse HttpResponse::json(int status, const QByteArray& body)
{
    return bytes(status, "application/json; charset=utf-8", body);
}

HttpResponse HttpResponse::bytes(int status, const QByteArray& contentType, const QByteArray& body)
{
    HttpResponse r;
    r.status = status;
    r.headers.append({"Content-Type", contentType});
    r.body = body;
    return r;
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    QByteArray out;
    out.reserve(body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [key, value] : headers)
        out += key + ": " + value + "\r\n";
    // Content-Length and Connection are written here from the body and the argument, so they must
    // not also be put in the headers list, or they would go out twice.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

HttpRequestParser::Result HttpRequestParser::parseHead(
    const QByteArray& buffer, HttpRequest& request, qsizetype& headLength, int& errorStatus) const
{
    // The blank line ends the head. Until it arrives, a buffer of up to kMaxHeaderBytes asks for
    // more; a longer one is refused, so a head that never ends cannot grow the buffer without
    // limit.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > kMaxHeaderBytes) {
            errorStatus = 431;
            return Result::error;
        }
        return Result::needMore;
    }
    if (end > kMaxHeaderBytes) {
        errorStatus = 431;
        return Result::error;
    }
    // The four bytes of the blank line count as head: "GET / HTTP/1.1" followed by it has end 14
    // and headLength 18.
    headLength = end + 4;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Set once for all the syntax errors below. It stays 400 when the head is complete, so
    // errorStatus means something only together with Result::error.
    errorStatus = 400;

    // Request line: METHOD SP target SP HTTP/1.x
    const QByteArray requestLine = lines.first().endsWith('\r') ? lines.first().chopped(1) : lines.first();
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return Result::error;
    for (char c : parts[0])
        if (!isTokenChar(c))
            return Result::error;
    if (!parts[1].startsWith('/'))
        return Result::error;
    // Drops everything from an earlier attempt, so headers do not pile up when a growing buffer is
    // parsed again. This clears peer too, so the caller sets it after parsing.
    request = HttpRequest {};
    request.method = parts[0];
    request.target = parts[1];
    // For "/api/a%2Fb?x=1" the rawPath is "/api/a%2Fb", the path is "/api/a/b" and the query holds
    // x=1.
    const qsizetype q = request.target.indexOf('?');
    request.rawPath = q < 0 ? request.target : request.target.left(q);
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    if (q >= 0)
        request.query = QUrlQuery(QString::fromUtf8(request.target.mid(q + 1)));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the first colon separates: "Host: localhost:8080" keeps "localhost:8080" as its
        // value.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t'))
            return Result::error; // no name, or an obsolete folded line
        const QByteArray name = line.left(colon);
        for (char c : name)
            if (!isTokenChar(c))
                return Result::error;
        request.headers.append({name, line.mid(colon + 1).trimmed()});
    }
    return Result::complete;
}

HttpRequestParser::Result HttpRequestParser::parse(
    const QByteArray& buffer, HttpRequest& request, qsizetype& consumed, int& errorStatus) const
{
    qsizetype headLength = 0;
    const Result head = parseHead(buffer, request, headLength, errorStatus);
    if (head != Result::complete)
        return head;
    if (!request.header("Transfer-Encoding").isEmpty()) {
        errorStatus = 501; // displays send a Content-Length
        return Result::error;
    }
    qint64 length = 0;
    // A missing Content-Length means no body, while an empty one fails the number conversion and
    // is answered with 400.
    if (request.hasHeader("Content-Length")) {
        bool ok = false;
        length = request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0) {
            errorStatus = 400;
            return Result::error;
        }
        if (length > kMaxBodyBytes) {
            errorStatus = 413;
            return Result::error;
        }
    }
    // By now request already holds the head, but it may be used only on complete. With a head of
    // 18 bytes and a length of 5, a buffer of 22 bytes asks for more and one of 23 is complete;
    // bytes after that belong to the next request and are not consumed.
    if (buffer.size() - headLength < length)
        return Result::needMore;
    request.body = buffer.mid(headLength, length);
    consumed = headLength + length;
    return Result::complete;
}
