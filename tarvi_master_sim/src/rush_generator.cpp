/*
 * Builds one synthetic ticket per call, ticket fields first and then its lines, drawn from the
 * products passed in. All choices come from a single seeded generator, so the order of the draws
 * matters: adding, removing or moving one changes everything generated after it. Between calls
 * only the generator's state and a running count survive. Identifiers contain the time passed in,
 * so repeating a run exactly takes the same seed, products and times.
 */
#include "rush_generator.h"

namespace {

const char* const kModifiers[] = {
    "Sans oignon", "Bien cuit", "Saignant", "Sauce à part", "Sans gluten", "Extra fromage", "Sans sel", "Sans piment"};
const char* const kAllergies[]
    = {"ALLERGIE : arachides", "ALLERGIE : fruits à coque", "ALLERGIE : lactose", "SANS : crustacés"};
const char* const kNotes[] = {"Client pressé", "Anniversaire : bougie sur le dessert", "Servir ensemble", "Table VIP"};
const char* const kServers[] = {"Nadia", "Youssef", "Camille", "Karim", "Salma"};

// The size is deduced from the array, so a list can grow without touching this code, though a
// longer list changes what a given seed produces.
template<typename T, std::size_t N> const T& pick(QRandomGenerator& r, const T (&list)[N])
{
    return list[r.bounded(int(N))];
}

} // namespace

RushGenerator::RushGenerator(quint32 seed)
    : _random(seed)
{
}

KitchenOrder RushGenerator::next(const QList<Product>& products, const QDateTime& now)
{
    ++_count;
    // The count keeps identifiers distinct when two tickets share a millisecond: rush-5000-1, then
    // rush-5000-2.
    const QString id = QStringLiteral("rush-%1-%2").arg(now.toMSecsSinceEpoch()).arg(_count);
    KitchenOrderData d;
    d.id = id;
    // Two digits that wrap: ticket 7 and ticket 107 are both "#07", and ticket 100 is "#00". The
    // call number does not wrap, giving 107 and 207.
    d.orderNumber = QStringLiteral("#%1").arg(_count % 100, 2, 10, QLatin1Char('0'));
    d.dailyCallNumber = 100 + _count;
    d.serverName = QString::fromUtf8(pick(_random, kServers));
    d.createdAt = now;
    d.showOnTv = true;
    // Out of ten: 0 to 5 is a table, 6 and 7 takeaway, 8 and 9 the counter.
    const int kind = _random.bounded(10);
    if (kind < 6) {
        d.orderType = QStringLiteral("dineIn");
        const int table = 1 + _random.bounded(24);
        d.tableId = QStringLiteral("t%1").arg(table);
        d.tableName = QStringLiteral("Table %1").arg(table);
        d.floorName = table > 16 ? QStringLiteral("Terrasse") : QStringLiteral("Salle");
        d.guestCount = 1 + _random.bounded(6);
    } else if (kind < 8) {
        d.orderType = QStringLiteral("takeaway");
    } else {
        d.orderType = QStringLiteral("dineIn"); // served at the counter
        d.tentNumber = QString::number(1 + _random.bounded(40));
    }
    d.isPaid = _random.bounded(3) == 0;
    if (_random.bounded(5) == 0)
        d.generalNotes = QString::fromUtf8(pick(_random, kNotes));
    // One roll decides both cases, so a ticket is never held and cancelled at once: 0 to 4 is held
    // (5 %), 97 to 99 a cancellation notice (3 %).
    const int roll = _random.bounded(100);
    if (roll < 5)
        d.status = KitchenStatus::held;
    if (roll >= 97) {
        d.isVoidNotice = true;
        d.voidReason = QStringLiteral("Annulé par le client");
        d.status = KitchenStatus::cancelled;
    }

    // With no products the ticket has no lines, and the loop never indexes the empty list.
    const int lines = products.isEmpty() ? 0 : 1 + _random.bounded(5);
    for (int l = 0; l < lines; ++l) {
        const Product& p = products[_random.bounded(int(products.size()))];
        KitchenOrderItemData item;
        item.id = id + QStringLiteral("-l%1").arg(l + 1);
        item.kitchenOrderId = id;
        item.productId = p.id();
        item.productRef = p.ref();
        item.productLabel = p.label();
        item.quantity = 1 + _random.bounded(3);
        item.station = KitchenStation::fromString(p.kitchenStation().value_or(QString()));
        item.course = CourseType::fromString(p.defaultCourse().value_or(QStringLiteral("main")));
        // Only a hold carries over to the lines; under a cancellation notice they are still
        // pending.
        item.status = d.status == KitchenStatus::held ? KitchenStatus::held : KitchenStatus::pending;
        // This draw and the allergy draw are independent and append to the same list, so a line
        // may carry both, modifier first.
        if (_random.bounded(3) == 0)
            item.modifiers << QString::fromUtf8(pick(_random, kModifiers));
        if (_random.bounded(12) == 0)
            item.modifiers << QString::fromUtf8(pick(_random, kAllergies));
        if (_random.bounded(10) == 0)
            item.notes = QStringLiteral("Dressage soigné");
        d.items.append(KitchenOrderItem(std::move(item)));
    }
    return KitchenOrder(std::move(d));
}
