#pragma once
// Makes up tickets the way a busy service sends them: across stations and courses, with
// modifiers, notes and allergies, now and then a held ticket or a cancellation notice.

#include "models/kitchen_order_model.h"
#include "models/product.h"

#include <QRandomGenerator>

class RushGenerator {
public:
    /// The same seed gives the same tickets.
    explicit RushGenerator(quint32 seed);

    /// The next ticket, made from the catalog (a product's "kitchen_station" and
    /// "default_course" place its line).
    KitchenOrder next(const QList<Product>& products, const QDateTime& now);

private:
    QRandomGenerator _random;
    int _count = 0;
};
