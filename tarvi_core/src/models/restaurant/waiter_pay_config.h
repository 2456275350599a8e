#pragma once
// How the master till lets waiters take payments on their own terminals. The kitchen display
// only keeps it for the master's other satellite kinds; the client starts with the defaults.

#include "models/shared_record.h"

#include <QHashFunctions>
#include <boost/json/object.hpp>

struct WaiterPayConfigData {
    bool waiterPayEnabled = false;
    bool waiterPayAllowCash = true;
    bool waiterPayAllowCard = true;
    bool waiterPayAllowMixed = true;
    bool waiterPayAutoPrintReceipt = true;
    bool waiterPayRequireOpenShift = true;
    bool waiterPayEnableTips = false;
    bool waiterPayAllowAllWaiters = false;

    bool operator==(const WaiterPayConfigData&) const = default;
};

/// The waiter payment settings; a value compared and hashed over all eight fields.
class WaiterPayConfig : public SharedRecord<WaiterPayConfigData> {
public:
    WaiterPayConfig() = default;
    explicit WaiterPayConfig(WaiterPayConfigData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads the settings with the configuration flag rule (tarvi::json::configFlag): a field
    /// that is absent or unreadable keeps its default. Tips fall back to the older key
    /// "enable_tips" when "waiter_pay_enable_tips" gives no answer. Never throws.
    static WaiterPayConfig fromMap(const boost::json::object& map);
    /// Writes the eight "waiter_pay_*" keys in field order, as booleans.
    boost::json::object toMap() const;

    bool waiterPayEnabled() const { return data().waiterPayEnabled; }
    bool waiterPayAllowCash() const { return data().waiterPayAllowCash; }
    bool waiterPayAllowCard() const { return data().waiterPayAllowCard; }
    bool waiterPayAllowMixed() const { return data().waiterPayAllowMixed; }
    bool waiterPayAutoPrintReceipt() const { return data().waiterPayAutoPrintReceipt; }
    bool waiterPayRequireOpenShift() const { return data().waiterPayRequireOpenShift; }
    bool waiterPayEnableTips() const { return data().waiterPayEnableTips; }
    bool waiterPayAllowAllWaiters() const { return data().waiterPayAllowAllWaiters; }
};

/// Hashes all eight fields, to match operator==.
size_t qHash(const WaiterPayConfig& config, size_t seed = 0) noexcept;
