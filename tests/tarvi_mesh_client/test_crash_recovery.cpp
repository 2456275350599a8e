// A write queued while the master cannot take it survives the display being killed at once:
// a separate process queues writes and is killed with SIGKILL right after each command returns;
// a new process loads the outbox and, once the master is back, every write is applied once.
#include "client_fixture.h"
#include "json_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tarvi::json::text;

namespace {

// A display process: tarvi-kds-cli with its own store, read line by line.
struct Display {
    explicit Display(const QStringList& args)
    {
        process.setProgram(QStringLiteral(TARVI_KDS_CLI));
        process.setArguments(args);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        process.waitForStarted(5000);
    }
    ~Display()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The next output line that satisfies `match`, waiting at most `ms`.
    std::optional<boost::json::object> next(const std::function<bool(const boost::json::object&)>& match, int ms = 8000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                const auto v = tarvi::json::parseJson(std::string_view(line.constData(), std::size_t(line.size())));
                if (v && v->is_object() && match(v->get_object()))
                    return v->get_object();
            }
            QTest::qWait(5);
        }
        return std::nullopt;
    }
    void send(const QByteArray& line) { process.write(line + '\n'); }
    QProcess process;
};

bool isConnected(const boost::json::object& o)
{
    return text(o, "type") == u"state" && text(o, "state") == u"connected";
}

} // namespace

class TestCrashRecovery : public QObject {
    Q_OBJECT

private slots:
    void queuedWritesSurviveSigkill()
    {
        MasterSimFixture m;
        QTemporaryDir store;
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m.sim->port());
        {
            Display pairing({"pair", address, "--store", store.path()});
            // (The master lives on this thread: wait with the event loop running.)
            QVERIFY(waitUntil([&] { return pairing.process.state() == QProcess::NotRunning; }, 8000));
            QCOMPARE(pairing.process.exitCode(), 0);
        }

        QStringList keys;
        {
            Display first({"watch", "--store", store.path()});
            QVERIFY(first.next(isConnected));
            m.sim->faults().failNextWrites = 1000; // the master cannot take writes
            const QByteArray commands[] = {"bump ko-1003 ready", "toggle ko-1002 ko-1002-l1 ready", "recall ko-1008"};
            for (const QByteArray& command : commands) {
                first.send(command);
                const auto answer = first.next([](const auto& o) { return text(o, "type") == u"command"; });
                QVERIFY(answer);
                QCOMPARE(answer->at("ok").as_bool(), false);
                keys << text(*answer, "last_queued_key");
            }
            first.process.kill(); // SIGKILL: no chance to save anything more
            QVERIFY(first.process.waitForFinished(5000));
        }
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 3);
        for (const auto& key : keys)
            QCOMPARE(m.sim->applications(key), 0);

        m.sim->faults().failNextWrites = 0; // the master is back
        Display second({"watch", "--store", store.path()});
        QVERIFY(second.next(isConnected));
        QVERIFY(waitUntil(
            [&] {
                return std::all_of(
                    keys.begin(), keys.end(), [&](const QString& k) { return m.sim->applications(k) == 1; });
            },
            8000));
        QCOMPARE(m.sim->book().ticket("ko-1003")->status(), KitchenStatus::ready);
        QCOMPARE(m.sim->book().ticket("ko-1008")->status(), KitchenStatus::preparing);
        second.send("quit");
        QVERIFY(waitUntil([&] { return second.process.state() == QProcess::NotRunning; }, 5000));
        // Nothing was applied twice, in the order the cook tapped.
        QStringList replayed;
        for (const auto& r : m.sim->requests())
            if (r.path.startsWith(u"/api/kds/") && r.status == 200) {
                const QString key = QString::fromUtf8(r.header("X-Idempotency-Key"));
                if (!replayed.contains(key))
                    replayed << key;
            }
        QCOMPARE(replayed, keys);
        for (const auto& key : keys)
            QCOMPARE(m.sim->applications(key), 1);
    }
};

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "test_crash_recovery.moc"
