// Catalog products and categories: alias keys, numbers as text, flags, writer and copies.
#include "json_fixture.h"
#include "models/pos_category.h"
#include "models/product.h"

#include <QTest>

// Pins down how loosely typed catalog maps become products and categories, and how a product is
// written back and copied. The table slots list small JSON fragments; their partners read one
// fragment through fromMap() and compare getters with the expected values. In these rows unusable
// input raises no error: the field takes its default or stays empty. Later slots build on that
// reading to check toMap(), whose result must read back as an equal product, and copyWith().
class TestProduct : public QObject {
    Q_OBJECT

private slots:
    void emptyMapGivesDefaults()
    {
        const auto p = Product::fromMap(jsonObject("{}"));
        QCOMPARE(p, Product());
        QCOMPARE(p.id(), qint64(0));
        QCOMPARE(p.category(), QString("Général"));
        QCOMPARE(p.vatRate(), 20.0);
        QCOMPARE(p.isService(), qint64(0));
        QVERIFY(!p.barcode() && !p.imagePath() && !p.supplierId() && !p.kitchenStation());
        QVERIFY(!p.is86() && !p.trackImei() && !p.trackLots() && !p.hasVariants());
    }

    void numericFields_data()
    {
        // Three columns let one test body cover getters of different types: field picks the getter
        // by name, and the expected value is a double, so an id is compared as 42.0.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        QTest::newRow("id integer") << QByteArray(R"({"id":42})") << "id" << 42.0;
        QTest::newRow("id as text") << QByteArray(R"({"id":"42"})") << "id" << 42.0;
        QTest::newRow("id whole real does not parse") << QByteArray(R"({"id":5.0})") << "id" << 0.0;
        QTest::newRow("id letters") << QByteArray(R"({"id":"abc"})") << "id" << 0.0;
        QTest::newRow("price_ttc text") << QByteArray(R"({"price_ttc":"12.5"})") << "priceTtc" << 12.5;
        QTest::newRow("price_ttc boolean") << QByteArray(R"({"price_ttc":true})") << "priceTtc" << 0.0;
        // Numbers are looked for under all aliases before texts: price_ht holds the text "12.5",
        // price holds the number 10, and 10 wins although its key comes second. With no number
        // present, as in the next row, the text is parsed and gives 12.5.
        QTest::newRow("number beats text across aliases")
            << QByteArray(R"({"price_ht":"12.5","price":10})") << "priceHt" << 10.0;
        QTest::newRow("text of the first alias") << QByteArray(R"({"price_ht":"12.5"})") << "priceHt" << 12.5;
        QTest::newRow("second alias number") << QByteArray(R"({"price":9})") << "priceHt" << 9.0;
        QTest::newRow("tva_tx text") << QByteArray(R"({"tva_tx":"5.5"})") << "vatRate" << 5.5;
        QTest::newRow("vat_rate garbage") << QByteArray(R"({"vat_rate":"beaucoup"})") << "vatRate" << 20.0;
        // Zero is a real rate and must not be mistaken for a missing one, which would give 20.
        QTest::newRow("vat_rate zero kept") << QByteArray(R"({"vat_rate":0})") << "vatRate" << 0.0;
        QTest::newRow("pmp") << QByteArray(R"({"pmp":3})") << "costPriceHt" << 3.0;
        QTest::newRow("cost_price before pmp") << QByteArray(R"({"cost_price":"2","pmp":"4"})") << "costPriceHt" << 2.0;
        QTest::newRow("min_stock_alert text") << QByteArray(R"({"min_stock_alert":"4"})") << "minStockAlert" << 4.0;
        QTest::newRow("min_stock_alert garbage") << QByteArray(R"({"min_stock_alert":"x"})") << "minStockAlert" << 0.0;
        QTest::newRow("stock_reel negative") << QByteArray(R"({"stock_reel":-2})") << "stockReel" << -2.0;
    }

