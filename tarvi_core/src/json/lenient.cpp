/*
 * Turns loosely typed JSON values into text, integers, reals, flags and date-times, and builds
 * JSON values from Qt types and optionals. Readers that take an object and a key mostly look the
 * key up with field(), which gives nullptr for a missing key and for null alike, and pass the
 * pointer to the overload that converts. Strict readers throw MalformedRecord on a wrong kind;
 * lenient ones parse the text form and give none on failure. No state is kept between calls, so
 * they need no particular order.
 */
#include "json/lenient.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvi::json {

namespace {
// Key price and expectation "a number" give: "price" must be a number. The fixed text takes 11
// characters, so the reserve of 12 more covers it.
std::string malformedMessage(std::string_view key, std::string_view expected)
{
    std::string message;
    message.reserve(key.size() + expected.size() + 12);
    message.append(1, '"').append(key).append("\" must be ").append(expected);
    return message;
}
} // namespace

// Both the message and the key are copied, so the exception stays usable after the object it
// complains about is gone.
MalformedRecord::MalformedRecord(std::string_view key, std::string_view expected)
    : std::runtime_error(malformedMessage(key, expected))
    , _key(key)
{
}

bool isNumber(const bj::value& v) noexcept
{
    return v.is_int64() || v.is_uint64() || v.is_double();
}

bool isInteger(const bj::value& v) noexcept
{
    return v.is_int64() || v.is_uint64();
}

// Integers beyond 2^53 may be rounded to the nearest real. A value that is not a number gives 0.0,
// which looks like a real zero, so the callers here test isNumber first.
double toReal(const bj::value& number) noexcept
{
    if (const auto* i = number.if_int64())
        return static_cast<double>(*i);
    if (const auto* u = number.if_uint64())
        return static_cast<double>(*u);
    if (const auto* d = number.if_double())
        return *d;
    return 0.0;
}

qint64 integerPart(const bj::value& number) noexcept
{
    if (const auto* i = number.if_int64())
        return *i;
    // The comparison is unsigned because a cast made first would turn a large value negative. 2^63
    // and above become the largest qint64.
    if (const auto* u = number.if_uint64())
        return *u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(*u);
    if (const auto* d = number.if_double()) {
        // 2^63 is exact as a double, whereas the largest qint64 is not and would round up to it.
        // Comparing with the limit before the cast matters because converting an out-of-range real
        // to an integer is undefined.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (std::isnan(*d))
            return 0;
        if (*d >= limit)
            return std::numeric_limits<qint64>::max();
        if (*d <= -limit)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(std::trunc(*d));
    }
    return 0;
}

// 3000000000 becomes 2147483647, where a plain cast would change the value to an unrelated one.
int saturatedInt(qint64 v) noexcept
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

