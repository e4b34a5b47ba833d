#pragma once

#include <QByteArray>
#include <QString>

// Text that came from a device or the network goes into one log line only
// after its control characters are made visible (\r, \n, \xNN); otherwise a
// device could forge or split log lines.
QString EscapeLogText(const QString& text);
QString EscapeLogText(const QByteArray& utf8);
// A NUL-terminated wide string as hidapi returns it; null gives "(null)".
QString EscapeLogText(const wchar_t* text);
