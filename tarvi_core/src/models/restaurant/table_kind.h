#pragma once
// What a table is used for: dining, or one of the timed play tables (billiard, snooker, console).

#include <QObject>
#include <QStringView>
#include <optional>

namespace TableKind {
Q_NAMESPACE
enum Value { dining, billiardPool, snooker, consoleVip };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps English and French words; none and anything unknown
/// give `dining`.
Value fromString(std::optional<QStringView> text);
} // namespace TableKind
