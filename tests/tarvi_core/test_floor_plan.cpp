// Floor plan and play sessions: lenient reading, alias tables, identity, writers.
#include "json_fixture.h"
#include "models/enum_alias.h"
#include "models/restaurant/billiard_model.h"
#include "models/restaurant/floor_plan_model.h"

#include <QSet>
#include <QTest>

#include <limits>

namespace {

// The result points into the caller's string, so that string must outlive it. An absent text stays
// nullopt and an empty one becomes a present, empty view, which keeps the "absent" and "empty"
// rows distinct.
std::optional<QStringView> view(const std::optional<QString>& text)
{
    return text ? std::optional<QStringView>(*text) : std::nullopt;
}

// The diagnostic text of what the named enumeration's alias reader makes of `text`.
QString readAlias(const QString& enumName, std::optional<QStringView> text)
{
    // Each branch turns a differently typed enumeration value into text such as
    // "TableStatus.free". That common form lets one data table and one comparison serve all the
    // enumerations.
    if (enumName == u"TableStatus")
        return enumText(TableStatus::fromString(text));
    if (enumName == u"TableShape")
        return enumText(TableShape::fromString(text));
    if (enumName == u"TableKind")
        return enumText(TableKind::fromString(text));
    if (enumName == u"BilliardBillingMode")
        return enumText(BilliardBillingMode::fromString(text));
    if (enumName == u"BilliardSessionStatus")
        return enumText(BilliardSessionStatus::fromString(text));
    if (enumName == u"BilliardRelayType")
        return enumText(BilliardRelayType::fromString(text));
    if (enumName == u"BilliardRelayTriggerMode")
        return enumText(BilliardRelayTriggerMode::fromString(text));
    // A misspelt enumeration name in the table aborts the whole run instead of failing one row.
    // qFatal does not return, so no value is needed after it.
    qFatal("unknown enumeration %s", qPrintable(enumName));
}

// Every member's name, as the writers put it on the wire, reads back as that member.
template<typename E> void verifyMemberNamesReadBack(E (*fromString)(std::optional<QStringView>))
{
    // The members come from Qt's meta-object data, so a member added later is checked without
    // touching this test. The enumeration must be registered with Q_ENUM or Q_ENUM_NS for this to
    // compile.
    const QMetaEnum me = QMetaEnum::fromType<E>();
    for (int i = 0; i < me.keyCount(); ++i) {
        // value(i) gives the number of the i-th key. The index itself would be wrong for an
        // enumeration whose numbers do not run from 0.
        const auto value = E(me.value(i));
        // QCOMPARE returns from this helper only. A mismatch ends the loop for this enumeration
        // and marks the test as failed, but the caller still goes on to the next enumeration.
        QCOMPARE(enumText(fromString(memberName(value))), enumText(value));
    }
}

// A written map as the master would serve it: compact JSON text, parsed again.
boost::json::object throughText(const boost::json::object& map)
{
    // Going through text makes the reader meet the number kinds the parser produces, for example
    // 1200.0 as a real and 4 as an integer, rather than the values the writer put in memory.
    const auto v = tarvi::json::parseJson(tarvi::json::serialize(map));
    // The QVERIFY macros return without a value, so they cannot be used in a function that returns
    // an object. Aborting takes their place.
    if (!v || !v->is_object())
        qFatal("writer produced no JSON object");
    return v->get_object();
}

} // namespace

