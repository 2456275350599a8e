/*
 * Gives typed access to stored settings and keeps them in QSettings. The typed readers all go
 * through value() and return nullopt, not a default, when a key is absent, so a caller can tell
 * that from 0 or false. Changes are handed to QSettings at once; sync() writes them out and
 * applies the owner-only file rights.
 */
#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<QString> KeyValueStore::text(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> KeyValueStore::integer(const QString& key) const
{
    bool ok = false;
    // `ok` separates a stored 0 from a value that is absent or not a number.
    const qint64 n = value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<bool> KeyValueStore::boolean(const QString& key) const
{
    // A real boolean is taken directly; otherwise the text decides, so " TRUE " gives true and
    // "yes" gives nullopt.
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // File formats keep booleans as text.
    const QString t = v.toString().trimmed().toLower();
    if (t == u"true" || t == u"1")
        return true;
    if (t == u"false" || t == u"0")
        return false;
    return std::nullopt;
}

SettingsKeyValueStore::SettingsKeyValueStore()
    : _settings(std::make_unique<QSettings>())
{
}

SettingsKeyValueStore::SettingsKeyValueStore(const QString& iniFile)
    : _settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QVariant SettingsKeyValueStore::value(const QString& key) const
{
    return _settings->value(key);
}

void SettingsKeyValueStore::setValue(const QString& key, const QVariant& value)
{
    _settings->setValue(key, value);
}

void SettingsKeyValueStore::remove(const QString& key)
{
    _settings->remove(key);
}

bool SettingsKeyValueStore::sync()
{
    // The file holds the lease token: readable by its owner only. Created empty with those
    // rights before the first write, and set again after each (a rewrite may replace the file).
    const QString path = _settings->fileName();
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    _settings->sync();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Reports the state of QSettings after the write: false on an access or format error.
    return _settings->status() == QSettings::NoError;
}
