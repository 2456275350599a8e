// Open-tab lines: constructor invariants, totals, lenient reading and the writer.
#include "json_fixture.h"
#include "models/cart_item.h"
#include "models/enum_alias.h"

#include <QTest>

// Lets the enum travel in a QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(DiscountType::Value)

namespace {

// A 12.00 dish at 10 % VAT.
Product burger()
{
    // The net price is stored as 10.9, while 12.00 / 1.1 is 10.909..., so a test can tell a net
    // price kept from the product from one that was recalculated.
    return Product::fromMap(jsonObject(
        R"({"id":7,"ref":"BUR","label":"Burger","category":"Plats","price_ttc":12.0,"price_ht":10.9,"vat_rate":10.0})"));
}

QStringList keys(const boost::json::object& map)
{
    // Boost.JSON objects iterate in insertion order, so the result shows the order in which the
    // writer added its keys.
    QStringList out;
    for (const auto& kv : map)
        out.append(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())));
    return out;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with the suffix _data fills a table
// first, and the slot of the same name then runs once for each row, with QFETCH reading the
// columns by name.
class TestCartItem : public QObject {
    Q_OBJECT

private slots:
    // `unit` is the discounted gross price of one dish, `ht` the net total of the two that the
    // test orders. For 25 %: 12.00 less 3.00 is 9.00, two make 18.00, and 18.00 / 1.1 is about
    // 16.36 net.
    void totals_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<DiscountType::Value>("type");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("comp");
        QTest::addColumn<std::optional<double>>("vatOverride");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("ht");

