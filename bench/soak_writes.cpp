// A bounded soak of the write path: a display and the reference master, with random faults
// between and inside them (dropped sockets, resets, silent peers, latency, 5xx answers, slow
// answers, restarts of the master) while cooks keep tapping. At the end, with the faults gone:
// no queued write is lost, none is applied twice, and the display's tickets equal the master's.
//
//   soak_writes [seconds]     (make soak; 180 s by default)
#include "client/tarvi_satellite_client.h"
#include "master_sim.h"
#include "platform/key_value_store.h"
#include "sample_restaurant.h"
#include "tcp_fault_proxy.h"
#include "json/lenient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// Runs a display against a simulated master through a fault proxy, all driven by timers on one
// event loop: one timer issues random kitchen commands, another replaces the current fault at
// intervals. pump keeps that loop turning for the given number of milliseconds, so everything
// happens inside it. When the time is up, main stops the sources, clears the faults and waits for
// the display to drain its outbox. It then checks the master's records against the idempotency
// keys seen waiting and compares the tickets on both sides.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Reduces a ticket to its ids and statuses, for example "a:2,b=1" for ticket a with one line b.
// Differences in other fields do not count, whereas a different order of lines does.
QString describe(const KitchenOrder& o)
{
    QString s = o.id() + u':' + QString::number(int(o.status()));
    for (const auto& l : o.items())
        s += u',' + l.id() + u'=' + QString::number(int(l.status()));
    return s;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tarvi.*.debug=false"));
    // An argument that is not a number becomes 0, and the faulty phase then ends at once.
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 180;
    // The fixed seed repeats the sequence of draws, but two timers share the generator, so which
    // of them gets a given draw still depends on timing.
    QRandomGenerator random(20261221);

    MasterSim::Options options;
    options.port = 0;
    options.announce = false;
    options.pingIntervalMs = 1000;
    options.leaseSecret = "soak";
    MasterSim sim(options);
    sim.loadRestaurant(sampleRestaurant());
    if (!sim.start())
        return 1;
    // The display is given the proxy's port below, never the master's own, so its traffic passes
    // through the faults.
    TcpFaultProxy proxy(QStringLiteral("127.0.0.1"), sim.port());
    proxy.listen();

    // Short limits let the display notice a failure and retry within the 2.5 s that a fault
    // usually lasts.
    Timings timings;
    timings.handshakeTimeout = std::chrono::milliseconds(1500);
    timings.httpTimeout = std::chrono::milliseconds(1500);
    timings.wsConnectTimeout = std::chrono::milliseconds(1500);
    timings.heartbeatPeriod = std::chrono::milliseconds(500);
    timings.heartbeatSilence = std::chrono::milliseconds(1500);
    timings.reconnectStep = std::chrono::milliseconds(200);
    MemoryKeyValueStore store;
    TarviSatelliteClient client(store, timings);
    if (!QCoro::waitFor(client.connectToMaster(QStringLiteral("127.0.0.1"), proxy.listenPort()))) {
        std::fprintf(stderr, "the display did not connect\n");
        return 1;
    }

    // Every key that ever waited in the outbox.
    QSet<QString> queuedKeys;
    // Entries leave the outbox once they are dealt with, so the keys are gathered at each change
    // for the final check. Being a set, it counts an entry seen many times once.
    QObject::connect(&client, &TarviSatelliteClient::changed, &app, [&] {
        for (const auto& e : client.offlineOutbox())
            queuedKeys.insert(tarvi::json::text(e, "idempotency_key"));
    });

    int issued = 0, accepted = 0, refused = 0, inFlight = 0, faultsApplied = 0, restarts = 0;
    QTimer cook;
    QObject::connect(&cook, &QTimer::timeout, &app, [&] {
        // At most three commands run at a time, so slow answers hold the cook back instead of
        // piling up calls. The empty check also protects the random index below, which needs at
        // least one order.
        if (inFlight >= 3 || client.kitchenOrders().isEmpty())
            return;
        const auto orders = client.kitchenOrders();
        const KitchenOrder order = orders[random.bounded(int(orders.size()))];
        static const KitchenStatus::Value statuses[]
            = {KitchenStatus::preparing, KitchenStatus::ready, KitchenStatus::served};
        static const char* const stations[] = {"", "chaud", "bar", "grill", "pizza", "froid", "dessert"};
        // This lambda is not a coroutine: it picks a call, returns the client's task and is
        // finished, so its captured references are used only while the locals exist.
        QCoro::Task<bool> task = [&]() -> QCoro::Task<bool> {
            // One draw in four recalls a ticket, one toggles a line and two bump. A ticket without
            // lines cannot be toggled and falls through to a bump.
            switch (random.bounded(4)) {
            case 0:
                return client.recallKitchenOrder(order.id());
            case 1:
                if (!order.items().isEmpty())
                    return client.toggleKitchenItem(order.id(),
                        order.items()[random.bounded(int(order.items().size()))].id(), statuses[random.bounded(3)]);
                [[fallthrough]];
            default: {
                const char* station = stations[random.bounded(7)];
                return client.bumpKitchenOrder(order.id(), statuses[random.bounded(3)],
                    *station ? std::optional(QString::fromLatin1(station)) : std::nullopt);
            }
            }
        }();
        ++issued;
        ++inFlight;
        // A false answer means that the command was not accepted at once. It is only counted, and
        // does not fail the soak by itself.
        QCoro::connect(std::move(task), &app, [&](bool ok) {
            --inFlight;
            ok ? ++accepted : ++refused;
        });
    });
    cook.start(60);

    // New tickets keep coming from the till.
    sim.startRush(30, 7);

    QTimer faults;
    QObject::connect(&faults, &QTimer::timeout, &app, [&] {
        // Every tick first undoes the previous fault, so the kinds are tried mostly one by one. A
        // stopped listener is the exception: it comes back through its own timer.
        proxy.setMode(TcpFaultProxy::Mode::Forward);
        proxy.setLatency(0);
        sim.faults() = SimFaults {};
        ++faultsApplied;
        switch (random.bounded(8)) {
        case 0:
            proxy.resetAll();
            break;
        case 1:
            proxy.setMode(TcpFaultProxy::Mode::HalfOpen);
            break;
        case 2:
            proxy.setLatency(300 + random.bounded(600));
            break;
        case 3:
            sim.faults().failNextWrites = 1 + random.bounded(6);
            break;
        case 4:
            // Between 800 and 2299 ms, on both sides of the 1500 ms HTTP timeout, so some answers
            // come in time and others too late.
            sim.faults().delayMs = 800 + random.bounded(1500);
            break;
        case 5:
            sim.closeAllSockets();
            break;
        case 6:
            sim.stopListening();
            ++restarts;
            // The pause lasts 1000 to 2999 ms, so it can reach into the next fault's slot.
            QTimer::singleShot(1000 + random.bounded(2000), &app, [&] { sim.resumeListening(); });
            break;
        default:
            proxy.setMode(TcpFaultProxy::Mode::CutAfterBytes);
            // The limit lies between 200 and 4199 bytes, so a cut can fall at different points of
            // an exchange.
            proxy.setCutAfterBytes(200 + random.bounded(4000));
            break;
        }
    });
    // A run of 180 s has room for about 72 faults.
    faults.start(2500);

    pump(seconds * 1000);
    // The timers stop before the faults are cleared, since another tick would set a new one.
    // Listening is resumed explicitly because the run may end during a restart, with its single
    // shot still waiting.
    cook.stop();
    faults.stop();
    sim.stopRush();
    proxy.setMode(TcpFaultProxy::Mode::Forward);
    proxy.setLatency(0);
    sim.faults() = SimFaults {};
    sim.resumeListening();

    // Calm: the display reconnects, replays its outbox and catches up.
    QElapsedTimer calm;
    calm.start();
    // Calm means that no command is open, the outbox is empty and the display is connected. After
    // 60 s the wait ends anyway, and the verdict below reports what is left.
    while (calm.elapsed() < 60000
        && (inFlight > 0 || !client.offlineOutbox().empty()
            || client.connectionState() != SatelliteConnectionState::connected))
        pump(100);
    // Fetches the master's state once more, so that an event missed during the faults does not
    // count as a difference.
    QCoro::waitFor(client.refreshSnapshot());

    int lost = 0, twice = 0;
    // A status of 0 is taken to mean that the master has no answer on record for the key, so that
    // queued write counts as lost.
    for (const QString& key : std::as_const(queuedKeys))
        if (sim.answeredStatus(key) == 0)
            ++lost;
    // The map gives the number of applications per write; anything above 1 is a repeat. It covers
    // all writes, not just the queued ones.
    for (auto it = sim.allApplications().constBegin(); it != sim.allApplications().constEnd(); ++it)
        if (it.value() > 1)
            ++twice;
    QStringList mine, master;
    for (const auto& o : client.kitchenOrders())
        mine << describe(o);
    for (const auto& o : sim.book().tickets())
        master << describe(o);
    // The two sides may list their tickets in different orders, so both are sorted before the
    // comparison.
    mine.sort();
    master.sort();
    const bool same = mine == master;

    std::printf("soak: %d s, %d faults (%d master restarts)\n", seconds, faultsApplied, restarts);
    std::printf("commands: %d issued, %d accepted at once, %d not (%zu queued and replayed)\n", issued, accepted,
        refused, std::size_t(queuedKeys.size()));
    std::printf("master: %lld writes applied; queued writes lost: %d; writes applied twice: %d\n",
        static_cast<long long>(sim.allApplications().size()), lost, twice);
    std::printf("tickets: display %lld, master %lld, %s\n", static_cast<long long>(mine.size()),
        static_cast<long long>(master.size()), same ? "identical" : "DIFFERENT");
    std::printf("outbox left: %zu, state: %d\n", client.offlineOutbox().size(), int(client.connectionState()));
    // Every condition must hold, including that no command is still open. The exit code follows
    // this verdict, so a calling script can tell a failed soak.
    const bool ok = lost == 0 && twice == 0 && same && client.offlineOutbox().empty() && inFlight == 0;
    std::printf("%s\n", ok ? "soak: OK" : "soak: FAILED");
    client.dispose();
    return ok ? 0 : 1;
}
