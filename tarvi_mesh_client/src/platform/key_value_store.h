#pragma once
// The preferences store the client keeps its identity, saved master, lease, station filter and
// outbox in. The application uses QSettings; tests use a memory store that can fail on demand.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    /// Writes everything set so far to permanent storage; false when that failed.
    virtual bool sync() = 0;

    std::optional<QString> text(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
};

/// QSettings in the platform's native format (or a given file, for tools and tests).
class SettingsKeyValueStore final : public KeyValueStore {
public:
    SettingsKeyValueStore();
    explicit SettingsKeyValueStore(const QString& iniFile);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    bool sync() override;

    QString fileName() const { return _settings->fileName(); }

private:
    std::unique_ptr<QSettings> _settings;
};

/// An in-memory store; `failWrites` makes every later sync fail, as a full disk would.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    QVariant value(const QString& key) const override { return _values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { _values.insert(key, value); }
    void remove(const QString& key) override { _values.remove(key); }
    bool sync() override { return !failWrites; }

    bool failWrites = false;

private:
    QVariantHash _values;
};
