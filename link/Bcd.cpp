/*
 * Packs two-digit BCD words for times and dates and converts them to and from QTime and QDate.
 * Encoding goes through Digits, which keeps only the last two decimal digits of each field.
 * Decoding masks out each digit nibble and recombines the digits, and the To functions refuse
 * digits that make no valid time or date.
 */
#include "link/Bcd.h"

namespace {

// The bits of a BcdTime that hold its six digits.
constexpr uint32_t TimeDigitBits = 0x003F7F7F;

uint32_t Digits(int value)
{
    // Tens digit in the high nibble, units in the low: 47 becomes 0x47, and 123 keeps only its
    // last two digits and becomes 0x23.
    return uint32_t(((value / 10) % 10) << 4 | (value % 10));
}

} // namespace

namespace Bcd {

uint32_t FromTime(int hours, int minutes, int seconds)
{
    return Digits(hours) << 16 | Digits(minutes) << 8 | Digits(seconds);
}

uint32_t FromTime(const QTime& time)
{
    return FromTime(time.hour(), time.minute(), time.second());
}

uint32_t WithTime(uint32_t t, int hours, int minutes, int seconds)
{
    // Only the digit bits are cleared, so every bit outside TimeDigitBits passes through
    // unchanged.
    return (t & ~TimeDigitBits) | FromTime(hours, minutes, seconds);
}

uint32_t WithTime(uint32_t t, const QTime& time)
{
    return WithTime(t, time.hour(), time.minute(), time.second());
}

int Hours(uint32_t t)
{
    return int((t >> 20) & 0x3) * 10 + int((t >> 16) & 0xF);
}

int Minutes(uint32_t t)
{
    return int((t >> 12) & 0x7) * 10 + int((t >> 8) & 0xF);
}

int Seconds(uint32_t t)
{
    return int((t >> 4) & 0x7) * 10 + int(t & 0xF);
}

QTime ToTime(uint32_t t)
{
    const int h = Hours(t), m = Minutes(t), s = Seconds(t);
    if (!QTime::isValid(h, m, s))
        return QTime();
    return QTime(h, m, s);
}

uint32_t FromDate(int year, int month, int day)
{
    // Example: 2024-03-09 packs as 0x240309.
    return Digits(year - 2000) << 16 | Digits(month) << 8 | Digits(day);
}

uint32_t FromDate(const QDate& date)
{
    return FromDate(date.year(), date.month(), date.day());
}

int Day(uint32_t d)
{
    return int((d >> 4) & 0x3) * 10 + int(d & 0xF);
}

int Month(uint32_t d)
{
    return int((d >> 12) & 0x1) * 10 + int((d >> 8) & 0xF);
}

int Year(uint32_t d)
{
    return 2000 + int((d >> 20) & 0xF) * 10 + int((d >> 16) & 0xF);
}

QDate ToDate(uint32_t d)
{
    const int y = Year(d), m = Month(d), day = Day(d);
    if (!QDate::isValid(y, m, day))
        return QDate();
    return QDate(y, m, day);
}

} // namespace Bcd
