#pragma once
// The kitchen station a line is prepared at. `all` is the filter of a display that follows
// every station, and the resolved station of a ticket spread over several.

#include <QObject>
#include <QStringView>
#include <optional>

namespace KitchenStation {
Q_NAMESPACE
enum Value { all, hotKitchen, coldKitchen, bar, pizza, grill, dessert };
Q_ENUM_NS(Value)

/// Trims and lower-cases the text and maps English and French words; none, blank and anything
/// unknown give `hotKitchen`.
Value fromString(std::optional<QStringView> text);
/// Reads a stored station setting: a text that is not blank goes through fromString; none or
/// blank gives `all`.
Value fromDefaultSetting(std::optional<QStringView> text);
} // namespace KitchenStation
