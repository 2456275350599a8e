// Menu options: modifiers and their groups, combo menus and slots, pricing rules.
#include "json_fixture.h"
#include "models/hospitality_promotions.h"
#include "models/restaurant/product_modifier_model.h"

#include <QTest>

#include <functional>

// Feeds small JSON records to the fromMap readers of modifiers, groups, combos, slots and pricing
// rules, and checks the resulting getters. Table slots ending in _data supply rows to the slot of
// the same name. Across the tables three outcomes recur: a missing or null field takes its
// default, an unusable element of a list is skipped, and a wrong kind in a strict field makes the
// reader throw. The tables also fix which source wins when a list may come either as embedded JSON
// text or as a real list.
class TestMenuRecords : public QObject {
    Q_OBJECT

private slots:
    void parseProductIds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("ids");
        // Commas, semicolons, bars and blanks all separate. The second 12 is dropped and the first
        // keeps its place, so 12, 7, 12, 3 gives 12, 7, 3.
        QTest::newRow("bracketed text, mixed separators")
            << QByteArray(R"("[12, 7;12 | 3]")") << QList<qint64> {12, 7, 3};
        // Text that is not a number is skipped without spoiling its neighbours.
        QTest::newRow("list of number and texts") << QByteArray(R"([5, "6", "x"])") << QList<qint64> {5, 6};
        // A lone number counts as a list of one, truncated to 4.
        QTest::newRow("real") << QByteArray("4.9") << QList<qint64> {4};
        QTest::newRow("empty text") << QByteArray(R"("")") << QList<qint64> {};
        QTest::newRow("empty brackets") << QByteArray(R"(" [ ] ")") << QList<qint64> {};
        QTest::newRow("null") << QByteArray("null") << QList<qint64> {};
        // Step by step: 3 is kept, null skipped, 3.7 becomes 3 and is a repeat, " 8 " gives 8, the
        // next 8 is a repeat, -2 is kept and the nested list skipped. Repeats are thus judged
        // after conversion. Negative ids survive here, unlike in combo slots.
        QTest::newRow("list: nulls skipped, reals truncated, repeats dropped")
            << QByteArray(R"([3, null, 3.7, " 8 ", 8, -2, [1]])") << QList<qint64> {3, 8, -2};
        // Brackets are removed as a pair. With no closing one, the first piece stays "[1", which
        // is not a number, and 2 remains.
        QTest::newRow("unpaired bracket stays on its piece") << QByteArray("\"[1, 2\"") << QList<qint64> {2};
        // Empty pieces between separators vanish; they do not turn into zeros.
        QTest::newRow("runs of separators") << QByteArray(R"(" 4,, ;5 ")") << QList<qint64> {4, 5};
        QTest::newRow("boolean") << QByteArray("true") << QList<qint64> {};
        QTest::newRow("object") << QByteArray(R"({"id": 3})") << QList<qint64> {};
    }

    void parseProductIds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(ModifierGroup::parseProductIds(jsonValue(json.constData())), ids);
    }

    void modifierFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isDefault");
        // Declared as int because QCOMPARE wants both sides of one type and the getter is compared
        // directly.
        QTest::addColumn<int>("maxQty");
        QTest::addColumn<double>("priceDelta");
        QTest::newRow("empty") << QByteArray("{}") << true << 1 << 0.0;
        // An explicit null gives the same defaults as the empty record above.
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"is_default":null,"max_qty":null,"price_delta":null})") << true << 1 << 0.0;
        QTest::newRow("is_default 0") << QByteArray(R"({"is_default":0})") << false << 1 << 0.0;
        // Integers other than 0 count as true, so 2 leaves the modifier a default one.
        QTest::newRow("is_default 2") << QByteArray(R"({"is_default":2})") << true << 1 << 0.0;
        QTest::newRow("max_qty real truncated") << QByteArray(R"({"max_qty":3.9})") << true << 3 << 0.0;
        QTest::newRow("integer price_delta") << QByteArray(R"({"price_delta":2})") << true << 1 << 2.0;
        // A negative delta is kept as it is, which lets an option lower the price.
        QTest::newRow("negative price_delta") << QByteArray(R"({"price_delta":-0.5})") << true << 1 << -0.5;
    }

    void modifierFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, isDefault);
        QFETCH(int, maxQty);
        QFETCH(double, priceDelta);
        const auto m = ProductModifier::fromMap(jsonObject(json.constData()));
        QCOMPARE(m.isDefault(), isDefault);
        QCOMPARE(m.maxQty(), maxQty);
        QCOMPARE(m.priceDelta(), priceDelta);
    }

    void modifierWriterKeepsOrderAndKinds()
    {
        // The keys come shuffled, with an unknown x among them, so the expected output owes
        // nothing to the input order.
        const auto m = ProductModifier::fromMap(jsonObject(
            R"({"max_qty":2,"is_default":0,"price_delta":1,"name":"Saignant","group_id":5,"id":"m1","x":1})"));
        // Compared as text, since key order and the difference between 1 and 1.0 are part of the
        // expectation. The numeric group_id becomes "5", price_delta gains its point, is_default
        // turns from 0 into a boolean, and x is gone.
        QCOMPARE(tarvi::json::serializeToQString(m.toMap()),
            QString(
                R"({"id":"m1","group_id":"5","name":"Saignant","price_delta":1.0,"is_default":false,"max_qty":2})"));
    }

    void groupReading()
    {
        const QList<ProductModifier> modifiers {ProductModifier::fromMap(jsonObject(R"({"id":"m1"})"))};
        // product_ids is null and so counts as absent, which lets the productIds spelling supply
        // "4;2". is_required and max_selections are left out to show their defaults, true and 1.
        const auto g = ModifierGroup::fromMap(
            jsonObject(R"({"id":9,"name":"Cuisson","category_filter":" Viandes ","product_ids":null,
                          "productIds":"4;2","min_selections":1})"),
            modifiers);
        QCOMPARE(g.id(), QString("9"));
        QCOMPARE(g.categoryFilter(), std::optional<QString>("Viandes"));
        QCOMPARE(g.productIds(), (QList<qint64> {4, 2}));
        QVERIFY(g.isRequired());
        QCOMPARE(g.minSelections(), 1);
        QCOMPARE(g.maxSelections(), 1);
        QCOMPARE(g.modifiers(), modifiers);

        // With both spellings present, product_ids wins and the lists are not merged. A category
        // filter of blanks becomes no filter, not an empty one.
        const auto other = ModifierGroup::fromMap(
            jsonObject(R"({"category_filter":"   ","product_ids":[1],"productIds":[2],"is_required":0})"), {});
        QVERIFY(!other.categoryFilter());
        QCOMPARE(other.productIds(), QList<qint64> {1});
        QVERIFY(!other.isRequired());
        // A null pointer, meaning no such field, gives an empty list.
        QVERIFY(ModifierGroup::parseProductIds(nullptr).isEmpty());
    }

    void wrongKindIsMalformed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("modifier price_delta text") << "modifier" << QByteArray(R"({"price_delta":"1.5"})");
        // is_default takes integers alone: a boolean is malformed, and so is the real 1.0 in the
        // next row.
        QTest::newRow("modifier is_default boolean") << "modifier" << QByteArray(R"({"is_default":false})");
        QTest::newRow("modifier is_default real") << "modifier" << QByteArray(R"({"is_default":1.0})");
        QTest::newRow("modifier max_qty text") << "modifier" << QByteArray(R"({"max_qty":"2"})");
        QTest::newRow("group is_required boolean") << "group" << QByteArray(R"({"is_required":true})");
        QTest::newRow("group min_selections text") << "group" << QByteArray(R"({"min_selections":"1"})");
        QTest::newRow("group max_selections boolean") << "group" << QByteArray(R"({"max_selections":false})");
        QTest::newRow("combo price_ttc text") << "combo" << QByteArray(R"({"price_ttc":"9.9"})");
        QTest::newRow("combo vat_rate text") << "combo" << QByteArray(R"({"vat_rate":"10"})");
        // An error inside a nested slot makes the whole combo fail; the slot is not quietly left
        // out.
        QTest::newRow("slot quantity text in slots") << "combo" << QByteArray(R"({"slots":[{"quantity":"2"}]})");
        // Slot ids must be a real list. Comma-separated text, which a modifier group accepts, is
        // malformed here, and the error also gets out of the embedded text.
        QTest::newRow("slot ids not a list in slots_json")
            << "combo" << QByteArray(R"({"slots_json":"[{`allowed_product_ids`:`1,2`}]"})");
        QTest::newRow("slot ids object") << "slot" << QByteArray(R"({"allowed_product_ids":{"a":1}})");
        QTest::newRow("rule discount_value text") << "rule" << QByteArray(R"({"discount_value":"10"})");
        QTest::newRow("rule priority boolean") << "rule" << QByteArray(R"({"priority":true})");
    }

    void wrongKindIsMalformed()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        // Built before the readers run, so an exception from the fixture itself cannot pass for
        // the one expected from fromMap.
        const auto map = jsonObject(json.constData());
        // The lambdas capture map by reference, which is valid as both are locals of this slot.
        // Their return values are dropped, since only the throw matters.
        const std::map<QString, std::function<void()>> readers {
            {"modifier", [&] { ProductModifier::fromMap(map); }},
            {"group", [&] { ModifierGroup::fromMap(map, {}); }},
            {"combo", [&] { ComboMenu::fromMap(map); }},
            {"slot", [&] { ComboSlot::fromMap(map); }},
            {"rule", [&] { PricingRule::fromMap(map); }},
        };
        // at() throws for an unknown record name, so a typo in the table shows up as an error and
        // not as a silently skipped row.
        QVERIFY(throwsMalformed(readers.at(record)));
    }

    void promotionDefaults()
    {
        const auto combo = ComboMenu::fromMap(jsonObject("{}"));
        QCOMPARE(combo.priceTtc(), 0.0);
        // The VAT rate is the one amount here whose default is not zero.
        QCOMPARE(combo.vatRate(), 20.0);
        QVERIFY(combo.isActive() && combo.comboSlots().isEmpty() && combo.name().isEmpty());
        const auto slot = ComboSlot::fromMap(jsonObject("{}"));
        QCOMPARE(slot.quantity(), 1);
        // An empty id list is a valid state for a slot, and being required is the default.
        QVERIFY(slot.isRequired() && slot.allowedProductIds().isEmpty());
        const auto rule = PricingRule::fromMap(jsonObject("{}"));
        QCOMPARE(rule.priority(), 0);
        QCOMPARE(rule.discountValue(), 0.0);
        // A missing target is an empty optional, so it cannot be mistaken for product 0.
        QVERIFY(rule.isActive() && rule.daysOfWeek().isEmpty() && !rule.targetProductId());
    }

    // Combo "is_active", slot "is_required" and rule "is_active" are off only for false and 0.
    void switchedOffOnlyByFalseOrZero_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("integer 0") << QByteArray("0") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        // The kind matters, not just the value: a real zero or the text "0" leaves the switch on,
        // and neither is treated as malformed.
        QTest::newRow("real 0.0") << QByteArray("0.0") << true;
        QTest::newRow("text 0") << QByteArray(R"("0")") << true;
        QTest::newRow("text false") << QByteArray(R"("false")") << true;
    }

    void switchedOffOnlyByFalseOrZero()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        // The same value is placed under both key names, so one row covers all three readers.
        const auto active = jsonObject(("{\"is_active\":" + value + "}").constData());
        const auto required = jsonObject(("{\"is_required\":" + value + "}").constData());
        QCOMPARE(ComboMenu::fromMap(active).isActive(), on);
        QCOMPARE(PricingRule::fromMap(active).isActive(), on);
        QCOMPARE(ComboSlot::fromMap(required).isRequired(), on);
    }

    void comboSlots_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("names");
        // The 3 is skipped, while the maps around it keep their order.
        QTest::newRow("slots_json list, non-maps skipped")
            << QByteArray(R"({"slots_json":"[{`name`:`Plat`},3,{`name`:`Dessert`}]"})")
            << QStringList {"Plat", "Dessert"};
        // Once slots_json holds non-blank text it decides alone: if it does not parse, the combo
        // has no slots, even though slots is usable. The next row shows the same for valid JSON
        // that is not a list.
        QTest::newRow("invalid slots_json hides slots")
            << QByteArray(R"({"slots_json":"pas du json","slots":[{"name":"Plat"}]})") << QStringList {};
        QTest::newRow("slots_json object hides slots")
            << QByteArray(R"({"slots_json":"{`name`:`A`}","slots":[{"name":"Plat"}]})") << QStringList {};
        // Blank text counts as absent, so slots is read, and its non-map element "x" is skipped.
        QTest::newRow("blank slots_json falls back")
            << QByteArray(R"({"slots_json":"  ","slots":[{"name":"Plat"},"x"]})") << QStringList {"Plat"};
        QTest::newRow("slots list") << QByteArray(R"({"slots":[{"name":"Boisson"}]})") << QStringList {"Boisson"};
        // A map in place of the list gives no slots and no exception.
        QTest::newRow("slots not a list") << QByteArray(R"({"slots":{"name":"Boisson"}})") << QStringList {};
    }

    void comboSlots()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, names);
        const auto combo = ComboMenu::fromMap(jsonObject(json.constData()));
        QStringList read;
        for (const auto& slot : combo.comboSlots())
            read.append(slot.name());
        QCOMPARE(read, names);
    }

    void slotFields()
    {
        // Slot ids must be positive integers or text holding one: 0 and -3 fall out by range, "x",
        // 4.0 and null by kind, leaving 9 and 12. Yet quantity accepts a real and truncates 2.8 to
        // 2.
        const auto slot = ComboSlot::fromMap(jsonObject(
            R"({"name":"Plat","allowed_category":"Plats","allowed_product_ids":[0,-3,9,"12","x",4.0,null],
                "quantity":2.8})"));
        QCOMPARE(slot.allowedProductIds(), (QList<qint64> {9, 12}));
        QCOMPARE(slot.quantity(), 2);
        QCOMPARE(slot.allowedCategory(), QString("Plats"));
    }

    void pricingDays_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("days");
        // Days run from 1 to 7, so 8 is dropped; the text element 2 is converted. The order of the
        // source is kept, not sorted.
        QTest::newRow("days_json with text element and out of range")
            << QByteArray(R"({"days_json":"[1,7,8,`2`]"})") << QList<int> {1, 7, 2};
        // The same precedence as for slots_json: non-blank text that cannot be used hides
        // days_of_week and leaves no days.
        QTest::newRow("invalid days_json hides days_of_week")
            << QByteArray(R"({"days_json":"lundi","days_of_week":[3]})") << QList<int> {};
        QTest::newRow("days_json object hides days_of_week")
            << QByteArray(R"({"days_json":"{`d`:1}","days_of_week":[3]})") << QList<int> {};
        // Blank text falls back to the list, where 3 and "4" pass, 0 and 9 are out of range, and
        // 5.0 and null are of the wrong kind.
        QTest::newRow("blank days_json falls back")
            << QByteArray(R"({"days_json":" ","days_of_week":[3,"4",0,9,5.0,null]})") << QList<int> {3, 4};
        // days_json is considered when it is text; a real list under that key is ignored, so 6
        // wins over 2.
        QTest::newRow("days_json that is not text falls back")
            << QByteArray(R"({"days_json":[2],"days_of_week":[6]})") << QList<int> {6};
        // The reverse also holds: days_of_week must be a real list, and text in it is not parsed.
        QTest::newRow("days_of_week as text is not a list")
            << QByteArray(R"({"days_of_week":"[1,2]"})") << QList<int> {};
    }

    void pricingDays()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, days);
        QCOMPARE(PricingRule::fromMap(jsonObject(json.constData())).daysOfWeek(), days);
    }

    void pricingTargetProduct_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("integer") << QByteArray("7") << std::optional<qint64>(7);
        QTest::newRow("decimal text") << QByteArray(R"(" 12 ")") << std::optional<qint64>(12);
        // An unusable id leaves the rule without a target product instead of rejecting the record.
        QTest::newRow("letters") << QByteArray(R"("abc")") << std::optional<qint64>();
        // Not truncated to 3: a real gives no target at all, unlike priority, which drops its
        // fraction.
        QTest::newRow("whole real") << QByteArray("3.0") << std::optional<qint64>();
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
    }

    void pricingTargetProduct()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, id);
        const auto map = jsonObject(("{\"target_product_id\":" + value + "}").constData());
        QCOMPARE(PricingRule::fromMap(map).targetProductId(), id);
    }

    void pricingRuleTexts()
    {
        // Mixes kinds on purpose: the integer id is read as text "3", the integer 15 as a real,
        // and priority 2.5 is truncated to 2. The times stay text exactly as given.
        const auto rule = PricingRule::fromMap(jsonObject(
            R"({"id":3,"name":"Happy hour","discount_type":"percent","discount_value":15,"target_scope":"category",
                "target_category":"Bar","start_time":"17:00","end_time":"19:00","priority":2.5})"));
        QCOMPARE(rule.id(), QString("3"));
        QCOMPARE(rule.discountType(), QString("percent"));
        QCOMPARE(rule.discountValue(), 15.0);
        QCOMPARE(rule.startTime(), QString("17:00"));
        QCOMPARE(rule.endTime(), QString("19:00"));
        QCOMPARE(rule.priority(), 2);
    }
};

// A main without a GUI is enough, as the records are plain data; the moc include below is needed
// for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestMenuRecords)
#include "test_menu_records.moc"
