/*
 * Keeps the kitchen's tickets, products, categories and media in memory and applies the changes
 * that requests ask for. load() fills the book from a JSON document; snapshot() and tvBoard() turn
 * the current state back into JSON. The request handlers find the ticket or product, check the
 * body, put a changed copy of the record in its old position and return a WriteOutcome with the
 * answer and the events to announce, which frame() turns into text. A refused request returns
 * before anything is stored and carries no event.
 */
#include "kitchen_book.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

#include <QCryptographicHash>
#include <QUrl>

namespace json = tarvi::json;
namespace bj = boost::json;

QByteArray SimEvent::frame() const
{
    bj::object o;
    o["event"] = json::toValue(name);
    o["payload"] = payload;
    return QByteArray::fromStdString(json::serialize(o));
}

WriteOutcome WriteOutcome::refused(int status, const char* errorCode, const QString& message)
{
    // Only the error fields are filled and events is left alone, so a refusal announces nothing.
    // The message is French text for people; error_code is the stable word for programs.
    WriteOutcome out;
    out.status = status;
    out.body["success"] = false;
    out.body["error_code"] = errorCode;
    out.body["message"] = json::toValue(message);
    return out;
}

namespace {

// A status a display asks for: a known word (member name or alias), or none.
std::optional<KitchenStatus::Value> requestedStatus(const bj::object& body)
{
    return KitchenStatus::fromKnownWord(json::text(body, "status"));
}

// The station a bump is for, or none for every station.
std::optional<KitchenStation::Value> requestedStation(const bj::object& body)
{
    const QString text = json::text(body, "station").trimmed();
    if (text.isEmpty() || text.compare(u"all", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // The word may also map to KitchenStation::all here, which means the same as leaving the
    // station out, so callers have a single case for "every station".
    const auto station = KitchenStation::fromString(text);
    return station == KitchenStation::all ? std::nullopt : std::optional(station);
}

bool mismatchedId(const bj::object& body, const char* key, const QString& fromPath)
{
    // The id in the path decides; the one in the body is only a cross-check. A missing or blank id
    // passes, and blanks around it are ignored: " 12 " agrees with the path's "12", while "13"
    // does not.
    const auto given = json::optText(body, key);
    return given && !given->trimmed().isEmpty() && given->trimmed() != fromPath;
}

bj::value statusValue(KitchenStatus::Value s)
{
    return json::toValue(memberName(s));
}

} // namespace

KitchenBook::KitchenBook()
    : _now([] { return QDateTime::currentDateTime(); })
{
}

void KitchenBook::load(const bj::object& document)
{
    // Everything read from the document is replaced, with a default for what it leaves out. Media,
    // the standby address and the reprint counts do not come from it and survive a second load.
    _storeName = json::text(document, "store_name", QStringLiteral("Tarvi POS (Caisse Principale)")).trimmed();
    _currencySymbol = json::text(document, "currency_symbol", QStringLiteral("DH")).trimmed();
    _warningMinutes = json::strictInt32(document, "kds_warning_minutes", 10);
    _urgentMinutes = json::strictInt32(document, "kds_urgent_minutes", 20);
    // A document without the key shows the badge; only a key that is present and does not read as
    // true hides it.
    _showPaidBadge = json::flag(document, "show_paid_badge_on_kds") || !document.contains("show_paid_badge_on_kds");
    _products.clear();
    if (const auto* list = json::field(document, "products"); list && list->is_array())
        for (const auto& e : list->get_array())
            if (const auto* o = e.if_object())
                _products.append(Product::fromMap(*o));
    _categories.clear();
    if (const auto* list = json::field(document, "categories"); list && list->is_array())
        _categories = list->get_array();
    _tickets.clear();
    if (const auto* list = json::field(document, "kitchen_orders"); list && list->is_array()) {
        for (const auto& e : list->get_array()) {
            const auto* o = e.if_object();
            if (!o)
                continue;
            // The document is constant, so the ticket is copied before its creation time is filled
            // in.
            bj::object ticket = *o;
            // A relative age keeps a prepared document fresh whenever it is loaded: an age_minutes
            // of 2.5 becomes -150 seconds, so created_at lies two and a half minutes before now.
            // It takes precedence over a created_at in the same ticket and is erased, being an
            // input of load() only. A ticket with neither counts as created now.
            if (const auto age = json::optStrictReal(ticket, "age_minutes")) {
                ticket["created_at"] = json::toValue(now().addSecs(qint64(*age * -60.0)));
                ticket.erase("age_minutes");
            } else if (!ticket.contains("created_at")) {
                ticket["created_at"] = json::toValue(now());
            }
            _tickets.append(KitchenOrder::fromMap(ticket));
        }
    }
    // These keys have a field of their own or, like media_manifest, are rebuilt by snapshot(). Any
    // other key is kept and sent back as it came. A key that gains its own field must be added
    // here, or the loaded value would overwrite the current one in every snapshot.
    static constexpr std::string_view own[] = {"store_name", "currency_symbol", "kds_warning_minutes",
        "kds_urgent_minutes", "show_paid_badge_on_kds", "products", "categories", "kitchen_orders", "media_manifest"};
    _passThrough.clear();
    for (const auto& kv : document)
        if (std::find(std::begin(own), std::end(own), std::string_view(kv.key())) == std::end(own))
            _passThrough[kv.key()] = kv.value();
}

void KitchenBook::addMedia(const MediaFile& file)
{
    for (auto& m : _media)
        if (m.name == file.name) {
            // The name identifies a file, so a second file with the same name takes the place of
            // the first, and the manifest never lists a name twice.
            m = file;
            return;
        }
    _media.append(file);
}

// The pointer leads into the book's own list, so use it before the next addMedia(), which can
// overwrite the entry or move the list. An unknown name gives nullptr.
const MediaFile* KitchenBook::media(const QString& name) const
{
    for (const auto& m : _media)
        if (m.name == name)
            return &m;
    return nullptr;
}

bj::object KitchenBook::snapshot() const
{
    bj::object s;
    s["store_name"] = json::toValue(_storeName);
    s["currency_symbol"] = json::toValue(_currencySymbol);
    s["kds_warning_minutes"] = _warningMinutes;
    s["kds_urgent_minutes"] = _urgentMinutes;
    s["show_paid_badge_on_kds"] = _showPaidBadge;
    if (!_standbyUrl.isEmpty())
        s["standby_secondary_host_url"] = json::toValue(_standbyUrl);
    bj::array products;
    for (const auto& p : _products)
        products.push_back(p.toMap());
    s["products"] = std::move(products);
    s["categories"] = _categories;
    bj::array tickets;
    for (const auto& t : _tickets)
        tickets.push_back(t.toMap());
    s["kitchen_orders"] = std::move(tickets);
    bj::array manifest;
    for (const auto& m : _media) {
        bj::object entry;
        entry["filename"] = json::toValue(m.name);
        // The hash is computed from the current bytes on every snapshot, so it follows a replaced
        // file without any bookkeeping; the cost grows with the total size of the media.
        entry["sha256"]
            = json::toValue(QString::fromLatin1(QCryptographicHash::hash(m.bytes, QCryptographicHash::Sha256).toHex()));
        entry["size_bytes"] = std::int64_t(m.bytes.size());
        // Encoding the name also escapes "/", so "a b/c.png" becomes "a%20b%2Fc.png" and stays one
        // path segment, which HttpRequest::segments() decodes back to the name.
        entry["relative_url"] = json::toValue(QStringLiteral("/api/media/") + QUrl::toPercentEncoding(m.name));
        entry["original_path"] = json::toValue(m.originalPath);
        manifest.push_back(std::move(entry));
    }
    s["media_manifest"] = std::move(manifest);
    // Kept keys come after the book's own, and generated_at comes last, so that a time stamp kept
    // from a loaded document cannot replace the fresh one.
    for (const auto& kv : _passThrough)
        s[kv.key()] = kv.value();
    s["generated_at"] = json::toValue(now());
    return s;
}

bj::object KitchenBook::tvBoard() const
{
    bj::array preparing, ready;
    for (const auto& t : _tickets) {
        // A ticket is left out only when it is neither marked for the TV nor has a call number;
        // either one is enough to show it.
        if (!t.showOnTv() && !t.dailyCallNumber())
            continue;
        bj::object entry;
        entry["order_number"] = json::toValue(t.orderNumber());
        entry["daily_call_number"]
            = json::toValue(t.dailyCallNumber() ? std::optional<qint64>(*t.dailyCallNumber()) : std::nullopt);
        // Pending and preparing tickets share one column. A ticket in another status goes into
        // neither, and its entry is dropped.
        if (t.status() == KitchenStatus::ready)
            ready.push_back(std::move(entry));
        else if (t.status() == KitchenStatus::pending || t.status() == KitchenStatus::preparing)
            preparing.push_back(std::move(entry));
    }
    bj::object board;
    board["success"] = true;
    board["store_name"] = json::toValue(_storeName);
    board["preparing"] = std::move(preparing);
    board["ready"] = std::move(ready);
    return board;
}

int KitchenBook::indexOf(const QString& orderId) const
{
    // Ids are compared exactly, and the first match wins when loaded tickets share an id.
    for (int i = 0; i < _tickets.size(); ++i)
        if (_tickets[i].id() == orderId)
            return i;
    return -1;
}

std::optional<KitchenOrder> KitchenBook::ticket(const QString& id) const
{
    const int i = indexOf(id);
    // The caller gets a copy, so a later bump changes the book's ticket and not the one handed
    // out.
    return i < 0 ? std::nullopt : std::optional(_tickets[i]);
}

SimEvent KitchenBook::addTicket(const KitchenOrder& order)
{
    // A ticket with a known id replaces the old one in its position; a new id goes to the end.
    // Both cases produce the same KITCHEN_ORDER_NEW event with the full ticket, so a receiver must
    // expect ids it already has.
    if (const int i = indexOf(order.id()); i >= 0)
        _tickets[i] = order;
    else
        _tickets.append(order);
    bj::object payload;
    payload["order"] = order.toMap();
    return SimEvent {QStringLiteral("KITCHEN_ORDER_NEW"), std::move(payload)};
}

WriteOutcome KitchenBook::bump(const QString& orderId, const bj::object& body)
{
    // The checks run from the address to the body: an unknown ticket gives 404 even when the body
    // is wrong too. Nothing is changed until all of them have passed.
    const int i = indexOf(orderId);
    if (i < 0)
        return WriteOutcome::refused(404, "ORDER_NOT_FOUND", QStringLiteral("Ticket inconnu : ") + orderId);
    if (mismatchedId(body, "order_id", orderId))
        return WriteOutcome::refused(
            400, "ORDER_ID_MISMATCH", QStringLiteral("\"order_id\" ne correspond pas à l'adresse."));
    const auto status = requestedStatus(body);
    if (!status)
        return WriteOutcome::refused(400, "INVALID_STATUS", QStringLiteral("Statut de ticket inconnu."));
    const auto station = requestedStation(body);

    // This refers to the slot that is overwritten below, so whatever needs the ticket's previous
    // state must be computed before that assignment.
    const KitchenOrder& old = _tickets[i];
    QList<KitchenOrderItem> items;
    for (const auto& item : old.items()) {
        const bool affected = !station || item.station() == *station;
        // Lines of other stations are carried over unchanged and keep their order. Affected lines
        // get the requested status, with the current time only when that status is ready.
        if (!affected)
            items.append(item);
        else
            items.append(item.copyWith(*status, *status == KitchenStatus::ready ? std::optional(now()) : std::nullopt));
    }
    // A bump for the whole ticket sets its status directly: "ready" on a ticket of three lines
    // makes all three lines and the ticket ready. A station's bump touches only part of it, so the
    // ticket's status has to be derived from the new lines and the previous status.
    const auto orderStatus = station ? deriveOrderStatusFromItems(items, old.status()) : *status;
    _tickets[i] = old.copyWith(items, orderStatus);

    WriteOutcome out;
    out.body["success"] = true;
    out.body["order_id"] = json::toValue(orderId);
    // "status" repeats what was asked for and "order_status" is what the ticket ended up with;
    // after a station's bump the two can differ.
    out.body["status"] = statusValue(*status);
    out.body["order_status"] = statusValue(orderStatus);
    out.body["order"] = _tickets[i].toMap();
    // The event is the answer without its success flag, plus the station when the bump was limited
    // to one. An event without a station therefore concerns the whole ticket.
    bj::object payload = out.body;
    payload.erase("success");
    if (station)
        payload["station"] = json::toValue(memberName(*station));
    out.events.append(SimEvent {QStringLiteral("KITCHEN_ORDER_BUMPED"), std::move(payload)});
    return out;
}

WriteOutcome KitchenBook::toggleItem(const QString& orderId, const QString& itemId, const bj::object& body)
{
    const int i = indexOf(orderId);
    if (i < 0)
        return WriteOutcome::refused(404, "ORDER_NOT_FOUND", QStringLiteral("Ticket inconnu : ") + orderId);
    if (mismatchedId(body, "order_id", orderId) || mismatchedId(body, "item_id", itemId))
        return WriteOutcome::refused(400, "ID_MISMATCH", QStringLiteral("Identifiants différents de l'adresse."));
    const auto status = requestedStatus(body);
    if (!status)
        return WriteOutcome::refused(400, "INVALID_STATUS", QStringLiteral("Statut de plat inconnu."));
    const KitchenOrder& old = _tickets[i];
    // The change is made on a copy of the list, so an unknown item can still be refused below with
    // the ticket untouched.
    QList<KitchenOrderItem> items = old.items();
    bool found = false;
    // Only the first line with this id changes, even if the ticket repeats the id.
    for (auto& item : items)
        if (!found && item.id() == itemId) {
            item = item.copyWith(*status, *status == KitchenStatus::ready ? std::optional(now()) : std::nullopt);
            found = true;
        }
    if (!found)
        return WriteOutcome::refused(404, "ITEM_NOT_FOUND", QStringLiteral("Plat inconnu : ") + itemId);
    // One line never sets the ticket's status directly; it is derived from all lines, as for a
    // station's bump.
    const auto orderStatus = deriveOrderStatusFromItems(items, old.status());
    _tickets[i] = old.copyWith(items, orderStatus);

    WriteOutcome out;
    out.body["success"] = true;
    out.body["order_id"] = json::toValue(orderId);
    out.body["item_id"] = json::toValue(itemId);
    out.body["status"] = statusValue(*status);
    out.body["order_status"] = statusValue(orderStatus);
    out.body["order"] = _tickets[i].toMap();
    // Unlike a bump's event, this one carries no full ticket: a receiver applies the item's status
    // and the order status to the ticket it holds. Only the answer to the request contains the
    // order.
    bj::object payload;
    payload["order_id"] = json::toValue(orderId);
    payload["item_id"] = json::toValue(itemId);
    payload["status"] = statusValue(*status);
    payload["order_status"] = statusValue(orderStatus);
    out.events.append(SimEvent {QStringLiteral("KITCHEN_ITEM_TOGGLED"), std::move(payload)});
    return out;
}

WriteOutcome KitchenBook::recall(const QString& orderId, const bj::object& body)
{
    const int i = indexOf(orderId);
    if (i < 0)
        return WriteOutcome::refused(404, "ORDER_NOT_FOUND", QStringLiteral("Ticket inconnu : ") + orderId);
    if (mismatchedId(body, "order_id", orderId))
        return WriteOutcome::refused(
            400, "ORDER_ID_MISMATCH", QStringLiteral("\"order_id\" ne correspond pas à l'adresse."));
    const KitchenOrder& old = _tickets[i];
    QList<KitchenOrderItem> items;
    // Every line goes back to preparing, including those that were not ready yet, so the ticket's
    // status can be set directly and still agrees with its lines. The body needs no status.
    for (const auto& item : old.items())
        items.append(item.copyWith(KitchenStatus::preparing));
    _tickets[i] = old.copyWith(items, KitchenStatus::preparing);

    WriteOutcome out;
    out.body["success"] = true;
    out.body["order_id"] = json::toValue(orderId);
    out.body["order_status"] = statusValue(KitchenStatus::preparing);
    out.body["order"] = _tickets[i].toMap();
    bj::object payload;
    payload["order_id"] = json::toValue(orderId);
    // The event names the ticket's new status "status", where the answer calls it "order_status";
    // readers of the two must not mix up the keys.
    payload["status"] = statusValue(KitchenStatus::preparing);
    payload["order"] = _tickets[i].toMap();
    out.events.append(SimEvent {QStringLiteral("KITCHEN_ORDER_RECALLED"), std::move(payload)});
    return out;
}

WriteOutcome KitchenBook::reprint(const QString& orderId, const bj::object& body)
{
    if (indexOf(orderId) < 0)
        return WriteOutcome::refused(404, "ORDER_NOT_FOUND", QStringLiteral("Ticket inconnu : ") + orderId);
    if (mismatchedId(body, "order_id", orderId))
        return WriteOutcome::refused(
            400, "ORDER_ID_MISMATCH", QStringLiteral("\"order_id\" ne correspond pas à l'adresse."));
    // The first reprint of a ticket creates its count at 1. The ticket itself does not change, so
    // no event is added.
    _reprints[orderId] += 1;
    WriteOutcome out;
    out.body["success"] = true;
    out.body["order_id"] = json::toValue(orderId);
    out.body["message"] = "Ticket envoyé à l'imprimante cuisine.";
    return out;
}

WriteOutcome KitchenBook::set86(const bj::object& body)
{
    const auto* id = json::field(body, "product_id");
    const auto* flag = json::field(body, "is_86");
    // Types are checked strictly: a product_id sent as text, or an is_86 of 1 or "true", is
    // refused with 400 and not converted, so an unclear request cannot switch a product's
    // availability.
    if (!id || !json::isInteger(*id) || !flag || !flag->is_bool())
        return WriteOutcome::refused(
            400, "INVALID_REQUEST", QStringLiteral("\"product_id\" (entier) et \"is_86\" (booléen) sont requis."));
    const qint64 productId = json::integerPart(*id);
    const bool soldOut = flag->get_bool();
    bool found = false;
    // The loop does not stop at the first match, so entries that share an id stay in step. Only
    // is86 is named in the change.
    for (auto& p : _products)
        if (p.id() == productId) {
            p = p.copyWith({.is86 = soldOut});
            found = true;
        }
    if (!found)
        return WriteOutcome::refused(404, "PRODUCT_NOT_FOUND", QStringLiteral("Produit inconnu."));

    WriteOutcome out;
    out.body["success"] = true;
    out.body["product_id"] = std::int64_t(productId);
    out.body["is_86"] = soldOut;
    // The event repeats the product and its new state and adds the operator's name from the
    // request, which the answer leaves out.
    bj::object payload = out.body;
    payload.erase("success");
    payload["operator_name"] = json::toValue(json::text(body, "operator_name"));
    out.events.append(SimEvent {QStringLiteral("PRODUCT_86_UPDATED"), std::move(payload)});
    return out;
}
