#include "utils/currency_formatter.h"

#include <cmath>

namespace {

QString& symbolStorage()
{
    static QString symbol = QStringLiteral("DH");
    return symbol;
}

} // namespace

QString TarviCurrency::format(double amount)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    // 'f' formatting is locale-free: a point and no grouping, whatever the user's locale.
    QString text = QString::number(amount, 'f', 2);
    if (text == u"-0.00") // -0.001 and -0.0 round to zero: no sign on a zero amount
        text.remove(0, 1);
    text.replace(u'.', u',');

    const QString symbol = symbolStorage().trimmed();
    if (!symbol.isEmpty())
        text += u' ' + symbol;
    return text;
}

QString TarviCurrency::currencySymbol()
{
    return symbolStorage();
}

void TarviCurrency::setCurrencySymbol(QString symbol)
{
    symbolStorage() = std::move(symbol);
}
