#pragma once

#include <cstdint>

#include <QByteArray>
#include <QtTest>

#include "graph/GraphRecords.h"
#include "link/Records.h"

// Logged-day payloads built byte by byte at their wire offsets, then taken
// over into the records the way the dispatcher does, so a test also checks
// that the structures sit on those offsets.
namespace GraphFixture {

struct DisplayLegend {
    int weighting;
    int period;
    int response;
};

inline QByteArray LegendBytes(int day, int month, int year, DisplayLegend d1, DisplayLegend d2, DisplayLegend d3)
{
    QByteArray bytes(32, '\x77'); // unread bytes carry a mark
    const DisplayLegend displays[3] = {d1, d2, d3};
    for (int d = 0; d < 3; ++d) {
        bytes[8 * d] = char(displays[d].weighting);
        bytes[8 * d + 1] = char(displays[d].period);
        bytes[8 * d + 2] = char(displays[d].response);
    }
    bytes[24] = char(day);
    bytes[25] = char(month);
    bytes[26] = char(year & 0xFF);
    bytes[27] = char(year >> 8);
    bytes[29] = char(GraphLegendRecord::HourBlocksFollow);
    return bytes;
}

inline GraphLegendRecord Legend(const QByteArray& bytes)
{
    GraphLegendRecord record{};
    if (!CopyRecord(record, reinterpret_cast<const uint8_t*>(bytes.constData()), unsigned(bytes.size())))
        qFatal("legend fixture is not 32 bytes");
    return record;
}

inline GraphLegendRecord Legend(DisplayLegend d1, DisplayLegend d2, DisplayLegend d3)
{
    return Legend(LegendBytes(15, 3, 2024, d1, d2, d3));
}

inline GraphHourBlock Block(const QByteArray& bytes)
{
    GraphHourBlock block{};
    if (!CopyRecord(block, reinterpret_cast<const uint8_t*>(bytes.constData()), unsigned(bytes.size())))
        qFatal("hour block fixture is not 388 bytes");
    return block;
}

inline int GroupOffset(int group)
{
    return 4 + 64 * group;
}

// An hour of silence with a valid marker.
inline QByteArray BlankHour(int hour)
{
    QByteArray bytes(388, '\0');
    bytes[0] = char(hour);
    bytes[1] = char(GraphHourBlock::ValidMarker);
    return bytes;
}

inline void SetLevel(QByteArray& bytes, int group, int minute, int value)
{
    bytes[GroupOffset(group) + minute] = char(value);
}

inline void SetLimit(QByteArray& bytes, int group, int value)
{
    bytes[GroupOffset(group) + 61] = char(value);
}

// Sentinel hour: every minute of a group differs from its neighbours and from
// the other groups' value at that minute; limits, unread bytes and the unread
// sixth group carry values no minute has.
inline int SentinelLevel(int group, int minute, int seed)
{
    return 45 * group + minute + 5 + seed;
}

inline int SentinelLimit(int group, int seed)
{
    return 250 + group + seed;
}

inline QByteArray SentinelHour(int hour, int seed, int marker = 0x00)
{
    QByteArray bytes(388, '\0');
    bytes[0] = char(hour);
    bytes[1] = char(marker);
    bytes[2] = '\xFF';
    bytes[3] = '\xFF';
    for (int g = 0; g < 5; ++g) {
        for (int m = 0; m < 60; ++m)
            SetLevel(bytes, g, m, SentinelLevel(g, m, seed));
        bytes[GroupOffset(g) + 60] = '\xFE';
        bytes[GroupOffset(g) + 61] = g < 3 ? char(SentinelLimit(g, seed)) : '\xF9';
        bytes[GroupOffset(g) + 62] = '\xFF';
        bytes[GroupOffset(g) + 63] = '\xFF';
    }
    for (int i = GroupOffset(5); i < 388; ++i)
        bytes[i] = '\xFE';
    return bytes;
}

} // namespace GraphFixture
