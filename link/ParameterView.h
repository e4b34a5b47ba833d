#pragma once

#include <cstdint>

#include <QString>

#include "link/Records.h"

// What the parameter controls show for one parameter record, worked out
// without any widget; the main window applies it through the controls'
// ordinary setters. A control that cannot show a device value exactly shows
// the nearest meaning it has; the record keeps the device's value.

// The controls' ranges as the form sets them.
struct ControlSpan {
    int minimum;
    int maximum;
    constexpr int Clamp(int value) const { return value < minimum ? minimum : value > maximum ? maximum : value; }
};

namespace ControlRange {
constexpr ControlSpan Leq{1, 60};
constexpr ControlSpan DisplayGrYe{30, 110};
constexpr ControlSpan DisplayYeRd{70, 130};
constexpr ControlSpan VuGrYe{50, 110};
constexpr ControlSpan VuYeRd{50, 130};
constexpr ControlSpan Microphone{-12, 12};
constexpr ControlSpan Illumination{10, 100};
constexpr ControlSpan Sanction{1, 360};
constexpr ControlSpan Equaliser{-12, 12};
constexpr ControlSpan Correction{-30, 0};
} // namespace ControlRange

// The device codes behind the items of the fixed-choice combo boxes, in item
// order; the index of a code is the item that shows it.
namespace ControlChoice {
constexpr uint8_t Responses[] = {16, 10, 254, 255};
constexpr uint8_t Daylight[] = {1, 0};
constexpr int Filters = 3;
constexpr int TheatreModes = 3;
constexpr int SanctionChoices = 4; // displays 1..3, then "Disabled"
constexpr int ResponseCount = int(sizeof Responses);
constexpr int DaylightCount = int(sizeof Daylight);
} // namespace ControlChoice

constexpr int ThresholdRows = 4; // displays 1..3, then the VU bar
constexpr int VuRow = 3;
constexpr int EqBands = 31;
constexpr int SlotDays = 7;
constexpr int ShownSlots = 3;
constexpr uint16_t AutomaticBrightness = 255; // written for automatic brightness
constexpr unsigned SanctionTicksPerSecond = 16;
constexpr unsigned EqBias = 12;

struct LeqRowView {
    int value = 1;
    bool minutes = false; // the unit: minutes, else seconds
    bool enabled = false; // only an Leq response has a period
};

// The arguments of each threshold slider's setValueAndLimit: the yellow/red
// slider first, then the green/yellow one.
struct ThresholdRowView {
    uint8_t yeRd = 0;
    uint8_t yeRdLimit = 0;
    uint8_t grYe = 0;
    uint8_t grYeLimit = 0;
    ControlSpan grYeSpan{0, 0};
    ControlSpan yeRdSpan{0, 0};
};

struct ParameterView {
    int filterIndex[3] = {};   // -1: no item
    int responseIndex[3] = {}; // -1: no item
    LeqRowView leq[3];
    ThresholdRowView thresholds[ThresholdRows];
    bool vuLinked = false;
    bool vuThresholdsEnabled = true;
    int sanctionTime = 1; // seconds
    int sanctionDelay = 1;
    int sanctionIndex = -1;
    int microphone = 0; // whole decibels
    int illumination = 10;
    bool automaticIllumination = false;
    int theatreIndex = -1;
    int daylightIndex = -1;
    int eq[EqBands] = {};
};

ParameterView MakeParameterView(const typeParamData& p);

// The index of a code in a choice table, -1 when no item carries it.
int ChoiceIndex(const uint8_t* codes, int count, int code);

// A float of the device in whole decibels, truncated toward zero; a value that
// is no number reads as 0.
int WholeDecibels(float value);

// The values a threshold slider (and its spin box) may show for a device's
// threshold: the threshold in the slider's range, or bounded by the partner
// first. A commit of one of them carries no edit.
bool ThresholdShows(uint8_t threshold, uint8_t partner, bool greenYellow, ControlSpan span, int value);
ControlSpan GrYeSpan(int row);
ControlSpan YeRdSpan(int row);

// The sanction-level line for a sanction choice: unchanged for a choice below
// 0, "not applicable" (translated by the window) for the disabled choice.
struct SanctionView {
    bool textChanges = false;
    bool notApplicable = false;
    QString text;
    bool controlsEnabled = true;
};
SanctionView MakeSanctionView(const typeParamData& p, int index);

// Moves a BCD time by whole minutes around the clock; bits outside the digit
// fields pass through unchanged.
uint32_t ShiftMinutes(uint32_t time, int32_t minutes);

// The time-slot page for one slot: each day's start editor gets its limits
// (in the order given) and then the start, its three correction boxes the
// slot's corrections. A slot the record lacks leaves the page as it is.
struct TimeSlotDayView {
    bool limitsChange = false;
    bool maximumFirst = false;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t start = 0;
    int8_t corrections[3] = {};
};
struct TimeSlotView {
    bool known = false;
    TimeSlotDayView days[SlotDays];
};
TimeSlotView MakeTimeSlotView(const typeParamData& p, int slot);
