#pragma once
// The master till's rules for which tables a waiter may see, open and read the amounts of.
// The kitchen display only keeps them for the master's other satellite kinds; the client starts
// with the defaults.

#include "models/restaurant/waiter_table_access_mode.h"
#include "models/shared_record.h"

#include <QHashFunctions>
#include <boost/json/object.hpp>

struct TableAccessConfigData {
    WaiterTableAccessMode::Value waiterTableAccessMode = WaiterTableAccessMode::allAccess;
    bool allowOpenUnassignedTables = true;
    bool hideOtherWaitersAmounts = true;
    bool allowManagerOverrideLockedTable = true;

    bool operator==(const TableAccessConfigData&) const = default;
};

/// The table access settings; a value compared and hashed over all four fields.
class TableAccessConfig : public SharedRecord<TableAccessConfigData> {
public:
    TableAccessConfig() = default;
    explicit TableAccessConfig(TableAccessConfigData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads the mode through its alias table (from the value's text form) and the three flags
    /// with the configuration flag rule (tarvi::json::configFlag); absent or unreadable fields
    /// keep their defaults. Never throws.
    static TableAccessConfig fromMap(const boost::json::object& map);
    /// Writes the four keys in field order, the mode as its member name.
    boost::json::object toMap() const;

    WaiterTableAccessMode::Value waiterTableAccessMode() const { return data().waiterTableAccessMode; }
    bool allowOpenUnassignedTables() const { return data().allowOpenUnassignedTables; }
    bool hideOtherWaitersAmounts() const { return data().hideOtherWaitersAmounts; }
    bool allowManagerOverrideLockedTable() const { return data().allowManagerOverrideLockedTable; }
};

/// Hashes all four fields, to match operator==.
size_t qHash(const TableAccessConfig& config, size_t seed = 0) noexcept;