    void numericFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(double, expected);
        const auto p = Product::fromMap(jsonObject(json.constData()));
        // Getters are gathered by name. at() throws for a name that is not listed, so a new field
        // in the table also needs an entry here.
        const std::map<QString, double> values {
            {"id", double(p.id())},
            {"priceTtc", p.priceTtc()},
            {"priceHt", p.priceHt()},
            {"vatRate", p.vatRate()},
            {"costPriceHt", p.costPriceHt()},
            {"minStockAlert", p.minStockAlert()},
            {"stockReel", p.stockReel()},
        };
        QCOMPARE(values.at(field), expected);
    }

    void serviceFlag_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("isService");
        QTest::newRow("fk_product_type text 1") << QByteArray(R"({"fk_product_type":"1"})") << qint64(1);
        QTest::newRow("type integer 1") << QByteArray(R"({"type":1})") << qint64(1);
        // A numeric is_service settles the matter even as 0, so the product type 1 beside it has
        // no effect.
        QTest::newRow("numeric is_service decides alone")
            << QByteArray(R"({"is_service":0,"fk_product_type":1})") << qint64(0);
        // The number is stored as it came, not reduced to 0 or 1, so callers can meet other
        // values.
        QTest::newRow("is_service kept unchanged") << QByteArray(R"({"is_service":2})") << qint64(2);
        // Text is accepted for the product type keys but not for this one, so "1" leaves the flag
        // at 0.
        QTest::newRow("text is_service ignored") << QByteArray(R"({"is_service":"1"})") << qint64(0);
        QTest::newRow("type 0") << QByteArray(R"({"type":"0"})") << qint64(0);
    }

    void serviceFlag()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, isService);
        QCOMPARE(Product::fromMap(jsonObject(json.constData())).isService(), isService);
    }

    void soldOutFlag_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("is86");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        // Unlike the numeric fields, this flag takes no text: "1" and "true" in quotes both leave
        // is86 false.
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
    }

    void soldOutFlag()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, is86);
        QCOMPARE(Product::fromMap(jsonObject(("{\"is_86\":" + value + "}").constData())).is86(), is86);
    }

    void textsAndBarcodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("barcode");
        QTest::addColumn<std::optional<QString>>("imagePath");
        // The word NULL sent as text counts as no barcode once the blanks around it are trimmed.
        QTest::newRow("NULL barcode") << QByteArray(R"({"barcode":"  NULL "})") << std::optional<QString>()
                                      << std::optional<QString>();
        QTest::newRow("digits trimmed") << QByteArray(R"({"barcode":" 6111 ","image_path":" media/a.png "})")
                                        << std::optional<QString>("6111") << std::optional<QString>("media/a.png");
        QTest::newRow("numeric barcode") << QByteArray(R"({"barcode":6111245})") << std::optional<QString>("6111245")
                                         << std::optional<QString>();
        // This bundled path counts as no image, and the leading blank must not hide it from that
        // test. The empty barcode likewise gives no value.
        QTest::newRow("bundled placeholder image")
            << QByteArray(R"({"barcode":"","image_path":" assets/images/products/burger.png"})")
            << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("blank image") << QByteArray(R"({"image_path":"   "})") << std::optional<QString>()
                                     << std::optional<QString>();
    }

    void textsAndBarcodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, barcode);
        QFETCH(std::optional<QString>, imagePath);
        const auto p = Product::fromMap(jsonObject(json.constData()));
        QCOMPARE(p.barcode(), barcode);
        QCOMPARE(p.imagePath(), imagePath);
    }

    void optionalIntegersAndUnmappedTexts()
    {
        const auto p = Product::fromMap(jsonObject(
            R"({"supplier_id":"7","warehouse_id":"x","kitchen_station":"Froid","default_course":"entree","label":12})"));
        QCOMPARE(p.supplierId(), std::optional<qint64>(7));
        // Text that is not an integer leaves the field empty instead of giving 0, which could be
        // taken for an id.
        QVERIFY(!p.warehouseId());
        QCOMPARE(p.kitchenStation(), std::optional<QString>("Froid"));
        QCOMPARE(p.defaultCourse(), std::optional<QString>("entree"));
        QCOMPARE(p.label(), QString("12"));
    }

    void writerUsesPrimaryKeysInOrder()
    {
        // The input uses the aliases price and tva_tx and the number 1 for a flag, so the checks
        // below show the writer's own names and kinds: price_ht as the real 9.0, is_86 as true,
        // and a missing barcode as null, not left out.
        const auto p = Product::fromMap(jsonObject(R"({"id":3,"price":9,"tva_tx":10,"is_86":1})"));
        const auto m = p.toMap();
        QStringList keys;
        for (const auto& kv : m)
            keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
        QCOMPARE(keys,
            QString("id ref label barcode price_ttc price_ht vat_rate cost_price_ht stock_reel "
                    "is_service category subcategory subsubcategory color_hex image_path supplier_id "
                    "supplier_name warehouse_id kitchen_station default_course is_86 min_stock_alert "
                    "price_wholesale pack_barcode pack_qty pack_price_ttc track_imei track_lots "
                    "has_variants")
                .split(' '));
        QVERIFY(m.at("price_ht").is_double());
        QCOMPARE(m.at("price_ht").get_double(), 9.0);
        QVERIFY(m.at("id").is_int64());
        QVERIFY(m.at("barcode").is_null());
        QCOMPARE(m.at("is_86").as_bool(), true);
        QCOMPARE(Product::fromMap(m), p);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const auto p = Product::fromMap(jsonObject(R"({"id":3,"label":"Tajine","price_ttc":80})"));
        QCOMPARE(p.copyWith({}), p);
        const auto soldOut = p.copyWith({.is86 = true});
        QVERIFY(soldOut.is86());
        // Giving false is different from giving nothing: the flag has to be cleared here, so
        // copyWith() must tell an absent field from a false one.
        QCOMPARE(soldOut.copyWith({.is86 = false}), p);
        // Nothing is recomputed: 70 at a rate of 14 would give 79.8, yet priceTtc stays at the
        // stored 80.
        const auto repriced = p.copyWith({.priceHt = 70.0, .vatRate = 14.0});
        QCOMPARE(repriced.priceHt(), 70.0);
        QCOMPARE(repriced.vatRate(), 14.0);
        QCOMPARE(repriced.label(), QString("Tajine"));
        QCOMPARE(repriced.priceTtc(), 80.0);
    }

    void categories_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("displayOrder");
        // The real 2.9 loses its fraction and is not rounded to 3, while an order sent as text, in
        // the next row, gives 0.
        QTest::newRow("real order truncated") << QByteArray(R"({"name":"Plats","display_order":2.9})") << "Plats" << 2;
        QTest::newRow("text order ignored")
            << QByteArray(R"({"name":"Boissons","display_order":"3"})") << "Boissons" << 0;
        QTest::newRow("empty") << QByteArray("{}") << "" << 0;
        // Odd kinds under the other keys, such as a list for parent_id, do not stop the read, and
        // the numeric name 5 becomes the text "5".
        QTest::newRow("other keys tolerated")
            << QByteArray(R"({"id":"x","parent_id":[],"dolibarr_id":4,"name":5,"display_order":1})") << "5" << 1;
    }

    void categories()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(int, displayOrder);
        const auto c = PosCategory::fromMap(jsonObject(json.constData()));
        QCOMPARE(c.name(), name);
        QCOMPARE(c.displayOrder(), displayOrder);
    }
};

QTEST_GUILESS_MAIN(TestProduct)
#include "test_product.moc"
