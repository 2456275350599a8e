#pragma once
// The relay that switches a play table's lamp (or coin mechanism), if any.

#include <QObject>
#include <QStringView>
#include <optional>

namespace BilliardRelayType {
Q_NAMESPACE
enum Value { none, shellyHttp, modbusTcp, customHttp };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps the master's wordings; none and anything unknown give
/// `none`.
Value fromString(std::optional<QStringView> text);
} // namespace BilliardRelayType
