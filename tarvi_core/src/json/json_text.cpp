// JSON text in and out: parsing, compact writing, and the text form of reals.
#include "json/lenient.h"

#include <boost/json/parse.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvi::json {

std::string realText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0.0)
        return std::signbit(v) ? "-0.0" : "0.0";

    // Shortest round-trip digits and exponent, then laid out as a number's usual text form:
    // positional between 1e-7 and 1e21, exponential outside, always with a point when positional.
    char buf[64];
    // The sign is taken off here and put back later, so the text always starts with a digit. For
    // 12.5 it is "1.25e+01", which leaves digits "125", exponent 1, k 3 and n 2.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view sci(buf, std::size_t(res.ptr - buf));
    const auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits.push_back(c);
    // The view has no terminator, so it is copied into a string before atoi reads the signed
    // exponent.
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits × 10^n

    std::string out;
    out.reserve(32);
    if (v < 0)
        out.push_back('-');
    // The digits end at or before the point, so zeros fill the gap: 1200 has digits "12" and n 4,
    // giving "1200.0".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(std::size_t(n - k), '0');
        out.push_back('.');
        out.push_back('0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits, since k is greater than n here: "125" with n 2 gives
        // "12.5". The fraction is therefore never empty.
        out += digits.substr(0, std::size_t(n));
        out += '.';
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Zeros go between the point and the digits: 0.00125 has digits "125" and n -2, giving
        // "0.00" followed by "125".
        out.push_back('0');
        out.push_back('.');
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        // One digit stands before the point, so the printed exponent is n - 1: 1e21 has n 22 and
        // gives "1e+21", and 1.5e-7 has n -6 and gives "1.5e-7".
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += (n - 1) < 0 ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

namespace {

void writeString(std::string& out, bj::string_view s)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        // Where char is signed, bytes from 0x80 up would be negative and would be taken for
        // control characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xf]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

// Appends to one shared string and calls itself for nested values, so the stack depth follows the
// nesting of the value.
void write(std::string& out, const bj::value& v)
{
    switch (v.kind()) {
    case bj::kind::null:
        out += "null";
        break;
    case bj::kind::bool_:
        out += v.get_bool() ? "true" : "false";
        break;
    case bj::kind::int64:
        out += std::to_string(v.get_int64());
        break;
    case bj::kind::uint64:
        out += std::to_string(v.get_uint64());
        break;
    case bj::kind::double_:
        // realText would give "Infinity" or "NaN" here, which JSON cannot hold.
        if (std::isfinite(v.get_double()))
            out += realText(v.get_double());
        else
            out += "null";
        break;
    case bj::kind::string:
        writeString(out, v.get_string());
        break;
    case bj::kind::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& e : v.get_array()) {
            if (!first)
                out.push_back(',');
            first = false;
            write(out, e);
        }
        out.push_back(']');
        break;
    }
    case bj::kind::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& kv : v.get_object()) {
            if (!first)
                out.push_back(',');
            first = false;
            writeString(out, kv.key());
            out.push_back(':');
            write(out, kv.value());
        }
        out.push_back('}');
        break;
    }
    }
}

} // namespace

std::string serialize(const bj::value& v)
{
    std::string out;
    write(out, v);
    return out;
}

QString serializeToQString(const bj::value& v)
{
    return QString::fromStdString(serialize(v));
}

// Scans once with a single index and copies no characters. Wherever the text leaves the simple
// form it gives up at once, without telling whether the text is valid JSON.
std::optional<PlainStringList> plainStringList(std::string_view text)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    skipBlanks();
    if (i == text.size() || text[i++] != '[')
        return std::nullopt;
    PlainStringList out;
    skipBlanks();
    // The empty list is handled apart because the loop demands a string after the bracket and
    // after each comma. So "[]" gives size 0, while a trailing comma as in ["a",] gives none.
    if (i < text.size() && text[i] == ']') {
        ++i;
    } else {
        for (;;) {
            skipBlanks();
            if (i == text.size() || text[i++] != '"')
                return std::nullopt;
            const std::size_t start = i;
            while (i < text.size() && text[i] != '"') {
                const auto c = static_cast<unsigned char>(text[i]);
                // Refusing the backslash is what lets a view stand for the string's content, since
                // an escape would have to be decoded into new storage. It also means the next
                // quote is certain to be the closing one.
                if (c < 0x20 || c >= 0x80 || c == '\\')
                    return std::nullopt;
                ++i;
            }
            if (i == text.size())
                return std::nullopt;
            // Tested before the store, so a string beyond the limit cannot write past the end of
            // items.
            if (out.size == kPlainListMax)
                return std::nullopt;
            out.items[out.size++] = text.substr(start, i - start);
            ++i;
            skipBlanks();
            if (i == text.size())
                return std::nullopt;
            if (text[i] == ']') {
                ++i;
                break;
            }
            if (text[i++] != ',')
                return std::nullopt;
        }
    }
    skipBlanks();
    if (i != text.size())
        return std::nullopt;
    return out;
}

std::optional<bj::value> parseJson(std::string_view text) noexcept
{
    try {
        boost::system::error_code ec;
        // With an error code, bad syntax, leftover text and too deep nesting are reported through
        // ec instead of an exception.
        bj::value v = bj::parse(bj::string_view(text.data(), text.size()), ec);
        if (ec)
            return std::nullopt;
        return v;
    } catch (...) { // allocation failure on hostile input: treat as unreadable
        return std::nullopt;
    }
}

std::optional<bj::value> parseJson(const QString& text) noexcept
{
    // The bytes need to live only during the parse, since the returned value holds its own copies
    // of the strings.
    const QByteArray utf8 = text.toUtf8();
    return parseJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace tarvi::json
