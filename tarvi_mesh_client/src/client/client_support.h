#pragma once
// Small helpers shared by the client's files: addresses of the master, JSON bodies in and out.

#include "client/client_log.h"
#include "json/lenient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <boost/json/object.hpp>

/// "http://" + address + ":" + port + path; an invalid URL when the address cannot be a host
/// (it already carries a port or a path, or holds characters a host cannot).
QUrl masterUrl(const QString& address, int port, const QString& path, const QString& scheme = QStringLiteral("http"));
/// A response body as a map: blank text, invalid JSON or anything but an object gives an empty map.
boost::json::object decodeMap(const QByteArray& body);
QByteArray jsonBytes(const boost::json::object& o);
