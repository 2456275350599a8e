// Kitchen tickets and their lines: lenient reading, alias tables, derived values, copies.
#include "json_fixture.h"
#include "models/kitchen_order_model.h"

#include <QTest>

// Makes the enumeration known to Qt's meta-type system, so that addColumn and QFETCH can carry it
// in the data tables below. The macro must stand outside any namespace or class and come before
// the first such use.
Q_DECLARE_METATYPE(KitchenStatus::Value)
Q_DECLARE_METATYPE(KitchenStation::Value)
Q_DECLARE_METATYPE(CourseType::Value)

class TestKitchenOrder : public QObject {
    Q_OBJECT

private slots:
    // A ticket without any keys must still be usable, so each field has either a fixed default or
    // a defined absence. The clock is read before the call because created_at falls back to the
    // current time and can only be checked against a window.
    void emptyMapGivesDefaults()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const auto order = KitchenOrder::fromMap(jsonObject("{}"));
        QCOMPARE(order.id(), QString());
        QCOMPARE(order.orderNumber(), QString("#01"));
        QCOMPARE(order.orderType(), QString("dineIn"));
        QCOMPARE(order.serverName(), QString("Serveur"));
        QCOMPARE(order.status(), KitchenStatus::pending);
        QVERIFY(order.items().isEmpty());
        QCOMPARE(order.guestCount(), 0);
        // A ticket without a station has none, while a line without one gets hotKitchen, as
        // checked further down. resolvedStation() depends on that difference.
        QVERIFY(!order.station());
        QVERIFY(!order.tableId() && !order.tableName() && !order.floorName() && !order.tentNumber());
        QVERIFY(!order.isVoidNotice() && !order.isPaid() && !order.showOnTv());
        QVERIFY(!order.dailyCallNumber() && !order.saleId() && !order.voidReason());
        QVERIFY(order.createdAt() >= before && order.createdAt() <= QDateTime::currentDateTime());

