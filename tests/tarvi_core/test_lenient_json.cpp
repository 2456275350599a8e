// The lenient conversions every record reader relies on.
#include "json_fixture.h"
#include "models/kitchen_station.h"
#include "json/string_pool.h"

#include <QTest>
#include <QTimeZone>

using namespace tarvi::json;

// Runs the JSON and text conversions against tables of inputs, using Qt Test's pairing: a slot
// ending in _data fills a table, then the slot of the same name runs once per row and fetches the
// columns by name. Refusal shows up in two ways: the text parsers and lenient readers return an
// empty optional, while the strict readers throw MalformedRecord. The last slots have no table;
// they build small documents in place to check key lookup, string sharing and enum reading.
class TestLenientJson : public QObject {
    Q_OBJECT

private slots:
    void textFormOfValues_data()
    {
        // Column names and types must match the QFETCH calls in textFormOfValues: Qt resolves them
        // at run time, so a mismatch stops the test instead of failing to compile.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // A top-level string comes out without its quotes and with its blanks untouched; trimming
        // is left to the callers.
        QTest::newRow("string as is") << QByteArray(R"("  Froid ")") << "  Froid ";
        QTest::newRow("integer") << QByteArray("12") << "12";
        QTest::newRow("negative integer") << QByteArray("-7") << "-7";
        // This is 2^64 - 1, beyond the signed 64-bit range, so it needs the unsigned path; read as
        // signed it would print as -1.
        QTest::newRow("big unsigned") << QByteArray("18446744073709551615") << "18446744073709551615";
        // The point is kept so that 5.0 and 5 stay distinguishable in text form.
        QTest::newRow("whole real keeps point") << QByteArray("5.0") << "5.0";
        QTest::newRow("real") << QByteArray("12.5") << "12.5";
        // The shortest digits that read back to the same double are expected, not the longer
        // expansion of its binary value.
        QTest::newRow("shortest round trip") << QByteArray("0.1") << "0.1";
        // This row and the next three pin where the notation changes: 123456789012.0 and 0.000001
        // are written out, 1e21 and 1.5e-7 use an exponent. A positive exponent gains a plus sign,
        // so 1e21 becomes 1e+21.
        QTest::newRow("large real positional") << QByteArray("123456789012.0") << "123456789012.0";
        QTest::newRow("1e21 exponential") << QByteArray("1e21") << "1e+21";
        QTest::newRow("small real") << QByteArray("0.000001") << "0.000001";
        QTest::newRow("tiny real exponential") << QByteArray("1.5e-7") << "1.5e-7";
        QTest::newRow("negative real") << QByteArray("-3.25") << "-3.25";
        QTest::newRow("true") << QByteArray("true") << "true";
        QTest::newRow("false") << QByteArray("false") << "false";
        // Inside a container strings keep their quotes and escapes, unlike a string at top level.
        // Having b before a shows that members are not sorted.
        QTest::newRow("object compact, key order kept")
            << QByteArray("{ \"b\" : 1, \"a\" : [ 2.0, \"x\\\"y\" ] }") << "{\"b\":1,\"a\":[2.0,\"x\\\"y\"]}";
        QTest::newRow("unicode kept") << QByteArray(R"("Crème brûlée")") << "Crème brûlée";
    }

