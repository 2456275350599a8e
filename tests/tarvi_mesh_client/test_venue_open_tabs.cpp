// Open tabs: their lines read against the catalog, headers in arrival order, versions, deletion.
#include "client/venue_appliers.h"
#include "json_fixture.h"

#include <QTest>

namespace {

// The catalog holds product 7 alone, so ids such as 8, 42 or 99 in the rows below are unknown to
// it. The cartLine rows repeat its label, ref, category, 12.0 and 10.0, so a change here must be
// made there too.
SatelliteData withCatalog()
{
    SatelliteData data;
    data.products = {Product::fromMap(
        jsonObject(R"({"id":7,"ref":"BUR","label":"Burger","category":"Plats","price_ttc":12.0,"vat_rate":10.0})"))};
    return data;
}

// The open tabs' table ids in arrival order, checked against the tabs themselves.
QStringList tabKeys(const SatelliteData& data)
{
    QStringList keys;
    for (const auto& h : data.openTabMetadata)
        keys.append(h.tableId);
    QStringList held = data.openTabs.keys();
    QStringList ordered = keys;
    held.sort();
    // Sorting is only for the comparison; keys itself stays unsorted because callers check arrival
    // order. A header listed twice for one stored tab also makes the lists differ.
    ordered.sort();
    if (held != ordered)
        qWarning() << "tabs" << held << "and headers" << ordered << "differ";
    // The marker matches no expected list, so the caller's QCOMPARE fails and the warning above
    // shows why.
    return held == ordered ? keys : QStringList {QStringLiteral("<mismatch>")};
}

QStringList sorted(const QSet<QString>& set)
{
    // QSet iterates in no fixed order, so the list is sorted before it is compared.
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

QHash<QString, qint64> versions(const QByteArray& json)
{
    QHash<QString, qint64> out;
    // as_int64 throws on any other JSON kind, so expected versions must be written as plain
    // integers: 3, not 3.0 or "3". Boost.JSON keys are views with no promised terminator, hence
    // the explicit size.
    for (const auto& kv : jsonObject(json.constData()))
        out.insert(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())), kv.value().as_int64());
    return out;
}

QStringList headerKeys(const boost::json::object& header)
{
    // Keys come out in the order the object holds them, so the comparison covers their order as
    // well as their presence.
    QStringList keys;
    for (const auto& kv : header)
        keys.append(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())));
    return keys;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row. The tests build their own SatelliteData, so
// nothing carries over between rows.
class TestVenueOpenTabs : public QObject {
    Q_OBJECT

private slots:
    void upsertOpenTab_data()
    {
        QTest::addColumn<QByteArray>("tab");
        QTest::addColumn<QString>("key"); // empty: nothing stored
        QTest::addColumn<int>("lines");
        // Keys expected to remain in the stored header. The items and items_json keys are absent
        // from these lists even when the tab carries them.
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QByteArray>("versions");
        // The 4 is not an object and gives no line, while product 8 gives one although the catalog
        // lacks it: three entries, two lines.
        QTest::newRow("items list, trimmed table id")
            << QByteArray(
                   R"({"table_id":" t1 ","id":"tab-1","tab_version":3,"items":[{"product_id":7},4,{"product_id":8}]})")
            << "t1" << 2 << QStringList {"table_id", "id", "tab_version"} << QByteArray(R"({"t1":3})");
        QTest::newRow("items_json holding two lines")
            << QByteArray(R"({"table_id":"t1","items_json":"[{`product_id`:7},{`product_id`:8}]","tab_version":"5"})")
            << "t1" << 2 << QStringList {"table_id", "tab_version"} << QByteArray(R"({"t1":5})");
        QTest::newRow("invalid items_json: empty tab, header and version kept")
            << QByteArray(R"({"table_id":"t1","tab_version":"4","items_json":"not json"})") << "t1" << 0
            << QStringList {"table_id", "tab_version"} << QByteArray(R"({"t1":4})");
        // A null items counts as absent and lets items_json supply the line. In the next row items
        // is present with the wrong type, and that alone is enough to rule items_json out.
        QTest::newRow("null items: items_json used")
            << QByteArray(R"({"table_id":"t1","items":null,"items_json":"[{`product_id`:7}]"})") << "t1" << 1
            << QStringList {"table_id"} << QByteArray("{}");
        QTest::newRow("items not a list: no lines, items_json ignored")
            << QByteArray(R"({"table_id":"t1","items":{"product_id":7},"items_json":"[{`product_id`:7}]"})") << "t1"
            << 0 << QStringList {"table_id"} << QByteArray("{}");
        QTest::newRow("blank table id: the tab id") << QByteArray(R"({"table_id":"  ","id":" 9 "})") << "9" << 0
                                                    << QStringList {"table_id", "id"} << QByteArray("{}");
        // With neither id usable the whole tab is dropped, including its tab_version of 2.
        QTest::newRow("no id") << QByteArray(R"({"table_id":"","items":[{"product_id":7}],"tab_version":2})") << "" << 0
                               << QStringList {} << QByteArray("{}");
        // 3.0 is a JSON real and is ignored, although the text "3" in the next row is accepted.
        QTest::newRow("versions 0 and 3.0 not recorded")
            << QByteArray(R"({"table_id":"t1","tab_version":0,"open_table_versions":{"t2":3.0}})") << "t1" << 0
            << QStringList {"table_id", "tab_version", "open_table_versions"} << QByteArray("{}");
        // t1 gets 2 from its own tab_version and 6 from the map; 6 is what remains. t2 gets a
        // version without having a tab.
        QTest::newRow("tab versions merged")
            << QByteArray(R"({"table_id":"t1","tab_version":"2","open_table_versions":{"t1":6,"t2":"3"}})") << "t1" << 0
            << QStringList {"table_id", "tab_version", "open_table_versions"} << QByteArray(R"({"t1":6,"t2":3})");
    }

