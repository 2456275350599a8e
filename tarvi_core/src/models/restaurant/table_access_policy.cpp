/*
 * Converts the table access settings between JSON and a shared record, and hashes them. Reading
 * starts from the struct's initial values and passes each flag's own default as the fallback, so a
 * partial map changes only what it holds.
 */
#include "models/restaurant/table_access_policy.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

TableAccessConfig TableAccessConfig::fromMap(const bj::object& map)
{
    TableAccessConfigData d;
    const auto mode = json::optText(map, "waiter_table_access_mode");
    // The view borrows the characters of `mode`, so that text has to stay alive until the alias
    // lookup returns.
    d.waiterTableAccessMode
        = WaiterTableAccessMode::fromString(mode ? std::optional<QStringView>(*mode) : std::nullopt);
    d.allowOpenUnassignedTables = json::configFlag(map, "allow_open_unassigned_tables", d.allowOpenUnassignedTables);
    d.hideOtherWaitersAmounts = json::configFlag(map, "hide_other_waiters_amounts", d.hideOtherWaitersAmounts);
    d.allowManagerOverrideLockedTable
        = json::configFlag(map, "allow_manager_override_locked_table", d.allowManagerOverrideLockedTable);
    return TableAccessConfig(d);
}

bj::object TableAccessConfig::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(4);
    m["waiter_table_access_mode"] = json::toValue(memberName(d.waiterTableAccessMode));
    m["allow_open_unassigned_tables"] = d.allowOpenUnassignedTables;
    m["hide_other_waiters_amounts"] = d.hideOtherWaitersAmounts;
    m["allow_manager_override_locked_table"] = d.allowManagerOverrideLockedTable;
    return m;
}

size_t qHash(const TableAccessConfig& config, size_t seed) noexcept
{
    // Equal configurations must hash equally, so hash only fields that operator== compares.
    const auto& d = config.data();
    return qHashMulti(seed, int(d.waiterTableAccessMode), d.allowOpenUnassignedTables, d.hideOtherWaitersAmounts,
        d.allowManagerOverrideLockedTable);
}
