/*
 * Builds logged-day records byte by byte at fixed offsets and answers the day commands. Common
 * handles the two clearing commands for both generations. Gen2 serves the day list, a day's
 * address, its legend and one block per request, with selected and nextHour acting as a cursor.
 * Gen1 picks a day by today's date or by file name, and WholeDay replies with the total size and
 * queues the legend and every block as messages the device sends by itself. Level and Limit are
 * pure functions, so expected values can be recomputed from day, group, hour and minute. An Answer
 * left unhandled means the command is none of these.
 */
#include "sim/SimLoggedDays.h"

#include <cstring>

#include "link/Commands.h"

namespace {

constexpr int LegendSize = 32;
// Each block has 4 header bytes, then five 64-byte groups at offsets 4, 68, 132, 196 and 260,
// which end at byte 323; bytes 324 to 387 stay Unread.
constexpr int BlockSize = 388;
constexpr int GroupSize = 64;
constexpr char Unread = char(0xEE); // bytes the tool must not read

// Little-endian bytes: U32(0x20000) gives 00 00 02 00.
QByteArray U32(uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

uint32_t Digits(int v)
{
    // Two decimal digits as BCD, so 24 becomes 0x24; only 0 to 99 fit.
    return uint32_t((v / 10) << 4 | (v % 10));
}

// The word as a mkII lists it: BCD day, month and year - 2000, and the ISO
// weekday in the top byte, which the tool must carry but not read.
uint32_t Listed(const QDate& date)
{
    // Example: 2024-03-08 is a Friday (weekday 5), so the word is 0x05240308.
    return uint32_t(date.dayOfWeek()) << 24 | Digits(date.year() - 2000) << 16 | Digits(date.month()) << 8
        | Digits(date.day());
}

SimLoggedDays::Day DayOn(const QDate& date)
{
    SimLoggedDays::Day day;
    day.date = date;
    day.listed = Listed(date);
    return day;
}

} // namespace

SimLoggedDays SimLoggedDays::Gen2Days()
{
    SimLoggedDays logged;
    for (int d = 8; d <= 10; ++d)
        logged.days.append(DayOn(QDate(2024, 3, d)));
    return logged;
}

SimLoggedDays SimLoggedDays::Gen1Days(const QDate& today)
{
    SimLoggedDays logged;
    // back runs from 3 down to 0, so the days are appended oldest first and today comes last.
    for (int back = 3; back >= 0; --back)
        logged.days.append(DayOn(today.addDays(-back)));
    return logged;
}

uint8_t SimLoggedDays::Level(int day, int group, int hour, int minute)
{
    // Always between 40 and 99. Example: day 0, group 1, hour 2, minute 3 gives 40 + 15 % 60 = 55.
    return uint8_t(40 + (5 * day + 10 * group + hour + minute) % 60);
}

uint8_t SimLoggedDays::Limit(int day, int display, int hour)
{
    // Example: day 1, display 2, hour 7 gives 80 + 10 + 1 + 3 = 94.
    return uint8_t(80 + 5 * display + day + hour % 4);
}

QByteArray SimLoggedDays::DayList() const
{
    QByteArray out;
    for (const Day& day : days)
        out += U32(day.listed);
    return out;
}

QByteArray SimLoggedDays::Legend(int day) const
{
    QByteArray r(LegendSize, Unread);
    // Display 1: A-weighted Leq over 15 minutes; 2: C-weighted Leq over 30
    // seconds; 3: unweighted, slow.
    const char displays[3][3] = {{0, 15, char(255)}, {1, 30, char(254)}, {2, 1, 16}};
    // Display d takes bytes 8d to 8d+2, so bytes 0-2, 8-10 and 16-18; the rest stays Unread.
    for (int d = 0; d < 3; ++d)
        for (int b = 0; b < 3; ++b)
            r[8 * d + b] = displays[d][b];
    // An index out of range, such as -1 when nothing is selected, writes a zero date and no
    // BlocksFollow marker.
    const QDate date = day >= 0 && day < days.size() ? days[day].date : QDate();
    r[24] = char(date.isValid() ? date.day() : 0);
    r[25] = char(date.isValid() ? date.month() : 0);
    const int year = date.isValid() ? date.year() : 0;
    // The year is stored little-endian: 2024 is 0x07E8, so byte 26 is 0xE8 and byte 27 is 0x07.
    r[26] = char(year & 0xFF);
    r[27] = char(year >> 8);
    r[29] = char(date.isValid() ? BlocksFollow : 0);
    return r;
}

QByteArray SimLoggedDays::Block(int day, int hour) const
{
    QByteArray r(BlockSize, Unread);
    r[0] = char(hour);
    r[1] = char(ValidMarker);
    // Minute m of group g sits at 4 + 64g + m. Only the first three groups (the displays) get a
    // limit at offset 61, so offsets 60, 62 and 63 of each group stay Unread.
    for (int g = 0; g < 5; ++g) {
        const int group = 4 + GroupSize * g;
        for (int m = 0; m < 60; ++m)
            r[group + m] = char(Level(day, g, hour, m));
        if (g < 3)
            r[group + 61] = char(Limit(day, g, hour));
    }
    return r;
}

QByteArray SimLoggedDays::EndBlock()
{
    QByteArray r(BlockSize, '\0');
    // Hour 24 with a zero marker instead of ValidMarker ends the day.
    r[0] = char(24);
    return r;
}

int SimLoggedDays::Find(const QDate& date) const
{
    for (int i = 0; i < days.size(); ++i)
        if (days[i].date == date)
            return i;
    return -1;
}

SimLoggedDays::Answer SimLoggedDays::Common(uint8_t cmd, const QByteArray& payload)
{
    Answer a;
    switch (cmd) {
    case CmdResetSampleCntr:
        days.clear();
        selected = -1;
        // Clears without checking the payload and answers a single zero byte.
        a.handled = a.reply = true;
        a.payload = QByteArray(1, '\0');
        break;
    case CmdDeleteAllSamples:
        a.handled = a.reply = true;
        // Only a payload of exactly the one byte 0x55 clears the days; anything else answers 1 and
        // keeps them.
        if (payload == QByteArray(1, char(0x55))) {
            days.clear();
            selected = -1;
            a.payload = QByteArray(1, '\0');
        } else {
            a.payload = QByteArray(1, '\1');
        }
        break;
    default:
        break;
    }
    return a;
}

SimLoggedDays::Answer SimLoggedDays::Gen2(uint8_t cmd, const QByteArray& payload)
{
    Answer a = Common(cmd, payload);
    if (a.handled)
        return a;
    // Assumed handled; the default case turns it back into an empty Answer.
    a.handled = true;
    a.reply = true;
    switch (cmd) {
    case CmdGetSampleDayList:
        a.payload = DayList();
        break;
    case CmdGetSampleDay: {
        // Every day request first drops the old selection and hour cursor, so a failed lookup
        // leaves nothing selected.
        selected = -1;
        nextHour = 0;
        uint32_t word = 0;
        // Only a 4-byte payload is read. It is copied in host byte order and compared with each
        // listed word; if two days match, the later one wins.
        if (payload.size() == 4)
            std::memcpy(&word, payload.constData(), 4);
        for (int i = 0; i < days.size() && payload.size() == 4; ++i)
            if (days[i].listed == word)
                selected = i;
        // Day index i gets 0x10000 × (i + 1): the second day answers 0x20000. A miss, or
        // zeroAddress, answers 0.
        a.payload = U32(selected < 0 || zeroAddress ? 0 : uint32_t(0x10000 * (selected + 1)));
        break;
    }
    case CmdGraphLegend:
        a.payload = Legend(selected);
        break;
    case CmdGraphSamples:
        // With endlessValidBlocks the hours wrap modulo 24 while nextHour keeps growing, so no end
        // block is ever sent.
        if (selected >= 0 && endlessValidBlocks) {
            a.payload = Block(selected, nextHour++ % 24);
        } else if (selected >= 0 && nextHour < days[selected].hours) {
            a.payload = Block(selected, nextHour++);
        } else if (endWithSamplesEnd) {
            // No reply: the end arrives as a message the device sends by itself.
            a.reply = false;
            a.after.append(SimMessage{CmdGraphSamplesEnd, QByteArray()});
        } else {
            a.payload = EndBlock();
        }
        break;
    default:
        a = Answer();
        break;
    }
    return a;
}

SimLoggedDays::Answer SimLoggedDays::WholeDay(int day) const
{
    Answer a;
    a.handled = a.reply = true;
    const int hours = days[day].hours;
    // The reply is the byte count still to come. For 24 hours: 32 + 24 × 388 = 9344.
    a.payload = U32(uint32_t(LegendSize + hours * BlockSize));
    a.after.append(SimMessage{CmdGraphLegend, Legend(day)});
    for (int h = 0; h < hours; ++h)
        a.after.append(SimMessage{CmdGraphSamples, Block(day, h)});
    if (endWithSamplesEnd)
        a.after.append(SimMessage{CmdGraphSamplesEnd, QByteArray()});
    return a;
}

SimLoggedDays::Answer SimLoggedDays::Gen1(uint8_t cmd, const QByteArray& payload, const QDate& today)
{
    Answer a = Common(cmd, payload);
    if (a.handled)
        return a;
    int day = -1;
    switch (cmd) {
    case CmdGetSampleToDay:
        day = Find(today);
        break;
    case CmdGetSampleFile: {
        const QByteArray name = payload;
        // The name must be Samples_DDMMYY.spl (8 + 6 + 4 = 18 bytes). A two-digit year parses into
        // the 1900s, hence the 100 years added: Samples_080324.spl finds 2024-03-08. A date that
        // does not parse finds no day.
        if (name.size() == 18 && name.startsWith("Samples_") && name.endsWith(".spl"))
            day = Find(QDate::fromString(QString::fromLatin1(name.mid(8, 6)), QStringLiteral("ddMMyy")).addYears(100));
        break;
    }
    default:
        return a;
    }
    // Set even on a miss, so Selected() reads -1 afterwards.
    selected = day;
    if (day < 0) {
        a.handled = a.reply = true;
        a.payload = QByteArray(1, char(NotFound));
        return a;
    }
    return WholeDay(day);
}