    void upsertOpenTab()
    {
        QFETCH(QByteArray, tab);
        QFETCH(QString, key);
        QFETCH(int, lines);
        QFETCH(QStringList, header);
        QFETCH(QByteArray, versions);
        auto data = withCatalog();
        ApplyEffects effects;
        VenueAppliers::upsertOpenTab(data, jsonObject(tab.constData()), effects);
        QCOMPARE(tabKeys(data), key.isEmpty() ? QStringList() : QStringList {key});
        // The fetched variable hides the helper of the same name, so the helper needs the ::
        // prefix.
        QCOMPARE(data.openTableVersions, ::versions(versions));
        // Nothing was stored, so there is no first header to read below.
        if (key.isEmpty())
            return;
        QCOMPARE(data.openTabs.value(key).size(), lines);
        QCOMPARE(headerKeys(data.openTabMetadata.first().header), header);
        // Dropped entries and an unparsable items_json are expected to leave no log line.
        QVERIFY(effects.logLines.isEmpty());
    }

    void upsertKeepsArrivalOrder()
    {
        SatelliteData data;
        ApplyEffects effects;
        for (const char* tab :
            {R"({"table_id":"t1","guests":2})", R"({"table_id":"t2"})", R"({"table_id":"t1","guests":4})"})
            VenueAppliers::upsertOpenTab(data, jsonObject(tab), effects);
        // The third upsert updates t1 in place: it stays ahead of t2 and its header now says 4
        // guests, not 2.
        QCOMPARE(tabKeys(data), (QStringList {"t1", "t2"}));
        QCOMPARE(data.openTabMetadata.first().header.at("guests").as_int64(), 4);
    }

