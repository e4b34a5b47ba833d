/*
 * Escapes device or network text for one log line. Each of the three input forms becomes a QString
 * and goes through one shared loop that turns CR, LF and other control characters into visible
 * escapes.
 */
#include "link/LogText.h"

QString EscapeLogText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // The range test covers the C0 and C1 controls. For example, ESC (0x1B) becomes \x1b, in
        // lowercase hex.
        if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString EscapeLogText(const QByteArray& utf8)
{
    // The whole array: the QByteArray overload of fromUtf8 would stop at a NUL.
    return EscapeLogText(QString::fromUtf8(utf8.constData(), utf8.size()));
}

QString EscapeLogText(const wchar_t* text)
{
    if (text == nullptr)
        return QStringLiteral("(null)");
    return EscapeLogText(QString::fromWCharArray(text));
}
