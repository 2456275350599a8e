/*
 * Builds master addresses and converts JSON objects to and from bytes; unusable input comes back
 * as an empty QUrl or an empty object.
 */
#include "client/client_support.h"

#include <QHostAddress>

QUrl masterUrl(const QString& address, int port, const QString& path, const QString& scheme)
{
    QUrl url;
    url.setScheme(scheme);
    const QHostAddress literal(address);
    url.setHost(literal.protocol() == QAbstractSocket::IPv6Protocol ? literal.toString() : address, QUrl::StrictMode);
    // Strict mode leaves the host empty for a malformed name; that, or a port such as 0 or 65536,
    // gives the invalid QUrl that _openWebSocket tests for.
    if (url.host().isEmpty() || port < 1 || port > 65535)
        return QUrl();
    url.setPort(port);
    url.setPath(path);
    return url;
}

boost::json::object decodeMap(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return {};
    const auto value = tarvi::json::parseJson(std::string_view(trimmed.constData(), std::size_t(trimmed.size())));
    return value && value->is_object() ? value->get_object() : boost::json::object {};
}

QByteArray jsonBytes(const boost::json::object& o)
{
    return QByteArray::fromStdString(tarvi::json::serialize(o));
}