    void textFormOfValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(textForm(jsonValue(json.constData())), expected);
    }

    void serializeKeepsIntegerAndRealApart()
    {
        // (moc cannot read raw strings holding a backslash, hence the escaped literals)
        const auto v = jsonValue("{\"z\":5,\"y\":5.0,\"x\":null,\"w\":\"\\n\\u0001\"}");
        // The null member is written out, not dropped, and control characters are escaped again:
        // the newline in its short form, U+0001 as four hex digits.
        QCOMPARE(serialize(v), std::string("{\"z\":5,\"y\":5.0,\"x\":null,\"w\":\"\\n\\u0001\"}"));
        // Reading the output again shows why the point matters: had y been written as 5, it would
        // come back as int64 and the last check would fail.
        const auto back = parseJson(serialize(v));
        // QVERIFY leaves the slot on failure, which protects the dereferences below.
        QVERIFY(back);
        QVERIFY(back->at("z").is_int64());
        QVERIFY(back->at("y").is_double());
    }

    void parseJsonRefusesGarbage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("truncated") << QByteArray(R"({"a":)");
        // A document must be complete and fill the whole input; here the value is missing, and in
        // the next row a valid list is followed by more text.
        QTest::newRow("trailing garbage") << QByteArray("[1] x");
        // The quotes are balanced, but the bytes FF and FE cannot occur in UTF-8, so syntax alone
        // would not reveal the problem.
        QTest::newRow("invalid utf-8") << QByteArray("\"\xff\xfe\"");
        // 200 opening brackets with nothing closing them; the outcome has to be a plain refusal,
        // not an escaping exception or exhausted stack.
        QTest::newRow("too deep") << QByteArray(200, '[');
    }

    void parseJsonRefusesGarbage()
    {
        QFETCH(QByteArray, text);
        // The length is passed explicitly, so the parser sees exactly the bytes of the row,
        // including the empty one.
        QVERIFY(!parseJson(std::string_view(text.constData(), std::size_t(text.size()))));
    }

    void decimalIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // In refused rows this column is filler, because decimalIntegers compares it only when ok
        // is true.
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "8089" << true << qint64(8089);
        QTest::newRow("signs") << "-12" << true << qint64(-12);
        QTest::newRow("plus") << "+3" << true << qint64(3);
        // Whitespace on either side is skipped, line breaks included.
        QTest::newRow("blanks around") << " 42\n" << true << qint64(42);
        // The magnitude of the minimum is one more than the maximum, so gathering the digits in a
        // positive qint64 and negating at the end would overflow on this valid input.
        QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // One past the maximum: it is refused, neither wrapped nor clamped. Contrast strictInt,
        // which saturates.
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        // Integer text must consist of digits with an optional sign. Even a whole value such as
        // 5.0 is refused, not converted.
        QTest::newRow("real text") << "5.0" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("hex") << "0x10" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        // Unicode classes these characters as decimal digits, so a check based on QChar::isDigit
        // would let them through; ASCII digits are required.
        QTest::newRow("arabic digits") << "١٢" << false << qint64(0);
    }

    void decimalIntegers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        const auto v = parseDecimalInt(QStringView(text));
        // Presence is compared first, so that an unexpected refusal ends the slot before the
        // optional is dereferenced.
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, expected);
    }

    void reals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        // Unlike the integer parser, which refuses 5.0, this one takes both notations.
        QTest::newRow("integer text") << "4" << true << 4.0;
        QTest::newRow("blanks") << " 5.5 " << true << 5.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("negative") << "-0.25" << true << -0.25;
        // The decimal separator is a point whatever the user's locale, so a comma is an error and
        // does not cut the number to 12.
        QTest::newRow("comma decimal") << "12,5" << false << 0.0;
        // Common number parsers accept these words; here they are refused, along with Infinity, so
        // that prices and quantities cannot become non-finite.
        QTest::newRow("nan refused") << "nan" << false << 0.0;
        QTest::newRow("infinity refused") << "Infinity" << false << 0.0;
        // The largest double is about 1.8e308; the result is a refusal, not infinity.
        QTest::newRow("overflow refused") << "1e400" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void reals()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const auto v = parseReal(QStringView(text));
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, expected);
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("expected");
        const QDate may1(2024, 5, 1);
        // Text without a zone is taken as local time; a Z or an offset gives a UTC value instead.
        QTest::newRow("T, local") << "2024-05-01T12:30:00" << true << QDateTime(may1, QTime(12, 30), Qt::LocalTime);
        QTest::newRow("blank separator") << "2024-05-01 12:30:00" << true
                                         << QDateTime(may1, QTime(12, 30), Qt::LocalTime);
        // The digits are a decimal fraction, not a count of milliseconds: .25 means 250 ms, not
        // 25.
        QTest::newRow("fraction") << "2024-05-01T12:30:00.25" << true
                                  << QDateTime(may1, QTime(12, 30, 0, 250), Qt::LocalTime);
        // QDateTime resolves milliseconds, so 123456 microseconds keep their first three digits,
        // 123.
        QTest::newRow("microseconds truncated")
            << "2024-05-01T12:30:00.123456" << true << QDateTime(may1, QTime(12, 30, 0, 123), Qt::LocalTime);
        QTest::newRow("Z") << "2024-05-01T12:30:00Z" << true << QDateTime(may1, QTime(12, 30), Qt::UTC);
        // The offset is subtracted to reach UTC: 12:30 at +02:00 is 10:30, and in the next row
        // 12:30 at -01:30 is 14:00.
        QTest::newRow("offset") << "2024-05-01T12:30:00+02:00" << true << QDateTime(may1, QTime(10, 30), Qt::UTC);
        QTest::newRow("offset without colon")
            << "2024-05-01T12:30:00-0130" << true << QDateTime(may1, QTime(14, 0), Qt::UTC);
        QTest::newRow("minutes only") << "2024-05-01T12:30" << true << QDateTime(may1, QTime(12, 30), Qt::LocalTime);
        // A missing time means local midnight.
        QTest::newRow("date only") << "2024-05-01" << true << QDateTime(may1, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("basic format") << "20240501T123000" << true << QDateTime(may1, QTime(12, 30), Qt::LocalTime);
        QTest::newRow("month 13") << "2024-13-01T10:00:00" << false << QDateTime();
        // February 2024 has 29 days, so the 30th is refused instead of rolling over to March 1.
        QTest::newRow("February 30") << "2024-02-30T10:00:00" << false << QDateTime();
        QTest::newRow("hour 25") << "2024-05-01T25:00:00" << false << QDateTime();
        QTest::newRow("trailing text") << "2024-05-01T12:30:00 tomorrow" << false << QDateTime();
        QTest::newRow("not a date") << "hier" << false << QDateTime();
        QTest::newRow("empty") << "" << false << QDateTime();
        // Once the point is there, at least one digit must follow, even though the fraction as a
        // whole is optional.
        QTest::newRow("dangling fraction point") << "2024-05-01T12:30:00." << false << QDateTime();
    }

    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDateTime, expected);
        const auto dt = parseIsoDateTime(QStringView(text));
        QCOMPARE(dt.has_value(), ok);
        if (ok) {
            QCOMPARE(*dt, expected);
            // QDateTime equality compares instants, so a local value and a UTC value can be equal,
            // as on a machine set to UTC. The time spec therefore needs a check of its own.
            QCOMPARE(dt->timeSpec(), expected.timeSpec());
        }
    }

    void isoTextRoundTrips()
    {
        // Small numbers test the zero padding: 42 ms must be written as .042, since .42 would read
        // back as 420 ms. Running both specs shows that the text also carries the zone.
        for (const QDateTime& dt : {QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7, 42), Qt::LocalTime),
                 QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7, 42), Qt::UTC)}) {
            const auto back = parseIsoDateTime(QStringView(isoDateTimeText(dt)));
            QVERIFY(back);
            QCOMPARE(*back, dt);
            QCOMPARE(back->timeSpec(), dt.timeSpec());
        }
    }

    void flagsAndConfigFlags_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Three readings of one value: flag is strict about what counts as true, while configFlag
        // understands more forms and returns its default for the rest. A row where the two config
        // columns differ is one where the default decided.
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("configWithFalseDefault");
        QTest::addColumn<bool>("configWithTrueDefault");
        QTest::newRow("true") << QByteArray("true") << true << true << true;
        QTest::newRow("false") << QByteArray("false") << false << false << false;
        QTest::newRow("1") << QByteArray("1") << true << true << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true << true << true;
        // The readers part ways here: flag wants the number 1, while configFlag also takes 2 as
        // on.
        QTest::newRow("2") << QByteArray("2") << false << true << true;
        QTest::newRow("0") << QByteArray("0") << false << false << false;
        QTest::newRow("text 1") << QByteArray(R"("1")") << false << true << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << false << true << true;
        // Config text is matched after trimming and without regard to case.
        QTest::newRow("text FALSE padded") << QByteArray(R"(" FALSE ")") << false << false << false;
        // The word is not recognised, so the default decides, as it does for null and for a list.
        QTest::newRow("text no") << QByteArray(R"("no")") << false << false << true;
        QTest::newRow("null") << QByteArray("null") << false << false << true;
        QTest::newRow("list") << QByteArray("[1]") << false << false << true;
    }

    void flagsAndConfigFlags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, flag);
        QFETCH(bool, configWithFalseDefault);
        QFETCH(bool, configWithTrueDefault);
        const auto o = jsonObject(("{\"k\":" + json + "}").constData());
        // The qualified name is required: QFETCH declares a local bool called flag, which hides
        // the function.
        QCOMPARE(tarvi::json::flag(o, "k"), flag);
        QCOMPARE(configFlag(field(o, "k"), false), configWithFalseDefault);
        QCOMPARE(configFlag(field(o, "k"), true), configWithTrueDefault);
    }

    void strictNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        // The runner passes -1 as default, so -1 in these two rows shows that an absent key and an
        // explicit null both yield the default without throwing.
        QTest::newRow("absent") << QByteArray("{}") << false << qint64(-1) << -1.0;
        QTest::newRow("null") << QByteArray(R"({"k":null})") << false << qint64(-1) << -1.0;
        QTest::newRow("integer") << QByteArray(R"({"k":3})") << false << qint64(3) << 3.0;
        // Truncation drops the fraction: -2.9 gives -2, where rounding down would give -3.
        QTest::newRow("real truncated toward zero") << QByteArray(R"({"k":-2.9})") << false << qint64(-2) << -2.9;
        // Converting an out-of-range double to an integer is undefined in C++, so the value has to
        // be clamped before the cast.
        QTest::newRow("huge real saturates")
            << QByteArray(R"({"k":1e300})") << false << std::numeric_limits<qint64>::max() << 1e300;
        // As an integer this clamps to the qint64 maximum; as a real it becomes the nearest
        // double.
        QTest::newRow("huge unsigned saturates") << QByteArray(R"({"k":18446744073709551615})") << false
                                                 << std::numeric_limits<qint64>::max() << 18446744073709551615.0;
        QTest::newRow("text") << QByteArray(R"({"k":"2"})") << true << qint64(0) << 0.0;
        QTest::newRow("boolean") << QByteArray(R"({"k":true})") << true << qint64(0) << 0.0;
        QTest::newRow("list") << QByteArray(R"({"k":[]})") << true << qint64(0) << 0.0;
    }

    void strictNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, malformed);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        const auto o = jsonObject(json.constData());
        // Both readers must agree on what is malformed. This is settled first because the value
        // checks below call them without a catch.
        QCOMPARE(throwsMalformed([&] { strictInt(o, "k", -1); }), malformed);
        QCOMPARE(throwsMalformed([&] { strictReal(o, "k", -1.0); }), malformed);
        if (!malformed) {
            QCOMPARE(strictInt(o, "k", -1), integer);
            QCOMPARE(strictReal(o, "k", -1.0), real);
        }
    }

    void malformedNamesTheKey()
    {
        try {
            strictInt(jsonObject(R"({"guest_count":"2"})"), "guest_count", 0);
            // Reached when strictInt returns normally; without it a missing exception would pass
            // unnoticed.
            QFAIL("expected MalformedRecord");
        } catch (const MalformedRecord& e) {
            QCOMPARE(e.key(), std::string("guest_count"));
            // The key must also appear in the message, so that a log line alone identifies the
            // field.
            QVERIFY(QByteArray(e.what()).contains("guest_count"));
        }
    }

    void lenientIntegersAndReals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<std::optional<double>>("real");
        QTest::newRow("integer") << QByteArray("12") << std::optional<qint64>(12) << std::optional<double>(12.0);
        QTest::newRow("integer text") << QByteArray(R"("12")") << std::optional<qint64>(12)
                                      << std::optional<double>(12.0);
        // lenientInt gives nothing for 5.0, although strictInt would truncate a real; lenientReal
        // accepts it.
        QTest::newRow("whole real") << QByteArray("5.0") << std::optional<qint64>() << std::optional<double>(5.0);
        QTest::newRow("real text") << QByteArray(R"("5.5")") << std::optional<qint64>() << std::optional<double>(5.5);
        QTest::newRow("letters") << QByteArray(R"("x")") << std::optional<qint64>() << std::optional<double>();
        // A wrong kind yields an empty optional here, where the strict readers throw.
        QTest::newRow("boolean") << QByteArray("true") << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>() << std::optional<double>();
    }

    void lenientIntegersAndReals()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(std::optional<double>, real);
        const auto o = jsonObject(("{\"k\":" + json + "}").constData());
        QCOMPARE(lenientInt(o, "k"), integer);
        QCOMPARE(lenientReal(o, "k"), real);
    }

    void plainStringLists_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("two texts") << QByteArray(R"(["Sans oignon","Bien cuit"])") << true
                                   << QStringList {"Sans oignon", "Bien cuit"};
        QTest::newRow("blanks") << QByteArray(R"( [ "a" , "b" ] )") << true << QStringList {"a", "b"};
        QTest::newRow("empty list") << QByteArray("[ ]") << true << QStringList {};
        // One empty element, to be told apart from the empty list above.
        QTest::newRow("empty text element") << QByteArray(R"([""])") << true << QStringList {""};
        // Everything else goes to the full parser.
        QTest::newRow("number") << QByteArray(R"(["a",2])") << false << QStringList {};
        QTest::newRow("escape") << QByteArray("[\"a\\\"b\"]") << false << QStringList {};
        QTest::newRow("non-ASCII") << QByteArray(R"(["Crème"])") << false << QStringList {};
        QTest::newRow("trailing comma") << QByteArray(R"(["a",])") << false << QStringList {};
        QTest::newRow("unterminated") << QByteArray(R"(["a")") << false << QStringList {};
        QTest::newRow("trailing text") << QByteArray(R"(["a"] x)") << false << QStringList {};
        QTest::newRow("not a list") << QByteArray(R"("a")") << false << QStringList {};
        // 32 repeated elements plus the last one make 33, more than the quick path accepts.
        QTest::newRow("too many") << QByteArray("[" + QByteArray("\"x\",").repeated(32) + "\"x\"]") << false
                                  << QStringList {};
    }

    void plainStringLists()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, plain);
        QFETCH(QStringList, items);
        const auto list = plainStringList(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(list.has_value(), plain);
        if (!list)
            return;
        QStringList got;
        // The bound is the reported size, so just the elements that were read are visited. Latin-1
        // decoding is enough because non-ASCII text has already been refused.
        for (std::size_t i = 0; i < list->size; ++i)
            got << QString::fromLatin1(list->items[i].data(), qsizetype(list->items[i].size()));
        QCOMPARE(got, items);
    }

    void fieldsFindKeysInAnyOrder()
    {
        static constexpr std::array<std::string_view, 3> keys {"a", "bb", "ccc"};
        // The document order differs from that of keys, and results are indexed by keys. The
        // unlisted ccd has the length and first two letters of ccc, so a partial comparison would
        // pick up 4 instead of 3.
        const auto o = jsonObject(R"({"ccc":3,"x":0,"a":null,"bb":"two","ccd":4})");
        const Fields f(o, keys);
        QVERIFY(!f[0]); // null counts as absent
        QCOMPARE(textForm(*f[1]), QString("two"));
        QCOMPARE(f[2]->as_int64(), 3);
        QCOMPARE(f.key(2), std::string_view("ccc"));
        // Both names have 16 characters and differ in the last one alone, so the comparison must
        // run to the end.
        const auto longKeys = jsonObject(R"({"kitchen_order_id":"k","kitchen_order_ix":"wrong"})");
        static constexpr std::array<std::string_view, 1> one {"kitchen_order_id"};
        QCOMPARE(textForm(*Fields(longKeys, one)[0]), QString("k"));
    }

    void poolSharesTextsAndOutlivesDocuments()
    {
        // Declared first and so destroyed last: the pool stays open for all the lookups below.
        const StringPoolScope scope;
        QString first;
        {
            const auto doc = jsonValue(R"(["Tajine","Tajine"])");
            first = sharedText(&doc.as_array()[0]);
            // isSharedWith tests for one common buffer; equal contents in two separate strings
            // would not pass.
            QVERIFY(first.isSharedWith(sharedText(&doc.as_array()[1])));
        }
        // The document is gone; the pool kept its own copy of the key.
        const auto other = jsonValue(R"("Tajine")");
        QVERIFY(first.isSharedWith(sharedText(&other)));
        // A null pointer stands for an absent value and gives the fallback text.
        QCOMPARE(sharedText(nullptr, "x"), QString("x"));
    }

    void rememberedEnumsKeepTheirReader()
    {
        const auto blank = jsonValue(R"("  ")");
        // The two readers map the same blank text to different stations, so a result remembered by
        // text alone would be wrong for the second. The third call checks that the second did not
        // displace the first reader's answer.
        QCOMPARE(enumFrom(&blank, KitchenStation::fromString), KitchenStation::hotKitchen);
        QCOMPARE(enumFrom(&blank, KitchenStation::fromDefaultSetting), KitchenStation::all);
        QCOMPARE(enumFrom(&blank, KitchenStation::fromString), KitchenStation::hotKitchen);
        // Text with a non-ASCII letter must pass through the same route; fromString gives the
        // station it also gives for blank text.
        const auto accented = jsonValue(R"("Pâtisserie")");
        QCOMPARE(enumFrom(&accented, KitchenStation::fromString), KitchenStation::hotKitchen);
    }
};

// Provides a main with QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestLenientJson)
#include "test_lenient_json.moc"