// The data-driven tests pair an X_data() table with an X() body that QtTest runs once per row.
// Readers are checked first by alias, then by whole record, and writers by comparing exact JSON
// text and reading it back through throughText(). No state is kept between tests.
class TestFloorPlan : public QObject {
    Q_OBJECT

private slots:
    void aliases_data()
    {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        // The member each reader falls back to. Every entry yields three rows, for absent, unknown
        // and empty text, so these seven entries give 21 rows, all of which must end at the same
        // member.
        const char* const defaults[][2] = {
            {"TableStatus", "free"},
            {"TableShape", "square"},
            {"TableKind", "dining"},
            {"BilliardBillingMode", "hourly"},
            {"BilliardSessionStatus", "active"},
            {"BilliardRelayType", "none"},
            {"BilliardRelayTriggerMode", "lampOnOff"},
        };
        for (const auto& [name, member] : defaults) {
            const QString expected = QString(name) + u'.' + member;
            QTest::addRow("%s absent", name) << QString(name) << std::optional<QString>() << expected;
            QTest::addRow("%s unknown", name) << QString(name) << std::optional<QString>("nimporte") << expected;
            QTest::addRow("%s empty", name) << QString(name) << std::optional<QString>("") << expected;
        }
        // Case is ignored for all the enumerations that have a mixed-case row, but blanks are not
        // treated alike. TableStatus and TableShape match the text as it stands, so " occupied"
        // gives free and "round " gives square. TableKind, BilliardBillingMode,
        // BilliardSessionStatus and BilliardRelayType trim first, so "  billard  " gives
        // billiardPool. Matching is on the whole text: "https" is not "http" and gives none.
        const char* const rows[][3] = {
            {"TableStatus", "occupied", "occupied"},
            {"TableStatus", "Occupee", "occupied"},
            {"TableStatus", "kitchenSent", "kitchenSent"},
            {"TableStatus", "kitchen_sent", "kitchenSent"},
            {"TableStatus", "EnCuisine", "kitchenSent"},
            {"TableStatus", "billrequested", "billRequested"},
            {"TableStatus", "bill_requested", "billRequested"},
            {"TableStatus", "ADDITION", "billRequested"},
            {"TableStatus", "paidCleaning", "paidCleaning"},
            {"TableStatus", "cleaning", "paidCleaning"},
            {"TableStatus", " occupied", "free"},
            {"TableStatus", "occupée", "free"},
            {"TableShape", "round", "round"},
            {"TableShape", "ronde", "round"},
            {"TableShape", "Rectangle", "rectangle"},
            {"TableShape", "rectangulaire", "rectangle"},
            {"TableShape", "booth", "booth"},
            {"TableShape", "Banquette", "booth"},
            {"TableShape", "round ", "square"},
            {"TableKind", "billiardPool", "billiardPool"},
            {"TableKind", "billiard_pool", "billiardPool"},
            {"TableKind", "billiard", "billiardPool"},
            {"TableKind", "  billard  ", "billiardPool"},
            {"TableKind", "POOL", "billiardPool"},
            {"TableKind", "snooker", "snooker"},
            {"TableKind", "consoleVip", "consoleVip"},
            {"TableKind", "console_vip", "consoleVip"},
            {"TableKind", "PS5", "consoleVip"},
            {"TableKind", "vip", "consoleVip"},
            {"TableKind", "console", "consoleVip"},
            {"BilliardBillingMode", "perGame", "perGame"},
            {"BilliardBillingMode", "per_game", "perGame"},
            {"BilliardBillingMode", " Partie ", "perGame"},
            {"BilliardBillingMode", "game", "perGame"},
            {"BilliardBillingMode", "prepaid", "prepaid"},
            {"BilliardBillingMode", "Forfait", "prepaid"},
            {"BilliardBillingMode", "package", "prepaid"},
            {"BilliardSessionStatus", "paused", "paused"},
            {"BilliardSessionStatus", "billed", "billed"},
            {"BilliardSessionStatus", "paid", "billed"},
            {"BilliardSessionStatus", "Closed", "billed"},
            {"BilliardSessionStatus", "cancelled", "cancelled"},
            {"BilliardSessionStatus", " canceled", "cancelled"},
            {"BilliardRelayType", "shellyHttp", "shellyHttp"},
            {"BilliardRelayType", "shelly", "shellyHttp"},
            {"BilliardRelayType", "shelly_http", "shellyHttp"},
            {"BilliardRelayType", "modbusTcp", "modbusTcp"},
            {"BilliardRelayType", "Modbus", "modbusTcp"},
            {"BilliardRelayType", "modbus_tcp", "modbusTcp"},
            {"BilliardRelayType", "customHttp", "customHttp"},
            {"BilliardRelayType", "custom_http", "customHttp"},
            {"BilliardRelayType", " HTTP ", "customHttp"},
            {"BilliardRelayType", "https", "none"},
            {"BilliardRelayTriggerMode", "coinPulse", "coinPulse"},
            {"BilliardRelayTriggerMode", "coin_pulse", "coinPulse"},
            {"BilliardRelayTriggerMode", "pulse", "coinPulse"},
        };
        // The text is quoted in the row name so that leading and trailing blanks show in a failure
        // report, as in "TableShape 'round '".
        for (const auto& [name, text, member] : rows)
            QTest::addRow("%s '%s'", name, text)
                << QString(name) << std::optional<QString>(QString::fromUtf8(text)) << QString(name) + u'.' + member;
    }

