/*
 * Maps the spellings of a table access mode to the enum through a fixed alias table.
 */
#include "models/restaurant/waiter_table_access_mode.h"

#include "models/enum_alias.h"

using namespace Qt::Literals::StringLiterals;

namespace WaiterTableAccessMode {
Value fromString(std::optional<QStringView> text)
{
    // Keys must be in lower case because the text is lower-cased before the lookup: "hideOthers"
    // matches as "hideothers". allAccess needs no row, as it is the fallback.
    static constexpr Alias<Value> table[] = {
        {"visiblelocked"_L1, visibleLocked},
        {"visible_locked"_L1, visibleLocked},
        {"locked"_L1, visibleLocked},
        {"hideothers"_L1, hideOthers},
        {"hide_others"_L1, hideOthers},
        {"assignedonlyhidden"_L1, hideOthers},
        {"assigned_only_hidden"_L1, hideOthers},
        {"ownordersonly"_L1, ownOrdersOnly},
        {"own_orders_only"_L1, ownOrdersOnly},
        {"privateorders"_L1, ownOrdersOnly},
        {"private_orders"_L1, ownOrdersOnly},
    };
    return lookupAlias(text, AliasTrim::yes, table, allAccess);
}
} // namespace WaiterTableAccessMode
