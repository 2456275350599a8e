// Kitchen events applied to the satellite's tickets: the list they leave, the tickets they
// announce, the ready alerts they clear, and the failures that leave everything as it was.
#include "client/kitchen_appliers.h"
#include "json_fixture.h"
#include "models/enum_alias.h"

#include <QTest>

#include <functional>

namespace bj = boost::json;

namespace {

// Passed to the appliers in place of the clock, so a line stamped by an event prints @13:00. Held
// lines use 12:40, which makes a kept time easy to tell from a new one.
const QDateTime kNow(QDate(2024, 5, 1), QTime(13, 0), Qt::LocalTime);

using Applier = std::function<void(SatelliteData&, const bj::value&, ApplyEffects&)>;

// Gives the five appliers one signature so that verifyRow() can run them all. The payload stays a
// plain JSON value because the calling update must also accept something that is not an object.
Applier applierFor(const QString& event)
{
    using namespace KitchenAppliers;
    if (event == u"KITCHEN_ORDER_NEW")
        return [](auto& d, const bj::value& p, auto& e) { applyKitchenOrderNew(d, p.as_object(), e); };
    // Bumps, toggles and calling updates get the time because they may stamp lines; new and
    // recalled tickets do not take one.
    if (event == u"KITCHEN_ORDER_BUMPED")
        return [](auto& d, const bj::value& p, auto& e) { applyKitchenOrderBumped(d, p.as_object(), kNow, e); };
    if (event == u"KITCHEN_ITEM_TOGGLED")
        return [](auto& d, const bj::value& p, auto& e) { applyKitchenItemToggled(d, p.as_object(), kNow, e); };
    if (event == u"KITCHEN_ORDER_RECALLED")
        return [](auto& d, const bj::value& p, auto& e) { applyKitchenOrderRecalled(d, p.as_object(), e); };
    // Any name not matched above lands here too, so a mistyped event name would run the calling
    // update.
    return [](auto& d, const bj::value& p, auto& e) { applyOrderCallingUpdate(d, p, kNow, e); };
}

// "id:status[line:status@HH:mm,...]" per ticket, in list order.
QString describe(const QList<KitchenOrder>& orders)
{
    QStringList tickets;
    for (const auto& order : orders) {
        QStringList lines;
        // The time is added just when the line has one, so a missing @ in an expected text asserts
        // that no preparation time was set.
        for (const auto& item : order.items())
            lines << item.id() + u':' + memberName(item.status())
                    + (item.preparedAt() ? u'@' + item.preparedAt()->toString(u"HH:mm") : QString());
        // Ids print exactly as held, without trimming. That explains odd-looking expected texts
        // such as "a :pending" and the double space before an id that starts with one.
        tickets << order.id() + u':' + memberName(order.status())
                + (lines.isEmpty() ? QString() : u'[' + lines.join(u',') + u']');
    }
    return tickets.join(u' ');
}

// Both tables start with a ready alert. A row that clears table 7 must still leave 9, which
// catches an applier that empties the whole set.
SatelliteData heldData(const QByteArray& held)
{
    SatelliteData data;
    data.kitchenOrders = KitchenOrder::listFromJson(jsonValue(held.constData()).as_array());
    data.readyAlertTableIds = {"7", "9"};
    return data;
}

// QSet has no fixed order, so the ids are sorted before being compared with a list.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Names and types must match the QFETCH calls in verifyRow(), because Qt Test looks columns up by
// name and rejects a different type.
void addColumns()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("announcedNew");
    QTest::addColumn<QString>("announcedReady");
    QTest::addColumn<QStringList>("alerts");
}

const QStringList kAllAlerts {"7", "9"};
const QString kNothing; // no ticket announced, or an empty list

// Applies the row's payload and checks the list, both streams, the alerts, and that the list
// handed out before is untouched.
void verifyRow(const Applier& apply)
{
    // QFETCH reads the current row of the running test, so it works from this helper. A failed
    // check returns from the helper alone, not from the test, so callers should do nothing after
    // calling it.
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, payload);
    QFETCH(QString, expected);
    QFETCH(QString, announcedNew);
    QFETCH(QString, announcedReady);
    QFETCH(QStringList, alerts);

    SatelliteData data = heldData(held);
    // This copy shares storage with the held list until one is written to. Its text is taken
    // before applying, so the last comparison reveals a change made in place.
    const QList<KitchenOrder> handedOut = data.kitchenOrders;
    const QString before = describe(handedOut);
    ApplyEffects effects;
    apply(data, jsonValue(payload.constData()), effects);

    QCOMPARE(describe(data.kitchenOrders), expected);
    QCOMPARE(describe(effects.newOrders), announcedNew);
    QCOMPARE(describe(effects.readyOrders), announcedReady);
    QCOMPARE(sorted(data.readyAlertTableIds), alerts);
    QCOMPARE(describe(handedOut), before);
    // Holds for all the rows here: a kitchen event changes tickets and alerts but asks for no
    // snapshot refresh and logs nothing.
    QVERIFY(!effects.refreshSnapshot && effects.logLines.isEmpty());
}

