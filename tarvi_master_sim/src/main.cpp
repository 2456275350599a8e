// tarvi-master-sim: a substitute master till on the LAN. For now it answers the health probe
// that displays use to recognise a master.
#include "json/lenient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

#include <boost/json/object.hpp>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvi-master-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reference master till for Tarvi KDS."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("HTTP port (default 8089)."),
        QStringLiteral("port"), QStringLiteral("8089"));
    const QCommandLineOption bindOption(QStringLiteral("bind"),
        QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    parser.addOptions({portOption, bindOption});
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    const QHostAddress address(parser.value(bindOption));
    if (!ok || port < 0 || port > 65535 || address.isNull()) {
        std::fprintf(stderr, "tarvi-master-sim: invalid --port or --bind\n");
        return 2;
    }

    QHttpServer server;
    server.route(QStringLiteral("/api/health"), [&address, port]() -> QHttpServerResponse {
        boost::json::object health;
        health["app"] = "Tarvi POS";
        health["service"] = "tarvi_pos_master";
        health["protocol"] = 2;
        health["status"] = "online";
        health["ip"] = tarvi::json::toValue(address.toString());
        health["port"] = port;
        return QHttpServerResponse(
            QByteArrayLiteral("application/json"), QByteArray::fromStdString(tarvi::json::serialize(health)));
    });
    const quint16 bound = server.listen(address, quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "tarvi-master-sim: cannot listen on %s:%d\n", qPrintable(address.toString()), port);
        return 1;
    }
    std::printf("tarvi-master-sim listening on http://%s:%u\n", qPrintable(address.toString()), unsigned(bound));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
