// tarvi-kds-cli: the kitchen display's client without the screen, for the engineer who installs
// a display and for end-to-end tests. It runs the same TarviSatelliteClient as the display, with
// its own preferences (never the display's), and speaks JSON lines.
#include "client/tarvi_satellite_client.h"
#include "models/enum_alias.h"
#include "platform/key_value_store.h"
#include "json/lenient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

void emitLine(const bj::object& o)
{
    // Flushed per line: standard output is block-buffered when it is a pipe, and a program reading
    // it would otherwise wait for lines already printed.
    std::fputs((json::serialize(o) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Builds the whole current state, not the difference from the previous line, so a reader needs
// only the latest one.
bj::object stateLine(const TarviSatelliteClient& c)
{
    bj::object o;
    o["type"] = "state";
    o["state"] = json::toValue(memberName(c.connectionState()));
    o["error_code"] = json::toValue(c.lastErrorCode());
    o["error_message"] = json::toValue(c.lastErrorMessage());
    o["store_name"] = json::toValue(c.storeName());
    o["master"] = json::toValue(c.masterBaseUrl());
    bj::array tickets;
    for (const auto& t : c.kitchenOrders()) {
        bj::object e;
        e["id"] = json::toValue(t.id());
        e["number"] = json::toValue(t.orderNumber());
        e["status"] = json::toValue(memberName(t.status()));
        tickets.push_back(std::move(e));
    }
    o["tickets"] = std::move(tickets);
    bj::array soldOut;
    for (const auto& p : c.products())
        if (p.is86())
            soldOut.push_back(std::int64_t(p.id()));
    o["sold_out"] = std::move(soldOut);
    o["last_snapshot_at"] = json::toValue(c.lastSnapshotAt());
    return o;
}

bj::object ticketLine(const char* type, const KitchenOrder& order)
{
    bj::object o;
    o["type"] = type;
    o["order"] = order.toMap();
    return o;
}

// "HOST" or "HOST:PORT" (an IPv6 address in brackets when it has a port).
bool splitAddress(const QString& payload, QString& host, int& port)
{
    // "caisse:9000" gives host caisse and port 9000; "caisse" keeps the default port; "[::1]:9000"
    // gives ::1 and 9000; a bare "::1" has more than one colon and is taken whole as the host.
    // When the result is false, host and port may already have been overwritten and must not be
    // used.
    const QString t = payload.trimmed();
    port = TarviSatelliteClient::kDefaultMasterPort;
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon > 0 && t.count(u':') == 1) {
        bool ok = false;
        port = t.mid(colon + 1).toInt(&ok);
        // toInt() gives 0 for text that is not a number; ok catches that, and the range check
        // catches numbers such as 0 or 70000.
        if (!ok || port < 1 || port > 65535)
            return false;
        host = t.left(colon);
    } else if (t.startsWith(u'[') && t.contains(QStringLiteral("]:"))) {
        const qsizetype end = t.indexOf(QStringLiteral("]:"));
        host = t.mid(1, end - 1);
        bool ok = false;
        port = t.mid(end + 2).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    } else {
        host = t;
    }
    return !host.isEmpty();
}

// A kitchen command read from words: bump ORDER STATUS [STATION], toggle ORDER ITEM STATUS,
// recall ORDER, reprint ORDER [STATION], 86 PRODUCT true|false.
std::optional<QCoro::Task<bool>> kitchenCommand(TarviSatelliteClient& c, const QStringList& w)
{
    // Expects at least one word. Each branch checks the word count before it looks at an index and
    // the status word before it dereferences it, so the client is called only for a well-formed
    // command. An empty result means that nothing was sent and lets the caller report the line as
    // unknown.
    const auto status = [](const QString& text) { return KitchenStatus::fromKnownWord(text); };
    const QString& verb = w.first();
    // The station is optional: three words pass no station, four pass the last one. Words were
    // split at spaces, so a station name containing a space does not fit.
    if (verb == u"bump" && (w.size() == 3 || w.size() == 4) && status(w[2]))
        return c.bumpKitchenOrder(w[1], *status(w[2]), w.size() == 4 ? std::optional(w[3]) : std::nullopt);
    if (verb == u"toggle" && w.size() == 4 && status(w[3]))
        return c.toggleKitchenItem(w[1], w[2], *status(w[3]));
    if (verb == u"recall" && w.size() == 2)
        return c.recallKitchenOrder(w[1]);
    if (verb == u"reprint" && (w.size() == 2 || w.size() == 3))
        return c.reprintKitchenOrder(w[1], w.size() == 3 ? std::optional(w[2]) : std::nullopt);
    bool isNumber = false;
    // Only the exact lower-case words true and false are accepted, and the product must be a whole
    // number. Anything else falls through to the empty result.
    if (verb == u"86" && w.size() == 3 && (w[2] == u"true" || w[2] == u"false")) {
        const qint64 id = w[1].toLongLong(&isNumber);
        if (isNumber)
            return c.toggleProduct86(id, w[2] == u"true", c.deviceName());
    }
    return std::nullopt;
}

// Returns 1 so that callers can print the error and set the exit code in one expression, either as
// main's result or through finish().
int fail(const char* code, const QString& message)
{
    bj::object o;
    o["type"] = "error";
    o["error_code"] = code;
    o["error_message"] = json::toValue(message);
    emitLine(o);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Set before the standard paths are asked for: the default preferences folder is derived from
    // these two names, which is what gives the tool a profile of its own.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvi"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvi-kds-cli"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The kitchen display's client without its screen; one JSON object per output line.\n\n"
                       "Commands:\n"
                       "  discover            list the masters announcing themselves on the LAN\n"
                       "  pair PAYLOAD        pair with a master (HOST or HOST:PORT), --pin for its pairing code;\n"
                       "                      exits 0 once connected, else prints the error and exits 1\n"
                       "  watch               reconnect to the stored master and print every change and event;\n"
                       "                      reads commands on standard input, one per line:\n"
                       "                        bump ORDER STATUS [STATION] | toggle ORDER ITEM STATUS | recall ORDER\n"
                       "                        reprint ORDER [STATION] | 86 PRODUCT true|false | station CODE|all\n"
                       "                        refresh | disconnect | quit\n"
                       "                      each command is answered by a \"command\" line (with the outbox size)"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("discover, pair or watch"));
    const QCommandLineOption storeOption(QStringLiteral("store"),
        QStringLiteral("Folder of this tool's preferences (default: its own profile)."), QStringLiteral("dir"));
    const QCommandLineOption pinOption(
        QStringLiteral("pin"), QStringLiteral("Pairing code shown by the master."), QStringLiteral("code"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
        QStringLiteral("How long discover listens (default 10)."), QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption portOption(QStringLiteral("discovery-port"),
        QStringLiteral("UDP port of the announcements (default 8090)."), QStringLiteral("port"),
        QStringLiteral("8090"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"), QStringLiteral("Print the client's diagnostic log on standard error."));
    parser.addOptions({storeOption, pinOption, secondsOption, portOption, verboseOption});
    // Handles --help and unknown options itself and ends the process in both cases.
    parser.process(app);
    QLoggingCategory::setFilterRules(parser.isSet(verboseOption) ? QStringLiteral("tarvi.client.debug=true")
                                                                 : QStringLiteral("tarvi.client.debug=false"));

    const QStringList args = parser.positionalArguments();
    // showHelp() does not return; it exits with code 2, so args.first() below has an element.
    if (args.isEmpty())
        parser.showHelp(2);
    const QString dir = parser.isSet(storeOption) ? parser.value(storeOption)
                                                  : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    SettingsKeyValueStore store(QDir(dir).filePath(QStringLiteral("preferences.ini")));
    auto* client = new TarviSatelliteClient(store);
    client->setDiscoveryPort(parser.value(portOption).toInt());
    int exitCode = 0;
    // The single way out once the event loop runs. It is called from inside the client's own
    // signals and callbacks, so the client is deleted through deleteLater() and not on the spot.
    const auto finish = [&](int code) {
        exitCode = code;
        client->dispose();
        client->deleteLater();
        QCoreApplication::exit(code);
    };

    const QString command = args.first();
    if (command == u"discover") {
        // The changed signal says only that something is different, so the full list is walked
        // each time. Remembering the keys prints each master once, with the details it had when
        // first seen.
        QSet<QString> printed;
        QObject::connect(client, &TarviSatelliteClient::changed, client, [&] {
            for (const auto& m : client->discoveredMasters()) {
                if (printed.contains(m.key()))
                    continue;
                printed.insert(m.key());
                bj::object o = m.toJson();
                o["type"] = "master";
                emitLine(o);
            }
        });
        // The continuation is empty because results arrive through the changed signal connected
        // above, and the timer below ends the run.
        QCoro::connect(client->startDiscovery(), client, [] {});
        // Read as a floating-point number, so fractions work: "2.5" listens for 2500 ms.
        QTimer::singleShot(int(parser.value(secondsOption).toDouble() * 1000), client, [&] { finish(0); });
    } else if (command == u"pair") {
        QString host;
        int port = 0;
        // A missing or unreadable address ends the run here with code 1, before the client is
        // initialised or the event loop started.
        if (args.size() < 2 || !splitAddress(args[1], host, port))
            return fail("INVALID_PAYLOAD",
                QStringLiteral("Adresse de la caisse principale illisible : attendu HOTE ou HOTE:PORT."));
        // host and port are captured by value because they belong to this branch and are gone when
        // the callback runs. What is captured by reference belongs to main() and lives until
        // exec() returns.
        QCoro::connect(client->init(), client, [&, host, port] {
            // Leaving out --pin passes no code at all, which differs from passing an empty one.
            const auto pin = parser.isSet(pinOption) ? std::optional(parser.value(pinOption)) : std::nullopt;
            QCoro::connect(client->connectToMaster(host, port, pin), client, [&](bool connected) {
                if (connected) {
                    emitLine(stateLine(*client));
                    finish(0);
                } else {
                    // fail() is evaluated before finish() disposes of the client, so the last
                    // error is still there to be read.
                    finish(fail(client->lastErrorCode().value_or(QStringLiteral("UNKNOWN")).toLatin1().constData(),
                        client->lastErrorMessage().value_or(QString())));
                }
            });
        });
    } else if (command == u"watch") {
        // All output signals are connected before init() starts at the end of this branch, so
        // changes it causes are printed too.
        QObject::connect(client, &TarviSatelliteClient::changed, client, [client] { emitLine(stateLine(*client)); });
        QObject::connect(client, &TarviSatelliteClient::newKitchenOrder, client,
            [](const KitchenOrder& o) { emitLine(ticketLine("new_kitchen_order", o)); });
        QObject::connect(client, &TarviSatelliteClient::kitchenOrderReady, client,
            [](const KitchenOrder& o) { emitLine(ticketLine("kitchen_order_ready", o)); });
        QObject::connect(client, &TarviSatelliteClient::sessionRevoked, client, [](const QString& reason) {
            bj::object o;
            o["type"] = "session_revoked";
            o["reason"] = json::toValue(reason);
            emitLine(o);
        });
        // Watches descriptor 0 within the event loop, so commands and master events are handled on
        // one thread without blocking each other. As a child of the client, the notifier is
        // deleted with it.
        auto* input = new QSocketNotifier(0, QSocketNotifier::Read, client);
        // Bytes received after the last newline. Shared, because the callbacks that use it outlive
        // this block.
        auto pending = std::make_shared<QByteArray>();
        const auto handleLine = [&, client](const QByteArray& line) {
            // Empty parts are skipped, so extra spaces between words do no harm and a blank line
            // produces no answer.
            const QStringList words = QString::fromUtf8(line).trimmed().split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty())
                return;
            bj::object answer;
            answer["type"] = "command";
            answer["command"] = json::toValue(words.first());
            if (words.first() == u"quit") {
                // quit gets no answer line; the process simply ends with code 0.
                finish(0);
                return;
            } else if (words.first() == u"refresh") {
                // For this command, as for disconnect and station, ok means that the call was
                // made, not how it turned out. Its effects show up in later state lines.
                client->refreshSnapshot();
                answer["ok"] = true;
            } else if (words.first() == u"disconnect") {
                client->disconnect();
                answer["ok"] = true;
            } else if (words.first() == u"station" && words.size() == 2) {
                // "all" in any letter case removes the filter; any other word is passed on as
                // typed.
                client->setStationFilter(
                    words[1].compare(u"all", Qt::CaseInsensitive) == 0 ? std::nullopt : std::optional(words[1]));
                answer["ok"] = true;
            } else if (auto command = kitchenCommand(*client, words)) {
                // The answer line follows when the master has answered (or the write was queued).
                QCoro::connect(std::move(*command), client, [client, answer](bool ok) {
                    // Works on a copy of the answer prepared when the command was read. Other
                    // commands may be answered in the meantime, so lines need not come out in the
                    // order typed; the "command" field tells which verb each belongs to.
                    bj::object line = answer;
                    line["ok"] = ok;
                    line["error"] = json::toValue(ok ? std::nullopt : client->lastRpcError());
                    line["outbox"] = std::int64_t(client->offlineOutbox().size());
                    // back() needs a non-empty outbox, so the key field is present only while
                    // something is queued. It is the key of the newest queued entry, which need
                    // not come from this command.
                    if (!client->offlineOutbox().empty())
                        line["last_queued_key"] = client->offlineOutbox().back().at("idempotency_key");
                    emitLine(line);
                });
                return;
            } else {
                answer["ok"] = false;
                answer["error"] = "unknown command or wrong arguments";
            }
            emitLine(answer);
        };
        QObject::connect(input, &QSocketNotifier::activated, client, [&, input, pending, handleLine] {
            char buffer[4096];
            // Reads the descriptor directly. Buffered stdio could take in several lines at once
            // and keep some, and the notifier would not fire again for data already taken.
            const auto n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) {
                // At end of input the descriptor stays readable, so the notifier would keep firing
                // until the client is deleted.
                input->setEnabled(false);
                // A last line without a newline still counts as a command.
                if (!pending->trimmed().isEmpty())
                    handleLine(*pending);
                finish(0);
                return;
            }
            pending->append(buffer, n);
            // One read may hold several lines or part of one: "refresh\nqu" runs refresh and
            // leaves "qu" until the rest arrives.
            for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
                const QByteArray line = pending->left(end);
                // Removed before it is handled, so the buffer already holds only what follows
                // while the command runs.
                pending->remove(0, end + 1);
                handleLine(line);
            }
        });
        QCoro::connect(client->init(), client, [] {});
    } else {
        // Goes to standard error, which leaves standard output to JSON lines; showHelp() then
        // exits with code 2.
        std::fprintf(stderr, "unknown command \"%s\"\n\n", qPrintable(command));
        parser.showHelp(2);
    }
    const int code = QCoreApplication::exec();
    // finish() gives the same code to exit() and to exitCode, so both normally agree; a non-zero
    // result from the event loop takes precedence.
    return code != 0 ? code : exitCode;
}
