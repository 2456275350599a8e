#pragma once
// The client's diagnostic log: one category, fixed "[TarviSatelliteClient] " prefixes, and no
// lease token in any line.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcClient)

/// The text with the value of every "token=" query parameter and every bearer credential
/// replaced by an ellipsis.
QString redactTokens(QString text);
