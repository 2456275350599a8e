// Venue records: settings merges, the visual identity guard, read-only menu records, the floor
// plan, billiard sessions and the waiter's ready alert.
#include "client/venue_appliers.h"
#include "json_fixture.h"

#include <QTest>

#include <algorithm>

namespace {

// Ids in list order, so one comparison shows which records are held and also whether an update
// kept their positions.
QStringList tableIds(const SatelliteData& data)
{
    QStringList ids;
    for (const auto& t : data.tables)
        ids.append(t.id());
    return ids;
}

QStringList sessionIds(const SatelliteData& data)
{
    QStringList ids;
    for (const auto& s : data.billiardSessions)
        ids.append(s.id());
    return ids;
}

QStringList orderIds(const SatelliteData& data)
{
    QStringList ids;
    for (const auto& o : data.kitchenOrders)
        ids.append(o.id());
    return ids;
}

// A QSet has no fixed order; sorting gives a list that can be compared with the expected one.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

class TestVenueAppliers : public QObject {
    Q_OBJECT

private slots:
    // Only the keys a snapshot carries change; the merged map goes through the records' readers.
    void settingsMerge_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QByteArray>("access");
        QTest::addColumn<QByteArray>("pay");
        // hide_other_waiters_amounts is written out as true here, although the map held in
        // settingsMerge() leaves it out. The two must read the same, so an absent key has to come
        // out as true.
        const QByteArray heldAccess
            = R"({"waiter_table_access_mode":"locked","allow_open_unassigned_tables":false,)"
              R"("hide_other_waiters_amounts":true,"allow_manager_override_locked_table":false})";
        const QByteArray heldPay = R"({"waiter_pay_enabled":true,"waiter_pay_allow_card":false})";
        QTest::newRow("empty snapshot") << QByteArray("{}") << heldAccess << heldPay;
        QTest::newRow("only hide amounts, false")
            << QByteArray(R"({"hide_other_waiters_amounts":false})")
            << QByteArray(R"({"waiter_table_access_mode":"locked","allow_open_unassigned_tables":false,)"
                          R"("hide_other_waiters_amounts":false,"allow_manager_override_locked_table":false})")
            << heldPay;
        // The mode is trimmed and compared without regard to case, and "private_orders" is another
        // spelling of ownOrdersOnly. The three other settings must come through the merge
        // unchanged.
        QTest::newRow("mode alias with capitals")
            << QByteArray(R"({"waiter_table_access_mode":" Private_Orders "})")
            << QByteArray(R"({"waiter_table_access_mode":"ownOrdersOnly","allow_open_unassigned_tables":false,)"
                          R"("hide_other_waiters_amounts":true,"allow_manager_override_locked_table":false})")
            << heldPay;
        QTest::newRow("null keeps the held value")
            << QByteArray(R"({"allow_open_unassigned_tables":null,"waiter_pay_enabled":null})") << heldAccess
            << heldPay;
        // The text "1" counts as true for the payment flags. The tips key was not in the held map,
        // so a merge can add a key as well as change one.
        QTest::newRow("tips as the text 1")
            << QByteArray(R"({"waiter_pay_enable_tips":"1"})") << heldAccess
            << QByteArray(R"({"waiter_pay_enabled":true,"waiter_pay_allow_card":false,"waiter_pay_enable_tips":true})");
        // enable_tips on its own has no effect in a snapshot; the merge looks at
        // waiter_pay_enable_tips.
        QTest::newRow("older tips key alone") << QByteArray(R"({"enable_tips":1})") << heldAccess << heldPay;
        QTest::newRow("cash as FALSE with blanks")
            << QByteArray(R"({"waiter_pay_allow_cash":" FALSE "})") << heldAccess
            << QByteArray(R"({"waiter_pay_enabled":true,"waiter_pay_allow_card":false,"waiter_pay_allow_cash":false})");
    }

