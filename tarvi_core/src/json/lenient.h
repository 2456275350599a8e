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
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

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

/// Parses JSON text. Returns none on any parse error; never throws.
std::optional<bj::value> parseJson(std::string_view text) noexcept;
std::optional<bj::value> parseJson(const QString& text) noexcept;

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

// --- field-level readers -----------------------------------------------------------------

/// The value under key, or nullptr when the key is missing or null.
const bj::value* field(const bj::object& o, std::string_view key) noexcept;
/// The first of two keys that is present and not null.
const bj::value* field(const bj::object& o, std::string_view key, std::string_view alias) noexcept;

/// Text form of a present value, else none.
std::optional<QString> optText(const bj::value* v);
std::optional<QString> optText(const bj::object& o, std::string_view key);
/// Text form of a present value, else the fallback.
QString text(const bj::object& o, std::string_view key, const QString& fallback = {});
/// Trimmed text form; a blank result counts as absent.
std::optional<QString> optTrimmedText(const bj::object& o, std::string_view key);

/// A flag field: true exactly for the boolean true or the number 1.
bool flag(const bj::object& o, std::string_view key) noexcept;

/// Strict integer: a number (a real is truncated toward zero) or absent (the fallback).
/// Any other kind throws MalformedRecord.
qint64 strictInt(const bj::object& o, std::string_view key, qint64 fallback);
std::optional<qint64> optStrictInt(const bj::object& o, std::string_view key);
/// Strict real: a number or absent (the fallback). Any other kind throws MalformedRecord.
double strictReal(const bj::object& o, std::string_view key, double fallback);
std::optional<double> optStrictReal(const bj::object& o, std::string_view key);
/// Strict integer-only field (not a real): an integer or absent. Any other kind throws.
std::optional<qint64> optStrictInteger(const bj::object& o, std::string_view key);

/// An integer taken unchanged; any other present value parsed from its text form as a decimal
/// integer (a real such as 5.0 therefore fails, its text having a decimal point). None on failure.
std::optional<qint64> lenientInt(const bj::value* v);
std::optional<qint64> lenientInt(const bj::object& o, std::string_view key);
/// A number as a real; any other present value parsed from its text form. None on failure.
std::optional<double> lenientReal(const bj::value* v);
std::optional<double> lenientReal(const bj::object& o, std::string_view key);

/// A configuration flag: a boolean as is; a number is true unless 0; a text trimmed and
/// lower-cased reads "true"/"1" as true and "false"/"0" as false; anything else gives fallback.
bool configFlag(const bj::value* v, bool fallback);

/// An ISO 8601 date-time from the field's text form; none when absent or unparsable.
std::optional<QDateTime> optDateTime(const bj::object& o, std::string_view key);

/// The field's text form decoded as JSON; none when absent or not JSON.
std::optional<bj::value> decodedJson(const bj::value* v);

} // namespace tarvi::json
