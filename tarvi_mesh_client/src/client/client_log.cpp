/*
 * Two regular expressions, each compiled once, run in turn over the text; each captures the label
 * before a credential and puts it back in front of an ellipsis.
 */
#include "client/client_log.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcClient, "tarvi.client")

QString redactTokens(QString text)
{
    static const QRegularExpression query(QStringLiteral("(token=)[^&\\s\"']+"));
    static const QRegularExpression bearer(
        QStringLiteral("(Bearer\\s+)[A-Za-z0-9._~+/=-]+"), QRegularExpression::CaseInsensitiveOption);
    text.replace(query, QStringLiteral("\\1…"));
    text.replace(bearer, QStringLiteral("\\1…"));
    return text;
}
