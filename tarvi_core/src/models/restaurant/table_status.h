#pragma once
// Service state of a table on the floor plan, as the master till reports it.

#include <QObject>
#include <QStringView>
#include <optional>

namespace TableStatus {
Q_NAMESPACE
enum Value { free, occupied, kitchenSent, billRequested, paidCleaning };
Q_ENUM_NS(Value)

/// Lower-cases the text (no trimming) and maps English and French words; none and anything
/// unknown give `free`.
Value fromString(std::optional<QStringView> text);
} // namespace TableStatus