    void settingsMerge()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QByteArray, access);
        QFETCH(QByteArray, pay);
        SatelliteData data;
        data.tableAccessConfig = TableAccessConfig::fromMap(jsonObject(
            R"({"waiter_table_access_mode":"locked","allow_open_unassigned_tables":false,"allow_manager_override_locked_table":false})"));
        data.waiterPayConfig
            = WaiterPayConfig::fromMap(jsonObject(R"({"waiter_pay_enabled":true,"waiter_pay_allow_card":false})"));
        // Both appliers get the same snapshot, and each must pick out its own keys. A row that
        // changes one configuration therefore also checks that the other stays put.
        const auto s = jsonObject(snapshot.constData());
        VenueAppliers::applyTableAccess(data, s);
        VenueAppliers::applyWaiterPay(data, s);
        // The expected text goes through the same reader as the result, so the comparison is
        // between the settings as understood, not between spellings.
        QCOMPARE(data.tableAccessConfig, TableAccessConfig::fromMap(jsonObject(access.constData())));
        QCOMPARE(data.waiterPayConfig, WaiterPayConfig::fromMap(jsonObject(pay.constData())));
    }

    // The snapshot's identity has its own guard; the event's identity fails the handler.
    void visualIdentity_data()
    {
        QTest::addColumn<bool>("fromEvent");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("manifest"); // entries handed to the media cache, -1 for none
        QTest::addColumn<bool>("throws");
        QTest::newRow("snapshot: replaced")
            << false << QByteArray(R"({"visual_identity":{"brand_name":"Chez Lina"}})") << "Chez Lina"
            << "" << -1 << false;
        // The guard catches the reader's error, keeps the held identity whole and leaves a log
        // line. The brand name X was readable but is not taken, since an identity is replaced
        // entirely or not at all.
        QTest::newRow("snapshot: unreadable keeps the held identity")
            << false << QByteArray(R"({"visual_identity":{"brand_name":"X","card_border_radius":"big"}})") << "Held"
            << R"(visual_identity parse error: "card_border_radius" must be a number)" << -1 << false;
        // A value that is not an object is passed over silently, without even a log line.
        QTest::newRow("snapshot: not an object") << false << QByteArray(R"({"visual_identity":"Chez Lina"})") << "Held"
                                                 << "" << -1 << false;
        // In an event the payload itself is the identity and the manifest sits beside its fields.
        // In a snapshot the identity is nested under visual_identity.
        QTest::newRow("event: identity and manifest")
            << true << QByteArray(R"({"brand_name":"Chez Lina","media_manifest":[{"file_name":"a.png"}]})")
            << "Chez Lina"
            << "" << 1 << false;
        QTest::newRow("event: manifest not a list")
            << true << QByteArray(R"({"brand_name":"Chez Lina","media_manifest":{"file_name":"a.png"}})") << "Chez Lina"
            << "" << -1 << false;
        // The identity is read first, and its error leaves the handler before the manifest is
        // looked at. The empty list would otherwise have been handed on and counted as 0, not -1.
        QTest::newRow("event: unreadable identity")
            << true << QByteArray(R"({"carousel_interval_seconds":"5","media_manifest":[]})") << "Held"
            << "" << -1 << true;
    }

    void visualIdentity()
    {
        QFETCH(bool, fromEvent);
        QFETCH(QByteArray, json);
        QFETCH(QString, brand);
        QFETCH(QString, log);
        QFETCH(int, manifest);
        QFETCH(bool, throws);
        SatelliteData data;
        data.visualIdentity = RestaurantVisualIdentity::fromMap(jsonObject(R"({"brand_name":"Held"})"));
        ApplyEffects effects;
        const auto map = jsonObject(json.constData());
        // throwsMalformed turns the exception into a boolean, so the checks that follow run in the
        // throwing rows too and show what was left behind.
        QCOMPARE(throwsMalformed([&] {
            if (fromEvent)
                VenueAppliers::applyVisualIdentityUpdated(data, map, effects);
            else
                VenueAppliers::applyVisualIdentity(data, map, effects);
        }),
            throws);
        QCOMPARE(data.visualIdentity.brandName(), brand);
        QCOMPARE(effects.logLines, log.isEmpty() ? QStringList() : QStringList {log});
        // -1 stands for no manifest at all, which keeps it apart from an empty manifest with 0
        // entries.
        QCOMPARE(effects.mediaManifest ? int(effects.mediaManifest->size()) : -1, manifest);
    }

    // Records read but not kept: only whether they stop the snapshot is visible.
    void readOnlyRecords_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<bool>("throws");
        QTest::newRow("floor flag as a boolean")
            << QByteArray(R"({"floors":[{"id":"f1","is_active":false}]})") << false;
        QTest::newRow("floor order as text") << QByteArray(R"({"floors":[{"id":"f1","order_index":"1"}]})") << true;
        // The object holds an order_index that would throw if it were read as a floor. No
        // exception means a value that is not a list is not looked into.
        QTest::newRow("floors not a list") << QByteArray(R"({"floors":{"order_index":"1"}})") << false;
        QTest::newRow("floor elements that are not objects") << QByteArray(R"({"floors":[1,"f1",null]})") << false;
        QTest::newRow("group and modifier flags as booleans")
            << QByteArray(R"({"modifier_groups":[{"is_required":true,"modifiers":[{"is_default":false}]}]})") << false;
        // The fault sits one level down, in a modifier, and must still stop the snapshot: nested
        // modifiers are read along with their group.
        QTest::newRow("modifier price as text")
            << QByteArray(R"({"modifier_groups":[{"modifiers":[{"price_delta":"1.5"}]}]})") << true;
        QTest::newRow("modifiers not a list")
            << QByteArray(R"({"modifier_groups":[{"modifiers":{"price_delta":"1"}}]})") << false;
        QTest::newRow("combo price as text") << QByteArray(R"({"combo_menus":[{"price_ttc":"9"}]})") << true;
        QTest::newRow("pricing priority as text") << QByteArray(R"({"pricing_rules":[{"priority":"1"}]})") << true;
        // The kiosk keys have the wrong kinds throughout, yet must not stop a snapshot on a client
        // like this one.
        QTest::newRow("kiosk settings of any kind")
            << QByteArray(R"({"kiosk_tpe_enabled":"yes","kiosk_allow_counter_pay":[],"kiosk_auto_reset_seconds":"90"})")
            << false;
    }

    void readOnlyRecords()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(bool, throws);
        const auto s = jsonObject(snapshot.constData());
        // The five appliers run in one closure and the first exception ends it. The rows hold keys
        // for one of them at a time, so the source of a failure is clear from the row.
        QCOMPARE(throwsMalformed([&] {
            VenueAppliers::applyKioskFlags(s);
            VenueAppliers::applyKioskAutoReset(s);
            VenueAppliers::applyFloors(s);
            VenueAppliers::applyModifierGroups(s);
            VenueAppliers::applyCombosAndPricing(s);
        }),
            throws);
    }

    void modifierGroupsTakeBooleanFlags()
    {
        // The 7 among the groups and the "x" among the modifiers are skipped, which leaves two
        // groups and two modifiers in g1. A modifiers value that is text gives g2 an empty list,
        // not an error.
        const auto groups = VenueAppliers::parseModifierGroups(jsonValue(R"([
            {"id":"g1","is_required":false,"modifiers":[{"id":"m1","is_default":false},"x",{"id":"m2","is_default":true}]},
            7,
            {"id":"g2","modifiers":"m3"}
        ])")
                                                                   .get_array());
        QCOMPARE(groups.size(), 2);
        QVERIFY(!groups[0].isRequired());
        QCOMPARE(groups[0].modifiers().size(), 2);
        QVERIFY(!groups[0].modifiers()[0].isDefault());
        QVERIFY(groups[0].modifiers()[1].isDefault());
        QCOMPARE(groups[1].id(), QStringLiteral("g2"));
        QVERIFY(groups[1].modifiers().isEmpty());
    }

    // Only true and false under the listed keys are rewritten. The text "true" and the number 2.0
    // pass through unchanged, a key outside the list keeps its boolean, and a listed key that is
    // absent is not added.
    void normalizeBoolInts_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("booleans become 1 and 0") << QByteArray(R"({"is_default":true,"is_required":false})")
                                                 << QByteArray(R"({"is_default":1,"is_required":0})");
        QTest::newRow("other kinds untouched") << QByteArray(R"({"is_default":"true","is_required":2.0})")
                                               << QByteArray(R"({"is_default":"true","is_required":2.0})");
        QTest::newRow("unlisted and absent keys untouched")
            << QByteArray(R"({"is_active":true})") << QByteArray(R"({"is_active":true})");
    }

    void normalizeBoolInts()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, expected);
        const auto out = VenueAppliers::normalizeBoolInts(jsonObject(map.constData()), {"is_default", "is_required"});
        // Compared as serialized text, where 1 and true differ and the order of the keys counts as
        // well.
        QCOMPARE(
            tarvi::json::serializeToQString(out), tarvi::json::serializeToQString(jsonObject(expected.constData())));
    }

    // The test starts with table t0 and session s0 held, so these ids in an expected column mean
    // that the list was left alone.
    void listSnapshots_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<bool>("throws");
        QTest::newRow("lists replace, other elements skipped")
            << QByteArray(R"({"tables":[{"id":"t1"},5,{"id":"t2"}],"billiard_sessions":[{"id":"s9"},"s8"]})")
            << QStringList {"t1", "t2"} << QStringList {"s9"} << false;
        QTest::newRow("empty lists empty them")
            << QByteArray(R"({"tables":[],"billiard_sessions":[]})") << QStringList {} << QStringList {} << false;
        QTest::newRow("not lists") << QByteArray(R"({"tables":{"id":"t1"},"billiard_sessions":"s9"})")
                                   << QStringList {"t0"} << QStringList {"s0"} << false;
        // The first table is readable, yet t0 is still held afterwards: the new list is put in
        // place after the whole of it has been read, not table by table.
        QTest::newRow("unreadable table") << QByteArray(R"({"tables":[{"id":"t1"},{"id":"t2","seats":"4"}]})")
                                          << QStringList {"t0"} << QStringList {"s0"} << true;
        QTest::newRow("unreadable session") << QByteArray(R"({"billiard_sessions":[{"id":"s1","games_count":"2"}]})")
                                            << QStringList {"t0"} << QStringList {"s0"} << true;
    }

    void listSnapshots()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, sessions);
        QFETCH(bool, throws);
        SatelliteData data;
        data.tables = {RestaurantTable::fromMap(jsonObject(R"({"id":"t0"})"))};
        data.billiardSessions = {BilliardSession::fromMap(jsonObject(R"({"id":"s0"})"))};
        const auto s = jsonObject(snapshot.constData());
        // Tables are applied before sessions, so an error in the tables also keeps the sessions
        // from being touched.
        QCOMPARE(throwsMalformed([&] {
            VenueAppliers::applyTables(data, s);
            VenueAppliers::applyBilliardSessions(data, s);
        }),
            throws);
        QCOMPARE(tableIds(data), tables);
        QCOMPARE(sessionIds(data), sessions);
    }

    // The handler accepts a full snapshot, a single table, or a table nested under "table". The
    // state before each row is t1 and t2, both occupied and both with a ready alert.
    void tableUpdated_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("asSnapshot");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("t2Name");
        QTest::addColumn<QStringList>("alerts");
        const QStringList both {"t1", "t2"};
        QTest::newRow("not an object") << QByteArray(R"([{"id":"t2"}])") << false << both << "T2" << both;
        QTest::newRow("tables list is a snapshot")
            << QByteArray(R"({"tables":[{"id":"t9"}]})") << true << both << "T2" << both;
        // A floors list is enough to make the payload a snapshot, even with an id beside it that
        // names a held table.
        QTest::newRow("floors list is a snapshot")
            << QByteArray(R"({"floors":[],"id":"t2"})") << true << both << "T2" << both;
        // The key tables holds text, not a list, so the payload is read as one table and t3 is
        // appended.
        QTest::newRow("tables not a list: one table") << QByteArray(R"({"tables":"x","id":"t3","status":"occupied"})")
                                                      << false << QStringList {"t1", "t2", "t3"} << "T2" << both;
        QTest::newRow("replaced in place") << QByteArray(R"({"id":"t2","number_or_name":"T2 bis","status":"occupied"})")
                                           << false << both << "T2 bis" << both;
        // The nested table wins over the outer id, so t2 changes and t1 does not. It carries no
        // status and reads as free, which clears the alert of t2 and leaves that of t1.
        QTest::newRow("under table, free clears the alert")
            << QByteArray(R"({"table":{"id":"t2","number_or_name":"Terrasse"},"id":"t1"})") << false << both
            << "Terrasse" << QStringList {"t1"};
        QTest::newRow("appended") << QByteArray(R"({"id":"t3","status":"occupied"})") << false
                                  << QStringList {"t1", "t2", "t3"} << "T2" << both;
        QTest::newRow("empty id ignored")
            << QByteArray(R"({"id":"","number_or_name":"X"})") << false << both << "T2" << both;
    }

    void tableUpdated()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, asSnapshot);
        QFETCH(QStringList, tables);
        QFETCH(QString, t2Name);
        QFETCH(QStringList, alerts);
        SatelliteData data;
        data.tables = {RestaurantTable::fromMap(jsonObject(R"({"id":"t1","status":"occupied"})")),
            RestaurantTable::fromMap(jsonObject(R"({"id":"t2","number_or_name":"T2","status":"occupied"})"))};
        data.readyAlertTableIds = {"t1", "t2"};
        const auto value = jsonValue(payload.constData());
        QList<boost::json::object> snapshots;
        // The callback collects the snapshots instead of applying them. That is why the snapshot
        // rows expect unchanged tables: the handler passes the object on and does nothing more
        // itself.
        VenueAppliers::applyTableUpdated(data, value, [&](const boost::json::object& s) { snapshots.append(s); });
        QCOMPARE(snapshots.size(), asSnapshot ? 1 : 0);
        if (asSnapshot)
            QVERIFY(snapshots.first() == value.get_object());
        QCOMPARE(tableIds(data), tables);
        // Index 1 is t2 in each row, since tables are replaced where they stand and new ones go to
        // the end.
        QCOMPARE(data.tables[1].numberOrName(), t2Name);
        QCOMPARE(sorted(data.readyAlertTableIds), alerts);
    }

    // The sessions held before are s1, s2 and s3. A list, bare or under billiard_sessions,
    // replaces them; a single object updates the session with its id or is appended.
    void billiardUpdated_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<QString>("s2Table"); // empty: no session s2
        const QStringList held {"s1", "s2", "s3"};
        QTest::newRow("list replaces") << QByteArray(R"([{"id":"s9"},1,{"id":"s2","table_name":"Z"}])")
                                       << QStringList {"s9", "s2"} << "Z";
        // s2 is absent from the new list, so its expected table name is empty.
        QTest::newRow("billiard_sessions list replaces")
            << QByteArray(R"({"billiard_sessions":[{"id":"s4"}]})") << QStringList {"s4"} << "";
        QTest::newRow("one session updated in place")
            << QByteArray(R"({"id":"s2","table_name":"B2","status":"paused"})") << held << "B2";
        // As with tables, the nested object wins over the id beside it: s2 is renamed and s1
        // stays.
        QTest::newRow("under session") << QByteArray(R"({"session":{"id":"s2","table_name":"B3"},"id":"s1"})") << held
                                       << "B3";
        QTest::newRow("new session appended")
            << QByteArray(R"({"id":"s4"})") << QStringList {"s1", "s2", "s3", "s4"} << "B";
        QTest::newRow("no id") << QByteArray(R"({"table_name":"X"})") << held << "B";
        QTest::newRow("neither list nor object") << QByteArray(R"("s2")") << held << "B";
    }

    void billiardUpdated()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, sessions);
        QFETCH(QString, s2Table);
        SatelliteData data;
        for (const char* s : {R"({"id":"s1","table_name":"A"})", R"({"id":"s2","table_name":"B"})", R"({"id":"s3"})"})
            data.billiardSessions.append(BilliardSession::fromMap(jsonObject(s)));
        VenueAppliers::applyBilliardUpdated(data, jsonValue(payload.constData()));
        QCOMPARE(sessionIds(data), sessions);
        const auto s2 = std::find_if(data.billiardSessions.cbegin(), data.billiardSessions.cend(),
            [](const BilliardSession& s) { return s.id() == u"s2"; });
        // A missing session is turned into an empty name, which matches the empty expected value
        // of the row where the list drops s2.
        QCOMPARE(s2 == data.billiardSessions.cend() ? QString() : s2->tableName(), s2Table);
    }

    // The handler takes no data to change, so the one visible sign that groups were read is the
    // exception for min_selections sent as text. The same text outside a group list must pass
    // unnoticed.
    void modifiersUpdated_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("throws");
        QTest::newRow("list read") << QByteArray(R"([{"min_selections":"1"}])") << true;
        QTest::newRow("modifier_groups read") << QByteArray(R"({"modifier_groups":[{"min_selections":"1"}]})") << true;
        QTest::newRow("other object ignored") << QByteArray(R"({"min_selections":"1"})") << false;
        QTest::newRow("text ignored") << QByteArray(R"("groups")") << false;
    }

    void modifiersUpdated()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, throws);
        const auto value = jsonValue(payload.constData());
        QCOMPARE(throwsMalformed([&] { VenueAppliers::applyModifiersUpdated(value); }), throws);
    }

    // An order can be named by an order object, by the id of a held ticket, or by an id that
    // matches nothing, in that order of precedence. The last case gives a placeholder that is
    // announced but not added to the tickets.
    void waiterReadyAlert_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("readyId"); // empty: nothing announced
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("server");
        QTest::addColumn<std::optional<QString>>("tableId");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<bool>("throws");
        const QStringList both {"o1", "o2"};
        const auto none = std::optional<QString>();
        // Both ids are trimmed before use. o1 goes from preparing to ready and keeps its own
        // number 12 and server Lina.
        QTest::newRow("held ticket turns ready")
            << QByteArray(R"({"table_id":" t1 ","order_id":" o1 "})") << both << "o1"
            << "12"
            << "Lina" << std::optional<QString>("t1") << QStringList {"t1"} << false;
        // The order object takes precedence over order_id, so o2 is announced and o1 is left
        // alone. o2 was ready before the alert, and that does not suppress the announcement. Its
        // server name is absent and reads as "Serveur".
        QTest::newRow("order object announced even when it was ready")
            << QByteArray(R"({"order":{"id":"o2","order_number":"13","status":"ready"},"order_id":"o1"})") << both
            << "o2"
            << "13"
            << "Serveur" << none << QStringList {} << false;
        QTest::newRow("new order object is held")
            << QByteArray(R"({"order":{"id":"o3","status":"ready","table_id":"t3"},"table_id":"t3"})")
            << QStringList {"o1", "o2", "o3"} << "o3"
            << "#01"
            << "Serveur" << std::optional<QString>("t3") << QStringList {"t3"} << false;
        // The id o9 matches no ticket. The placeholder takes its id and table from the payload and
        // fills in "#PRETS" and "Cuisine", and the held list stays at o1 and o2.
        QTest::newRow("unknown order: placeholder")
            << QByteArray(R"({"order_id":"o9","table_id":"t4","table_name":"Terrasse 4"})") << both << "o9"
            << "#PRETS"
            << "Cuisine" << std::optional<QString>("t4") << QStringList {"t4"} << false;
        // Without an order id the placeholder is named after the time passed in, "alert_" and its
        // milliseconds. A blank table id counts as none and raises no alert, and the order number
        // 42 is turned into text.
        QTest::newRow("no order id: placeholder named after the clock")
            << QByteArray(R"({"table_id":"  ","order_number":42,"waiter_name":"Sami"})") << both
            << "alert_1766307600000"
            << "42"
            << "Sami" << none << QStringList {} << false;
        // The alert for t5 is raised before the order is read, so it remains although the order
        // then fails. The ticket o1 is unchanged in the list and nothing is announced.
        QTest::newRow("unreadable order")
            << QByteArray(R"({"table_id":"t5","order":{"id":"o1","guest_count":"2"}})") << both << ""
            << ""
            << "" << none << QStringList {"t5"} << true;
    }

    void waiterReadyAlert()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, held);
        QFETCH(QString, readyId);
        QFETCH(QString, number);
        QFETCH(QString, server);
        QFETCH(std::optional<QString>, tableId);
        QFETCH(QStringList, alerts);
        QFETCH(bool, throws);
        // The same milliseconds appear in the expected id of the placeholder row, so the two must
        // be changed together.
        const auto now = QDateTime::fromMSecsSinceEpoch(1766307600000, Qt::UTC);
        SatelliteData data;
        data.kitchenOrders = {
            KitchenOrder::fromMap(jsonObject(
                R"({"id":"o1","order_number":"12","table_id":"t1","server_name":"Lina","status":"preparing","items":[{"id":"i1"}]})")),
            KitchenOrder::fromMap(jsonObject(R"({"id":"o2","status":"ready"})"))};
        ApplyEffects effects;
        QCOMPARE(throwsMalformed([&] {
            VenueAppliers::applyWaiterTableReadyAlert(data, jsonObject(payload.constData()), now, effects);
        }),
            throws);
        QCOMPARE(orderIds(data), held);
        QCOMPARE(sorted(data.readyAlertTableIds), alerts);
        // In the throwing row there is no announcement to examine, and first() on an empty list
        // must be avoided.
        if (readyId.isEmpty()) {
            QVERIFY(effects.readyOrders.isEmpty());
            return;
        }
        QCOMPARE(effects.readyOrders.size(), 1);
        const auto& ready = effects.readyOrders.first();
        QCOMPARE(ready.id(), readyId);
        QCOMPARE(ready.status(), KitchenStatus::ready);
        QCOMPARE(ready.orderNumber(), number);
        QCOMPARE(ready.serverName(), server);
        QCOMPARE(ready.tableId(), tableId);
        const auto heldTicket = std::find_if(data.kitchenOrders.cbegin(), data.kitchenOrders.cend(),
            [&](const KitchenOrder& o) { return o.id() == readyId; });
        if (heldTicket != data.kitchenOrders.cend()) {
            // The ticket on the board and the announced one must be equal in full; a status
            // changed in one copy alone would fail here.
            QCOMPARE(*heldTicket, ready);
        } else {
            // Not among the held tickets means a placeholder: created at the time of the alert,
            // with no items, guests or payment, and kept off the TV.
            QCOMPARE(ready.createdAt(), now);
            QCOMPARE(ready.orderType(), QStringLiteral("dineIn"));
            QVERIFY(ready.items().isEmpty() && ready.guestCount() == 0 && !ready.isPaid() && !ready.showOnTv());
            // Of the two placeholder rows, the one with a table id also brings the name "Terrasse
            // 4"; the other names no table and must leave it unset.
            QCOMPARE(ready.tableName(), tableId ? std::optional<QString>("Terrasse 4") : std::nullopt);
        }
    }
};

QTEST_GUILESS_MAIN(TestVenueAppliers)
#include "test_venue_appliers.moc"