    void aliases()
    {
        QFETCH(QString, enumName);
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        // The view refers to the local `text`, which lives until the end of this function and so
        // outlasts the call.
        QCOMPARE(readAlias(enumName, view(text)), expected);
    }

    // Passing the reader itself lets the compiler deduce the enumeration from its return type, so
    // the type and its reader cannot be mismatched.
    void memberNamesReadBack()
    {
        verifyMemberNamesReadBack(TableStatus::fromString);
        verifyMemberNamesReadBack(TableShape::fromString);
        verifyMemberNamesReadBack(TableKind::fromString);
        verifyMemberNamesReadBack(BilliardBillingMode::fromString);
        verifyMemberNamesReadBack(BilliardSessionStatus::fromString);
        verifyMemberNamesReadBack(BilliardRelayType::fromString);
        verifyMemberNamesReadBack(BilliardRelayTriggerMode::fromString);
    }

    // The comparisons are on serialized text, so key order, number kinds and explicit nulls all
    // count. Writing 1200 instead of 1200.0, or leaving out a null key, fails the test.
    void defaultsWrittenInFieldOrder()
    {
        // What the readers give for missing keys, written back with member names and nulls.
        QCOMPARE(tarvi::json::serializeToQString(Floor::fromMap(jsonObject("{}")).toMap()),
            QString(R"({"id":"","name":"Salle","order_index":0,"grid_width":1200.0,)"
                    R"("grid_height":800.0,"color_hex":null,"is_active":1})"));
        // Only the id is given, so every other value in the expected text comes from the reader's
        // own defaults, such as 4 seats and an hourly rate of 60.0.
        const auto t = RestaurantTable::fromMap(jsonObject(R"({"id":"t1"})"));
        QCOMPARE(tarvi::json::serializeToQString(t.toMap()),
            QString(R"({"id":"t1","floor_id":"","number_or_name":"T1","seats":4,"shape":"square",)"
                    R"("pos_x":100.0,"pos_y":100.0,"width":110.0,"height":110.0,"status":"free",)"
                    R"("active_order_id":null,"active_order_number":null,"waiter_name":null,)"
                    R"("active_waiter_id":null,"assigned_waiter_id":null,"assigned_waiter_name":null,)"
                    R"("seated_at":null,"total_amount":0.0,"guest_count":0,"notes":null,)"
                    R"("table_kind":"dining","billiard_billing_mode":"hourly","hourly_rate":60.0,)"
                    R"("night_hourly_rate":0.0,"per_game_rate":10.0,"relay_type":"none","relay_host":null,)"
                    R"("relay_channel":1,"relay_trigger_mode":"lampOnOff"})"));
    }

    void tableReadsLenientlyAndRoundTrips()
    {
        // Many values arrive in a form the writer would not use: the id is a number, seats is a
        // real, a waiter id is text, and the enumerations are given by alias. That way the
        // expected text shows the conversion and not just a copy of the input.
        const auto t = RestaurantTable::fromMap(jsonObject(R"({
            "id": 7, "floor_id": "f1", "number_or_name": 12, "seats": 6.9, "shape": "ronde",
            "pos_x": 250, "pos_y": 80.5, "width": 150, "height": 90.25, "status": "addition",
            "active_order_id": "ko-9", "active_order_number": 102, "waiter_name": "Nadia",
            "active_waiter_id": 3, "assigned_waiter_id": "4", "assigned_waiter_name": "Ali",
            "seated_at": "2024-05-01T12:30:00Z", "total_amount": 318, "guest_count": 3,
            "notes": "Anniversaire", "table_kind": " snooker", "billiard_billing_mode": "forfait",
            "hourly_rate": 70, "night_hourly_rate": 90.5, "per_game_rate": 12,
            "relay_type": "shelly", "relay_host": "10.0.0.20", "relay_channel": 2,
            "relay_trigger_mode": "pulse"
        })"));
        // Every key read (text forms, truncated integers, aliases), written back in field order.
        const auto map = t.toMap();
        // Traced through: 7 becomes "7", 6.9 seats become 6, the waiter id "4" becomes 4, 250
        // becomes 250.0 and " snooker" loses its blank. The time keeps its Z and gains
        // milliseconds.
        QCOMPARE(tarvi::json::serializeToQString(map),
            QString(R"({"id":"7","floor_id":"f1","number_or_name":"12","seats":6,"shape":"round",)"
                    R"("pos_x":250.0,"pos_y":80.5,"width":150.0,"height":90.25,"status":"billRequested",)"
                    R"("active_order_id":"ko-9","active_order_number":"102","waiter_name":"Nadia",)"
                    R"("active_waiter_id":3,"assigned_waiter_id":4,"assigned_waiter_name":"Ali",)"
                    R"("seated_at":"2024-05-01T12:30:00.000Z","total_amount":318.0,"guest_count":3,)"
                    R"("notes":"Anniversaire","table_kind":"snooker","billiard_billing_mode":"prepaid",)"
                    R"("hourly_rate":70.0,"night_hourly_rate":90.5,"per_game_rate":12.0,)"
                    R"("relay_type":"shellyHttp","relay_host":"10.0.0.20","relay_channel":2,)"
                    R"("relay_trigger_mode":"coinPulse"})"));
        QCOMPARE(RestaurantTable::fromMap(throughText(map)), t);
        // A table built without any map must survive the trip as well, which requires the reader
        // to take the nulls the writer puts out for unset fields.
        QCOMPARE(RestaurantTable::fromMap(throughText(RestaurantTable().toMap())), RestaurantTable());
    }

