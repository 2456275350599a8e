/*
 * Compares a text with an alias by folding only the text, so an alias holding a capital letter
 * would not match anything.
 */
#include "models/enum_alias.h"

bool equalsLowerCased(QStringView text, QLatin1StringView alias) noexcept
{
    if (text.size() != alias.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t lower = c < 0x80 ? ((c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c)
                                        : QChar::toLower(c);
        if (lower != char16_t(alias[i].unicode()))
            return false;
    }
    return true;
}
