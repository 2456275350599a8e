// ISO 8601 date-times as the master writes them ("2024-05-01T12:30:00", "2024-05-01 12:30:00.250Z",
// "2024-05-01T12:30:00+01:00"). Hand-written because tickets carry one or more per line and the
// snapshot holds thousands of them.
#include "json/lenient.h"

namespace tarvi::json {

namespace {

// Walks the text from left to right without copying it, so the viewed text must outlive the
// cursor. A failed digits() or digitRun() does not step back over what it consumed; the parser
// gives up at that point instead of trying another form.
class Cursor {
public:
    explicit Cursor(std::string_view s)
        : _s(s)
    {
    }

    bool atEnd() const { return _pos == _s.size(); }
    // The '\0' given at the end equals no digit or separator the parser asks for, so callers need
    // no length check of their own.
    char peek() const { return atEnd() ? '\0' : _s[_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++_pos;
        return true;
    }
    bool digit() const { return peek() >= '0' && peek() <= '9'; }
    // Exactly `count` digits.
    std::optional<int> digits(int count)
    {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            if (!digit())
                return std::nullopt;
            v = v * 10 + (_s[_pos++] - '0');
        }
        return v;
    }
    // A run of digits of length min..max.
    std::optional<int> digitRun(int min, int max)
    {
        int v = 0;
        int n = 0;
        while (digit() && n < max) {
            v = v * 10 + (_s[_pos++] - '0');
            ++n;
        }
        // A digit still waiting after max were read means the run is too long: with 4 to 6
        // allowed, "1234567" fails instead of leaving "7" for the month.
        if (n < min || digit())
            return std::nullopt;
        return v;
    }

private:
    std::string_view _s;
    std::size_t _pos = 0;
};

} // namespace

std::optional<QDateTime> parseIsoDateTime(std::string_view text)
{
    Cursor c(text);
    const bool negativeYear = c.take('-');
    const bool signedYear = negativeYear || c.take('+');
    // A signed year takes four to six digits, an unsigned one exactly four. Since a signed run may
    // not be followed by another digit, only the dashed form works with a sign.
    const auto year = signedYear ? c.digitRun(4, 6) : c.digits(4);
    if (!year)
        return std::nullopt;
    // The first dash fixes the form: "2024-05-01" must have the second one too, "20240501" must
    // have none, and "202405-01" fails when the day is read.
    const bool dashes = c.take('-');
    const auto month = c.digits(2);
    if (!month || (dashes && !c.take('-')))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    std::optional<int> offsetSeconds;
    // A date alone becomes midnight local time. Minutes and seconds may be left out from the
    // right, and colons are optional, so "T12", "T1230" and "T12:30:00" are all read.
    if (c.take('T') || c.take('t') || c.take(' ')) {
        const auto h = c.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        if (c.take(':') || c.digit()) {
            const auto m = c.digits(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            if (c.take(':') || c.digit()) {
                const auto s = c.digits(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (c.take('.') || c.take(',')) {
                    // The scale goes 100, 10, 1, 0, so ".25" gives 250, while ".123456" gives 123:
                    // later digits are consumed but add nothing.
                    int scale = 100;
                    bool any = false;
                    while (c.digit()) {
                        const int d = c.peek() - '0';
                        c.take(c.peek());
                        msec += d * scale;
                        scale /= 10;
                        any = true;
                    }
                    if (!any)
                        return std::nullopt;
                }
            }
        }
        c.take(' ');
        if (c.take('Z') || c.take('z')) {
            offsetSeconds = 0;
        } else if (c.peek() == '+' || c.peek() == '-') {
            const int sign = c.peek() == '-' ? -1 : 1;
            c.take(c.peek());
            const auto oh = c.digits(2);
            if (!oh || *oh > 23)
                return std::nullopt;
            int om = 0;
            if (c.take(':') || c.digit()) {
                const auto m = c.digits(2);
                if (!m || *m > 59)
                    return std::nullopt;
                om = *m;
            }
            // "+01:30" gives 5400 and "-01:00" gives -3600.
            offsetSeconds = sign * (*oh * 3600 + om * 60);
        }
    }
    if (!c.atEnd())
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // QDate refuses days such as 30 February, and also year 0, which it does not have.
    const QDate date(negativeYear ? -*year : *year, *month, *day);
    if (!date.isValid() || *month < 1 || *month > 12)
        return std::nullopt;
    const QTime time(hour, minute, second, msec);
    QDateTime result;
    // The offset is subtracted to reach UTC: 12:30:00+01:00 becomes 11:30:00Z. The date may change
    // with it.
    if (offsetSeconds)
        result = QDateTime(date, time, Qt::UTC).addSecs(-*offsetSeconds);
    else
        result = QDateTime(date, time, Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // The array must live until the call returns, because the cursor views its bytes.
    const QByteArray utf8 = text.toUtf8();
    return parseIsoDateTime(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString isoDateTimeText(const QDateTime& dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

QString localDateTimeText(const QDateTime& dt)
{
    // The conversion comes first because the pattern carries no zone; a UTC time formatted
    // directly would read as a different moment.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace tarvi::json
