#pragma once
// How a table is drawn on the floor plan.

#include <QObject>
#include <QStringView>
#include <optional>

namespace TableShape {
Q_NAMESPACE
enum Value { square, round, rectangle, booth };
Q_ENUM_NS(Value)

/// Lower-cases the text (no trimming) and maps English and French words; none and anything
/// unknown give `square`.
Value fromString(std::optional<QStringView> text);
} // namespace TableShape
