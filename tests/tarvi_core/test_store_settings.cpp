// Store settings sent by the master: waiter payments, table access, visual identity, promotional
// banners and the badge icon catalogue.
#include "json_fixture.h"
#include "models/restaurant/table_access_policy.h"
#include "models/restaurant/visual_identity_model.h"
#include "models/restaurant/waiter_pay_config.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTest>

// Feeds loosely typed JSON maps to the readers of payment, table access, identity and banner
// settings and compares what comes out. Several tables name an output key, so a row passes through
// fromMap() and toMap() and covers reader and writer at once. Payment and access flags are read
// leniently, identity flags more strictly, and malformed numbers in an identity or its banners
// throw. Banners are tested alone and inside the identity that holds them, and the icon catalogue
// supplies keys that a banner accepts. The slots share only constant data and helpers.
Q_DECLARE_METATYPE(WaiterTableAccessMode::Value)

namespace {

// The text form of what `record` writes under `key`, so that one table checks reader and writer.
template<typename Record> QString written(const Record& record, const char* key)
{
    // at() throws when the key is missing, so a field the writer drops fails the test instead of
    // comparing as empty. A JSON null comes out as the text null, and a real keeps its decimal
    // point, as in 12.0.
    return tarvi::json::textForm(record.toMap().at(key));
}

// Returns the keys in insertion order, which Boost.JSON keeps while iterating, so comparing the
// list checks the order of the writer as well as its set of keys.
QStringList keysOf(const boost::json::object& map)
{
    QStringList keys;
    // A key is a string view without a promised end mark, hence the explicit length.
    for (const auto& kv : map)
        keys.append(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())));
    return keys;
}

QStringList bannerIds(const QList<KioskPromoBanner>& banners)
{
    QStringList ids;
    for (const auto& b : banners)
        ids.append(b.id());
    return ids;
}

// Expected ids of the built-in banners, written out here and not taken from defaultBanners(), so a
// change of set or order in the model is noticed.
const QStringList defaultBannerIds {"promo_signature_menu", "promo_chef_special", "promo_fast_pickup"};

} // namespace

// The slots go from flat configurations to the nested identity, then to single banners and the
// catalogue. They build their own records, so one can run alone.
class TestStoreSettings : public QObject {
    Q_OBJECT

private slots:
    // --- configurations -----------------------------------------------------------------------

    void configFlags_data()
    {
        // The key column is the name under which the flag is written, which can differ from the
        // one in the input: the rows with the old enable_tips are looked up as
        // waiter_pay_enable_tips.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("expected");
        // Defaults differ by flag: allow_cash starts as true and enabled as false. The rows for
        // unreadable input expect exactly these values, so keep the default in mind when adding
        // one.
        QTest::newRow("absent: default true") << QByteArray("{}") << "waiter_pay_allow_cash" << true;
        QTest::newRow("absent: default false") << QByteArray("{}") << "waiter_pay_enabled" << false;
        QTest::newRow("null is absent") << QByteArray(R"({"waiter_pay_allow_cash":null})") << "waiter_pay_allow_cash"
                                        << true;
        // Text is trimmed and compared without regard to case. The words true and false and the
        // digits 1 and 0 are understood.
        QTest::newRow("text FALSE with blanks")
            << QByteArray(R"({"waiter_pay_allow_cash":"  FALSE "})") << "waiter_pay_allow_cash" << false;
        // A number counts as true when it is not zero, so 2 turns the flag on while 0 and 0.0 turn
        // it off.
        QTest::newRow("number 2") << QByteArray(R"({"waiter_pay_allow_cash":2})") << "waiter_pay_allow_cash" << true;
        QTest::newRow("number 0") << QByteArray(R"({"waiter_pay_allow_card":0})") << "waiter_pay_allow_card" << false;
        QTest::newRow("real 0.0") << QByteArray(R"({"waiter_pay_allow_card":0.0})") << "waiter_pay_allow_card" << false;
        // An unknown word is neither true nor false: "no" leaves cash allowed, because that flag
        // starts as true.
        QTest::newRow("text no keeps default")
            << QByteArray(R"({"waiter_pay_allow_cash":"no"})") << "waiter_pay_allow_cash" << true;
        QTest::newRow("text 0") << QByteArray(R"({"waiter_pay_allow_mixed":"0"})") << "waiter_pay_allow_mixed" << false;
        QTest::newRow("text 1") << QByteArray(R"({"waiter_pay_enabled":" 1"})") << "waiter_pay_enabled" << true;
        QTest::newRow("list keeps default")
            << QByteArray(R"({"waiter_pay_enabled":[true]})") << "waiter_pay_enabled" << false;
        QTest::newRow("old tips key") << QByteArray(R"({"enable_tips":1})") << "waiter_pay_enable_tips" << true;
        // Both keys are present and disagree. The new one decides although it holds false, so
        // false must not be treated as missing.
        QTest::newRow("new tips key wins") << QByteArray(R"({"waiter_pay_enable_tips":false,"enable_tips":true})")
                                           << "waiter_pay_enable_tips" << false;
        // An unreadable value does not count as present: "oui" is passed over and the "TRUE" under
        // the old key gives the result.
        QTest::newRow("unreadable new tips key defers to old")
            << QByteArray(R"({"waiter_pay_enable_tips":"oui","enable_tips":"TRUE"})") << "waiter_pay_enable_tips"
            << true;
        QTest::newRow("access: text false")
            << QByteArray(R"({"hide_other_waiters_amounts":"false"})") << "hide_other_waiters_amounts" << false;
        QTest::newRow("access: unreadable keeps default")
            << QByteArray(R"({"allow_manager_override_locked_table":"jamais"})")
            << "allow_manager_override_locked_table" << true;
        QTest::newRow("access: number 0")
            << QByteArray(R"({"allow_open_unassigned_tables":0})") << "allow_open_unassigned_tables" << false;
    }