        const auto none = std::optional<double>();
        const auto pct = DiscountType::percentage;
        const auto amt = DiscountType::amount;
        QTest::newRow("no discount") << 12.0 << pct << 0.0 << 0.0 << false << none << 12.0 << 24.0 / 1.1;
        QTest::newRow("percentage 25") << 12.0 << pct << 25.0 << 0.0 << false << none << 9.0 << 18.0 / 1.1;
        // 150 % of 12.00 is 18.00, which leaves -6.00 a dish and -12.00 for two. Only the amount
        // discount stops at zero, as the row with 15.00 shows.
        QTest::newRow("percentage above 100 is not clamped")
            << 12.0 << pct << 150.0 << 0.0 << false << none << -6.0 << -12.0 / 1.1;
        QTest::newRow("amount 4") << 12.0 << amt << 0.0 << 4.0 << false << none << 8.0 << 16.0 / 1.1;
        QTest::newRow("amount above price clamps to 0") << 12.0 << amt << 0.0 << 15.0 << false << none << 0.0 << 0.0;
        // Subtracting -3.00 would give 15.00; a negative amount counts as no discount.
        QTest::newRow("negative amount never raises the price")
            << 12.0 << amt << 0.0 << -3.0 << false << none << 12.0 << 24.0 / 1.1;
        // Being complimentary outranks the discount: 10 % alone would leave 10.80.
        QTest::newRow("complimentary") << 12.0 << pct << 10.0 << 0.0 << true << none << 0.0 << 0.0;
        // Half of -5.00 would be -2.50, but a price below zero is passed through unchanged, so two
        // make -10.00 gross.
        QTest::newRow("negative price takes no discount")
            << -5.0 << pct << 50.0 << 0.0 << false << none << -5.0 << -10.0 / 1.1;
        // An override of 0 is a real rate and differs from no override, which would fall back to
        // the product's 10 %. Net then equals gross at 24.00, while 20 % gives 24.00 / 1.2 =
        // 20.00.
        QTest::newRow("override 0: no VAT") << 12.0 << pct << 0.0 << 0.0 << false << std::optional(0.0) << 12.0 << 24.0;
        QTest::newRow("override 20") << 12.0 << pct << 0.0 << 0.0 << false << std::optional(20.0) << 12.0 << 20.0;
    }

    void totals()
    {
        QFETCH(double, price);
        QFETCH(DiscountType::Value, type);
        QFETCH(double, percent);
        QFETCH(double, amount);
        QFETCH(bool, comp);
        QFETCH(std::optional<double>, vatOverride);
        QFETCH(double, unit);
        QFETCH(double, ht);
        // The quantity is fixed at 2 so that a unit price and a line total cannot be confused.
        // Designated initialisers must follow the declaration order of the fields, here and in the
        // other tests.
        const CartItem line(burger(), 2, CourseType::main,
            {.customUnitPriceTtc = price,
                .discountPercent = percent,
                .discountAmount = amount,
                .discountType = type,
                .vatRateOverride = vatOverride,
                .isComp = comp});
        // QCOMPARE allows doubles a tiny relative error, but an expected 0.0 is matched only by an
        // exact zero, so clamped and complimentary lines must give zero itself.
        QCOMPARE(line.unitPriceDiscountedTtc(), unit);
        QCOMPARE(line.totalTtc(), unit * 2);
        QCOMPARE(line.totalHt(), ht);
        // VAT is whatever separates gross from net, so the three totals add up: 24.00 - 21.82 =
        // 2.18 for the row without discount.
        QCOMPARE(line.totalVat(), unit * 2 - ht);
    }

    void productVatRateZero()
    {
        // There is no net price in this map and no option on the line, so price and rate both come
        // from the product. A rate of 0 must survive as 0: three at 8.00 make 24.00 gross and
        // 24.00 net.
        const auto free = Product::fromMap(jsonObject(R"({"price_ttc":8.0,"vat_rate":0})"));
        const CartItem line(free, 3, CourseType::drinks);
        QCOMPARE(line.unitPriceTtc(), 8.0);
        QCOMPARE(line.totalHt(), 24.0);
        QCOMPARE(line.totalVat(), 0.0);
    }

    // The constructor derives the missing half of a discount from the unit price, in the direction
    // set by the type: 25 % of 12.00 gives 3.00, and 3.00 of 12.00 gives 25 %.
    void discountCompletion_data()
    {
        QTest::addColumn<DiscountType::Value>("type");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("completedPercent");
        QTest::addColumn<double>("completedAmount");
        const auto pct = DiscountType::percentage;
        const auto amt = DiscountType::amount;
        QTest::newRow("percentage fills amount") << pct << 12.0 << 25.0 << 0.0 << 25.0 << 3.0;
        // A value other than zero is left alone even when the halves disagree: 25 % would be 3.00,
        // yet the given 1.00 stays.
        QTest::newRow("percentage keeps a given amount") << pct << 12.0 << 25.0 << 1.0 << 25.0 << 1.0;
        // Completion runs one way only; with the percentage type, an amount of 2.00 does not
        // produce a percentage.
        QTest::newRow("percentage type ignores a lone amount") << pct << 12.0 << 0.0 << 2.0 << 0.0 << 2.0;
        QTest::newRow("amount fills percentage") << amt << 12.0 << 0.0 << 3.0 << 25.0 << 3.0;
        // 15.00 of 12.00 would be 125 %. Only the derived percentage is capped; the amount stays
        // at 15.00 and is limited later, when the price is worked out.
        QTest::newRow("amount percentage clamped to 100") << amt << 12.0 << 0.0 << 15.0 << 100.0 << 15.0;
        QTest::newRow("amount keeps a given percentage") << amt << 12.0 << 10.0 << 3.0 << 10.0 << 3.0;
        // With a price of 0 there is nothing to divide by, so the percentage stays 0. The negative
        // amount in the next row gives 0 as well, not -25 %.
        QTest::newRow("amount on a free line") << amt << 0.0 << 0.0 << 3.0 << 0.0 << 3.0;
        QTest::newRow("negative amount") << amt << 12.0 << 0.0 << -3.0 << 0.0 << -3.0;
    }

    void discountCompletion()
    {
        QFETCH(DiscountType::Value, type);
        QFETCH(double, price);
        QFETCH(double, percent);
        QFETCH(double, amount);
        QFETCH(double, completedPercent);
        QFETCH(double, completedAmount);
        const CartItem line(burger(), 1, CourseType::main,
            {.customUnitPriceTtc = price, .discountPercent = percent, .discountAmount = amount, .discountType = type});
        QCOMPARE(line.discountPercent(), completedPercent);
        QCOMPARE(line.discountAmount(), completedAmount);
    }

    void serialNumbers_data()
    {
        QTest::addColumn<std::optional<QString>>("single");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<std::optional<QString>>("first");
        // Entries are trimmed, blanks dropped and repeats removed, and an unlisted single number
        // goes to the front: B leads, A and " A " merge, the empty text disappears and C stays.
        QTest::newRow("single first, list cleaned") << std::optional<QString>("B") << QStringList {"A", " A ", "", "C"}
                                                    << QStringList {"B", "A", "C"} << std::optional<QString>("B");
        // Once trimmed, C is already in the list and is not moved to the front, so serialNumber()
        // gives A.
        QTest::newRow("single already listed stays in place") << std::optional<QString>(" C ") << QStringList {"A", "C"}
                                                              << QStringList {"A", "C"} << std::optional<QString>("A");
        QTest::newRow("blank single is none")
            << std::optional<QString>("  ") << QStringList {} << QStringList {} << std::optional<QString>();
        QTest::newRow("list only") << std::optional<QString>() << QStringList {" x ", "x"} << QStringList {"x"}
                                   << std::optional<QString>("x");
    }

    void serialNumbers()
    {
        QFETCH(std::optional<QString>, single);
        QFETCH(QStringList, given);
        QFETCH(QStringList, list);
        QFETCH(std::optional<QString>, first);
        const CartItem line(burger(), 1, CourseType::main, {.serialNumber = single, .serialNumbers = given});
        QCOMPARE(line.serialNumbers(), list);
        QCOMPARE(line.effectiveSerialNumbers(), list);
        // The single number is read back as the first of the cleaned list, not as the argument
        // passed in, and is absent when the list is empty.
        QCOMPARE(line.serialNumber(), first);
    }

    void readsALine()
    {
        // Mixes snake-case and camel-case keys, loose value types and stray spaces in a single
        // record. The backticks become escaped quotes, so serial_numbers is a text that itself
        // holds a JSON list.
        const auto line = CartItem::fromMap(jsonObject(R"({
            "lineId":" L-1 ","quantity":3,"unit_price_ttc":11,"discount_type":"amount","discount_amount":2.2,
            "serial_number":null,"serialNumber":" SN9 ","serial_numbers":"[` SN1 `,``,`SN1`,4]",
            "variant_id":"12","variant_label":"  ","variantLabel":"XL","lot_id":3.0,"lotNumber":" L7 ",
            "note":"  sans sel ","comp_reason":5,"course":"entree","sent_to_kitchen_qty":1,"is_held":1,
            "is_comp":"1","seat_number":2.9,"vat_rate_override":5.5
        })"),
            burger());
        QCOMPARE(line.lineId(), std::optional<QString>("L-1"));
        QCOMPARE(line.quantity(), 3.0);
        QCOMPARE(line.unitPriceTtc(), 11.0);
        QCOMPARE(line.discountType(), DiscountType::amount);
        // Completed on reading too: 2.20 of the line's own 11.00 is 20 %, where the product's
        // 12.00 would give 18.33 %.
        QCOMPARE(line.discountPercent(), 20.0);
        // A null under serial_number lets serialNumber through, so SN9 leads. From the list, SN1
        // is trimmed and kept once, the blank is dropped and the number 4 becomes text.
        QCOMPARE(line.serialNumbers(), (QStringList {"SN9", "SN1", "4"}));
        QCOMPARE(line.variantId(), std::optional<qint64>(12));
        QVERIFY(!line.variantLabel()); // the snake-case key is present, so its blank wins
        // 3.0 is a floating-point number in JSON and gives no id, although the text "12" did for
        // the variant.
        QVERIFY(!line.lotId());
        QCOMPARE(line.lotNumber(), std::optional<QString>("L7"));
        // Unlike ids and serial numbers, a note keeps its outer spaces.
        QCOMPARE(line.note(), std::optional<QString>("  sans sel "));
        QCOMPARE(line.compReason(), std::optional<QString>("5"));
        QCOMPARE(line.course(), CourseType::starter);
        QCOMPARE(line.sentToKitchenQty(), 1.0);
        QVERIFY(line.isHeld());
        // The number 1 counts as true for is_held, but the text "1" does not for is_comp.
        QVERIFY(!line.isComp());
        // The fraction is cut off, not rounded: 2.9 becomes seat 2.
        QCOMPARE(line.seatNumber(), std::optional<int>(2));
        QCOMPARE(line.effectiveVatRate(), 5.5);
        // An override changes the rate of the line only. The product stays equal to the one passed
        // in, whereas a differing vat_rate replaces it, as vatRateReplacesProduct shows.
        QCOMPARE(line.product(), burger());
    }

    void emptyMapGivesDefaults()
    {
        const auto line = CartItem::fromMap(jsonObject("{}"), burger());
        // A line without a quantity counts as one, and its price falls back to the product's gross
        // price.
        QCOMPARE(line.quantity(), 1.0);
        QCOMPARE(line.unitPriceTtc(), 12.0);
        QCOMPARE(line.discountType(), DiscountType::percentage);
        QCOMPARE(line.course(), CourseType::main);
        QVERIFY(!line.lineId() && !line.seatNumber() && !line.note() && !line.serialNumber());
        QVERIFY(line.selectedModifiers().isEmpty() && line.serialNumbers().isEmpty());
    }

    void discountTypeText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DiscountType::Value>("type");
        QTest::newRow("amount") << QByteArray(R"({"discount_type":"amount"})") << DiscountType::amount;
        // The type must match "amount" exactly; a different case, a trailing space or an unknown
        // word falls back to percentage without an error.
        QTest::newRow("case counts") << QByteArray(R"({"discount_type":"Amount"})") << DiscountType::percentage;
        QTest::newRow("no trimming") << QByteArray(R"({"discount_type":"amount "})") << DiscountType::percentage;
        QTest::newRow("other") << QByteArray(R"({"discount_type":"fixed"})") << DiscountType::percentage;
    }

    void discountTypeText()
    {
        QFETCH(QByteArray, json);
        QFETCH(DiscountType::Value, type);
        QCOMPARE(CartItem::fromMap(jsonObject(json.constData()), burger()).discountType(), type);
        // enumText puts the type name in front, so its result is not the text that the JSON field
        // carries.
        QCOMPARE(enumText(DiscountType::amount), QString("DiscountType.amount"));
    }

    void serialNumbersFromMap_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("list");
        // A null is skipped, not turned into text, while the number 7 becomes "7"; the second A is
        // a repeat after trimming.
        QTest::newRow("list, nulls and blanks dropped")
            << QByteArray(R"({"serialNumbers":[" A ",null,"",7,"A"]})") << QStringList {"A", "7"};
        QTest::newRow("text of a list") << QByteArray(R"({"serial_numbers":"[`B`,`C`]"})") << QStringList {"B", "C"};
        // Text that is not JSON is not split at its commas. It yields no entries, and the separate
        // serial_number still counts.
        QTest::newRow("text not JSON") << QByteArray(R"({"serial_numbers":"B, C","serial_number":"S"})")
                                       << QStringList {"S"};
        // Valid JSON of another shape, an object here and a bare number below, is ignored and does
        // not raise an error.
        QTest::newRow("text of an object") << QByteArray(R"({"serial_numbers":"{`a`:1}"})") << QStringList {};
        QTest::newRow("number") << QByteArray(R"({"serial_numbers":5})") << QStringList {};
    }

    void serialNumbersFromMap()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, list);
        QCOMPARE(CartItem::fromMap(jsonObject(json.constData()), burger()).effectiveSerialNumbers(), list);
    }

    void vatRateReplacesProduct_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<double>("priceHt");
        // 10.0005 differs from the product's 10 by 0.0005, less than the tolerance, so rate and
        // net price both stay as stored, 10.9 included.
        QTest::newRow("within 0.001 keeps the product") << QByteArray(R"({"vat_rate":10.0005})") << 10.0 << 10.9;
        QTest::newRow("absent") << QByteArray("{}") << 10.0 << 10.9;
        // The gross price is held and the net one worked out anew: 12.00 / 1.055 is about 11.37.
        // At rate 0 the net price equals the gross 12.00.
        QTest::newRow("other rate") << QByteArray(R"({"vat_rate":5.5})") << 5.5 << 12.0 / 1.055;
        QTest::newRow("rate 0") << QByteArray(R"({"vat_rate":0})") << 0.0 << 12.0;
    }

    void vatRateReplacesProduct()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, vatRate);
        QFETCH(double, priceHt);
        const auto line = CartItem::fromMap(jsonObject(json.constData()), burger());
        QCOMPARE(line.product().vatRate(), vatRate);
        QCOMPARE(line.product().priceHt(), priceHt);
        QCOMPARE(line.product().priceTtc(), 12.0);
        QCOMPARE(line.product().label(), QString("Burger"));
    }

    void modifiersJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("text of a list") << QByteArray(R"({"modifiers_json":"[{`name`:`Bleu`},{`name`:`Frites`}]"})")
                                        << QStringList {"Bleu", "Frites"};
        QTest::newRow("list itself") << QByteArray(R"({"modifiers_json":[{"name":"Bleu"}]})") << QStringList {"Bleu"};
        QTest::newRow("boolean is_default, as the writer puts it")
            << QByteArray(R"({"modifiers_json":"[{`name`:`Bleu`,`is_default`:false}]"})") << QStringList {"Bleu"};
        QTest::newRow("not JSON") << QByteArray(R"({"modifiers_json":"Bleu"})") << QStringList {};
        // A single bad entry discards the whole list, the good "Bleu" included, but the line
        // itself is still read. An element that is not an object has the same effect.
        QTest::newRow("one malformed modifier")
            << QByteArray(R"({"modifiers_json":"[{`name`:`Bleu`},{`price_delta`:`x`}]"})") << QStringList {};
        QTest::newRow("element not a map")
            << QByteArray(R"({"modifiers_json":"[{`name`:`Bleu`},3]"})") << QStringList {};
        QTest::newRow("null") << QByteArray(R"({"modifiers_json":null})") << QStringList {};
    }

    void modifiersJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, names);
        const auto line = CartItem::fromMap(jsonObject(json.constData()), burger());
        QStringList read;
        for (const auto& m : line.selectedModifiers())
            read.append(m.name());
        QCOMPARE(read, names);
    }

    // Numeric fields take no text or boolean, even where the text spells a number. An absent field
    // gets its default, but one of the wrong kind rejects the whole line, unlike unusable serial
    // numbers or modifiers.
    void wrongKindIsMalformed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("quantity text") << QByteArray(R"({"quantity":"2"})");
        QTest::newRow("unit_price_ttc text") << QByteArray(R"({"unit_price_ttc":"12"})");
        QTest::newRow("discount_percent text") << QByteArray(R"({"discount_percent":"5"})");
        QTest::newRow("discount_amount boolean") << QByteArray(R"({"discount_amount":true})");
        QTest::newRow("sent_to_kitchen_qty text") << QByteArray(R"({"sent_to_kitchen_qty":"1"})");
        QTest::newRow("seat_number text") << QByteArray(R"({"seat_number":"3"})");
        QTest::newRow("vat_rate text") << QByteArray(R"({"vat_rate":"10"})");
        QTest::newRow("vat_rate_override text") << QByteArray(R"({"vat_rate_override":"0"})");
    }

    void wrongKindIsMalformed()
    {
        QFETCH(QByteArray, json);
        // Parsed outside the lambda, so only the reading of the line is checked for the exception.
        // throwsMalformed catches MalformedRecord alone; any other exception escapes and is not
        // taken for a pass.
        const auto map = jsonObject(json.constData());
        QVERIFY(throwsMalformed([&] { CartItem::fromMap(map, burger()); }));
    }

    void writerKeysInOrder()
    {
        const auto modifier = ProductModifier::fromMap(jsonObject(R"({"id":"m1","name":"Bleu","price_delta":1})"));
        const CartItem full(burger(), 2, CourseType::dessert,
            {.serialNumber = "S1",
                .variantId = 4,
                .variantLabel = " XL ",
                .lotId = 8,
                .lotNumber = "L1",
                .selectedModifiers = {modifier},
                .seatNumber = 3,
                .lineId = " l1 "});
        const auto map = full.toMap();
        // All 30 keys in writing order. No note, VAT override or reason was set above, yet their
        // keys are listed, so these are written even without a value.
        QCOMPARE(keys(map),
            (QStringList {"line_id", "product_id", "product_ref", "product_label", "product_category", "quantity",
                "unit_price_ttc", "discount_percent", "discount_amount", "discount_type", "total_ttc", "total_ht",
                "total_vat", "vat_rate", "is_service", "serial_number", "serial_numbers", "variant_id", "variant_label",
                "lot_id", "lot_number", "note", "course", "sent_to_kitchen_qty", "is_held", "seat_number",
                "vat_rate_override", "is_comp", "comp_reason", "modifiers_json"}));
        QCOMPARE(tarvi::json::textForm(map.at("line_id")), QString("l1"));
        QCOMPARE(tarvi::json::textForm(map.at("variant_label")), QString("XL"));
        QCOMPARE(tarvi::json::textForm(map.at("course")), QString("dessert"));
        // The modifier was given an id, a name and a price only; the other fields show the
        // reader's defaults, and the whole number 1 is written as 1.0.
        QCOMPARE(tarvi::json::textForm(map.at("modifiers_json")),
            QString(R"([{"id":"m1","group_id":"","name":"Bleu","price_delta":1.0,"is_default":true,"max_qty":1}])"));

        const CartItem bare(burger(), 1, CourseType::main, {.variantLabel = "  ", .lineId = " "});
        const auto bareMap = bare.toMap();
        // Six of the 30 keys disappear on a bare line. Blank texts count as absent, so line_id and
        // variant_label are among them, whereas serial_number and seat_number remain as null.
        QCOMPARE(keys(bareMap).size(), 24);
        QVERIFY(
            !bareMap.contains("line_id") && !bareMap.contains("serial_numbers") && !bareMap.contains("variant_label"));
        QVERIFY(bareMap.at("serial_number").is_null() && bareMap.at("seat_number").is_null());
        // Quantities are written as floating-point numbers even when whole, and flags as JSON
        // booleans, not as 0 and 1.
        QVERIFY(bareMap.at("quantity").is_double() && bareMap.at("is_held").is_bool());
        QCOMPARE(tarvi::json::textForm(bareMap.at("modifiers_json")), QString("[]"));
    }

    void writtenLineReadsBack()
    {
        // The second modifier gives is_default as the number 0, while the writer puts a boolean,
        // so the round trip covers both forms.
        const auto modifiers = QList<ProductModifier> {
            ProductModifier::fromMap(jsonObject(R"({"id":"m1","name":"Bleu","price_delta":1.5})")),
            ProductModifier::fromMap(jsonObject(R"({"id":"m2","name":"Sans sel","is_default":0,"max_qty":2})")),
        };
        // The percentage is left to completion: 2.75 of 11.00 is 25 %. The writer puts both
        // halves, and reading must keep both. The single serial number already heads the list, so
        // the order does not change.
        const CartItem line(burger(), 2.5, CourseType::starter,
            {.customUnitPriceTtc = 11.0,
                .discountAmount = 2.75,
                .discountType = DiscountType::amount,
                .serialNumber = "A",
                .serialNumbers = {"A", "B"},
                .variantId = 4,
                .variantLabel = "XL",
                .lotId = 8,
                .lotNumber = "L1",
                .note = "Bien cuit",
                .selectedModifiers = modifiers,
                .sentToKitchenQty = 1,
                .isHeld = true,
                .seatNumber = 2,
                .isComp = true,
                .compReason = "Offert",
                .lineId = "l-9"});
        // The product is supplied again, not rebuilt from the map. The written vat_rate must read
        // back as its 10 %, otherwise the copy would get a changed product and the lines would
        // differ.
        const auto copy = CartItem::fromMap(line.toMap(), burger());
        // Compared on their own first, so a lost modifier is reported as such and not only as two
        // unequal lines.
        QCOMPARE(copy.selectedModifiers(), modifiers);
        QCOMPARE(copy, line);
    }
};

// Creates a main() with a QCoreApplication and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCartItem)
#include "test_cart_item.moc"
