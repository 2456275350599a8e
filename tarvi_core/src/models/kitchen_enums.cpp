/*
 * Turns English and French wordings into status, station and course values. Each fromString passes
 * an alias table and a fallback to lookupAlias, which returns the first matching row, so an
 * unknown word gives a usable value and not an error. Station texts are trimmed before the lookup;
 * status and course texts are not.
 */
#include "models/course_type.h"
#include "models/enum_alias.h"
#include "models/kitchen_station.h"
#include "models/kitchen_status.h"

using namespace Qt::Literals::StringLiterals;

namespace KitchenStatus {
// `pending` has no row because it is the fallback. Accents are not folded, so "prêt" does not
// match "pret" and reads as `pending`.
Value fromString(std::optional<QStringView> text)
{
    static constexpr Alias<Value> table[] = {
        {"held"_L1, held},
        {"on_hold"_L1, held},
        {"suite"_L1, held},
        {"preparing"_L1, preparing},
        {"en_preparation"_L1, preparing},
        {"preparation"_L1, preparing},
        {"ready"_L1, ready},
        {"pret"_L1, ready},
        {"served"_L1, served},
        {"servi"_L1, served},
        {"cancelled"_L1, cancelled},
        {"annule"_L1, cancelled},
    };
    return lookupAlias(text, AliasTrim::no, table, pending);
}
// Separates a real "pending" from the fallback of fromString, which looks the same. " Ready "
// gives `ready`, "PENDING" gives `pending` and "foo" gives none. The trim is needed here because
// fromString does not do it.
std::optional<Value> fromKnownWord(QStringView text)
{
    const QStringView t = text.trimmed();
    const Value v = fromString(t);
    if (v == pending && !equalsLowerCased(t, QLatin1StringView("pending")))
        return std::nullopt;
    return v;
}
} // namespace KitchenStatus

namespace KitchenStation {
Value fromString(std::optional<QStringView> text)
{
    static constexpr Alias<Value> table[] = {
        {"all"_L1, all},
        {"toutes"_L1, all},
        {"toutes stations"_L1, all},
        {"hot"_L1, hotKitchen},
        {"hotkitchen"_L1, hotKitchen},
        {"hot_kitchen"_L1, hotKitchen},
        {"chaud"_L1, hotKitchen},
        {"kitchen"_L1, hotKitchen},
        {"cuisine"_L1, hotKitchen},
        {"cold"_L1, coldKitchen},
        {"coldkitchen"_L1, coldKitchen},
        {"cold_kitchen"_L1, coldKitchen},
        {"froid"_L1, coldKitchen},
        {"garde-manger"_L1, coldKitchen},
        {"bar"_L1, bar},
        {"boissons"_L1, bar},
        {"drinks"_L1, bar},
        {"pizza"_L1, pizza},
        {"four"_L1, pizza},
        {"grill"_L1, grill},
        {"rotisserie"_L1, grill},
        {"dessert"_L1, dessert},
        {"desserts"_L1, dessert},
        {"patisserie"_L1, dessert},
        {"pastry"_L1, dessert},
    };
    return lookupAlias(text, AliasTrim::yes, table, hotKitchen);
}

// A blank setting means every station, where fromString would give `hotKitchen`. An unknown word
// that is not blank still gives `hotKitchen`.
Value fromDefaultSetting(std::optional<QStringView> text)
{
    if (!text || text->trimmed().isEmpty())
        return all;
    return fromString(text);
}
} // namespace KitchenStation

namespace CourseType {
// `main` is reached only through the fallback, so the word "main" and an unknown word cannot be
// told apart.
Value fromString(std::optional<QStringView> text)
{
    static constexpr Alias<Value> table[] = {
        {"drinks"_L1, drinks},
        {"boissons"_L1, drinks},
        {"starter"_L1, starter},
        {"entree"_L1, starter},
        {"dessert"_L1, dessert},
        {"side"_L1, side},
        {"accompagnement"_L1, side},
    };
    return lookupAlias(text, AliasTrim::no, table, main);
}
} // namespace CourseType
