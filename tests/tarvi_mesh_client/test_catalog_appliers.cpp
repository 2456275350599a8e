// Catalog events applied to the satellite's products: stock, prices and labels by id or
// reference, the sold-out flag, and the catalog refresh request.
#include "client/catalog_appliers.h"
#include "json_fixture.h"

#include <QTest>

namespace {

// "id:label/priceTtc/priceHt/stock" per product, "!" when sold out.
QString describe(const QList<Product>& products)
{
    // Each arg() fills the lowest marker still in the string, so a label containing something like
    // %3 would shift the values after it. No label used here contains a percent sign. Doubles
    // print in short form: 8.0 shows as 8.
    QStringList out;
    for (const auto& p : products)
        out << QString("%1:%2/%3/%4/%5%6")
                   .arg(p.id())
                   .arg(p.label())
                   .arg(p.priceTtc())
                   .arg(p.priceHt())
                   .arg(p.stockReel())
                   .arg(p.is86() ? "!" : "");
    return out.join(u' ');
}

// Products 12 and 13 share a reference, so one reference can hit two products. The last one has id
// 0 and an empty reference, which exposes an applier that lets a missing id or a blank reference
// match something.
SatelliteData heldProducts()
{
    SatelliteData data;
    // Kept in a named variable because as_array() gives a reference into it; chained into the loop
    // header, the temporary could be destroyed before the first iteration.
    const auto held = jsonValue(R"([
            {"id":12,"ref":"MOJ","label":"Mojito","price_ttc":8,"price_ht":6.5,"stock_reel":5},
            {"id":13,"ref":"MOJ","label":"Mojito XL","price_ttc":11,"price_ht":9,"stock_reel":2,"is_86":true},
            {"id":14,"ref":"TIR","label":"Tiramisu","price_ttc":6,"price_ht":5,"stock_reel":0},
            {"id":0,"ref":"","label":"Divers"}])");
    for (const auto& v : held.as_array())
        data.products.append(Product::fromMap(v.as_object()));
    return data;
}

// What describe() prints for heldProducts(), and so the expected text of rows that change nothing.
// The zeros of Divers come from the prices and stock its JSON omits.
const QString kHeld = "12:Mojito/8/6.5/5 13:Mojito XL/11/9/2! 14:Tiramisu/6/5/0 0:Divers/0/0/0";

} // namespace

