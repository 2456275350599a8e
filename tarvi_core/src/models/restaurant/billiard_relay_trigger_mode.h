#pragma once
// How a play table's relay is driven: held on for the session, or pulsed like a coin.

#include <QObject>
#include <QStringView>
#include <optional>

namespace BilliardRelayTriggerMode {
Q_NAMESPACE
enum Value { lampOnOff, coinPulse };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps the master's wordings; none and anything unknown give
/// `lampOnOff`.
Value fromString(std::optional<QStringView> text);
} // namespace BilliardRelayTriggerMode
