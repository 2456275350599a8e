// tarvi-master-sim: a substitute master till on the LAN, for trying a kitchen display before the
// till is set up, for training cooks, and for tests. `--help` lists every option.
#include "master_sim.h"
#include "sample_restaurant.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// Splits the command line in two: `options` goes to MasterSim as it is, while the other fields are
// used by main() itself.
struct Parsed {
    MasterSim::Options options;
    QString dataFile;
    QString mediaDir;
    double rushPerMinute = 0;
    // 0 means that no seed was given, and startRush() then draws a random one.
    quint32 seed = 0;
    bool quiet = false;
};

// Ends the process with status 2. std::exit() does not unwind the stack, so locals of the callers,
// the MasterSim in main() among them, are not destroyed.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "tarvi-master-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// The caller sets the range, so zero passes where `min` is 0, as for the port and the ping
// interval.
int positiveNumber(const QString& text, const char* option, int min, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt() gives 0 for text that is no number, and 0 can lie in the range, so `ok` has to be
    // tested too.
    if (!ok || n < min || n > max)
        fail(QStringLiteral("%1 needs a whole number from %2 to %3, got \"%4\"")
                 .arg(option)
                 .arg(min)
                 .arg(max)
                 .arg(text));
    return n;
}

Parsed parse(const QCoreApplication& app)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Reference master till for Tarvi KDS: the HTTP API, the real-time WebSocket (/ws) and the LAN\n"
                       "announcements of a Tarvi POS master, over a sample restaurant or your own data.\n"
                       "Control API for tests and trainers under /sim/... (see docs/master-sim.md)."));
    p.addHelpOption();
    const QCommandLineOption port(
        {"p", "port"}, "HTTP and WebSocket port (default 8089; 0 picks a free one).", "port", "8089");
    const QCommandLineOption bind(
        "bind", "Address to listen on (default 127.0.0.1; 0.0.0.0 for the LAN).", "address", "127.0.0.1");
    const QCommandLineOption advertise("advertise-ip",
        "Address announced to displays (default: the bind address, or the first LAN address).", "address");
    const QCommandLineOption data(
        "data", "Restaurant to serve: a snapshot-shaped JSON file (default: the built-in sample).", "file");
    const QCommandLineOption media(
        "media-dir", "Serve the files of this folder as media (default: three sample pictures).", "folder");
    const QCommandLineOption standby("standby", "Run as the standby master (no LAN announcements unless --announce).");
    const QCommandLineOption standbyUrl("standby-url", "Announce this standby master in snapshots.", "url");
    const QCommandLineOption secretFile("lease-secret-file",
        "Sign leases with the secret in this file, shared with a standby (default: a random secret; also "
        "TARVI_SIM_LEASE_SECRET).",
        "file");
    const QCommandLineOption validity(
        "lease-validity", "Lease validity in seconds (default 86400).", "seconds", "86400");
    const QCommandLineOption pairing("require-pairing", "Ask new displays for the six-digit pairing code.");
    const QCommandLineOption code(
        "pairing-code", "The pairing code (default: a random one, printed at start).", "code");
    const QCommandLineOption ping(
        "ping-interval", "Seconds between the master's PINGs (default 25; 0 for none).", "seconds", "25");
    const QCommandLineOption noInline("no-inline-snapshot", "Do not put a snapshot in the handshake answer.");
    const QCommandLineOption announce("announce",
        "Send announcements to ADDRESS:PORT (default: broadcast, or loopback when bound to it, port 8090).",
        "address:port");
    const QCommandLineOption interval(
        "announce-interval", "Seconds between announcements (default 3).", "seconds", "3");
    const QCommandLineOption noAnnounce("no-announce", "Send no LAN announcements.");
    const QCommandLineOption lanControl(
        "control-from-lan", "Accept /sim/... control requests from other machines too.");
    const QCommandLineOption rush("rush", "Send this many new tickets per minute.", "per-minute");
    const QCommandLineOption seed("seed", "Seed of the ticket generator (default: random).", "number");
    const QCommandLineOption quiet({"q", "quiet"}, "Log only errors, not one line per request and event.");
    p.addOptions({port, bind, advertise, data, media, standby, standbyUrl, secretFile, validity, pairing, code, ping,
        noInline, announce, interval, noAnnounce, lanControl, rush, seed, quiet});
    // Answers --help and unknown options by itself and exits, so the code below sees a well-formed
    // command line.
    p.process(app);

    Parsed out;
    auto& o = out.options;
    // The upper limit of 65535 makes the cast to quint16 lossless.
    o.port = quint16(positiveNumber(p.value(port), "--port", 0, 65535));
    o.bindAddress = QHostAddress(p.value(bind));
    if (o.bindAddress.isNull())
        fail(QStringLiteral("--bind needs an IP address, got \"%1\"").arg(p.value(bind)));
    o.advertisedIp = p.value(advertise);
    o.standby = p.isSet(standby);
    o.standbyUrl = p.value(standbyUrl);
    // Widened before the multiplication: a year is 31,536,000 seconds, and 31,536,000,000 ms does
    // not fit a 32-bit int.
    o.leaseValidityMs = qint64(positiveNumber(p.value(validity), "--lease-validity", 1, 365 * 86400)) * 1000;
    // The environment gives the secret first and a secret file replaces it. If both are absent it
    // stays empty, and MasterSim draws a random one.
    o.leaseSecret = qgetenv("TARVI_SIM_LEASE_SECRET");
    if (p.isSet(secretFile)) {
        QFile f(p.value(secretFile));
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
        // Trimmed so that a line break at the end of the file does not become part of the secret,
        // which would make its leases fail on a master holding the bare value.
        o.leaseSecret = f.readAll().trimmed();
        if (o.leaseSecret.isEmpty())
            fail(QStringLiteral("%1 is empty").arg(f.fileName()));
    }
    o.requirePairing = p.isSet(pairing);
    o.pairingCode = p.value(code);
    // An empty code passes, and the random one from LeaseAuthority stays in use. Giving a code
    // does not turn pairing on; --require-pairing does that.
    if (!o.pairingCode.isEmpty()
        && (o.pairingCode.size() != 6
            || !std::all_of(o.pairingCode.begin(), o.pairingCode.end(), [](QChar c) { return c.isDigit(); })))
        fail(QStringLiteral("--pairing-code needs six digits"));
    o.pingIntervalMs = positiveNumber(p.value(ping), "--ping-interval", 0, 3600) * 1000;
    o.inlineSnapshot = !p.isSet(noInline);
    // --no-announce wins over everything. Otherwise a primary announces, and a standby does so
    // when --announce names a target.
    o.announce = !p.isSet(noAnnounce) && (!o.standby || p.isSet(announce));
    o.announceIntervalMs = positiveNumber(p.value(interval), "--announce-interval", 1, 3600) * 1000;
    if (p.isSet(announce)) {
        const QString target = p.value(announce);
        // The last colon splits off the port, so an IPv6 address keeps its own: "::1:8090" gives
        // "::1" and 8090.
        const qsizetype colon = target.lastIndexOf(u':');
        o.announceAddress = QHostAddress(target.left(colon));
        // -1 means no colon and 0 means nothing before it.
        if (colon <= 0 || o.announceAddress.isNull())
            fail(QStringLiteral("--announce needs ADDRESS:PORT, got \"%1\"").arg(target));
        o.announcePort = quint16(positiveNumber(target.mid(colon + 1), "--announce port", 1, 65535));
    }
    o.controlFromLan = p.isSet(lanControl);
    out.dataFile = p.value(data);
    out.mediaDir = p.value(media);
    if (p.isSet(rush)) {
        bool ok = false;
        out.rushPerMinute = p.value(rush).toDouble(&ok);
        // The top rate of 6000 a minute gives startRush() an interval of 10 ms.
        if (!ok || out.rushPerMinute <= 0 || out.rushPerMinute > 6000)
            fail(QStringLiteral("--rush needs a number of tickets per minute above 0"));
    }
    // The range starts at 1 because 0 stands for a random seed.
    if (p.isSet(seed))
        out.seed = quint32(positiveNumber(p.value(seed), "--seed", 1, std::numeric_limits<int>::max()));
    out.quiet = p.isSet(quiet);
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvi-master-sim"));
    const Parsed parsed = parse(app);
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{message}"));
    // MasterSim::log() writes at debug level in this category, so switching debug off silences the
    // line per request and event.
    QLoggingCategory::setFilterRules(
        parsed.quiet ? QStringLiteral("tarvi.sim.debug=false") : QStringLiteral("tarvi.sim.debug=true"));

    // Restaurant and media go in before start(), so the first display to connect finds them in
    // place, and a data file that fails to load ends the program before a port is opened.
    MasterSim sim(parsed.options);
    try {
        sim.loadRestaurant(parsed.dataFile.isEmpty() ? sampleRestaurant() : restaurantFromFile(parsed.dataFile));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    for (const auto& file : parsed.mediaDir.isEmpty() ? sampleMedia() : mediaFromDirectory(parsed.mediaDir))
        sim.book().addMedia(file);
    if (!sim.start())
        fail(QStringLiteral("cannot listen on %1:%2: %3")
                 .arg(parsed.options.bindAddress.toString())
                 .arg(parsed.options.port)
                 .arg(sim.errorString()));

    // sim.port() is the port really bound, which differs from the option when that was 0.
    std::printf("tarvi-master-sim listening on http://%s:%u (%s) for \"%s\"\n",
        qPrintable(parsed.options.bindAddress.toString()), unsigned(sim.port()),
        parsed.options.standby ? "standby" : "primary", qPrintable(sim.book().storeName()));
    if (sim.leases().pairingRequired())
        std::printf("Pairing code: %s\n", qPrintable(sim.leases().pairingCode()));
    // stdout is usually block-buffered when it goes to a pipe; without the flush, a script waiting
    // for these lines would see nothing while the event loop runs.
    std::fflush(stdout);
    if (parsed.rushPerMinute > 0)
        sim.startRush(parsed.rushPerMinute, parsed.seed);
    return QCoreApplication::exec();
}
