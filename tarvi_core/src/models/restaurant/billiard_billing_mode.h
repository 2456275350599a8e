#pragma once
// How a play table's time is charged: by the hour, by the game, or as a prepaid package.

#include <QObject>
#include <QStringView>
#include <optional>

namespace BilliardBillingMode {
Q_NAMESPACE
enum Value { hourly, perGame, prepaid };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps English and French words; none and anything unknown
/// give `hourly`.
Value fromString(std::optional<QStringView> text);
} // namespace BilliardBillingMode