// Each test runs once per row of its _data method: it builds fresh products, keeps a second copy
// of the list, applies the payload and compares the printed lists.
class TestCatalogAppliers : public QObject {
    Q_OBJECT

private slots:
    void stockUpdated_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refresh");
        const QString others = " 13:Mojito XL/11/9/2! 14:Tiramisu/6/5/0 0:Divers/0/0/0";
        // A decimal comma does not read as a number, so the stock stays 5. The next row sends the
        // same amount with a point and gets 3.5, its text id matching despite the spaces.
        QTest::newRow("text id, decimal comma: matched, stock kept")
            << QByteArray(R"({"productId":"12","stockReel":"3,5"})") << kHeld << false;
        QTest::newRow("text id, decimal point: stock set")
            << QByteArray(R"({"productId":" 12 ","stockReel":"3.5"})") << "12:Mojito/8/6.5/3.5" + others << false;
        // A null counts as absent, so the search moves on from stockReel to newStock and stops at
        // 7; stock_reel's 9 is not reached.
        QTest::newRow("newStock when stockReel is null")
            << QByteArray(R"({"productId":12,"stockReel":null,"newStock":7,"stock_reel":9})")
            << "12:Mojito/8/6.5/7" + others << false;
        QTest::newRow("stockReel before newStock")
            << QByteArray(R"({"productId":12,"stockReel":3,"newStock":7})") << "12:Mojito/8/6.5/3" + others << false;
        QTest::newRow("stock_reel when both are absent")
            << QByteArray(R"({"product_id":12,"stock_reel":9})") << "12:Mojito/8/6.5/9" + others << false;
        // The camel-case id wins, so 13 changes and 12 does not. Likewise priceHt gives 10 and the
        // 1 under price_ht is ignored.
        QTest::newRow("productId before product_id, prices by either key")
            << QByteArray(R"({"productId":13,"product_id":12,"price_ttc":12.5,"priceHt":10,"price_ht":1})")
            << "12:Mojito/8/6.5/5 13:Mojito XL/12.5/10/2! 14:Tiramisu/6/5/0 0:Divers/0/0/0" << false;
        // The reference is trimmed to MOJ before matching and hits both 12 and 13, while the label
        // is stored with its spaces.
        QTest::newRow("reference alone updates every product with it, label untrimmed")
            << QByteArray(R"({"ref":" MOJ ","label":" Mojo "})")
            << "12: Mojo /8/6.5/5 13: Mojo /11/9/2! 14:Tiramisu/6/5/0 0:Divers/0/0/0" << false;
        // The two keys widen the match: 14 is hit by id, 12 and 13 by reference, and all three get
        // stock 1.
        QTest::newRow("id or reference") << QByteArray(R"({"productId":14,"ref":"MOJ","stockReel":1})")
                                         << "12:Mojito/8/6.5/1 13:Mojito XL/11/9/1! 14:Tiramisu/6/5/1 0:Divers/0/0/0"
                                         << false;
        // The boolean must not become a price of 1, nor the text inf an infinite stock; each
        // unreadable field keeps its held value.
        QTest::newRow("unreadable values and a null label change nothing")
            << QByteArray(R"({"productId":12,"label":null,"priceTtc":"cher","priceHt":true,"stockReel":"inf"})")
            << kHeld << false;
        // JSON 12.0 parses as a double, not an integer, and is not accepted as an id. With no
        // reference either, nothing matches.
        QTest::newRow("real id is no id") << QByteArray(R"({"productId":12.0,"stockReel":1})") << kHeld << false;
        // A reference that is blank once trimmed counts as missing; otherwise it would match
        // Divers, whose reference is empty.
        QTest::newRow("neither id nor reference") << QByteArray(R"({"ref":"  ","stockReel":1})") << kHeld << false;
        QTest::newRow("unknown product") << QByteArray(R"({"productId":99,"stockReel":1})") << kHeld << false;
        // A refresh request ends the work there: product 12 is matched by id, yet its stock stays
        // 5.
        QTest::newRow("refresh only, even with a product")
            << QByteArray(R"({"refresh_catalog":true,"productId":12,"stockReel":1})") << kHeld << true;
        // A false under one key does not hide a true under the other, unlike the stock keys, where
        // the first usable value wins.
        QTest::newRow("either refresh key")
            << QByteArray(R"({"refreshCatalog":false,"refresh_catalog":true})") << kHeld << true;
        QTest::newRow("refresh needs the boolean") << QByteArray(R"({"refreshCatalog":1,"productId":12,"stockReel":1})")
                                                   << "12:Mojito/8/6.5/1" + others << false;
    }

    void stockUpdated()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        QFETCH(bool, refresh);
        SatelliteData data = heldProducts();
        // QList shares its storage between copies until one is written to. Checking this copy
        // against kHeld afterwards shows that a list already given out does not change under its
        // holder.
        const QList<Product> handedOut = data.products;
        ApplyEffects effects;
        CatalogAppliers::applyStockUpdated(data, jsonObject(payload.constData()), effects);
        QCOMPARE(describe(data.products), expected);
        QCOMPARE(effects.refreshSnapshot, refresh);
        QCOMPARE(describe(handedOut), kHeld);
        QVERIFY(effects.newOrders.isEmpty() && effects.readyOrders.isEmpty());
    }

    void product86Updated_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        const QString tail = " 14:Tiramisu/6/5/0 0:Divers/0/0/0";
        // The number 1 counts as true for this flag, whereas the refresh flag above takes a real
        // boolean.
        QTest::newRow("is86 1 sells out")
            << QByteArray(R"({"product_id":12,"is86":1})") << "12:Mojito/8/6.5/5! 13:Mojito XL/11/9/2!" + tail;
        QTest::newRow("is_86 false makes available")
            << QByteArray(R"({"product_id":13,"is_86":false})") << "12:Mojito/8/6.5/5 13:Mojito XL/11/9/2" + tail;
        QTest::newRow("either key sells out") << QByteArray(R"({"productId":"12","is_86":false,"is86":true})")
                                              << "12:Mojito/8/6.5/5! 13:Mojito XL/11/9/2!" + tail;
        // The null product_id falls through to productId. The text "true" does not count as true,
        // but the event still applies, so 13 loses its sold-out mark.
        QTest::newRow("text true is not sold out") << QByteArray(R"({"product_id":null,"productId":13,"is_86":"true"})")
                                                   << "12:Mojito/8/6.5/5 13:Mojito XL/11/9/2" + tail;
        // Here product_id comes first, the reverse of the stock event. An unreadable "x" still
        // blocks the fallback to productId 12. An empty expected text tells the test that nothing
        // may change.
        QTest::newRow("product_id before productId")
            << QByteArray(R"({"product_id":"x","productId":12,"is86":true})") << QString();
        // Id 0 would match Divers if it were compared like any other id, so it has to be refused
        // beforehand.
        for (const char* id : {"0", "-12", "12.0", "99", "null"})
            QTest::newRow(qPrintable(QString("product %1 is left alone").arg(id)))
                << QByteArray("{\"product_id\":") + id + ",\"is86\":true}" << QString();
    }

    void product86Updated()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        SatelliteData data = heldProducts();
        const QList<Product> handedOut = data.products;
        CatalogAppliers::applyProduct86Updated(data, jsonObject(payload.constData()));
        QCOMPARE(describe(handedOut), kHeld);
        // Shared storage is a stricter check than equal contents: the applier must not even detach
        // the list when no product matches.
        if (expected.isEmpty())
            QVERIFY(data.products.isSharedWith(handedOut)); // the held list is kept, not a copy
        else
            QCOMPARE(describe(data.products), expected);
    }
};

QTEST_GUILESS_MAIN(TestCatalogAppliers)
#include "test_catalog_appliers.moc"
