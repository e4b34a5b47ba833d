/*
 * Copies text into a new string, writing CR and LF as \r and \n and each other Unicode control
 * character as \x and hex digits.
 */
#include "LogEscape.h"

QString LogEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Every Cc character is below 0x100, so the two-digit width always fits: a tab (0x09)
        // becomes \x09.
        if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
