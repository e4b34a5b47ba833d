#pragma once

#include <cstdint>

#include <QByteArray>
#include <QDate>
#include <QVector>

#include "sim/SimMessage.h"

// The logged days a simulated Kavrin holds, and how it answers for them. A
// mkII hands out its day list, a day's address, the day's legend and one hour
// block per request; a first-generation device answers the request for a day
// and then sends the legend and every hour block by itself. The records are
// put together byte by byte from their offsets, not from the tool's
// structures, so the two cannot share a misreading.
class SimLoggedDays {
public:
    struct Day {
        QDate date;
        uint32_t listed = 0; // the BcdDate word the day list carries, with a weekday in its top byte
        int hours = 24;      // hour blocks 0..hours-1 are logged
    };

    // What the device does for one message: its reply (if any) and the
    // messages it sends by itself right after it.
    struct Answer {
        bool handled = false;
        bool reply = false;
        QByteArray payload;
        QVector<SimMessage> after;
    };

    static constexpr uint8_t ValidMarker = 0xAA;
    static constexpr uint8_t BlocksFollow = 0x55;
    static constexpr uint8_t NotFound = 2; // the error code of a missing sample file

    // Oldest first, as the day list carries them.
    QVector<Day> days;

    // Fault knobs.
    bool zeroAddress = false;        // every day is answered with the address 0
    bool endlessValidBlocks = false; // every block request gets a valid block, the hours going round
    bool endWithSamplesEnd = false;  // after the last hour comes 122 instead of a block not marked valid

    // mkII: three days in March 2024. First generation: three days before
    // today and today itself.
    static SimLoggedDays Gen2Days();
    static SimLoggedDays Gen1Days(const QDate& today);

    // The logged values: a level per group (0..2 displays, 3 A-, 4 C-weighted
    // average) and minute, a limit per display and hour.
    static uint8_t Level(int day, int group, int hour, int minute);
    static uint8_t Limit(int day, int display, int hour);

    QByteArray DayList() const;
    QByteArray Legend(int day) const;
    QByteArray Block(int day, int hour) const;
    // A block whose marker says the day has ended.
    static QByteArray EndBlock();

    Answer Gen2(uint8_t cmd, const QByteArray& payload);
    Answer Gen1(uint8_t cmd, const QByteArray& payload, const QDate& today);

    // The day the last day request chose, -1 for none.
    int Selected() const { return selected; }

private:
    Answer Common(uint8_t cmd, const QByteArray& payload);
    Answer WholeDay(int day) const;
    int Find(const QDate& date) const;

    int selected = -1;
    int nextHour = 0;
};
