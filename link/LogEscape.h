#pragma once

#include <QString>

// Text that came from a device or the network, made safe for a log line:
// CR and LF become \r and \n, every other control character \xNN, so that one
// message stays one line and cannot forge further lines.
QString LogEscape(const QString& text);
