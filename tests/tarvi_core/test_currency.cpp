// The money formatter and the process-wide currency symbol.
#include "utils/currency_formatter.h"

#include <QLocale>
#include <QTest>

#include <limits>

// format() sets the shared symbol from its row and then formats, so each row depends on
// process-wide state. cleanup() puts "DH" back after each row, so neither a failed comparison nor
// an odd symbol can leak into the next test.
class TestCurrency : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test function, while cleanup() runs only after one.
    // This is therefore the only place where the start value can still be seen.
    void initTestCase()
    {
        // Runs before anything sets the symbol: the process starts with "DH".
        QCOMPARE(TarviCurrency::currencySymbol(), QString("DH"));
        // The formatter must not follow the user's locale (French groups thousands with a blank).
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void cleanup() { TarviCurrency::setCurrencySymbol(QStringLiteral("DH")); }

    void format_data()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals, comma") << 12.5 << "DH"
                                             << "12,50 DH";
        QTest::newRow("negative") << -3.0 << "DH"
                                  << "-3,00 DH";
        QTest::newRow("no thousands separator") << 1234.5 << "€"
                                                << "1234,50 €";
        QTest::newRow("millions") << 1234567.891 << "DH"
                                  << "1234567,89 DH";
        // The binary sum is 0.30000000000000004, so the row passes only if the digits past the
        // second decimal are dropped.
        QTest::newRow("rounds to two decimals") << 0.1 + 0.2 << "DH"
                                                << "0,30 DH";
        QTest::newRow("rounds up") << 9.996 << "DH"
                                   << "10,00 DH";
        QTest::newRow("NaN is zero") << nan << "DH"
                                     << "0,00 DH";
        QTest::newRow("infinity is zero") << inf << "DH"
                                          << "0,00 DH";
        QTest::newRow("minus infinity is zero") << -inf << "DH"
                                                << "0,00 DH";
        // At two decimals -0.001 becomes zero, and the minus sign must go with it. The -0.01 row
        // marks the other side: it survives rounding and keeps its sign.
        QTest::newRow("negative rounding to zero has no sign") << -0.001 << "DH"
                                                               << "0,00 DH";
        QTest::newRow("negative zero has no sign") << -0.0 << "DH"
                                                   << "0,00 DH";
        QTest::newRow("small negative keeps sign") << -0.01 << "DH"
                                                   << "-0,01 DH";
        QTest::newRow("empty symbol") << 12.5 << ""
                                      << "12,50";
        QTest::newRow("blank symbol") << 12.5 << "   "
                                      << "12,50";
        QTest::newRow("symbol trimmed") << 5.0 << "  MAD "
                                        << "5,00 MAD";
    }

    void format()
    {
        QFETCH(double, amount);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        TarviCurrency::setCurrencySymbol(symbol);
        QCOMPARE(TarviCurrency::format(amount), expected);
    }

    void symbolIsSharedAndKeptAsSet()
    {
        // Trimming belongs to format(), not to the setter: the getter returns the blanks as given,
        // while the formatted text has a single blank before the symbol.
        TarviCurrency::setCurrencySymbol(QStringLiteral(" € "));
        QCOMPARE(TarviCurrency::currencySymbol(), QString(" € "));
        QCOMPARE(TarviCurrency::format(1), QString("1,00 €"));
    }
};

QTEST_GUILESS_MAIN(TestCurrency)
#include "test_currency.moc"
