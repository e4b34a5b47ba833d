#pragma once

#include <cstdint>

#include <QDate>
#include <QTime>

// BCD words of the device. A BcdTime is 0x00HHMMSS (seconds in the first
// byte); a BcdDate holds day, month and year - 2000 the same way. Decoding
// reads only the digit bits, so words carrying other bits still decode.
namespace Bcd {

uint32_t FromTime(int hours, int minutes, int seconds);
uint32_t FromTime(const QTime& time);
// The word with its digits replaced by the time; its other bits belong to
// the device and stay as they are.
uint32_t WithTime(uint32_t bcdTime, int hours, int minutes, int seconds);
uint32_t WithTime(uint32_t bcdTime, const QTime& time);
int Hours(uint32_t bcdTime);
int Minutes(uint32_t bcdTime);
int Seconds(uint32_t bcdTime);
// An invalid QTime when the digits do not make a time of day (e.g. 24:00:00).
QTime ToTime(uint32_t bcdTime);

uint32_t FromDate(int year, int month, int day);
uint32_t FromDate(const QDate& date);
int Day(uint32_t bcdDate);
int Month(uint32_t bcdDate);
int Year(uint32_t bcdDate);
// An invalid QDate when the digits do not make a calendar date.
QDate ToDate(uint32_t bcdDate);

} // namespace Bcd