    // Applied in snapshot order: the tabs replace every tab and version, then versions merge.
    void openTabSnapshot_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QByteArray>("versions");
        // The tabs openTabSnapshot stores before the snapshot is applied. Rows that leave them
        // alone also expect their versions 1 and 2, plus the 9 of t9.
        const QStringList held {"t1", "t2"};
        QTest::newRow("empty list clears tabs and versions")
            << QByteArray(R"({"open_order_tabs":[]})") << QStringList {} << QByteArray("{}");
        // The 7 is skipped. t2 is back in the new list but without a tab_version, so its earlier
        // version 2 is gone.
        QTest::newRow("list replaces the tabs")
            << QByteArray(R"({"open_order_tabs":[{"table_id":"t3","tab_version":1},7,{"table_id":"t2"}]})")
            << QStringList {"t3", "t2"} << QByteArray(R"({"t3":1})");
        QTest::newRow("tabs not a list") << QByteArray(R"({"open_order_tabs":{"table_id":"t3"}})") << held
                                         << QByteArray(R"({"t1":1,"t2":2,"t9":9})");
        // " t1 " is trimmed and goes from 1 to 4, and t3 is added. The 0 leaves t2 at 2; the real,
        // the unreadable text, the blank key and the null add nothing.
        QTest::newRow("versions alone merge")
            << QByteArray(R"({"open_table_versions":{" t1 ":"4","t3":7,"t2":0,"t4":2.0,"t5":"x"," ":5,"t6":null}})")
            << held << QByteArray(R"({"t1":4,"t2":2,"t3":7,"t9":9})");
        // The versions come first in the JSON but are applied second. The other way round,
        // replacing the tabs would wipe the 2 just merged for t3.
        QTest::newRow("tabs then versions")
            << QByteArray(R"({"open_table_versions":{"t3":2},"open_order_tabs":[{"table_id":"t3"}]})")
            << QStringList {"t3"} << QByteArray(R"({"t3":2})");
    }

    void openTabSnapshot()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, tabs);
        QFETCH(QByteArray, versions);
        SatelliteData data;
        ApplyEffects effects;
        VenueAppliers::upsertOpenTab(data, jsonObject(R"({"table_id":"t1","tab_version":1})"), effects);
        VenueAppliers::upsertOpenTab(data, jsonObject(R"({"table_id":"t2","tab_version":2})"), effects);
        // A version with no tab behind it shows that a new tab list clears the versions as a
        // whole, not just those of the tabs it removes.
        data.openTableVersions.insert("t9", 9);
        const auto s = jsonObject(snapshot.constData());
        VenueAppliers::applyOpenOrderTabs(data, s, effects);
        VenueAppliers::applyOpenTableVersions(data, s);
        QCOMPARE(tabKeys(data), tabs);
        QCOMPARE(data.openTableVersions, ::versions(versions));
    }

    void deleteOpenTab_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all {"t1", "t2", "t3"};
        // The table id decides: t1 goes, although tab-B is the id of the tab at t2.
        QTest::newRow("by table id") << QByteArray(R"({"table_id":"t1","id":"tab-B"})") << QStringList {"t2", "t3"};
        QTest::newRow("table id trimmed") << QByteArray(R"({"table_id":" t3 "})") << QStringList {"t1", "t2"};
        QTest::newRow("header id of a tab under another table")
            << QByteArray(R"({"id":" tab-B "})") << QStringList {"t1", "t3"};
        // "t2" is both the second tab's table id and the third tab's own id. The second arrived
        // first, so it goes and t3 stays.
        QTest::newRow("id matches the first tab in arrival order")
            << QByteArray(R"({"id":"t2"})") << QStringList {"t1", "t3"};
        QTest::newRow("unknown id") << QByteArray(R"({"id":"tab-Z"})") << all;
        // A table id that matches nothing ends the search; the id is not tried, so tab-A stays.
        QTest::newRow("unknown table id") << QByteArray(R"({"table_id":"t9","id":"tab-A"})") << all;
        QTest::newRow("blank ids") << QByteArray(R"({"table_id":" ","id":""})") << all;
    }

    void deleteOpenTab()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, remaining);
        SatelliteData data;
        ApplyEffects effects;
        // The third tab's own id is the second tab's table id.
        for (const char* tab : {R"({"table_id":"t1","id":"tab-A","tab_version":1})",
                 R"({"table_id":"t2","id":"tab-B","tab_version":2})", R"({"table_id":"t3","id":"t2","tab_version":3})"})
            VenueAppliers::upsertOpenTab(data, jsonObject(tab), effects);
        // The three tables start with an alert and a version, so the checks below show that
        // deleting a tab removes both along with it.
        data.readyAlertTableIds = {"t1", "t2", "t3"};
        VenueAppliers::deleteOpenTab(data, jsonObject(payload.constData()));
        QCOMPARE(tabKeys(data), remaining);
        auto versioned = data.openTableVersions.keys();
        versioned.sort();
        QCOMPARE(versioned, remaining);
        QCOMPARE(sorted(data.readyAlertTableIds), remaining);
    }

    void cartLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        // QTest asserts that a value's type matches its column, which is why the ids and flags are
        // wrapped in qint64.
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("productPrice");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<qint64>("isService");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitPrice");
        // The product keeps its catalog price of 12.0 while the line charges its own 11.5.
        QTest::newRow("catalog product") << QByteArray(R"({"product_id":7,"quantity":2,"unit_price_ttc":11.5})")
                                         << qint64(7) << "Burger"
                                         << "BUR"
                                         << "Plats" << 12.0 << 10.0 << qint64(0) << 2.0 << 11.5;
        QTest::newRow("product id as text, no price") << QByteArray(R"({"product_id":" 7 "})") << qint64(7) << "Burger"
                                                      << "BUR"
                                                      << "Plats" << 12.0 << 10.0 << qint64(0) << 1.0 << 0.0;
        // 7.9 is cut to 7; rounding it to 8 would miss the catalog and give a placeholder product.
        QTest::newRow("product id as a real")
            << QByteArray(R"({"product_id":7.9,"unit_price_ttc":12})") << qint64(7) << "Burger"
            << "BUR"
            << "Plats" << 12.0 << 10.0 << qint64(0) << 1.0 << 12.0;
        // An unknown id gets a placeholder: the ref is built from the id, the price is the line's
        // 8.5, and it counts as a service by default.
        QTest::newRow("unknown product, numbers as text")
            << QByteArray(R"({"product_id":42,"quantity":"2","unit_price_ttc":"8.5"})") << qint64(42) << "Article"
            << "ITEM-42"
            << "Général" << 8.5 << 0.0 << qint64(1) << 2.0 << 8.5;
        // The unreadable id becomes 0, and the line's own product fields replace the defaults. The
        // real 0.0 clears the service flag, whereas the text "0" in the next row leaves it at 1.
        QTest::newRow("placeholder from the line") << QByteArray(
            R"({"product_id":"x","product_label":"Menu enfant","product_ref":"ME","product_category":"Menus",)"
            R"("vat_rate":10,"is_service":0.0,"unit_price_ttc":9})")
                                                   << qint64(0) << "Menu enfant"
                                                   << "ME"
                                                   << "Menus" << 9.0 << 10.0 << qint64(0) << 1.0 << 9.0;
        QTest::newRow("unreadable numbers give the defaults")
            << QByteArray(R"({"product_id":42,"quantity":"two","unit_price_ttc":"cheap","is_service":"0"})")
            << qint64(42) << "Article"
            << "ITEM-42"
            << "Général" << 0.0 << 0.0 << qint64(1) << 1.0 << 0.0;
    }

    void cartLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint64, productId);
        QFETCH(QString, label);
        QFETCH(QString, ref);
        QFETCH(QString, category);
        QFETCH(double, productPrice);
        QFETCH(double, vatRate);
        QFETCH(qint64, isService);
        QFETCH(double, quantity);
        QFETCH(double, unitPrice);
        ApplyEffects effects;
        boost::json::array lines {jsonValue(line.constData())};
        const auto items = VenueAppliers::parseCartItemsList(withCatalog(), lines, effects);
        QVERIFY(effects.logLines.isEmpty());
        QCOMPARE(items.size(), 1);
        const auto& product = items.first().product();
        QCOMPARE(product.id(), productId);
        QCOMPARE(product.label(), label);
        QCOMPARE(product.ref(), ref);
        QCOMPARE(product.category(), category);
        QCOMPARE(product.priceTtc(), productPrice);
        QCOMPARE(product.vatRate(), vatRate);
        QCOMPARE(product.isService(), isService);
        QCOMPARE(items.first().quantity(), quantity);
        QCOMPARE(items.first().unitPriceTtc(), unitPrice);
        // Placeholders only: the price before tax equals the line price even with a VAT rate, so
        // "Menu enfant" has 9.0 for both at 10.
        if (productId != 7) {
            QCOMPARE(product.priceHt(), productPrice);
            QVERIFY(!product.is86() && !product.barcode() && product.costPriceHt() == 0.0);
        }
    }

    void unreadableLinesAreSkippedAlone()
    {
        ApplyEffects effects;
        // Of five entries the first and last survive. The second and fourth are dropped with a log
        // line, and "x", not being an object, is dropped silently.
        const auto items = VenueAppliers::parseCartItemsList(withCatalog(),
            jsonValue(R"([
            {"product_id":7,"note":"first"},
            {"product_id":7,"discount_percent":"10"},
            "x",
            {"product_id":99,"vat_rate":"10"},
            {"product_id":7,"note":"last"}
        ])")
                .get_array(),
            effects);
        // QCOMPARE returns on failure, so the indexes below are not reached when the list is too
        // short.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].note(), std::optional<QString>("first"));
        QCOMPARE(items[1].note(), std::optional<QString>("last"));
        // Messages follow line order. Numbers as text are refused for these two fields, though
        // quantity and unit_price_ttc accept them.
        QCOMPARE(effects.logLines,
            (QStringList {R"(CartItem parse skipped: "discount_percent" must be a number)",
                R"(CartItem parse skipped: "vat_rate" must be a number)"}));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The class is defined in this
// .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestVenueOpenTabs)
#include "test_venue_open_tabs.moc"
