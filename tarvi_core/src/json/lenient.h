#pragma once
// The one place that knows how to read the master's JSON leniently.
//
// Every record reader goes through these helpers. Conventions:
// - "absent" means the key is missing or holds JSON null; the two are never told apart.
// - A text field takes the text form of any non-null value (see textForm).
// - A strict number accepts an integer or a real (or absence); any other kind throws
//   MalformedRecord, which the caller turns into "this message is malformed".
// - Nothing here throws anything but MalformedRecord.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvi::json {

namespace bj = boost::json;

/// A strict field held a value of the wrong kind; the whole record is unreadable.
class MalformedRecord : public std::runtime_error {
public:
    MalformedRecord(std::string_view key, std::string_view expected);
    const std::string& key() const noexcept { return _key; }

private:
    std::string _key;
};

// --- value-level conversions -------------------------------------------------------------

/// True for an integer or a real.
bool isNumber(const bj::value& v) noexcept;
/// True for an integer (signed or unsigned), false for a real.
bool isInteger(const bj::value& v) noexcept;

/// Text form: a string as is, an integer in decimal, a real in its shortest round-trip form with
/// a decimal point ("5.0", "12.5", "1e+21"), true/false, objects and arrays as compact JSON.
/// JSON null gives "null" (callers treat null as absent before asking).
QString textForm(const bj::value& v);
/// The text form of a real number, as described for textForm.
std::string realText(double v);

/// The value of a number as a real.
double toReal(const bj::value& number) noexcept;
/// The integer part of a number (truncated toward zero, saturated to the qint64 range; NaN gives 0).
qint64 integerPart(const bj::value& number) noexcept;
/// Narrows to int, saturating.
int saturatedInt(qint64 v) noexcept;

/// A flag: true exactly for the boolean true or the number 1.
bool isFlagTrue(const bj::value* v) noexcept;
/// A flag that is on unless switched off: false exactly for the boolean false or the integer 0
/// (a real 0.0 or the text "0" leave it on); true when absent.
bool isNotSwitchedOff(const bj::value* v) noexcept;
/// A flag that only the boolean false switches off: true when absent and for any other value
/// (0, "0" and "false" included).
bool isNotFalse(const bj::value* v) noexcept;

/// Decimal integer text: optional surrounding blanks, optional sign, ASCII digits. Overflow fails.
std::optional<qint64> parseDecimalInt(QStringView text) noexcept;
std::optional<qint64> parseDecimalInt(std::string_view text) noexcept;
/// Real number text: optional surrounding blanks, optional sign, digits with an optional decimal
/// point and exponent. Infinity and NaN are refused (amounts are never infinite).
std::optional<double> parseReal(QStringView text) noexcept;
std::optional<double> parseReal(std::string_view text) noexcept;

/// ISO 8601 date-time: a date, optionally followed by "T" or a blank and a time (HH:MM, optional
/// :SS and fraction), optionally followed by "Z" or a numeric offset. Without a zone the result is
/// local time; with one it is UTC. Impossible dates and times fail.
std::optional<QDateTime> parseIsoDateTime(std::string_view text);
std::optional<QDateTime> parseIsoDateTime(QStringView text);
/// ISO 8601 text with milliseconds; "Z" for UTC, an offset for other zones, none for local time.
QString isoDateTimeText(const QDateTime& dt);
/// The moment as local time, ISO 8601 with milliseconds and no zone designator, as the
/// satellite stamps its messages and queued writes.
QString localDateTimeText(const QDateTime& dt);

/// Parses JSON text. Returns none on any parse error; never throws.
std::optional<bj::value> parseJson(std::string_view text) noexcept;
std::optional<bj::value> parseJson(const QString& text) noexcept;

/// The elements of a JSON array of plain strings (ASCII, no escapes), such as the modifiers
/// texts tills write on every ticket line ("[\"Sans oignon\",\"Bien cuit\"]"), read without
/// the full parser. The views point into `text`. None for any other text (more than
/// `kPlainListMax` elements included): the caller then parses it properly.
inline constexpr std::size_t kPlainListMax = 32;
struct PlainStringList {
    std::array<std::string_view, kPlainListMax> items {};
    std::size_t size = 0;
};
std::optional<PlainStringList> plainStringList(std::string_view text);

