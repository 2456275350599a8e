#pragma once
// The course a line belongs to; the board groups a ticket's dishes by course.

#include <QObject>
#include <QStringView>
#include <optional>

namespace CourseType {
Q_NAMESPACE
enum Value { drinks, starter, main, dessert, side };
Q_ENUM_NS(Value)

/// Lower-cases the text (no trimming); none and anything unknown give `main`.
Value fromString(std::optional<QStringView> text);
} // namespace CourseType
