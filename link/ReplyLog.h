#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

// The diagnostic lines the reply dispatcher writes for replies that only go
// to the log. Each function takes the reply exactly as a link delivered it and
// returns the lines in order; payloads are read only within their size.
namespace ReplyLog {

// 4, 42, 203: one line per payload byte (42 starts with its own line).
QStringList Bytes(uint8_t cmd, const uint8_t* data, unsigned size);

// 6 (a signed error byte), 8, 100, 101 (the whole payload as UTF-8 text, with
// control characters escaped so one reply stays one line).
QStringList Text(uint8_t cmd, const uint8_t* data, unsigned size);

// 14..17, 130, 131: one float32 sample.
QStringList Sample(uint8_t cmd, const uint8_t* data, unsigned size);

// 21, 24, 31, 52, 54, 71: the status byte that answers a set command.
QStringList Status(uint8_t cmd, const uint8_t* data, unsigned size);

// 200, 202: a uint32 count.
QStringList Count(uint8_t cmd, const uint8_t* data, unsigned size);

// 253: the serial-flash description.
QStringList SerialFlash(const uint8_t* data, unsigned size);

// Any code the tool does not know, with every payload byte.
QStringList Unlisted(uint8_t cmd, const uint8_t* data, unsigned size);

// The lines of a log-only reply, by its code: one of the above; a code none
// of them is for is Unlisted.
QStringList Lines(uint8_t cmd, const uint8_t* data, unsigned size);

} // namespace ReplyLog
