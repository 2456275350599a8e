#include "platform/key_value_store.h"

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
    const qint64 n = value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<bool> KeyValueStore::boolean(const QString& key) const
{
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
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}
