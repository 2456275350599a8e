#pragma once
// Which of the floor's tables a waiter may see and open. Member names are the wire texts.

#include <QObject>
#include <QStringView>
#include <optional>

namespace WaiterTableAccessMode {
Q_NAMESPACE
enum Value {
    allAccess, ///< every table, to see and to open
    visibleLocked, ///< other waiters' tables are shown but locked
    hideOthers, ///< other waiters' tables are hidden
    ownOrdersOnly, ///< only the waiter's own orders
};
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps the master's spellings; none and anything unknown
/// give `allAccess`.
Value fromString(std::optional<QStringView> text);
} // namespace WaiterTableAccessMode