// A string on its own comes out without quotes, but one inside a list keeps them, because lists
// and objects go through the serializer. Likewise an infinite real gives "Infinity" here and null
// inside a list.
QString textForm(const bj::value& v)
{
    switch (v.kind()) {
    case bj::kind::string: {
        const auto& s = v.get_string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case bj::kind::int64:
        return QString::number(v.get_int64());
    case bj::kind::uint64:
        return QString::number(v.get_uint64());
    case bj::kind::double_:
        return QString::fromStdString(realText(v.get_double()));
    case bj::kind::bool_:
        return v.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case bj::kind::null:
        return QStringLiteral("null");
    case bj::kind::object:
    case bj::kind::array:
        return serializeToQString(v);
    }
    return {};
}

bool isFlagTrue(const bj::value* v) noexcept
{
    if (!v)
        return false;
    if (const auto* b = v->if_bool())
        return *b;
    // Comparing as a real accepts both 1 and 1.0. The number 2 and the text "1" are not true.
    return isNumber(*v) && toReal(*v) == 1.0;
}

bool isNotSwitchedOff(const bj::value* v) noexcept
{
    if (!v)
        return true;
    if (const auto* b = v->if_bool())
        return *b;
    // The kind is tested first because integerPart also gives 0 for reals such as 0.0 and 0.5,
    // which must leave the flag on.
    return !(isInteger(*v) && integerPart(*v) == 0);
}

bool isNotFalse(const bj::value* v) noexcept
{
    return !(v && v->is_bool() && !v->get_bool());
}

namespace {

bool isBlank(char16_t c) noexcept
{
    return QChar::isSpace(c);
}

// ASCII view of a trimmed text, or none when it holds a non-ASCII character.
std::optional<std::string> asciiTrimmed(QStringView text)
{
    // Blanks go before the ASCII test, so a no-break space at either end is dropped, while one
    // between digits makes the whole text fail.
    while (!text.isEmpty() && isBlank(text.front().unicode()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back().unicode()))
        text.chop(1);
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        out.push_back(char(c.unicode()));
    }
    return out;
}

std::string_view trimAscii(std::string_view s) noexcept
{
    // The range from tab to carriage return holds the five ASCII control blanks. Written out this
    // way, the test does not depend on the locale.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Gathers the digits as an unsigned magnitude and applies the sign last, because the smallest
// qint64 has a magnitude one larger than the largest qint64.
std::optional<qint64> parseDecimalInt(std::string_view text) noexcept
{
    text = trimAscii(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches an empty or blank text and also a sign with nothing after it.
    if (text.empty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = quint64(c - '0');
        // The bound is rearranged so that it can be tested before multiplying; afterwards the
        // unsigned value would already have wrapped and might look valid.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    const auto maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (!negative)
        return magnitude <= maxPositive ? std::optional<qint64>(qint64(magnitude)) : std::nullopt;
    if (magnitude <= maxPositive)
        return -qint64(magnitude);
    // The magnitude 2^63 is valid only with a minus sign. It is returned as a constant because it
    // cannot be held as a positive qint64 and then negated.
    if (magnitude == maxPositive + 1)
        return std::numeric_limits<qint64>::min();
    return std::nullopt;
}

std::optional<qint64> parseDecimalInt(QStringView text) noexcept
{
    const auto ascii = asciiTrimmed(text);
    if (!ascii)
        return std::nullopt;
    return parseDecimalInt(std::string_view(*ascii));
}

std::optional<double> parseReal(std::string_view text) noexcept
{
    text = trimAscii(text);
    // The sign is handled here because from_chars does not accept a plus. With one sign removed,
    // the next character must be a digit or the point, so "+-5" fails.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits, one point and an exponent: from_chars would also take "inf" and "nan".
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // A text read only in part, such as "12kg", leaves ptr short of the end, and "1e400" sets the
    // error code. Both give none.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parseReal(QStringView text) noexcept
{
    const auto ascii = asciiTrimmed(text);
    if (!ascii)
        return std::nullopt;
    return parseReal(std::string_view(*ascii));
}

// --- fields ------------------------------------------------------------------------------

const bj::value* field(const bj::object& o, std::string_view key) noexcept
{
    // The pointer leads into the object, so it holds only while the object lives and is not
    // changed.
    const auto* v = o.if_contains(key);
    return (v && !v->is_null()) ? v : nullptr;
}

const bj::value* field(const bj::object& o, std::string_view key, std::string_view alias) noexcept
{
    // Null under the first key falls through to the alias, but false, 0 and an empty text count as
    // present and win.
    if (const auto* v = field(o, key))
        return v;
    return field(o, alias);
}

const bj::array* listAt(const bj::object& o, std::string_view key) noexcept
{
    // Null needs no test of its own, since it is not an array and if_array already gives nullptr.
    const auto* v = o.if_contains(key);
    return v ? v->if_array() : nullptr;
}

const bj::object* objectAt(const bj::object& o, std::string_view key) noexcept
{
    const auto* v = o.if_contains(key);
    return v ? v->if_object() : nullptr;
}

std::optional<QString> optText(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

std::optional<QString> optText(const bj::object& o, std::string_view key)
{
    return optText(field(o, key));
}

QString text(const bj::value* v, const QString& fallback)
{
    return v ? textForm(*v) : fallback;
}

QString text(const bj::object& o, std::string_view key, const QString& fallback)
{
    return text(field(o, key), fallback);
}

std::optional<QString> optTrimmedText(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    // A text of two blanks gives none here, while optText would return the blanks.
    QString t = textForm(*v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> optTrimmedText(const bj::object& o, std::string_view key)
{
    return optTrimmedText(field(o, key));
}

bool flag(const bj::object& o, std::string_view key) noexcept
{
    return isFlagTrue(field(o, key));
}

qint64 strictInt(const bj::object& o, std::string_view key, qint64 fallback)
{
    // The fallback covers absence only. A wrong kind has already thrown before value_or is
    // reached.
    return optStrictInt(o, key).value_or(fallback);
}

std::optional<qint64> optStrictInt(const bj::value* v, std::string_view key)
{
    if (!v)
        return std::nullopt;
    if (!isNumber(*v))
        throw MalformedRecord(key, "a number");
    // The number 2.9 gives 2, while the text "2" has been refused above even though it reads as a
    // number.
    return integerPart(*v);
}

std::optional<qint64> optStrictInt(const bj::object& o, std::string_view key)
{
    return optStrictInt(field(o, key), key);
}

double strictReal(const bj::object& o, std::string_view key, double fallback)
{
    return optStrictReal(o, key).value_or(fallback);
}

int strictInt32(const bj::object& o, std::string_view key, int fallback)
{
    // Two limits apply in turn: 1e30 first becomes the largest qint64, then the largest int.
    return saturatedInt(strictInt(o, key, fallback));
}

std::optional<double> optStrictReal(const bj::value* v, std::string_view key)
{
    if (!v)
        return std::nullopt;
    if (!isNumber(*v))
        throw MalformedRecord(key, "a number");
    const double d = toReal(*v);
    if (!std::isfinite(d))
        throw MalformedRecord(key, "a finite number");
    return d;
}

std::optional<double> optStrictReal(const bj::object& o, std::string_view key)
{
    return optStrictReal(field(o, key), key);
}

std::optional<qint64> optStrictInteger(const bj::object& o, std::string_view key)
{
    const auto* v = field(o, key);
    if (!v)
        return std::nullopt;
    // A real is refused even when it is whole: 5.0 throws here, where optStrictInt would give 5.
    if (!isInteger(*v))
        throw MalformedRecord(key, "an integer");
    return integerPart(*v);
}

std::optional<qint64> lenientInt(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    // An unsigned value above the qint64 range saturates on this path, whereas the same digits
    // held as a string overflow in parseDecimalInt and give none.
    if (isInteger(*v))
        return integerPart(*v);
    if (const auto* s = v->if_string())
        return parseDecimalInt(std::string_view(s->data(), s->size()));
    if (v->is_double())
        return std::nullopt; // the text form of a real always holds a point or an exponent
    // Only booleans, null, lists and objects get this far, and none of their text forms is a
    // decimal integer, so the result is none.
    return parseDecimalInt(QStringView(textForm(*v)));
}

std::optional<qint64> lenientInt(const bj::object& o, std::string_view key)
{
    return lenientInt(field(o, key));
}

std::optional<double> lenientReal(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    if (isNumber(*v)) {
        const double d = toReal(*v);
        // Unlike optStrictReal, a number that is not finite gives none and the record stays
        // readable.
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (const auto* s = v->if_string())
        return parseReal(std::string_view(s->data(), s->size()));
    return parseReal(QStringView(textForm(*v)));
}

std::optional<double> lenientReal(const bj::object& o, std::string_view key)
{
    return lenientReal(field(o, key));
}

bool configFlag(const bj::value* v, bool fallback)
{
    if (!v)
        return fallback;
    if (const auto* b = v->if_bool())
        return *b;
    // Numbers compare as reals, so 0.5 is true and 0.0 is false.
    if (isNumber(*v))
        return toReal(*v) != 0.0;
    if (v->is_string()) {
        const QString t = textForm(*v).trimmed().toLower();
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
    }
    // Lists, objects and other texts such as "yes" end here, so an unclear setting keeps the
    // caller's choice.
    return fallback;
}

bool configFlag(const bj::object& o, std::string_view key, bool fallback)
{
    return configFlag(field(o, key), fallback);
}

std::optional<QDateTime> optDateTime(const bj::object& o, std::string_view key)
{
    return optDateTime(field(o, key));
}

std::optional<QDateTime> optDateTime(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    if (const auto* s = v->if_string())
        return parseIsoDateTime(std::string_view(s->data(), s->size()));
    // An integer can still pass: 20240501 has the text "20240501", which reads as the date
    // 2024-05-01 without dashes.
    return parseIsoDateTime(QStringView(textForm(*v)));
}

std::optional<bj::value> decodedJson(const bj::value* v)
{
    if (!v)
        return std::nullopt;
    // A string is taken as JSON text in itself, so one holding {"a":1} gives an object, while the
    // plain word abc gives none.
    if (const auto* s = v->if_string())
        return parseJson(std::string_view(s->data(), s->size()));
    // Other kinds are written out and parsed again, so a list or object comes back as a separate
    // copy.
    return parseJson(textForm(*v));
}

bj::value toValue(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // The value copies the characters, so the temporary bytes may go when the function returns.
    return bj::value(bj::string_view(utf8.constData(), std::size_t(utf8.size())));
}

bj::value toValue(const std::optional<QString>& s)
{
    // None is written as null, which field() treats as absent, so an optional text reads back as
    // none.
    return s ? toValue(*s) : bj::value(nullptr);
}

bj::value toValue(const std::optional<qint64>& v)
{
    // The cast names the integer type that the JSON value stores; qint64 may be a distinct type of
    // the same width.
    return v ? bj::value(std::int64_t(*v)) : bj::value(nullptr);
}

bj::value toValue(const std::optional<double>& v)
{
    return v ? bj::value(*v) : bj::value(nullptr);
}

bj::value toValue(const QDateTime& dt)
{
    return toValue(isoDateTimeText(dt));
}

bj::value toValue(const std::optional<QDateTime>& dt)
{
    return dt ? toValue(*dt) : bj::value(nullptr);
}

} // namespace tarvi::json
