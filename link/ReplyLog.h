#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

// The diagnostic lines the reply dispatcher writes for replies that only go
// to the log. It takes the reply exactly as a link delivered it and returns
// the lines in order; payloads are read only within their size.
namespace ReplyLog {

// The lines of a log-only reply, chosen by its code:
// - 4, 42, 203: one line per payload byte (42 starts with its own line);
// - 6 (a signed error byte), 8, 100, 101: the whole payload as UTF-8 text,
//   with control characters escaped so one reply stays one line;
// - 14..17, 130, 131: one float32 sample;
// - 21, 24, 31, 52, 54, 71: the status byte that answers a set command;
// - 200, 202: a uint32 count;
// - 253: the serial-flash description;
// - any other code: the code with every payload byte.
QStringList Lines(uint8_t cmd, const uint8_t* data, unsigned size);

} // namespace ReplyLog