        const auto item = KitchenOrderItem::fromMap(jsonObject("{}"));
        QCOMPARE(item.quantity(), 1.0);
        QCOMPARE(item.course(), CourseType::main);
        QCOMPARE(item.status(), KitchenStatus::pending);
        QCOMPARE(item.station(), KitchenStation::hotKitchen);
        QCOMPARE(item.productId(), qint64(0));
        QVERIFY(item.modifiers().isEmpty());
        QVERIFY(!item.notes() && !item.preparedAt());
    }

    void fullTicket()
    {
        // Numbers and texts are mixed across the kinds: order_number and tent_number are numbers
        // for text fields, and one flag is true where another is 1. The backticks take the place
        // of quotes in modifiers_json, which is a JSON list held as text inside a JSON string.
        const auto order = KitchenOrder::fromMap(jsonObject(R"({
            "id": "ko-1", "order_number": 42, "order_type": "takeaway", "table_id": "t7",
            "table_name": "Table 7", "floor_name": "Terrasse", "server_name": "Nadia",
            "created_at": "2024-05-01T12:30:00Z", "status": "preparing", "guest_count": 3.7,
            "tent_number": 12, "general_notes": "Sans gluten", "station": "bar",
            "is_void_notice": true, "void_reason": "Erreur", "is_paid": 1, "sale_id": "S-9",
            "daily_call_number": 17, "show_on_tv": true,
            "items": [{"id": "i1", "kitchen_order_id": "ko-1", "product_id": 5, "product_ref": "MOJ",
                       "product_label": "Mojito", "quantity": 2, "course": "boissons", "status": "pret",
                       "modifiers_json": "[`Sans sucre`]", "notes": "Bien frais", "station": "bar",
                       "prepared_at": "2024-05-01 12:40:00"}]
        })"));
        QCOMPARE(order.orderNumber(), QString("42"));
        QCOMPARE(order.tentNumber(), std::optional<QString>("12"));
        QCOMPARE(order.createdAt(), QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC));
        // 3.7 guests are truncated to 3, not rounded to 4.
        QCOMPARE(order.guestCount(), 3);
        QCOMPARE(order.station(), std::optional(KitchenStation::bar));
        QVERIFY(order.isVoidNotice() && order.isPaid() && order.showOnTv());
        QCOMPARE(order.dailyCallNumber(), std::optional(17));
        QCOMPARE(order.items().size(), 1);
        const auto& item = order.items().first();
        QCOMPARE(item.quantity(), 2.0);
        QCOMPARE(item.course(), CourseType::drinks);
        QCOMPARE(item.status(), KitchenStatus::ready);
        QCOMPARE(item.modifiers(), QStringList {"Sans sucre"});
        // The line's time has no offset and is read as local, whereas the ticket's created_at ends
        // in Z and is read as UTC. The two are the same kind of clock reading only where local
        // time is UTC.
        QCOMPARE(item.preparedAt(), std::optional(QDateTime(QDate(2024, 5, 1), QTime(12, 40), Qt::LocalTime)));
    }

    // A flag is set by the integer 1 or the boolean true. Text is simply false and raises no
    // error, unlike the numeric fields, and unlike a floor's is_active, which refuses booleans.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("paid");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }

    void flags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, paid);
        // The joined byte array is a temporary that lives until the end of the full expression, so
        // the pointer from constData() stays valid while the map is parsed and read.
        QCOMPARE(KitchenOrder::fromMap(jsonObject(("{\"is_paid\":" + value + "}").constData())).isPaid(), paid);
    }

    void statusAliases_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<KitchenStatus::Value>("status");
        QTest::newRow("none") << std::optional<QString>() << KitchenStatus::pending;
        // Case is ignored, but blanks and accents are not: "PRET" is ready, while " ready" and
        // "annulé" match nothing and fall back to pending.
        const std::pair<const char*, KitchenStatus::Value> rows[] = {
            {"held", KitchenStatus::held},
            {"on_hold", KitchenStatus::held},
            {"suite", KitchenStatus::held},
            {"preparing", KitchenStatus::preparing},
            {"en_preparation", KitchenStatus::preparing},
            {"preparation", KitchenStatus::preparing},
            {"ready", KitchenStatus::ready},
            {"PRET", KitchenStatus::ready},
            {"served", KitchenStatus::served},
            {"Servi", KitchenStatus::served},
            {"cancelled", KitchenStatus::cancelled},
            {"annule", KitchenStatus::cancelled},
            {"pending", KitchenStatus::pending},
            {" ready", KitchenStatus::pending},
            {"annulé", KitchenStatus::pending},
            {"", KitchenStatus::pending},
        };
        // The last entry has no characters to name its row with, so it is given the name "empty".
        for (const auto& [text, status] : rows)
            QTest::newRow(text[0] ? text : "empty") << std::optional<QString>(QString::fromUtf8(text)) << status;
    }

    void statusAliases()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(KitchenStatus::Value, status);
        // The conditional keeps absent text as nullopt instead of an empty view. The view borrows
        // from the local `text`, which outlives the call.
        QCOMPARE(KitchenStatus::fromString(text ? std::optional<QStringView>(*text) : std::nullopt), status);
    }

    void stationAliases_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<KitchenStation::Value>("station");
        QTest::newRow("none") << std::optional<QString>() << KitchenStation::hotKitchen;
        // Unlike the status reader, this one trims, so "  Froid  " is coldKitchen. Blank or
        // unknown text gives hotKitchen and not all, so an unrecognised station still names a
        // concrete one.
        const std::pair<const char*, KitchenStation::Value> rows[] = {
            {"all", KitchenStation::all},
            {"Toutes", KitchenStation::all},
            {"toutes stations", KitchenStation::all},
            {"hot", KitchenStation::hotKitchen},
            {"hotKitchen", KitchenStation::hotKitchen},
            {"hot_kitchen", KitchenStation::hotKitchen},
            {"chaud", KitchenStation::hotKitchen},
            {"kitchen", KitchenStation::hotKitchen},
            {"cuisine", KitchenStation::hotKitchen},
            {"cold", KitchenStation::coldKitchen},
            {"coldkitchen", KitchenStation::coldKitchen},
            {"cold_kitchen", KitchenStation::coldKitchen},
            {"  Froid  ", KitchenStation::coldKitchen},
            {"garde-manger", KitchenStation::coldKitchen},
            {"bar", KitchenStation::bar},
            {"boissons", KitchenStation::bar},
            {"drinks", KitchenStation::bar},
            {"pizza", KitchenStation::pizza},
            {"four", KitchenStation::pizza},
            {"grill", KitchenStation::grill},
            {"rotisserie", KitchenStation::grill},
            {"dessert", KitchenStation::dessert},
            {"desserts", KitchenStation::dessert},
            {"patisserie", KitchenStation::dessert},
            {"PASTRY", KitchenStation::dessert},
            {"   ", KitchenStation::hotKitchen},
            {"wok", KitchenStation::hotKitchen},
        };
        for (const auto& [text, station] : rows)
            QTest::newRow(text) << std::optional<QString>(QString::fromUtf8(text)) << station;
    }

    void stationAliases()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(KitchenStation::Value, station);
        QCOMPARE(KitchenStation::fromString(text ? std::optional<QStringView>(*text) : std::nullopt), station);
    }

    // The default setting differs from fromString() only in what an unset value means: absent or
    // blank gives all here, but hotKitchen there. Text that is present but unknown, such as
    // "nimporte", gives hotKitchen in both.
    void stationDefaultSetting()
    {
        QCOMPARE(KitchenStation::fromDefaultSetting(std::nullopt), KitchenStation::all);
        QCOMPARE(KitchenStation::fromDefaultSetting(u"  "), KitchenStation::all);
        QCOMPARE(KitchenStation::fromDefaultSetting(u"froid"), KitchenStation::coldKitchen);
        QCOMPARE(KitchenStation::fromDefaultSetting(u"nimporte"), KitchenStation::hotKitchen);
    }

    void courseAliases_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<CourseType::Value>("course");
        QTest::newRow("none") << std::optional<QString>() << CourseType::main;
        // Courses follow the status rule and not the station rule: case is ignored but blanks are
        // kept, so " starter" falls back to main. "plat" gives main, which is also the fallback.
        const std::pair<const char*, CourseType::Value> rows[] = {
            {"drinks", CourseType::drinks},
            {"Boissons", CourseType::drinks},
            {"starter", CourseType::starter},
            {"entree", CourseType::starter},
            {"DESSERT", CourseType::dessert},
            {"side", CourseType::side},
            {"accompagnement", CourseType::side},
            {"main", CourseType::main},
            {" starter", CourseType::main},
            {"plat", CourseType::main},
        };
        for (const auto& [text, course] : rows)
            QTest::newRow(text) << std::optional<QString>(QString::fromUtf8(text)) << course;
    }

    void courseAliases()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(CourseType::Value, course);
        QCOMPARE(CourseType::fromString(text ? std::optional<QStringView>(*text) : std::nullopt), course);
    }

    void orderStationIsTrimmedAndBlankIsNone()
    {
        QCOMPARE(KitchenOrder::fromMap(jsonObject(R"({"station":" Froid "})")).station(),
            std::optional(KitchenStation::coldKitchen));
        // Blank text means that the ticket has no station. Handing it straight to
        // KitchenStation::fromString() would give hotKitchen instead.
        QVERIFY(!KitchenOrder::fromMap(jsonObject(R"({"station":"  "})")).station());
        // An explicit "toutes" is kept as the value all, distinct from no station, although
        // resolvedStation() looks at the lines in that case too.
        QCOMPARE(
            KitchenOrder::fromMap(jsonObject(R"({"station":"toutes"})")).station(), std::optional(KitchenStation::all));
    }

    // The ticket's own station counts unless it is missing or all. Then the lines decide: if they
    // agree, their station is taken, and if they differ or there are none, the result is all.
    void resolvedStation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<KitchenStation::Value>("resolved");
        QTest::newRow("own station wins")
            << QByteArray(R"({"station":"grill","items":[{"station":"bar"}]})") << KitchenStation::grill;
        // "bar" and "boissons" are different texts for the same station, so the lines agree and
        // give bar. The comparison is on the values read, not on the text.
        QTest::newRow("all falls back to lines")
            << QByteArray(R"({"station":"toutes","items":[{"station":"bar"},{"station":"boissons"}]})")
            << KitchenStation::bar;
        QTest::newRow("no lines") << QByteArray(R"({})") << KitchenStation::all;
        QTest::newRow("two stations") << QByteArray(R"({"items":[{"station":"bar"},{"station":"grill"}]})")
                                      << KitchenStation::all;
        // The empty line reads as hotKitchen by default and so agrees with "chaud". If it counted
        // as undecided, it could not be told from a line of another station.
        QTest::newRow("line without station is hot kitchen")
            << QByteArray(R"({"items":[{"station":"chaud"},{}]})") << KitchenStation::hotKitchen;
    }

    void resolvedStation()
    {
        QFETCH(QByteArray, json);
        QFETCH(KitchenStation::Value, resolved);
        QCOMPARE(KitchenOrder::fromMap(jsonObject(json.constData())).resolvedStation(), resolved);
    }

    // Modifiers never make a line malformed in these cases: text that is not JSON, or JSON that is
    // not a list, gives an empty list. Entries that are numbers are kept in text form, so 2
    // becomes "2".
    void modifiers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("modifiers");
        QTest::newRow("list of text and number")
            << QByteArray(R"({"modifiers_json":"[`Sans oignon`,2]"})") << QStringList {"Sans oignon", "2"};
        QTest::newRow("not JSON") << QByteArray(R"({"modifiers_json":"Sans oignon"})") << QStringList {};
        QTest::newRow("JSON object") << QByteArray(R"({"modifiers_json":"{`a`:1}"})") << QStringList {};
        QTest::newRow("absent") << QByteArray("{}") << QStringList {};
        QTest::newRow("null") << QByteArray(R"({"modifiers_json":null})") << QStringList {};
        // The list may also come directly, without being wrapped in text, and is read by the same
        // rules: 1.5 becomes "1.5".
        QTest::newRow("real list itself")
            << QByteArray(R"({"modifiers_json":["Bien cuit", 1.5]})") << QStringList {"Bien cuit", "1.5"};
    }

    void modifiers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, modifiers);
        QCOMPARE(KitchenOrderItem::fromMap(jsonObject(json.constData())).modifiers(), modifiers);
    }

    void itemsSkipNonMaps()
    {
        // Of the four entries, 3 and "x" are dropped and the two maps keep their order, so "b"
        // moves from index 2 to index 1.
        const auto order = KitchenOrder::fromMap(jsonObject(R"({"items":[{"id":"a"}, 3, {"id":"b"}, "x"]})"));
        QCOMPARE(order.items().size(), 2);
        QCOMPARE(order.items().at(1).id(), QString("b"));
        // A single map in place of the list is not taken as one line. The ticket is read without
        // lines and raises no error.
        QVERIFY(KitchenOrder::fromMap(jsonObject(R"({"items":{"id":"a"}})")).items().isEmpty());
    }

    // A counter ticket is a dine-in ticket without a table, so counter can be true only where
    // dineIn is. A takeaway ticket has no table either and still is not one.
    void dineInCounter_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("dineIn");
        QTest::addColumn<bool>("counter");
        // "table" counts as dine-in just like "dineIn", and a table id made of blanks counts as no
        // table.
        QTest::newRow("table type, blank table")
            << QByteArray(R"({"order_type":"table","table_id":"  "})") << true << true;
        QTest::newRow("dine in with table")
            << QByteArray(R"({"order_type":"dineIn","table_id":"t1"})") << true << false;
        QTest::newRow("default type, no table") << QByteArray("{}") << true << true;
        // The order type is compared exactly, unlike the status, station and course texts, so
        // "DineIn" is not dine-in.
        QTest::newRow("case counts") << QByteArray(R"({"order_type":"DineIn"})") << false << false;
        QTest::newRow("takeaway") << QByteArray(R"({"order_type":"takeaway"})") << false << false;
    }

    void dineInCounter()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, dineIn);
        QFETCH(bool, counter);
        const auto order = KitchenOrder::fromMap(jsonObject(json.constData()));
        QCOMPARE(order.isDineIn(), dineIn);
        QCOMPARE(order.isDineInCounter(), counter);
    }

    void createdAtFallsBackToNow_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Month 13 is refused as a whole and not carried over into January of the next year.
        QTest::newRow("month 13") << QByteArray(R"({"created_at":"2024-13-01T10:00:00"})");
        QTest::newRow("not a date") << QByteArray(R"({"created_at":"hier"})");
        QTest::newRow("number") << QByteArray(R"({"created_at":1714563000})");
        QTest::newRow("null") << QByteArray(R"({"created_at":null})");
    }

    void createdAtFallsBackToNow()
    {
        QFETCH(QByteArray, json);
        const QDateTime before = QDateTime::currentDateTime();
        const auto order = KitchenOrder::fromMap(jsonObject(json.constData()));
        QVERIFY(order.createdAt() >= before && order.createdAt() <= QDateTime::currentDateTime());
        // The same impossible date leaves prepared_at absent, because only created_at has the
        // current time to fall back on. An invented preparation time would make the line look
        // prepared.
        QVERIFY(!KitchenOrderItem::fromMap(jsonObject(R"({"prepared_at":"2024-13-01T10:00:00"})")).preparedAt());
    }

    void numericFieldsOfTheWrongKindAreMalformed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("guest_count text") << QByteArray(R"({"guest_count":"2"})");
        QTest::newRow("daily_call_number text") << QByteArray(R"({"daily_call_number":"7"})");
        // A wrong kind inside one line makes the whole ticket malformed, whereas an entry that is
        // not a map at all is just skipped, as itemsSkipNonMaps() shows.
        QTest::newRow("product_id text in a line") << QByteArray(R"({"items":[{"product_id":"5"}]})");
        QTest::newRow("quantity text in a line") << QByteArray(R"({"items":[{"quantity":"2"}]})");
        QTest::newRow("quantity boolean") << QByteArray(R"({"items":[{"quantity":true}]})");
    }

    void numericFieldsOfTheWrongKindAreMalformed()
    {
        QFETCH(QByteArray, json);
        const auto map = jsonObject(json.constData());
        QVERIFY(throwsMalformed([&] { KitchenOrder::fromMap(map); }));
    }

    void copyWithKeepsTheRest()
    {
        const auto order = KitchenOrder::fromMap(
            jsonObject(R"({"id":"k","order_number":"A7","station":"bar","items":[{"id":"a","status":"pending"}]})"));
        // The arguments are positional, lines first and status second. std::nullopt for the lines
        // means "keep them", not "clear them".
        const auto bumped = order.copyWith(std::nullopt, KitchenStatus::ready);
        QCOMPARE(bumped.status(), KitchenStatus::ready);
        QCOMPARE(bumped.orderNumber(), QString("A7"));
        QCOMPARE(bumped.items(), order.items());
        QCOMPARE(order.status(), KitchenStatus::pending); // the original is untouched

        const QDateTime at(QDate(2024, 5, 1), QTime(13, 0), Qt::UTC);
        const auto ready = order.items().first().copyWith(KitchenStatus::ready, at);
        QCOMPARE(ready.preparedAt(), std::optional(at));
        // Leaving out the time keeps the one set when the line became ready, so serving a line
        // does not wipe its preparation time.
        const auto servedKeepsTime = ready.copyWith(KitchenStatus::served);
        QCOMPARE(servedKeepsTime.preparedAt(), std::optional(at));
        QCOMPARE(servedKeepsTime.id(), QString("a"));

        // Replacing the lines leaves the ticket's status alone: it stays pending although its only
        // line is ready. A caller that wants both changed has to pass both.
        const auto withLines = order.copyWith(QList<KitchenOrderItem> {ready});
        QCOMPARE(withLines.status(), KitchenStatus::pending);
        QCOMPARE(withLines.items().first().status(), KitchenStatus::ready);
    }

    void writerRoundTrips()
    {
        const auto order = KitchenOrder::fromMap(jsonObject(R"({
            "id":"ko-2","order_number":"B12","order_type":"table","table_id":"t3","server_name":"Ali",
            "created_at":"2024-05-01T12:30:00.120Z","status":"held","guest_count":2,"station":"grill",
            "is_paid":true,"daily_call_number":4,
            "items":[{"id":"l1","product_id":9,"quantity":1.5,"course":"starter","status":"ready",
                      "modifiers_json":"[`Saignant`]","station":"grill","prepared_at":"2024-05-01T12:45:00"}]
        })"));
        const auto map = order.toMap();
        // boost::json keeps keys in insertion order, so the first key shows that the writer begins
        // with the id.
        QCOMPARE(map.begin()->key(), std::string_view("id"));
        // The map is read back directly, without passing through text, so the comparison covers
        // the values exactly as the writer stored them.
        QCOMPARE(KitchenOrder::fromMap(map), order);
        // The modifiers are written as a compact list with ordinary quotes, although the input
        // used backticks.
        QCOMPARE(tarvi::json::textForm(map.at("items").at(0).at("modifiers_json")), QString(R"(["Saignant"])"));
    }

    void copiesShareTheirData()
    {
        const auto order = KitchenOrder::fromMap(jsonObject(R"({"id":"x","items":[{"id":"a"}]})"));
        const QList<KitchenOrder> list {order, order};
        const QList<KitchenOrder> copy = list;
        // Addresses are compared, since equal contents would also pass if the data had been
        // duplicated. The same address after copying both the ticket and the list shows that the
        // copies refer to one block of data.
        QCOMPARE(&copy.first().data(), &order.data());
    }
};

QTEST_GUILESS_MAIN(TestKitchenOrder)
#include "test_kitchen_order.moc"
