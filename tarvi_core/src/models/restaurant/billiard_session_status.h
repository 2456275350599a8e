#pragma once
// State of a timed play session.

#include <QObject>
#include <QStringView>
#include <optional>

namespace BilliardSessionStatus {
Q_NAMESPACE
enum Value { active, paused, billed, cancelled };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps the master's wordings; none and anything unknown give
/// `active`.
Value fromString(std::optional<QStringView> text);
} // namespace BilliardSessionStatus