/// Compact JSON text of a value (no blanks); reals are written as textForm writes them, and
/// non-finite reals as null. Object keys keep their insertion order.
std::string serialize(const bj::value& v);
QString serializeToQString(const bj::value& v);

/// A QString as a JSON string value.
bj::value toValue(const QString& s);
/// An optional text: the text or null.
bj::value toValue(const std::optional<QString>& s);
bj::value toValue(const std::optional<qint64>& v);
bj::value toValue(const std::optional<double>& v);
/// A date-time as ISO 8601 text (isoDateTimeText); none as null.
bj::value toValue(const QDateTime& dt);
bj::value toValue(const std::optional<QDateTime>& dt);

// --- field-level readers -----------------------------------------------------------------

/// The value under key, or nullptr when the key is missing or null.
const bj::value* field(const bj::object& o, std::string_view key) noexcept;
/// The first of two keys that is present and not null.
const bj::value* field(const bj::object& o, std::string_view key, std::string_view alias) noexcept;

/// The list under key, or nullptr when it is absent or not a list.
const bj::array* listAt(const bj::object& o, std::string_view key) noexcept;
/// The object under key, or nullptr when it is absent or not an object.
const bj::object* objectAt(const bj::object& o, std::string_view key) noexcept;

/// Text form of a present value, else none.
std::optional<QString> optText(const bj::value* v);
std::optional<QString> optText(const bj::object& o, std::string_view key);
/// Text form of a present value, else the fallback.
QString text(const bj::value* v, const QString& fallback = {});
QString text(const bj::object& o, std::string_view key, const QString& fallback = {});
/// Trimmed text form; a blank result counts as absent.
std::optional<QString> optTrimmedText(const bj::value* v);
std::optional<QString> optTrimmedText(const bj::object& o, std::string_view key);

/// A flag field: true exactly for the boolean true or the number 1.
bool flag(const bj::object& o, std::string_view key) noexcept;

/// Strict integer: a number (a real is truncated toward zero) or absent (the fallback).
/// Any other kind throws MalformedRecord naming `key`.
std::optional<qint64> optStrictInt(const bj::value* v, std::string_view key);
std::optional<qint64> optStrictInt(const bj::object& o, std::string_view key);
qint64 strictInt(const bj::object& o, std::string_view key, qint64 fallback);
/// strictInt narrowed to int, saturating.
int strictInt32(const bj::object& o, std::string_view key, int fallback);
/// Strict real: a finite number or absent (the fallback). Any other kind, and a number too large
/// to be finite (1e400), throws MalformedRecord naming `key`.
std::optional<double> optStrictReal(const bj::value* v, std::string_view key);
std::optional<double> optStrictReal(const bj::object& o, std::string_view key);
double strictReal(const bj::object& o, std::string_view key, double fallback);
/// Strict integer-only field (not a real): an integer or absent. Any other kind throws.
std::optional<qint64> optStrictInteger(const bj::object& o, std::string_view key);

/// An integer taken unchanged; any other present value parsed from its text form as a decimal
/// integer (a real such as 5.0 therefore fails, its text having a decimal point). None on failure.
std::optional<qint64> lenientInt(const bj::value* v);
std::optional<qint64> lenientInt(const bj::object& o, std::string_view key);
/// A finite number as a real; any other present value parsed from its text form. None on
/// failure (and for a number too large to be finite).
std::optional<double> lenientReal(const bj::value* v);
std::optional<double> lenientReal(const bj::object& o, std::string_view key);

/// A configuration flag: a boolean as is; a number is true unless 0; a text trimmed and
/// lower-cased reads "true"/"1" as true and "false"/"0" as false; anything else gives fallback.
bool configFlag(const bj::value* v, bool fallback);
bool configFlag(const bj::object& o, std::string_view key, bool fallback);

