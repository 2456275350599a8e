#pragma once
// Status of a kitchen ticket or of one of its lines. Member names are the wire texts that the
// kitchen commands send.

#include <QObject>
#include <QStringView>
#include <optional>

namespace KitchenStatus {
Q_NAMESPACE
enum Value { held, pending, preparing, ready, served, cancelled };
Q_ENUM_NS(Value)

/// Lower-cases the text (no trimming) and maps English and French words; none and anything
/// unknown give `pending`.
Value fromString(std::optional<QStringView> text);
/// The status a word names (trimmed; any letter case; English or French), or none for a word
/// that names no status, where fromString would quietly give `pending`.
std::optional<Value> fromKnownWord(QStringView text);
} // namespace KitchenStatus
