// Alias tables of the floor-plan and play-table enumerations. Table status and shape are compared
// as sent (only lower-cased); the others are trimmed first.
#include "models/enum_alias.h"
#include "models/restaurant/billiard_billing_mode.h"
#include "models/restaurant/billiard_relay_trigger_mode.h"
#include "models/restaurant/billiard_relay_type.h"
#include "models/restaurant/billiard_session_status.h"
#include "models/restaurant/table_kind.h"
#include "models/restaurant/table_shape.h"
#include "models/restaurant/table_status.h"

using namespace Qt::Literals::StringLiterals;

namespace TableStatus {
// Matches without trimming, so a text with blanks around it misses the table and gives free.
Value fromString(std::optional<QStringView> text)
{
    // Keys must be in lower case, because the incoming text is lower-cased before the comparison;
    // a row with a capital letter would never match. The spellings without an underscore are the
    // enumerator names in lower case, so "kitchenSent" is found as "kitchensent".
    static constexpr Alias<Value> table[] = {
        {"occupied"_L1, occupied},
        {"occupee"_L1, occupied},
        {"kitchensent"_L1, kitchenSent},
        {"kitchen_sent"_L1, kitchenSent},
        {"encuisine"_L1, kitchenSent},
        {"billrequested"_L1, billRequested},
        {"bill_requested"_L1, billRequested},
        {"addition"_L1, billRequested},
        {"paidcleaning"_L1, paidCleaning},
        {"cleaning"_L1, paidCleaning},
    };
    // The fallback is also how "free" itself is read, as it has no row.
    return lookupAlias(text, AliasTrim::no, table, free);
}
} // namespace TableStatus

namespace TableShape {
Value fromString(std::optional<QStringView> text)
{
    // There is no row for "square": it is reached through the fallback, just like an unknown word.
    static constexpr Alias<Value> table[] = {
        {"round"_L1, round},
        {"ronde"_L1, round},
        {"rectangle"_L1, rectangle},
        {"rectangulaire"_L1, rectangle},
        {"booth"_L1, booth},
        {"banquette"_L1, booth},
    };
    return lookupAlias(text, AliasTrim::no, table, square);
}
} // namespace TableShape

namespace TableKind {
Value fromString(std::optional<QStringView> text)
{
    // Several words share one value: "ps5", "vip" and "console" all give consoleVip. Snooker stays
    // apart from the billiard words, so "pool" never gives snooker.
    static constexpr Alias<Value> table[] = {
        {"billiardpool"_L1, billiardPool},
        {"billiard_pool"_L1, billiardPool},
        {"billiard"_L1, billiardPool},
        {"billard"_L1, billiardPool},
        {"pool"_L1, billiardPool},
        {"snooker"_L1, snooker},
        {"consolevip"_L1, consoleVip},
        {"console_vip"_L1, consoleVip},
        {"ps5"_L1, consoleVip},
        {"vip"_L1, consoleVip},
        {"console"_L1, consoleVip},
    };
    // Trimmed first, so " Billard " becomes "billard" and gives billiardPool. A misspelt play
    // table reads as dining.
    return lookupAlias(text, AliasTrim::yes, table, dining);
}
} // namespace TableKind

namespace BilliardBillingMode {
Value fromString(std::optional<QStringView> text)
{
    static constexpr Alias<Value> table[] = {
        {"pergame"_L1, perGame},
        {"per_game"_L1, perGame},
        {"partie"_L1, perGame},
        {"game"_L1, perGame},
        {"prepaid"_L1, prepaid},
        {"forfait"_L1, prepaid},
        {"package"_L1, prepaid},
    };
    // Hourly billing has no row, so a new billing word left out of the table is read as hourly.
    return lookupAlias(text, AliasTrim::yes, table, hourly);
}
} // namespace BilliardBillingMode

namespace BilliardSessionStatus {
Value fromString(std::optional<QStringView> text)
{
    // "paid" and "closed" both fold into billed, so the difference between them is lost after
    // reading. Both spellings of cancelled are accepted.
    static constexpr Alias<Value> table[] = {
        {"paused"_L1, paused},
        {"billed"_L1, billed},
        {"paid"_L1, billed},
        {"closed"_L1, billed},
        {"cancelled"_L1, cancelled},
        {"canceled"_L1, cancelled},
    };
    // Any unlisted word gives active, so a new word for an ended session needs a row, or the
    // session reads as still running.
    return lookupAlias(text, AliasTrim::yes, table, active);
}
} // namespace BilliardSessionStatus

namespace BilliardRelayType {
Value fromString(std::optional<QStringView> text)
{
    // The bare word "http" means customHttp; the Shelly variant needs "shelly" in its name.
    static constexpr Alias<Value> table[] = {
        {"shellyhttp"_L1, shellyHttp},
        {"shelly"_L1, shellyHttp},
        {"shelly_http"_L1, shellyHttp},
        {"modbustcp"_L1, modbusTcp},
        {"modbus"_L1, modbusTcp},
        {"modbus_tcp"_L1, modbusTcp},
        {"customhttp"_L1, customHttp},
        {"custom_http"_L1, customHttp},
        {"http"_L1, customHttp},
    };
    // An unknown relay word gives none, the same result as an absent one.
    return lookupAlias(text, AliasTrim::yes, table, none);
}
} // namespace BilliardRelayType

namespace BilliardRelayTriggerMode {
Value fromString(std::optional<QStringView> text)
{
    static constexpr Alias<Value> table[] = {
        {"coinpulse"_L1, coinPulse},
        {"coin_pulse"_L1, coinPulse},
        {"pulse"_L1, coinPulse},
    };
    // Only the three pulse words leave the lamp mode; everything else gives lampOnOff.
    return lookupAlias(text, AliasTrim::yes, table, lampOnOff);
}
} // namespace BilliardRelayTriggerMode
