#pragma once
// How the discount of an open-tab line is expressed: a percentage of the unit price or an
// amount off it. Member names are the wire texts.

#include <QObject>
#include <QStringView>
#include <optional>

namespace DiscountType {
Q_NAMESPACE
enum Value { percentage, amount };
Q_ENUM_NS(Value)

/// `amount` for exactly "amount" (no trimming, case counts); none and anything else give
/// `percentage`.
inline Value fromString(std::optional<QStringView> text)
{
    return text && *text == u"amount" ? amount : percentage;
}
} // namespace DiscountType
