#pragma once
// Alias tables for the enumerations the master writes in many wordings (English, French, older
// spellings), and the two text forms of an enumeration member.

#include <QLatin1StringView>
#include <QMetaEnum>
#include <QString>
#include <QStringView>

#include <optional>

template<typename E> struct Alias {
    QLatin1StringView text; // lower case
    E value;
};

enum class AliasTrim { no, yes };

/// True when `text`, converted to lower case, equals the lower-case ASCII `alias`.
inline bool equalsLowerCased(QStringView text, QLatin1StringView alias) noexcept
{
    if (text.size() != alias.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t lower
            = c < 0x80 ? ((c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c) : char16_t(QChar::toLower(char32_t(c)));
        if (lower != alias[i].unicode())
            return false;
    }
    return true;
}

/// Looks `text` up in `table` (trimmed first when asked, then lower-cased); none, and any text
/// not in the table, give `fallback`.
template<typename E, typename Table>
E lookupAlias(std::optional<QStringView> text, AliasTrim trim, const Table& table, E fallback)
{
    if (!text)
        return fallback;
    const QStringView t = trim == AliasTrim::yes ? text->trimmed() : *text;
    for (const Alias<E>& a : table)
        if (equalsLowerCased(t, a.text))
            return a.value;
    return fallback;
}

/// The member name of an enumeration value ("kitchenSent"), as written on the wire.
template<typename E> QString memberName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

/// The diagnostic text of an enumeration value: the enumeration's name, a dot and the member
/// name ("TableStatus.kitchenSent").
template<typename E> QString enumText(E value)
{
    const QMetaEnum me = QMetaEnum::fromType<E>();
    QString scope = QString::fromLatin1(me.scope());
    scope = scope.mid(scope.lastIndexOf(u':') + 1);
    return scope + u'.' + memberName(value);
}

/// The member whose name is exactly `name`, or none.
template<typename E> std::optional<E> fromMemberName(QStringView name)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? std::optional<E>(E(v)) : std::nullopt;
}