    void configFlags()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(bool, expected);
        const auto map = jsonObject(json.constData());
        const auto k = key.toStdString();
        // The prefix of the expected key picks the record under test, which lets one table cover
        // both configurations. A row for a table access flag must therefore name a key without
        // that prefix.
        const auto out = key.startsWith(u"waiter_pay") ? WaiterPayConfig::fromMap(map).toMap()
                                                       : TableAccessConfig::fromMap(map).toMap();
        // The kind is checked first, as get_bool() may only be called on a boolean. It also shows
        // that an input such as 2 or " 1" is written as true and not copied through.
        QVERIFY(out.at(k).is_bool());
        QCOMPARE(out.at(k).get_bool(), expected);
    }

    void accessModeAliases_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<WaiterTableAccessMode::Value>("mode");
        QTest::newRow("none") << std::optional<QString>() << WaiterTableAccessMode::allAccess;
        // The restricted modes accept several spellings, and blanks and letter case do not count.
        // The last three rows mark the edge: a hyphen does not stand for an underscore, and
        // "hidden" or an empty text names no mode, so allAccess results.
        const std::pair<const char*, WaiterTableAccessMode::Value> rows[] = {
            {"allAccess", WaiterTableAccessMode::allAccess},
            {"visibleLocked", WaiterTableAccessMode::visibleLocked},
            {"visible_locked", WaiterTableAccessMode::visibleLocked},
            {"  LOCKED ", WaiterTableAccessMode::visibleLocked},
            {"hideOthers", WaiterTableAccessMode::hideOthers},
            {"hide_others", WaiterTableAccessMode::hideOthers},
            {"AssignedOnlyHidden", WaiterTableAccessMode::hideOthers},
            {"assigned_only_hidden", WaiterTableAccessMode::hideOthers},
            {"ownOrdersOnly", WaiterTableAccessMode::ownOrdersOnly},
            {"own_orders_only", WaiterTableAccessMode::ownOrdersOnly},
            {"privateorders", WaiterTableAccessMode::ownOrdersOnly},
            {"PRIVATE_ORDERS", WaiterTableAccessMode::ownOrdersOnly},
            {"visible-locked", WaiterTableAccessMode::allAccess},
            {"hidden", WaiterTableAccessMode::allAccess},
            {"", WaiterTableAccessMode::allAccess},
        };
        // The row with an empty text is named "empty" so that it can be told apart in the test
        // output.
        for (const auto& [text, mode] : rows)
            QTest::newRow(text[0] ? text : "empty") << std::optional<QString>(QString::fromUtf8(text)) << mode;
    }

    void accessModeAliases()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(WaiterTableAccessMode::Value, mode);
        // nullopt stands for a setting that was not sent, a separate case from an empty text even
        // though both give allAccess. The view refers to text, which lives until the slot ends.
        QCOMPARE(WaiterTableAccessMode::fromString(text ? std::optional<QStringView>(*text) : std::nullopt), mode);
    }

    void configWritersKeepOrderAndRoundTrip()
    {
        // The input has its keys in another order than the writer, uses the old enable_tips and
        // mixes booleans, text and numbers. The output must still hold the eight fixed keys in
        // their own order, absent ones included.
        const auto pay = WaiterPayConfig::fromMap(jsonObject(
            R"({"waiter_pay_enabled":true,"waiter_pay_allow_cash":false,"enable_tips":1,
                "waiter_pay_allow_all_waiters":"true","waiter_pay_require_open_shift":0})"));
        QCOMPARE(keysOf(pay.toMap()),
            QStringList({"waiter_pay_enabled", "waiter_pay_allow_cash", "waiter_pay_allow_card",
                "waiter_pay_allow_mixed", "waiter_pay_auto_print_receipt", "waiter_pay_require_open_shift",
                "waiter_pay_enable_tips", "waiter_pay_allow_all_waiters"}));
        QCOMPARE(WaiterPayConfig::fromMap(pay.toMap()), pay);

        // Only the mode is stored, not the received spelling: " Private_Orders " is written back
        // as ownOrdersOnly.
        const auto access = TableAccessConfig::fromMap(
            jsonObject(R"({"waiter_table_access_mode":" Private_Orders ","hide_other_waiters_amounts":false})"));
        const auto map = access.toMap();
        QCOMPARE(keysOf(map),
            QStringList({"waiter_table_access_mode", "allow_open_unassigned_tables", "hide_other_waiters_amounts",
                "allow_manager_override_locked_table"}));
        QCOMPARE(written(access, "waiter_table_access_mode"), QString("ownOrdersOnly"));
        QCOMPARE(TableAccessConfig::fromMap(map), access);
        QCOMPARE(written(TableAccessConfig(), "waiter_table_access_mode"), QString("allAccess"));
    }

    void configEqualityAndHash()
    {
        // The same settings in different wordings are one value; one differing field is another.
        const auto payA = WaiterPayConfig::fromMap(jsonObject(R"({"waiter_pay_enabled":1,"enable_tips":"true"})"));
        const auto payB
            = WaiterPayConfig::fromMap(jsonObject(R"({"waiter_pay_enabled":" TRUE ","waiter_pay_enable_tips":true})"));
        const auto payC = WaiterPayConfig::fromMap(
            jsonObject(R"({"waiter_pay_enabled":1,"enable_tips":"true","waiter_pay_allow_card":false})"));
        QCOMPARE(payA, payB);
        QCOMPARE(qHash(payA), qHash(payB));
        QVERIFY(!(payA == payC));
        // Four values go in and three stay: payA and payB merge because they are equal and hash
        // alike, while payC and the defaults remain apart.
        QCOMPARE(QSet<WaiterPayConfig>({payA, payB, payC, WaiterPayConfig()}).size(), 3);

        const auto accessA = TableAccessConfig::fromMap(jsonObject(R"({"waiter_table_access_mode":"locked"})"));
        // The text "1" for allow_open_unassigned_tables names its default, so accessB equals
        // accessA, where the key is missing.
        const auto accessB = TableAccessConfig::fromMap(
            jsonObject(R"({"waiter_table_access_mode":"visibleLocked","allow_open_unassigned_tables":"1"})"));
        const auto accessC = TableAccessConfig::fromMap(jsonObject(R"({"waiter_table_access_mode":"hide_others"})"));
        QCOMPARE(accessA, accessB);
        QCOMPARE(qHash(accessA, 7), qHash(accessB, 7));
        QVERIFY(!(accessA == accessC));
        QCOMPARE(QSet<TableAccessConfig>({accessA, accessB, accessC, TableAccessConfig()}).size(), 3);
        QCOMPARE(TableAccessConfig::fromMap(jsonObject("{}")), TableAccessConfig());
        QCOMPARE(WaiterPayConfig::fromMap(jsonObject("{}")), WaiterPayConfig());
    }

    // --- visual identity ----------------------------------------------------------------------

    void identityDefaults()
    {
        const auto defaults = RestaurantVisualIdentity::defaults();
        QCOMPARE(RestaurantVisualIdentity::fromMap(jsonObject("{}")), defaults);
        // Nulls in fields of different kinds (text, real, list, flag, map) act as if the keys were
        // missing. A null number in particular does not throw, unlike the malformed numbers
        // further down.
        QCOMPARE(RestaurantVisualIdentity::fromMap(jsonObject(
                     R"({"brand_slogan":null,"card_border_radius":null,"promo_banners":null,
                         "show_attract_carousel":null,"attract_overlay_opacity":null,"product_badges":null})")),
            defaults);
        QCOMPARE(bannerIds(defaults.promoBanners()), defaultBannerIds);
        // The count and the two end keys guard the shape of the map without listing all 36 names.
        // Adding a field to the writer means changing the count here.
        QCOMPARE(keysOf(defaults.toMap()).size(), 36);
        QCOMPARE(keysOf(defaults.toMap()).first(), QString("brand_name"));
        QCOMPARE(keysOf(defaults.toMap()).last(), QString("tv_ticker_message"));

        // One built-in banner is checked field by field, since the ids alone would not reveal a
        // changed colour or animation.
        const auto& chef = defaults.promoBanners().at(1);
        QCOMPARE(chef.badgeText(), QString("NOUVEAUTÉ"));
        QCOMPARE(chef.gradientStartHex(), QString("#EA580C"));
        QCOMPARE(chef.transitionStyle(), QString("zoomFade"));
        QCOMPARE(chef.titleAnimation(), QString("popImpact"));
        QVERIFY(chef.isActive() && !chef.imagePath() && !chef.linkedProductId() && !chef.linkedCategory());
        QCOMPARE(chef.durationSeconds(), 6);
        QCOMPARE(chef.priceIcon(), QString("none"));
    }

    void identityFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Identity flags follow a stricter rule than the configuration flags: the JSON value false
        // switches one off, but 0 and the text "false" leave it on.
        QTest::newRow("flag 0 stays on") << QByteArray(R"({"show_attract_carousel":0})") << "show_attract_carousel"
                                         << "true";
        QTest::newRow("flag text false stays on") << QByteArray(R"({"upsell_enabled":"false"})") << "upsell_enabled"
                                                  << "true";
        QTest::newRow("flag false") << QByteArray(R"({"show_attract_carousel":false})") << "show_attract_carousel"
                                    << "false";
        QTest::newRow("other flag false") << QByteArray(R"({"tv_use_brand_identity":false})") << "tv_use_brand_identity"
                                          << "false";
        // Opacity is held between 0.0 and 0.85: 0.9 becomes 0.85, -1 becomes 0.0, and 0.3 passes
        // unchanged.
        QTest::newRow("opacity above range")
            << QByteArray(R"({"attract_overlay_opacity":0.9})") << "attract_overlay_opacity"
            << "0.85";
        QTest::newRow("opacity below range")
            << QByteArray(R"({"attract_overlay_opacity":-1})") << "attract_overlay_opacity"
            << "0.0";
        QTest::newRow("opacity in range")
            << QByteArray(R"({"attract_overlay_opacity":0.3})") << "attract_overlay_opacity"
            << "0.3";
        QTest::newRow("interval integer part")
            << QByteArray(R"({"carousel_interval_seconds":7.9})") << "carousel_interval_seconds"
            << "7";
        // An integer is accepted for a real field but is written as a real, hence 12.0.
        QTest::newRow("radius integer") << QByteArray(R"({"card_border_radius":12})") << "card_border_radius"
                                        << "12.0";
        QTest::newRow("text form of a number") << QByteArray(R"({"brand_name":42})") << "brand_name"
                                               << "42";
        // An empty text is a value of its own and is kept, not replaced by the default.
        QTest::newRow("empty text kept") << QByteArray(R"({"welcome_headline":""})") << "welcome_headline"
                                         << "";
        // The text null stands for a JSON null: an optional field without a value is still written
        // under its key.
        QTest::newRow("optional absent") << QByteArray("{}") << "logo_path"
                                         << "null";
        QTest::newRow("optional present") << QByteArray(R"({"upsell_category":"Desserts"})") << "upsell_category"
                                          << "Desserts";
    }

    void identityFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto identity = RestaurantVisualIdentity::fromMap(jsonObject(json.constData()));
        QCOMPARE(written(identity, key.toUtf8().constData()), expected);
    }

    void identityBanners_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("ids");
        // The defaults come in when the list is missing, empty or not a list. A list with entries
        // is taken as it is, so [1,"x"] in the last row ends with no banners at all, because
        // neither entry is a map.
        QTest::newRow("empty list gives defaults") << QByteArray(R"({"promo_banners":[]})") << defaultBannerIds;
        QTest::newRow("not a list gives defaults") << QByteArray(R"({"promo_banners":{"id":"a"}})") << defaultBannerIds;
        QTest::newRow("one banner") << QByteArray(R"({"promo_banners":[{"id":"a"}]})") << QStringList {"a"};
        // The three entries that are not maps are dropped, and the banners around them keep their
        // order.
        QTest::newRow("non-maps skipped")
            << QByteArray(R"({"promo_banners":[{"id":"a"},3,"b",null,{"id":"c"}]})") << QStringList {"a", "c"};
        QTest::newRow("no map at all gives none") << QByteArray(R"({"promo_banners":[1,"x"]})") << QStringList {};
    }

    void identityBanners()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, ids);
        QCOMPARE(bannerIds(RestaurantVisualIdentity::fromMap(jsonObject(json.constData())).promoBanners()), ids);
    }

    void identityMaps()
    {
        // Bad entries are dropped one by one and the rest of the map is kept. A badge needs a key
        // that fits a signed 64-bit integer and a text that is not empty: "x" and the twenty nines
        // fail on the key, as the limit is 9223372036854775807, while "8" and "9" fail on the
        // empty and null text. The number 2.5 becomes the text "2.5".
        const auto identity = RestaurantVisualIdentity::fromMap(jsonObject(R"({
            "category_emojis": {"Burgers": "🍔", "Boissons": null, "Menus": 5},
            "category_subtitles": "pas une table",
            "product_badges": {"12": "Top", "x": "Promo", "-3": "Ancien", "8": "", "9": null, "10": 2.5,
                               "99999999999999999999": "Trop grand"}
        })"));
        QCOMPARE(identity.categoryEmojis(), (QMap<QString, QString> {{"Burgers", "🍔"}, {"Menus", "5"}}));
        QVERIFY(identity.categorySubtitles().isEmpty());
        QCOMPARE(identity.productBadges(), (QMap<qint64, QString> {{12, "Top"}, {-3, "Ancien"}, {10, "2.5"}}));
        // Integer keys go back to text in ascending order of the number, so -3, 10, 12 and not the
        // order received.
        QCOMPARE(tarvi::json::serialize(identity.toMap().at("product_badges")),
            std::string(R"({"-3":"Ancien","10":"2.5","12":"Top"})"));
    }

    void identityRoundTrip()
    {
        // Mixes set and missing fields, a nested banner, both kinds of map, accented text and an
        // emoji, so equality after the trip covers them together. The linked product arrives as
        // the text "31" and is held as an integer.
        const auto identity = RestaurantVisualIdentity::fromMap(jsonObject(
            "{\"brand_name\":\"Chez Nadia\",\"logo_path\":\"/media/logo.png\",\"primary_color_hex\":\"#0F766E\","
            "\"card_border_radius\":14.5,\"carousel_interval_seconds\":8,\"show_catalog_top_banner\":false,"
            "\"promo_banners\":[{\"id\":\"b1\",\"title\":\"Tajine\",\"linked_product_id\":\"31\","
            "\"image_path\":\"/media/tajine.jpg\",\"duration_seconds\":9,\"badge_icon\":\"fire\"}],"
            "\"category_emojis\":{\"Thés\":\"🍵\"},\"product_badges\":{\"31\":\"Nouveau\"},"
            "\"upsell_category\":\"Desserts\",\"attract_overlay_opacity\":0.6,\"tv_ticker_message\":\"Salam\"}"));
        const auto map = identity.toMap();
        // This trip stays in memory. The one below also goes through text, where the kinds of the
        // numbers must be recognised again after parsing.
        QCOMPARE(RestaurantVisualIdentity::fromMap(map), identity);

        const QString text = identity.toJson();
        // The output is compact, with no space after a colon, and an integer badge key is put in
        // quotes because JSON keys are text.
        QVERIFY(text.contains(u"\"product_badges\":{\"31\":\"Nouveau\"}"));
        QVERIFY(!text.contains(u": "));
        const auto parsed = tarvi::json::parseJson(text);
        QVERIFY(parsed && parsed->is_object());
        QCOMPARE(RestaurantVisualIdentity::fromMap(parsed->get_object()), identity);
        QCOMPARE(identity.promoBanners().first().linkedProductId(), std::optional<qint64>(31));
    }

    void malformedNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Numeric text is not converted for these fields: "20" is an error here, not 20. The last
        // two rows put the bad value inside a banner and expect the read of the whole identity to
        // fail.
        QTest::newRow("radius text") << QByteArray(R"({"card_border_radius":"20"})");
        QTest::newRow("interval text") << QByteArray(R"({"carousel_interval_seconds":"5"})");
        QTest::newRow("opacity boolean") << QByteArray(R"({"attract_overlay_opacity":true})");
        QTest::newRow("banner duration text") << QByteArray(R"({"promo_banners":[{"duration_seconds":"6"}]})");
        QTest::newRow("banner darkness list") << QByteArray(R"({"promo_banners":[{"overlay_darkness":[0.5]}]})");
    }

    void malformedNumbers()
    {
        QFETCH(QByteArray, json);
        // The map is built outside the lambda, so an error in parsing the test's own JSON cannot
        // pass for the expected exception.
        const auto map = jsonObject(json.constData());
        QVERIFY(throwsMalformed([&] { RestaurantVisualIdentity::fromMap(map); }));
    }

    // --- banners and the icon catalogue -------------------------------------------------------

    void bannerFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Durations are held between 3 and 20 seconds: 1 becomes 3 and 60 becomes 20. A missing
        // one is 6.
        QTest::newRow("duration below range") << QByteArray(R"({"duration_seconds":1})") << "duration_seconds"
                                              << "3";
        QTest::newRow("duration above range") << QByteArray(R"({"duration_seconds":60})") << "duration_seconds"
                                              << "20";
        QTest::newRow("duration integer part") << QByteArray(R"({"duration_seconds":7.8})") << "duration_seconds"
                                               << "7";
        QTest::newRow("duration absent") << QByteArray("{}") << "duration_seconds"
                                         << "6";
        // 1e300 does not fit an integer, and converting it directly is undefined in C++, so it has
        // to be limited while it is still a real. The result is the upper bound, 20.
        QTest::newRow("duration huge") << QByteArray(R"({"duration_seconds":1e300})") << "duration_seconds"
                                       << "20";
        QTest::newRow("darkness above range") << QByteArray(R"({"overlay_darkness":0.9})") << "overlay_darkness"
                                              << "0.85";
        QTest::newRow("darkness below range") << QByteArray(R"({"overlay_darkness":-0.2})") << "overlay_darkness"
                                              << "0.0";
        QTest::newRow("darkness absent") << QByteArray("{}") << "overlay_darkness"
                                         << "0.48";
        // Fits and alignments are matched exactly: a capital or a leading blank makes a name
        // unknown, which gives cover or center.
        QTest::newRow("fit Contain") << QByteArray(R"({"media_fit":"Contain"})") << "media_fit"
                                     << "cover";
        QTest::newRow("fit fitWidth") << QByteArray(R"({"media_fit":"fitWidth"})") << "media_fit"
                                      << "fitWidth";
        QTest::newRow("fit not trimmed") << QByteArray(R"({"media_fit":" fill"})") << "media_fit"
                                         << "cover";
        QTest::newRow("alignment top") << QByteArray(R"({"media_alignment":"top"})") << "media_alignment"
                                       << "top";
        QTest::newRow("alignment TOP") << QByteArray(R"({"media_alignment":"TOP"})") << "media_alignment"
                                       << "center";
        QTest::newRow("badge pizza") << QByteArray(R"({"badge_icon":"pizza"})") << "badge_icon"
                                     << "pizza";
        QTest::newRow("badge Pizza") << QByteArray(R"({"badge_icon":"Pizza"})") << "badge_icon"
                                     << "auto";
        QTest::newRow("badge none") << QByteArray(R"({"badge_icon":"none"})") << "badge_icon"
                                    << "none";
        // Icon keys, unlike fits, are trimmed before the lookup, but their case still counts:
        // "Pizza" above gives auto.
        QTest::newRow("badge trimmed") << QByteArray(R"({"badge_icon":"  diamond "})") << "badge_icon"
                                       << "diamond";
        QTest::newRow("badge blank") << QByteArray(R"({"badge_icon":"   "})") << "badge_icon"
                                     << "auto";
        QTest::newRow("price auto") << QByteArray(R"({"price_icon":"auto"})") << "price_icon"
                                    << "auto";
        // The two icon fields fall back differently: an unknown badge icon becomes auto, an
        // unknown price icon becomes none.
        QTest::newRow("price unknown") << QByteArray(R"({"price_icon":"euro"})") << "price_icon"
                                       << "none";
        QTest::newRow("price absent") << QByteArray("{}") << "price_icon"
                                      << "none";
        QTest::newRow("product id integer") << QByteArray(R"({"linked_product_id":42})") << "linked_product_id"
                                            << "42";
        QTest::newRow("product id text") << QByteArray(R"({"linked_product_id":" 7 "})") << "linked_product_id"
                                         << "7";
        // A real is refused even when it is whole, so 5.0 gives no link, while the text " 7 " in
        // the row above is trimmed and read as 7.
        QTest::newRow("product id real") << QByteArray(R"({"linked_product_id":5.0})") << "linked_product_id"
                                         << "null";
        QTest::newRow("product id garbage") << QByteArray(R"({"linked_product_id":"abc"})") << "linked_product_id"
                                            << "null";
        QTest::newRow("active false") << QByteArray(R"({"is_active":false})") << "is_active"
                                      << "false";
        // Banners have a flag rule of their own: false and the integer 0 switch one off, whereas
        // 0.0, the text "0" and null leave it on.
        QTest::newRow("active 0") << QByteArray(R"({"is_active":0})") << "is_active"
                                  << "false";
        QTest::newRow("active 0.0") << QByteArray(R"({"is_active":0.0})") << "is_active"
                                    << "true";
        QTest::newRow("active text 0") << QByteArray(R"({"is_active":"0"})") << "is_active"
                                       << "true";
        QTest::newRow("active null") << QByteArray(R"({"is_active":null})") << "is_active"
                                     << "true";
        QTest::newRow("id number") << QByteArray(R"({"id":12})") << "id"
                                   << "12";
        QTest::newRow("gradient default") << QByteArray("{}") << "gradient_end_hex" << QString("#7F1D1D");
    }

    void bannerFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(written(KioskPromoBanner::fromMap(jsonObject(json.constData())), key.toUtf8().constData()), expected);
    }

    void bannerWithoutIdIsNamedAfterTheTime()
    {
        // The generated id holds a clock reading in milliseconds and cannot be compared with a
        // constant, so readings taken before and after the call bound it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto banner = KioskPromoBanner::fromMap(jsonObject(R"({"id":null,"title":"Couscous"})"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(banner.id().startsWith(u"banner_"));
        bool ok = false;
        // The prefix banner_ has seven characters, so mid(7) leaves the digits. The ok flag tells
        // a real number from the 0 that a failed conversion returns.
        const qint64 ms = banner.id().mid(7).toLongLong(&ok);
        QVERIFY(ok);
        QVERIFY(ms >= before && ms <= after);
    }

    void bannerRoundTrip()
    {
        const auto banner = KioskPromoBanner::fromMap(jsonObject(
            "{\"id\":\"b9\",\"title\":\"Pastilla\",\"gradient_start_hex\":\"#111111\",\"linked_category\":\"Entrées\","
            "\"is_active\":0,\"media_type\":\"video\",\"duration_seconds\":12,\"overlay_darkness\":0.2,"
            "\"linked_product_id\":77,\"media_fit\":\"fitHeight\",\"badge_icon\":\"star\",\"price_icon\":\"sell\"}"));
        const auto map = banner.toMap();
        QCOMPARE(keysOf(map).first(), QString("id"));
        QCOMPARE(keysOf(map).last(), QString("price_icon"));
        QCOMPARE(keysOf(map).size(), 20);
        QCOMPARE(KioskPromoBanner::fromMap(map), banner);
        // The built-in banners take the same trip, which fails if one of them holds a value that
        // the reader would replace, such as an unknown icon key.
        for (const auto& b : KioskPromoBanner::defaultBanners())
            QCOMPARE(KioskPromoBanner::fromMap(b.toMap()), b);
    }

    void resolveIconByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::newRow("fire") << "fire" << std::optional<QString>("local_fire_department");
        QTest::newRow("spicy") << "spicy" << std::optional<QString>("whatshot");
        QTest::newRow("last entry") << "diamond" << std::optional<QString>("diamond");
        // Empty, none and auto resolve to no icon. The last two are still valid on a banner, so a
        // caller has to handle them apart from the catalogue.
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("none") << "none" << std::optional<QString>();
        QTest::newRow("auto") << "auto" << std::optional<QString>();
        QTest::newRow("case counts") << "Fire" << std::optional<QString>();
        QTest::newRow("icon name is not a key") << "local_pizza" << std::optional<QString>();
    }

    void resolveIconByKey()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, icon);
        QCOMPARE(KioskPromoBanner::resolveIconByKey(key), icon);
    }

    void catalog()
    {
        const auto& options = KioskBadgeIconOption::catalog();
        QCOMPARE(options.size(), 52);
        QCOMPARE(options.first(), (KioskBadgeIconOption {"fire", "Star / Chaud", "Promos", "local_fire_department"}));
        // Positions 9 and 39 are samples inside the list: 9 closes the first group of ten, and 39
        // is the eighth of the Service group, which starts at 10 + 12 + 10 = 32.
        QCOMPARE(options.at(9), (KioskBadgeIconOption {"trophy", "Top N°1", "Promos", "emoji_events"}));
        QCOMPARE(options.at(39), (KioskBadgeIconOption {"favorite", "Cœur", "Service", "favorite"}));
        QCOMPARE(options.last(), (KioskBadgeIconOption {"diamond", "Luxe", "Qualité", "diamond"}));

        // Groups come in blocks of a known size, keys are unique, and every key works on a banner.
        QStringList groups;
        QList<int> sizes;
        QSet<QString> keys;
        for (const auto& o : options) {
            // A change of group name opens a new block. The empty test comes first because last()
            // needs an element. A group split in two would appear twice in groups and fail the
            // comparison below.
            if (groups.isEmpty() || groups.last() != o.group) {
                groups.append(o.group);
                sizes.append(0);
            }
            ++sizes.last();
            keys.insert(o.key);
            // The key is pasted into the JSON without escaping, which works as long as keys hold
            // no quotes or backslashes.
            const auto banner = KioskPromoBanner::fromMap(jsonObject(
                ("{\"badge_icon\":\"" + o.key + "\",\"price_icon\":\"" + o.key + "\"}").toUtf8().constData()));
            QCOMPARE(banner.badgeIcon(), o.key);
            QCOMPARE(banner.priceIcon(), o.key);
            QCOMPARE(KioskPromoBanner::resolveIconByKey(o.key), std::optional(o.icon));
        }
        QCOMPARE(groups, QStringList({"Promos", "Plats", "Boissons", "Service", "Qualité"}));
        // The sizes add up to 10 + 12 + 10 + 10 + 10 = 52, and the set of keys has as many
        // members, so no key occurs twice.
        QCOMPARE(sizes, QList<int>({10, 12, 10, 10, 10}));
        QCOMPARE(keys.size(), 52);
    }

    void catalogIconsExistInTheIconFont()
    {
        // The screens render icon names by ligature: a name the font lacks shows as plain text.
        QFile names("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
        // Without the list of names there is nothing to compare with, so the slot is skipped and a
        // machine lacking the package does not report a failure.
        if (!names.open(QIODevice::ReadOnly))
            QSKIP("Material Icons font package not installed");
        const QByteArray list = names.readAll();
        // The quotes and the colon are part of the search, so a name matches only as a whole
        // entry: star would not be found inside star_border. The missing name is printed on
        // failure.
        for (const auto& o : KioskBadgeIconOption::catalog())
            QVERIFY2(list.contains("\"" + o.icon.toUtf8() + "\":"), qPrintable(o.icon));
    }
};

// Creates only a QCoreApplication, so the tests run without a display. The include after it
// supplies the meta-object code that Q_OBJECT needs for a class defined in a source file.
QTEST_GUILESS_MAIN(TestStoreSettings)
#include "test_store_settings.moc"
