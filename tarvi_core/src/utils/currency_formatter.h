#pragma once
// The money formatter every screen uses, and the process-wide currency symbol it appends.

#include <QString>

/// Amounts for display: "12,50 DH". The symbol is one text shared by the whole process; the
/// client sets it from the lease, the handshake, the snapshot and demo mode. Until then it is
/// "DH", the symbol the master and demo mode use by default. Event-loop thread only.
class TarviCurrency {
public:
    /// Exactly two decimals with a comma and no thousands separator, then a blank and the trimmed
    /// symbol unless that is empty. NaN and infinities format as 0; an amount that rounds to zero
    /// never shows a minus sign ("0,00", not "-0,00").
    static QString format(double amount);

    static QString currencySymbol();
    static void setCurrencySymbol(QString symbol);
};
