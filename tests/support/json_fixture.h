#pragma once
// Small helpers for tests: JSON literals as Boost.JSON values and objects.

#include "json/lenient.h"

#include <QTest>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

/// Parses a JSON fixture. A backtick stands for an escaped quote (\") so that a fixture can hold
/// JSON text inside a JSON string without a backslash.
///
/// moc does not understand raw string literals: it reads their quotes as ordinary ones, so a raw
/// string in a test file must not hold a backslash, a '#', an apostrophe, a digit separator, or a '{' or '['
/// outside the quoted texts that stays unmatched on its line, or moc silently skips the test
/// class ("No relevant classes found") and the link fails on its vtable.
inline boost::json::value jsonValue(const char* text)
{
    std::string json(text);
    for (std::size_t pos = json.find('`'); pos != std::string::npos; pos = json.find('`', pos + 2))
        json.replace(pos, 1, "\\\"");
    auto v = tarvi::json::parseJson(std::string_view(json));
    if (!v)
        qFatal("test fixture is not JSON: %s", text);
    return *v;
}

inline boost::json::object jsonObject(const char* text)
{
    auto v = jsonValue(text);
    if (!v.is_object())
        qFatal("test fixture is not a JSON object: %s", text);
    return v.get_object();
}

/// True when reading `map` with `reader` throws MalformedRecord.
template<typename Reader> bool throwsMalformed(Reader&& reader)
{
    try {
        reader();
    } catch (const tarvi::json::MalformedRecord&) {
        return true;
    }
    return false;
}
