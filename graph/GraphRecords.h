#pragma once

#include <cstddef>
#include <cstdint>

#include "link/Records.h"

// One logged day as the device sends it: the legend record (reply to
// CmdGraphLegend) and then one hour block per reply to CmdGraphSamples.
// Laid out byte for byte like the other device records; reserved bytes are
// kept so a record can be copied and filed unchanged.

// What one display logged. The codes are those of the display's settings in
// typeParamData.
struct GraphLegendDisplay {
    uint8_t weighting; // 0 A-weighted, 1 C-weighted, any other value unweighted
    uint8_t leqPeriod; // the number shown in the series name
    uint8_t response;  // 255 Leq in minutes, 254 Leq in seconds, other no Leq
    uint8_t reserved3[5];
};

struct GraphLegendRecord {
    static constexpr uint8_t HourBlocksFollow = 0x55;

    GraphLegendDisplay display[3];
    uint8_t day;   // 1..31
    uint8_t month; // 1..12
    uint16_t year; // full year number, e.g. 2024
    uint8_t reserved28;
    uint8_t hourBlocks; // HourBlocksFollow: a second-generation device sends blocks on request
    uint8_t reserved30[2];
};

// One group of an hour block: a level per minute in whole dB. Only the display
// groups carry a limit.
struct GraphLevelGroup {
    uint8_t minute[60];
    uint8_t reserved60;
    uint8_t limit; // the display's limit for the hour (groups 0..2)
    uint8_t reserved62[2];
};

struct GraphHourBlock {
    static constexpr uint8_t ValidMarker = 0xAA;
    enum Group { Display1 = 0, Display2 = 1, Display3 = 2, AverageA = 3, AverageC = 4, GroupCount = 6 };

    uint8_t hour;   // 0..23; blocks for other hours are ignored
    uint8_t marker; // ValidMarker: a second-generation link asks for the next block only after one
    uint8_t reserved2[2];
    GraphLevelGroup group[GroupCount]; // the last group is not read
};

KV_ASSERT_RECORD(GraphLegendDisplay, 8);
KV_ASSERT_RECORD(GraphLegendRecord, 32);
KV_ASSERT_RECORD(GraphLevelGroup, 64);
KV_ASSERT_RECORD(GraphHourBlock, 388);

static_assert(offsetof(GraphLegendRecord, display) == 0);
static_assert(offsetof(GraphLegendRecord, display) + sizeof(GraphLegendDisplay) == 8);
static_assert(offsetof(GraphLegendRecord, display) + 2 * sizeof(GraphLegendDisplay) == 16);
static_assert(offsetof(GraphLegendDisplay, leqPeriod) == 1);
static_assert(offsetof(GraphLegendDisplay, response) == 2);
static_assert(offsetof(GraphLegendRecord, day) == 24);
static_assert(offsetof(GraphLegendRecord, month) == 25);
static_assert(offsetof(GraphLegendRecord, year) == 26);
static_assert(offsetof(GraphLegendRecord, hourBlocks) == 29);
static_assert(offsetof(GraphLevelGroup, limit) == 61);
static_assert(offsetof(GraphHourBlock, marker) == 1);
static_assert(offsetof(GraphHourBlock, group) == 4);
// The display limits sit at 65, 129 and 193 of the block.
static_assert(offsetof(GraphHourBlock, group) + offsetof(GraphLevelGroup, limit) == 65);
static_assert(offsetof(GraphHourBlock, group) + 1 * sizeof(GraphLevelGroup) + offsetof(GraphLevelGroup, limit) == 129);
static_assert(offsetof(GraphHourBlock, group) + 2 * sizeof(GraphLevelGroup) + offsetof(GraphLevelGroup, limit) == 193);
static_assert(offsetof(GraphHourBlock, group) + 5 * sizeof(GraphLevelGroup) == 324);