// A ticket split over the bar and the grill, for table 7.
const QByteArray kSplit = R"([{"id":"a","status":"pending","table_id":" 7 ",
    "items":[{"id":"a1","station":"bar"},{"id":"a2","station":"grill"}]}])";

} // namespace

// Most tests are a table of rows handed to verifyRow() with the applier for one event. The last
// two go further: one calls the shared replacement function directly, the other checks that a
// payload that throws leaves no partial change.
class TestKitchenAppliers : public QObject {
    Q_OBJECT

private slots:
    void newOrder_data()
    {
        addColumns();
        // Two tickets have the same id once trimmed, "a " and " a", with different statuses. They
        // show which copy an update keeps and whether the other goes away.
        const QByteArray held = R"([{"id":"a ","status":"pending","items":[{"id":"a1"}]},
            {"id":"b","status":"ready"},{"id":" a","status":"held"}])";
        const QString unchanged = "a :pending[a1:pending] b:ready  a:held";
        // A ticket sent without a status is read as pending.
        QTest::newRow("unknown id is appended and announced")
            << held << QByteArray(R"({"id":"c"})") << unchanged + " c:pending"
            << "c:pending" << kNothing << kAllAlerts;
        // An unknown ticket that arrives ready is both new and newly ready, so it goes to both
        // streams.
        QTest::newRow("ticket under order, ready: both streams")
            << held << QByteArray(R"({"order":{"id":"c","status":"ready"}})") << unchanged + " c:ready"
            << "c:ready"
            << "c:ready" << kAllAlerts;
        // Text under order is not a ticket, so the payload itself is read as one and its id c is
        // used.
        QTest::newRow("order that is not a map: the payload is the ticket")
            << held << QByteArray(R"({"order":"x","id":"c"})") << unchanged + " c:pending"
            << "c:pending" << kNothing << kAllAlerts;
        // The ready stream reports the change to ready, not the state: b was ready already, so
        // nothing is announced.
        QTest::newRow("held ready arriving again fires neither")
            << held << QByteArray(R"({"id":"b","status":"ready"})") << unchanged << kNothing << kNothing << kAllAlerts;
        // The update takes the place of "a " and removes the later " a". An empty line list keeps
        // the held a1, which stays pending: the ticket's status comes from the payload and is not
        // spread to the lines.
        QTest::newRow("held without lines keeps its lines, drops duplicates, becomes ready")
            << held << QByteArray(R"({"id":"a","status":"ready","items":[]})") << "a:ready[a1:pending] b:ready"
            << kNothing << "a:ready[a1:pending]" << kAllAlerts;
        // A list with lines replaces the held ones entirely, so a1 goes and a9 remains. The
        // duplicate is dropped here too.
        QTest::newRow("new lines replace the held ones")
            << held << QByteArray(R"({"id":"a","items":[{"id":"a9"}]})") << "a:pending[a9:pending] b:ready" << kNothing
            << kNothing << kAllAlerts;
        QTest::newRow("blank id is ignored")
            << held << QByteArray(R"({"id":"  ","status":"ready"})") << unchanged << kNothing << kNothing << kAllAlerts;
    }

    void newOrder() { verifyRow(applierFor("KITCHEN_ORDER_NEW")); }

    void bumped_data()
    {
        addColumns();
        const QString pending = "a:pending[a1:pending,a2:pending]";
        // Just a1 belongs to the bar, so it becomes ready at 13:00. With a2 still pending the
        // lines are mixed, which makes the ticket preparing although the payload says ready.
        QTest::newRow("station bump readies its lines, ticket derived")
            << kSplit << QByteArray(R"({"order_id":"a","status":"ready","station":"bar"})")
            << "a:preparing[a1:ready@13:00,a2:pending]" << kNothing << kNothing << kAllAlerts;
        // The bar's a1 keeps its 12:40 because the bump concerns the grill. Once a2 is ready all
        // the lines are, so the ticket becomes ready and is announced.
        QTest::newRow("last station makes the ticket ready")
            << QByteArray(R"([{"id":"a","status":"preparing","items":[
                {"id":"a1","station":"bar","status":"ready","prepared_at":"2024-05-01 12:40"},
                {"id":"a2","station":"grill"}]}])")
            << QByteArray(R"({"order_id":"a","status":"ready","station":"grill"})")
            << "a:ready[a1:ready@12:40,a2:ready@13:00]" << kNothing << "a:ready[a1:ready@12:40,a2:ready@13:00]"
            << kAllAlerts;
        // Neither line nor the ticket itself belongs to pizza, so the bump is meant for another
        // ticket view and must not touch this one.
        QTest::newRow("station of no line and not the ticket's is ignored")
            << kSplit << QByteArray(R"({"order_id":"a","status":"ready","station":"pizza"})") << pending << kNothing
            << kNothing << kAllAlerts;
        // The ticket's own station is enough to accept the bump. No line is at the bar, so c1
        // stays pending, and the ready status comes from order_status.
        QTest::newRow("ticket of the station applies though its lines are elsewhere")
            << QByteArray(R"([{"id":"c","station":"bar","items":[{"id":"c1","station":"grill"}]}])")
            << QByteArray(R"({"order_id":"c","status":"ready","station":"bar","order_status":"ready"})")
            << "c:ready[c1:pending]" << kNothing << "c:ready[c1:pending]" << kAllAlerts;
        // With no lines there is no station to compare, so the bump is accepted and order_status
        // sets the ticket.
        QTest::newRow("ticket without lines takes a station bump")
            << QByteArray(R"([{"id":"d","status":"pending"}])")
            << QByteArray(R"({"order_id":"d","status":"ready","station":"bar","order_status":"ready"})") << "d:ready"
            << kNothing << "d:ready" << kAllAlerts;
        // These words, in either letter case, and a blank text all mean no station filter, so both
        // a1 and a2 become ready.
        for (const char* all : {"all", "ALL", "toutes", "  "})
            QTest::newRow(qPrintable(QString("station '%1' bumps every line").arg(all)))
                << kSplit << QByteArray("{\"order_id\":\"a\",\"status\":\"ready\",\"station\":\"") + all + "\"}"
                << "a:ready[a1:ready@13:00,a2:ready@13:00]" << kNothing << "a:ready[a1:ready@13:00,a2:ready@13:00]"
                << kAllAlerts;
        // Serving spreads to the line without replacing its 12:40. The table id " 7 " is trimmed
        // before the alert is removed; untrimmed, it would not match "7" and the alert would stay.
        QTest::newRow("served keeps preparation times and clears the trimmed table alert")
            << QByteArray(R"([{"id":"a","status":"ready","table_id":" 7 ",
                "items":[{"id":"a1","status":"ready","prepared_at":"2024-05-01 12:40"}]}])")
            << QByteArray(R"({"order_id":" a ","status":"served"})") << "a:served[a1:served@12:40]" << kNothing
            << kNothing << QStringList {"9"};
        // The lines alone, one ready and one pending, would give preparing; the explicit held
        // overrides that.
        QTest::newRow("order_status wins over the lines")
            << kSplit << QByteArray(R"({"order_id":"a","status":"ready","station":"bar","order_status":"held"})")
            << "a:held[a1:ready@13:00,a2:pending]" << kNothing << kNothing << kAllAlerts;
        // "annule" is read as cancelled. It cancels b1 while b2 already was, and with no active
        // line left to derive a status from, the ticket stays held.
        QTest::newRow("lines all cancelled keep the ticket status")
            << QByteArray(R"([{"id":"b","status":"held",
                "items":[{"id":"b1","station":"bar"},{"id":"b2","station":"grill","status":"cancelled"}]}])")
            << QByteArray(R"({"order_id":"b","status":"annule","station":"bar"})")
            << "b:held[b1:cancelled,b2:cancelled]" << kNothing << kNothing << kAllAlerts;
        // The line had no preparation time and gets one now, so the bump does apply; the
        // announcement is withheld because the ticket was already ready.
        QTest::newRow("ready ticket bumped ready again is not announced")
            << QByteArray(R"([{"id":"a","status":"ready","items":[{"id":"a1","status":"ready"}]}])")
            << QByteArray(R"({"order_id":"a","status":"ready"})") << "a:ready[a1:ready@13:00]" << kNothing << kNothing
            << kAllAlerts;
        // The deletion id is handled first and the rest of the payload is ignored: e stays pending
        // although the same payload would bump it to ready.
        QTest::newRow("deletion removes every copy, no stream")
            << QByteArray(R"([{"id":"a"},{"id":"e"},{"id":"a","status":"ready"}])")
            << QByteArray(R"({"deleted_order_id":" a ","order_id":"e","status":"ready"})") << "e:pending" << kNothing
            << kNothing << kAllAlerts;
        // A blank deletion id deletes nothing and the ticket under order is used. It arrives
        // without lines and the held ones go, unlike in the new-order event with an empty list.
        QTest::newRow("whole ticket after a blank deletion id")
            << kSplit << QByteArray(R"({"deleted_order_id":" ","order":{"id":"a","status":"ready"}})") << "a:ready"
            << kNothing << "a:ready" << kAllAlerts;
        // An item_id turns the bump into a toggle of that one line. The station is then ignored:
        // a1 is at the bar, yet it becomes ready under grill.
        QTest::newRow("item_id with status is a line toggle")
            << kSplit << QByteArray(R"({"order_id":"a","item_id":"a1","status":"ready","station":"grill"})")
            << "a:preparing[a1:ready@13:00,a2:pending]" << kNothing << kNothing << kAllAlerts;
        QTest::newRow("unknown ticket") << kSplit << QByteArray(R"({"order_id":"zz","status":"ready"})") << pending
                                        << kNothing << kNothing << kAllAlerts;
        // A status that is blank once trimmed counts as missing, and without one there is nothing
        // to apply.
        QTest::newRow("no status") << kSplit << QByteArray(R"({"order_id":"a","status":" "})") << pending << kNothing
                                   << kNothing << kAllAlerts;
    }

    void bumped() { verifyRow(applierFor("KITCHEN_ORDER_BUMPED")); }

    void itemToggled_data()
    {
        addColumns();
        // Both tickets hold a line x, so rows can show whether the line was looked for in the
        // right ticket.
        const QByteArray held = R"([{"id":"a","status":"pending","table_id":"7","items":[{"id":"x"},{"id":"a2"}]},
            {"id":"b","status":"pending","items":[{"id":"x"}]}])";
        const QString unchanged = "a:pending[x:pending,a2:pending] b:pending[x:pending]";
        // The order id leads to b although a comes first and also has an x. It is b's sole line,
        // so b becomes ready and is announced.
        QTest::newRow("line of the named ticket; ticket becomes ready")
            << held << QByteArray(R"({"order_id":"b","item_id":"x","status":"ready"})")
            << "a:pending[x:pending,a2:pending] b:ready[x:ready@13:00]" << kNothing << "b:ready[x:ready@13:00]"
            << kAllAlerts;
        // List order decides, so a is changed and b is not. Preparing stamps no time on the line.
        QTest::newRow("without order_id the first ticket holding the line")
            << held << QByteArray(R"({"item_id":"x","status":"preparing"})")
            << "a:preparing[x:preparing,a2:pending] b:pending[x:pending]" << kNothing << kNothing << kAllAlerts;
        // The served line gets no time, as none was held. Order_status makes the ticket ready
        // while x is still pending, and that change is announced.
        QTest::newRow("order_status wins over the lines")
            << held << QByteArray(R"({"item_id":"a2","status":"served","order_status":"ready"})")
            << "a:ready[x:pending,a2:served] b:pending[x:pending]" << kNothing << "a:ready[x:pending,a2:served]"
            << kAllAlerts;
        // A toggle to served keeps the alert of table 7, whereas a bump to served clears it.
        QTest::newRow("served ticket leaves the ready alerts alone")
            << held << QByteArray(R"({"order_id":"a","item_id":"x","status":"served","order_status":"served"})")
            << "a:served[x:served,a2:pending] b:pending[x:pending]" << kNothing << kNothing << kAllAlerts;
        QTest::newRow("lines all cancelled keep the ticket status")
            << held << QByteArray(R"({"order_id":"b","item_id":"x","status":"cancelled"})")
            << "a:pending[x:pending,a2:pending] b:pending[x:cancelled]" << kNothing << kNothing << kAllAlerts;
        // The line a2 exists in a, but the payload names b, and the search does not move on to
        // other tickets.
        QTest::newRow("line of another ticket")
            << held << QByteArray(R"({"order_id":"b","item_id":"a2","status":"ready"})") << unchanged << kNothing
            << kNothing << kAllAlerts;
        QTest::newRow("unknown line") << held << QByteArray(R"({"item_id":"zz","status":"ready"})") << unchanged
                                      << kNothing << kNothing << kAllAlerts;
        QTest::newRow("no status") << held << QByteArray(R"({"item_id":"x"})") << unchanged << kNothing << kNothing
                                   << kAllAlerts;
    }

    void itemToggled() { verifyRow(applierFor("KITCHEN_ITEM_TOGGLED")); }

    void recalled_data()
    {
        addColumns();
        // The cancelled line a2 is there to show how far a recall reaches.
        const QByteArray held = R"([{"id":"a","status":"served","table_id":"7","items":[
            {"id":"a1","status":"served","prepared_at":"2024-05-01 12:40"},{"id":"a2","status":"cancelled"}]}])";
        // The recall resets every line to preparing, the cancelled a2 included. A1 keeps its
        // 12:40, so the earlier preparation time is not lost.
        QTest::newRow("without status back to preparing, times kept")
            << held << QByteArray(R"({"order_id":"a"})") << "a:preparing[a1:preparing@12:40,a2:preparing]" << kNothing
            << kNothing << kAllAlerts;
        QTest::newRow("null status back to preparing")
            << held << QByteArray(R"({"order_id":" a ","status":null})")
            << "a:preparing[a1:preparing@12:40,a2:preparing]" << kNothing << kNothing << kAllAlerts;
        // "pret" is read as ready. The ticket goes from served to ready without an announcement,
        // and a2 gets no time because a recall does not stamp lines.
        QTest::newRow("given status, no stream")
            << held << QByteArray(R"({"order_id":"a","status":"pret"})") << "a:ready[a1:ready@12:40,a2:ready]"
            << kNothing << kNothing << kAllAlerts;
        // A ticket under order takes the replacement path instead: the held lines go, and the
        // change to ready is announced.
        QTest::newRow("whole ticket replaces and is announced ready")
            << held << QByteArray(R"({"order_id":"a","order":{"id":"a","status":"ready"}})") << "a:ready" << kNothing
            << "a:ready" << kAllAlerts;
        QTest::newRow("unknown ticket") << held << QByteArray(R"({"order_id":"zz"})")
                                        << "a:served[a1:served@12:40,a2:cancelled]" << kNothing << kNothing
                                        << kAllAlerts;
    }

    void recalled() { verifyRow(applierFor("KITCHEN_ORDER_RECALLED")); }

    void callingUpdate_data()
    {
        addColumns();
        const QString pending = "a:pending[a1:pending,a2:pending]";
        // This row is why the appliers receive a JSON value: an array must be ignored, not read as
        // an object.
        QTest::newRow("not a map") << kSplit << QByteArray(R"(["order_id","a"])") << pending << kNothing << kNothing
                                   << kAllAlerts;
        // The list wins over the ticket under order, so z does not appear. The text entry is
        // skipped, n is ready without being announced, and serving m leaves the alert of table 9.
        QTest::newRow("list replaces everything, announces nothing, keeps alerts")
            << kSplit << QByteArray(R"({"kitchen_orders":[{"id":"n","status":"ready"},"junk",
                {"id":"m","status":"served","table_id":"9"}],"order":{"id":"z"}})")
            << "n:ready m:served" << kNothing << kNothing << kAllAlerts;
        // An empty list is still a list and removes all tickets; it is not treated as missing.
        QTest::newRow("empty list clears")
            << kSplit << QByteArray(R"({"kitchen_orders":[]})") << kNothing << kNothing << kNothing << kAllAlerts;
        // A map under kitchen_orders is not a list, so the ticket under order is used. Although
        // unknown before, b goes to the ready stream alone, unlike in the new-order event, which
        // would announce it on both.
        QTest::newRow("whole ticket is appended and announced")
            << kSplit << QByteArray(R"({"kitchen_orders":{"id":"q"},"order":{"id":"b","status":"ready"}})")
            << pending + " b:ready" << kNothing << "b:ready" << kAllAlerts;
        // With neither a list nor a whole ticket, the payload is handled as a bump: the grill's a2
        // becomes ready and the ticket preparing.
        QTest::newRow("bump keys are a bump")
            << kSplit << QByteArray(R"({"order_id":"a","status":"ready","station":"grill"})")
            << "a:preparing[a1:pending,a2:ready@13:00]" << kNothing << kNothing << kAllAlerts;
    }

    void callingUpdate() { verifyRow(applierFor("ORDER_CALLING_UPDATE")); }

    void replaceOrder_data()
    {
        addColumns();
        // An extra column for this test; verifyRow() does not know it, so replaceOrder() fetches
        // it itself.
        QTest::addColumn<bool>("force");
        const QByteArray held = R"([{"id":"a","status":"ready","table_id":"7"},{"id":" b","status":"pending"}])";
        // Force announces a ticket that was ready already; the next row is the same without force
        // and stays silent.
        QTest::newRow("forced on a ready ticket")
            << held << QByteArray(R"({"id":"a","status":"ready"})") << "a:ready  b:pending" << kNothing << "a:ready"
            << kAllAlerts << true;
        QTest::newRow("not forced on a ready ticket")
            << held << QByteArray(R"({"id":"a","status":"ready"})") << "a:ready  b:pending" << kNothing << kNothing
            << kAllAlerts << false;
        // Ids are compared exactly here, leading space included, so " b" finds the held ticket and
        // replaces it in place.
        QTest::newRow("becomes ready, id compared as held")
            << held << QByteArray(R"({"id":" b","status":"ready"})") << "a:ready  b:ready" << kNothing << " b:ready"
            << kAllAlerts << false;
        // Without the space "b" is another id, so the ticket is added at the end. Trimming is left
        // to the callers of this function.
        QTest::newRow("id not trimmed: appended")
            << held << QByteArray(R"({"id":"b","status":"ready"})") << "a:ready  b:pending b:ready" << kNothing
            << "b:ready" << kAllAlerts << false;
        // Cancelling clears the alert as serving does, and the table id comes from the incoming
        // ticket, trimmed.
        QTest::newRow("cancelled clears the trimmed table alert")
            << held << QByteArray(R"({"id":"a","status":"cancelled","table_id":" 7 "})") << "a:cancelled  b:pending"
            << kNothing << kNothing << QStringList {"9"} << false;
        // A ticket without an id could not be found again, so it is dropped, and force does not
        // override that.
        QTest::newRow("no id, even forced") << held << QByteArray(R"({"status":"ready","table_id":"7"})")
                                            << "a:ready  b:pending" << kNothing << kNothing << kAllAlerts << true;
    }

    void replaceOrder()
    {
        QFETCH(bool, force);
        // Calls the function directly, since no event exposes its force flag; the ticket is parsed
        // here from the row's payload.
        verifyRow([force](SatelliteData& d, const bj::value& p, ApplyEffects& e) {
            KitchenAppliers::replaceOrderAndNotifyReady(d, KitchenOrder::fromMap(p.as_object()), force, e);
        });
    }

    // Each payload has text that is not a number in a numeric field, at the ticket or the line
    // level, for each event that can carry a whole ticket.
    void unreadableTicketChangesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("new") << "KITCHEN_ORDER_NEW" << QByteArray(R"({"id":"z","guest_count":"three"})");
        QTest::newRow("bumped whole ticket")
            << "KITCHEN_ORDER_BUMPED" << QByteArray(R"({"order":{"id":"a","items":[{"quantity":"two"}]}})");
        QTest::newRow("recalled whole ticket")
            << "KITCHEN_ORDER_RECALLED" << QByteArray(R"({"order":{"id":"a","daily_call_number":"x"}})");
        // The first ticket is readable and the second is not, so the whole list must be parsed
        // before the held one is replaced; otherwise n could be left behind.
        QTest::newRow("calling list with one bad ticket")
            << "ORDER_CALLING_UPDATE"
            << QByteArray(R"({"kitchen_orders":[{"id":"n"},{"id":"m","items":[{"product_id":"p"}]}]})");
    }

    void unreadableTicketChangesNothing()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, payload);
        SatelliteData data = heldData(kSplit);
        const QList<KitchenOrder> handedOut = data.kitchenOrders;
        ApplyEffects effects;
        // The failure has to reach the caller as an exception; the checks after it then look at
        // what was left behind.
        QVERIFY(throwsMalformed([&] { applierFor(event)(data, jsonValue(payload.constData()), effects); }));
        // Still sharing storage means the held list was not written to at all, not merely restored
        // to equal contents.
        QVERIFY(data.kitchenOrders.isSharedWith(handedOut));
        QCOMPARE(describe(data.kitchenOrders), QString("a:pending[a1:pending,a2:pending]"));
        // Nothing may be announced for a ticket that was not stored.
        QVERIFY(effects.newOrders.isEmpty() && effects.readyOrders.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKitchenAppliers)
#include "test_kitchen_appliers.moc"
