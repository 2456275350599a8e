// The preferences store on disk: values survive a new store, and the file (it holds the lease
// token) is readable by its owner only.
#include "platform/key_value_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the disk store against a temporary directory and the memory store on its own; reopening the
// same path is what proves that values reached the disk.
class TestKeyValueStore : public QObject {
    Q_OBJECT

private slots:
    void valuesSurviveAndStayPrivate()
    {
        QTemporaryDir dir;
        // The prefs directory does not exist yet, so the store has to create it.
        const QString path = dir.filePath(QStringLiteral("prefs/tarvi.ini"));
        {
            // The block destroys this store before the next one opens, so the later reads have to
            // come from the file.
            SettingsKeyValueStore store(path);
            store.setValue(QStringLiteral("tarvi_mesh_kds_master_port"), 8089);
            store.setValue(QStringLiteral("tarvi_mesh_kds_lease_token"), QStringLiteral("eyJhIjoxfQ=="));
            store.setValue(QStringLiteral("tarvi_kds_sound_enabled"), false);
            QVERIFY(store.sync());
        }
        // The mask drops the owner's bits; what remains must be empty, meaning no access for group
        // or others.
        QCOMPARE(
            QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        SettingsKeyValueStore again(path);
        QCOMPARE(again.integer(QStringLiteral("tarvi_mesh_kds_master_port")), std::optional<qint64>(8089));
        QCOMPARE(again.text(QStringLiteral("tarvi_mesh_kds_lease_token")), std::optional<QString>("eyJhIjoxfQ=="));
        // A stored false must come back as a value, distinct from the empty optional of an absent
        // key.
        QCOMPARE(again.boolean(QStringLiteral("tarvi_kds_sound_enabled")), std::optional<bool>(false));
        QVERIFY(!again.text(QStringLiteral("absent")));
        again.remove(QStringLiteral("tarvi_mesh_kds_lease_token"));
        QVERIFY(again.sync());
        // Checked again because a second write could recreate the file with wider permissions.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // A third store shows that the removal reached the disk, not just the memory of the second
        // one.
        QVERIFY(!SettingsKeyValueStore(path).text(QStringLiteral("tarvi_mesh_kds_lease_token")));
    }

    void memoryStoreFailsOnDemand()
    {
        MemoryKeyValueStore store;
        QVERIFY(store.sync());
        // The failure is reported through the result of sync(), so a caller has to check it.
        store.failWrites = true;
        QVERIFY(!store.sync());
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "test_key_value_store.moc"