    // Waiter ids are more tolerant than the other numeric fields: they accept text, and what
    // cannot be read becomes absent instead of malformed. Compare the "table seats text" row of
    // wrongKindsAreMalformed_data(), where text is an error.
    void waiterIds_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("integer") << QByteArray("12") << std::optional<qint64>(12);
        QTest::newRow("text") << QByteArray(R"("12")") << std::optional<qint64>(12);
        QTest::newRow("text with blanks") << QByteArray(R"(" -3 ")") << std::optional<qint64>(-3);
        QTest::newRow("real") << QByteArray("12.9") << std::optional<qint64>(12);
        QTest::newRow("not a number") << QByteArray(R"("x")") << std::optional<qint64>();
        // A real number is truncated, so 12.9 gives 12, but text must be a plain integer. "12.0"
        // is therefore absent although its value is whole.
        QTest::newRow("real as text") << QByteArray(R"("12.0")") << std::optional<qint64>();
        QTest::newRow("boolean") << QByteArray("true") << std::optional<qint64>();
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
    }

    void waiterIds()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, id);
        // The same value goes under both keys, so each row holds the two waiter fields to the same
        // rule.
        const QByteArray json = "{\"active_waiter_id\":" + value + ",\"assigned_waiter_id\":" + value + "}";
        const auto t = RestaurantTable::fromMap(jsonObject(json.constData()));
        QCOMPARE(t.activeWaiterId(), id);
        QCOMPARE(t.assignedWaiterId(), id);
    }

    // Converting a real outside the range of int is undefined in C++, so the reader has to clamp
    // before it converts. These rows pin the clamping at both ends.
    void integerFieldsSaturate_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seats");
        // Truncation gives 0, where rounding down would give -1.
        QTest::newRow("negative real truncates toward zero") << QByteArray("-0.5") << 0;
        // 3000000000 fits a 64-bit integer but exceeds the int maximum of 2147483647. It must stop
        // there and not wrap to a negative number.
        QTest::newRow("beyond int") << QByteArray("3000000000") << std::numeric_limits<int>::max();
        QTest::newRow("huge real") << QByteArray("-1e300") << std::numeric_limits<int>::min();
        // A double ends near 1.8e308, so 1e400 is read as infinity, which must still land on the
        // int maximum.
        QTest::newRow("overflowing real reads as infinity") << QByteArray("1e400") << std::numeric_limits<int>::max();
    }

    void integerFieldsSaturate()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, seats);
        const QByteArray json = "{\"seats\":" + value + ",\"games_count\":" + value + "}";
        QCOMPARE(RestaurantTable::fromMap(jsonObject(json.constData())).seats(), seats);
        QCOMPARE(BilliardSession::fromMap(jsonObject(json.constData())).gamesCount(), seats);
    }

    void seatedAtNotADateIsAbsent()
    {
        QVERIFY(!RestaurantTable::fromMap(jsonObject(R"({"seated_at":"hier soir"})")).seatedAt());
        // A day that does not exist is rejected, not moved on to 1 March.
        QVERIFY(!RestaurantTable::fromMap(jsonObject(R"({"seated_at":"2024-02-30T12:00:00"})")).seatedAt());
        // A blank instead of the T and missing seconds are both accepted. Without an offset the
        // time counts as local.
        QCOMPARE(RestaurantTable::fromMap(jsonObject(R"({"seated_at":"2024-05-01 12:30"})")).seatedAt(),
            std::optional(QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::LocalTime)));
    }

    void floors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("orderIndex");
        QTest::addColumn<bool>("active");
        QTest::newRow("empty") << QByteArray("{}") << QString("Salle") << 0 << true;
        QTest::newRow("inactive") << QByteArray(R"({"name":"Terrasse","is_active":0})") << QString("Terrasse") << 0
                                  << false;
        QTest::newRow("active 1") << QByteArray(R"({"is_active":1,"order_index":2.9})") << QString("Salle") << 2
                                  << true;
        // Only the integer 0 switches a floor off, so 2 counts as active just as 1 does.
        QTest::newRow("any other integer is active")
            << QByteArray(R"({"is_active":2})") << QString("Salle") << 0 << true;
        QTest::newRow("null is absent") << QByteArray(R"({"name":null,"is_active":null})") << QString("Salle") << 0
                                        << true;
        QTest::newRow("numeric name") << QByteArray(R"({"name":2})") << QString("2") << 0 << true;
        // Each key holds a value other than its default. The body compares just three fields
        // directly, so it is the round trip that would show another one being lost.
        QTest::newRow("every key") << QByteArray(
            R"({"id":"f2","name":"Mezzanine","order_index":3,)"
            R"("grid_width":900.5,"grid_height":600,"color_hex":"FF8800","is_active":0})")
                                   << QString("Mezzanine") << 3 << false;
    }

    void floors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(int, orderIndex);
        QFETCH(bool, active);
        const auto floor = Floor::fromMap(jsonObject(json.constData()));
        QCOMPARE(floor.name(), name);
        QCOMPARE(floor.orderIndex(), orderIndex);
        QCOMPARE(floor.isActive(), active);
        QCOMPARE(Floor::fromMap(throughText(floor.toMap())), floor);
    }

    // Defaults apply to missing or null keys, not to values of the wrong kind. A number given as
    // text, boolean, list or object makes the whole record malformed, even when the text holds a
    // readable number such as "4".
    void wrongKindsAreMalformed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("table seats text") << QString("table") << QByteArray(R"({"seats":"4"})");
        QTest::newRow("table pos_x text") << QString("table") << QByteArray(R"({"pos_x":"100"})");
        QTest::newRow("table total_amount object") << QString("table") << QByteArray(R"({"total_amount":{}})");
        QTest::newRow("table hourly_rate boolean") << QString("table") << QByteArray(R"({"hourly_rate":true})");
        QTest::newRow("table relay_channel text") << QString("table") << QByteArray(R"({"relay_channel":"1"})");
        QTest::newRow("floor grid_width text") << QString("floor") << QByteArray(R"({"grid_width":"1200"})");
        // is_active takes integers only: false, "0" and even 0.0 are refused. That is stricter
        // than order_index in floors_data(), where 2.9 is read as 2.
        QTest::newRow("floor is_active boolean") << QString("floor") << QByteArray(R"({"is_active":false})");
        QTest::newRow("floor is_active text") << QString("floor") << QByteArray(R"({"is_active":"0"})");
        QTest::newRow("floor is_active real") << QString("floor") << QByteArray(R"({"is_active":0.0})");
        QTest::newRow("session games_count text") << QString("session") << QByteArray(R"({"games_count":"3"})");
        QTest::newRow("session paused seconds list")
            << QString("session") << QByteArray(R"({"paused_total_seconds":[1]})");
        QTest::newRow("session computed_amount text")
            << QString("session") << QByteArray(R"({"computed_amount":"12.5"})");
    }

    void wrongKindsAreMalformed()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        const auto map = jsonObject(json.constData());
        // The map is parsed before the lambda, so only the reader runs under throwsMalformed. Any
        // record name other than "table" or "floor" goes to the session reader, so a further
        // record kind needs its own branch.
        QVERIFY(throwsMalformed([&] {
            if (record == u"table")
                RestaurantTable::fromMap(map);
            else if (record == u"floor")
                Floor::fromMap(map);
            else
                BilliardSession::fromMap(map);
        }));
    }

    void sessionReadsAndRoundTrips()
    {
        // The four times differ on purpose: no offset, Z, an offset of +02:00, and a blank
        // separator with milliseconds. A time without an offset is written back without one.
        const auto s = BilliardSession::fromMap(jsonObject(R"({
            "id": "bs-1", "table_id": "demo_b1", "table_name": "B1", "floor_name": "Salle",
            "table_kind": "billard", "billing_mode": "per_game", "status": "closed",
            "started_at": "2024-05-01T20:00:00", "paused_at": "2024-05-01T20:30:00Z",
            "ended_at": "2024-05-01T22:15:00+02:00", "updated_at": "2024-05-01 21:00:00.250",
            "paused_total_seconds": 600, "prepaid_minutes": 60, "games_count": 3.0,
            "night_start_hour": 22, "min_charge_minutes": 15, "rounding_minutes": 5,
            "hourly_rate": 70, "night_hourly_rate": 90.5, "per_game_rate": 12,
            "manual_adjustment": -5.5, "computed_amount": 31.25, "operator_name": "Nadia",
            "supervisor_name": "Karim", "cancel_reason": "Erreur de table", "sale_ref": 4521,
            "notes": "Tournoi"
        })"));
        // An offset is converted to UTC on writing, so 22:15+02:00 comes out as 20:15Z. The other
        // conversions follow the table's: 3.0 games become 3 and the numeric sale_ref becomes
        // text.
        QCOMPARE(tarvi::json::serializeToQString(s.toMap()),
            QString(R"({"id":"bs-1","table_id":"demo_b1","table_name":"B1","floor_name":"Salle",)"
                    R"("table_kind":"billiardPool","billing_mode":"perGame","status":"billed",)"
                    R"("started_at":"2024-05-01T20:00:00.000","paused_at":"2024-05-01T20:30:00.000Z",)"
                    R"("ended_at":"2024-05-01T20:15:00.000Z","updated_at":"2024-05-01T21:00:00.250",)"
                    R"("paused_total_seconds":600,"prepaid_minutes":60,"games_count":3,)"
                    R"("night_start_hour":22,"min_charge_minutes":15,"rounding_minutes":5,)"
                    R"("hourly_rate":70.0,"night_hourly_rate":90.5,"per_game_rate":12.0,)"
                    R"("manual_adjustment":-5.5,"computed_amount":31.25,"operator_name":"Nadia",)"
                    R"("supervisor_name":"Karim","cancel_reason":"Erreur de table","sale_ref":"4521",)"
                    R"("notes":"Tournoi"})"));
        const auto back = BilliardSession::fromMap(throughText(s.toMap()));
        // The data is compared because == on sessions looks at the id alone and would pass even if
        // every other field were lost.
        QVERIFY(back.data() == s.data());
    }

    void sessionStartedAtFallsBackToNow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("absent") << QByteArray("{}");
        QTest::newRow("not a date") << QByteArray(R"({"started_at":"tout de suite"})");
        // A number is not taken as seconds since the epoch. It counts as no date, and the start
        // falls back to the current time.
        QTest::newRow("number") << QByteArray(R"({"started_at":1714593600})");
    }

    void sessionStartedAtFallsBackToNow()
    {
        QFETCH(QByteArray, json);
        // The fallback reads the clock during the call, so no exact value can be expected. The
        // result must lie between this moment and the one taken after reading.
        const QDateTime before = QDateTime::currentDateTime();
        const auto s = BilliardSession::fromMap(jsonObject(json.constData()));
        QVERIFY(s.startedAt() >= before && s.startedAt() <= QDateTime::currentDateTime());
        QCOMPARE(s.hourlyRate(), 60.0);
        QCOMPARE(s.perGameRate(), 10.0);
        QCOMPARE(s.status(), BilliardSessionStatus::active);
    }

    // Two snapshots of one session are equal whatever their state, so a set or hash keeps one
    // entry per id. Code that must notice a change has to compare data() instead.
    void sessionIdentityIsItsId()
    {
        const auto running = BilliardSession::fromMap(jsonObject(R"({"id":"bs-1","status":"active"})"));
        const auto billed = BilliardSession::fromMap(jsonObject(R"({"id":"bs-1","status":"billed","games_count":4})"));
        const auto other = BilliardSession::fromMap(jsonObject(R"({"id":"bs-2","status":"active"})"));
        QVERIFY(running == billed);
        QVERIFY(!(running.data() == billed.data()));
        QVERIFY(running != other);
        // Equal values must have equal hashes. If the hash took in the status or the game count,
        // QSet could keep both snapshots of bs-1.
        QCOMPARE(qHash(running), qHash(billed));
        // Three sessions go in and two remain, because running and billed share the id bs-1.
        const QSet<BilliardSession> sessions {running, billed, other};
        QCOMPARE(sessions.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFloorPlan)
#include "test_floor_plan.moc"