/// An ISO 8601 date-time from the field's text form; none when absent or unparsable.
std::optional<QDateTime> optDateTime(const bj::value* v);
std::optional<QDateTime> optDateTime(const bj::object& o, std::string_view key);

/// The field's text form decoded as JSON; none when absent or not JSON.
std::optional<bj::value> decodedJson(const bj::value* v);

/// An enumeration read from a field: the alias reader applied to the value's text form, or to
/// none when absent. Statuses, courses and stations are read for every line of every ticket
/// and take a handful of distinct texts, so short texts remember their answer (the readers are
/// pure functions of the text).
template<typename Reader> auto enumFrom(const bj::value* v, Reader reader)
{
    using Result = decltype(reader(std::nullopt));
    if (!v)
        return reader(std::nullopt);
    if (const auto* s = v->if_string(); s && s->size() <= 24) {
        struct Remembered {
            Reader reader {};
            char text[24] {};
            std::size_t size = 0;
            Result value {};
        };
        static thread_local Remembered remembered[8];
        static thread_local std::size_t nextSlot = 0;
        const std::string_view text(s->data(), s->size());
        for (const auto& r : remembered)
            if (r.reader == reader && std::string_view(r.text, r.size) == text)
                return r.value;
        // Non-ASCII texts are decoded properly below and not remembered.
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            char16_t buf[24];
            for (std::size_t i = 0; i < text.size(); ++i)
                buf[i] = char16_t(static_cast<unsigned char>(text[i]));
            const Result value = reader(QStringView(buf, qsizetype(text.size())));
            auto& slot = remembered[nextSlot];
            nextSlot = (nextSlot + 1) % std::size(remembered);
            slot.reader = reader;
            std::copy(text.begin(), text.end(), slot.text);
            slot.size = text.size();
            slot.value = value;
            return value;
        }
    }
    const QString text = textForm(*v);
    return reader(QStringView(text));
}

template<typename Reader> auto enumFrom(const bj::object& o, std::string_view key, Reader reader)
{
    return enumFrom(field(o, key), reader);
}

/// The fields of one object under a fixed list of keys, found in one pass over the object.
/// Readers of records that arrive by the thousand (tickets and their lines) use it instead of a
/// lookup per field. A key that is missing or null gives nullptr.
template<std::size_t N> class Fields {
public:
    Fields(const bj::object& o, const std::array<std::string_view, N>& keys) noexcept
        : _keys(keys)
    {
        // Masters write a record's keys in the same order every time: try the slot after the
        // last match first, so a pass usually costs one comparison per key.
        std::size_t next = 0;
        for (const auto& kv : o) {
            const std::string_view key(kv.key().data(), kv.key().size());
            for (std::size_t tried = 0; tried < N; ++tried, next = next + 1 == N ? 0 : next + 1) {
                if (sameKey(keys[next], key)) {
                    _slots[next] = kv.value().is_null() ? nullptr : &kv.value();
                    next = next + 1 == N ? 0 : next + 1;
                    break;
                }
            }
        }
    }

    const bj::value* operator[](std::size_t i) const noexcept { return _slots[i]; }
    std::string_view key(std::size_t i) const noexcept { return _keys[i]; }

private:
    // Keys are short: overlapping word loads the compiler inlines beat a call to memcmp.
    static bool sameKey(std::string_view a, std::string_view b) noexcept
    {
        const std::size_t n = a.size();
        if (n != b.size())
            return false;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                if (load<std::uint64_t>(a.data() + i) != load<std::uint64_t>(b.data() + i))
                    return false;
            return load<std::uint64_t>(a.data() + n - 8) == load<std::uint64_t>(b.data() + n - 8);
        }
        if (n >= 4)
            return load<std::uint32_t>(a.data()) == load<std::uint32_t>(b.data())
                && load<std::uint32_t>(a.data() + n - 4) == load<std::uint32_t>(b.data() + n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    template<typename Word> static Word load(const char* p) noexcept
    {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    std::array<std::string_view, N> _keys;
    std::array<const bj::value*, N> _slots {};
};

} // namespace tarvi::json
