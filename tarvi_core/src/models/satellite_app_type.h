#pragma once
// The kinds of satellite a master till knows. This application is always `kds`.

#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

namespace SatelliteAppType {
Q_NAMESPACE
enum Value { kds, kiosk, tv, tvBrowser, waiter };
Q_ENUM_NS(Value)

/// Trims and lower-cases the code and maps the known wordings; none, "" and anything unknown
/// give `kds`.
Value fromCode(std::optional<QStringView> code);
/// The wire code: "kds", "kiosk", "tv", "tv_browser", "waiter".
QString code(Value type);
} // namespace SatelliteAppType
