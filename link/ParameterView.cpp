/*
 * Turns a device parameter record into plain values for the parameter, sanction and time-slot
 * controls, with no widget involved. MakeParameterView fills every control of the parameter page,
 * using ChoiceIndex to find combo items, WholeDecibels for the microphone float and
 * GrYeSpan/YeRdSpan to pick each threshold row's slider ranges. MakeSanctionView and
 * MakeTimeSlotView build one page section each for a chosen index, and MakeTimeSlotView uses
 * ShiftMinutes to work out each start editor's limits from the neighbouring slots. ThresholdShows
 * tests a slider value against the same clamping and partner bounding that the view applies.
 */
#include "link/ParameterView.h"

#include <algorithm>
#include <cmath>

#include "link/Bcd.h"

namespace {

constexpr uint32_t EarliestStart = 0x000100; // 00:01:00
constexpr uint32_t LatestStart = 0x235900;   // 23:59:00
constexpr int32_t SecondsPerDay = 24 * 60 * 60;
constexpr int SlotsInRecord = 4;

} // namespace

// Linear scan that returns the first match, so with Responses {16, 10, 254, 255} the code 254
// gives item 2.
int ChoiceIndex(const uint8_t* codes, int count, int code)
{
    for (int i = 0; i < count; ++i)
        if (codes[i] == code)
            return i;
    return -1;
}

int WholeDecibels(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamping to ±1000 before truncating keeps the int conversion in range, so 1e9 gives 1000 and
    // -3.7 gives -3.
    return int(std::trunc(std::fmax(-1000.0f, std::fmin(1000.0f, value))));
}

ControlSpan GrYeSpan(int row)
{
    // Only the VU row (3) has the wider VU ranges; rows 0..2 share the display ranges.
    return row == VuRow ? ControlRange::VuGrYe : ControlRange::DisplayGrYe;
}

ControlSpan YeRdSpan(int row)
{
    return row == VuRow ? ControlRange::VuYeRd : ControlRange::DisplayYeRd;
}

bool ThresholdShows(uint8_t threshold, uint8_t partner, bool greenYellow, ControlSpan span, int value)
{
    // A green/yellow threshold must stay below its red partner and a yellow/red one above its
    // green partner. The uint8_t arithmetic wraps, so a partner of 0 gives a green limit of 255.
    const uint8_t limit = greenYellow ? uint8_t(partner - 1u) : uint8_t(partner + 1u);
    const uint8_t bounded = greenYellow ? std::min(threshold, limit) : std::max(threshold, limit);
    // For example, green 100 with red 95 on a display row gives limit 94, so the slider may show
    // 100 or 94.
    return value == span.Clamp(threshold) || value == span.Clamp(bounded);
}

ParameterView MakeParameterView(const typeParamData& p)
{
    ParameterView v;
    for (int k = 0; k < 3; ++k) {
        const DisplaySettings& d = p.display[k];
        // Filter codes 0..2 are the item indices themselves; any larger code selects no item.
        v.filterIndex[k] = d.filter < ControlChoice::Filters ? d.filter : -1;
        v.responseIndex[k] = ChoiceIndex(ControlChoice::Responses, ControlChoice::ResponseCount, d.response);
        v.leq[k].value = ControlRange::Leq.Clamp(d.leqTime);
        v.leq[k].minutes = d.response == 255;
        // True for both Leq codes (254, 255) and for any other code above 16.
        v.leq[k].enabled = d.response > 16;
    }
    for (int row = 0; row < ThresholdRows; ++row) {
        const uint8_t green = row < 3 ? p.display[row].thresholdGrYe : p.vuThresholdGrYe;
        const uint8_t red = row < 3 ? p.display[row].thresholdYeRd : p.vuThresholdYeRd;
        ThresholdRowView& t = v.thresholds[row];
        t.yeRd = red;
        // Each slider is limited by its partner, one dB apart; the uint8_t casts wrap at 0 and 255
        // just as ThresholdShows does.
        t.yeRdLimit = uint8_t(green + 1u);
        t.grYe = green;
        t.grYeLimit = uint8_t(red - 1u);
        t.grYeSpan = GrYeSpan(row);
        t.yeRdSpan = YeRdSpan(row);
    }
    v.vuLinked = p.vuLinked != 0;
    v.vuThresholdsEnabled = p.vuLinked == 0;
    // Integer division truncates ticks to whole seconds, so 40 ticks give 2 s, and 0..15 ticks
    // give 0, which the clamp raises to 1.
    v.sanctionTime = ControlRange::Sanction.Clamp(p.sanctionTime / SanctionTicksPerSecond);
    v.sanctionDelay = ControlRange::Sanction.Clamp(p.sanctionDelay / SanctionTicksPerSecond);
    v.sanctionIndex = p.sanctionDisplay < ControlChoice::SanctionChoices ? p.sanctionDisplay : -1;
    v.microphone = ControlRange::Microphone.Clamp(WholeDecibels(p.micCorrection));
    v.illumination = ControlRange::Illumination.Clamp(p.displayIllumination);
    // A raw value such as 255 shows as 100 on the slider and sets automatic.
    v.automaticIllumination = p.displayIllumination > ControlRange::Illumination.maximum;
    v.theatreIndex = p.theatreMode < ControlChoice::TheatreModes ? p.theatreMode : -1;
    v.daylightIndex = ChoiceIndex(ControlChoice::Daylight, ControlChoice::DaylightCount, p.daylightSaving);
    for (int band = 0; band < EqBands; ++band)
        v.eq[band] = ControlRange::Equaliser.Clamp(int(p.eqBand[band]) - int(EqBias));
    return v;
}

SanctionView MakeSanctionView(const typeParamData& p, int index)
{
    SanctionView v;
    // Negative indices also leave the controls enabled; only the disabled choice (3) and any
    // larger index turn them off.
    v.controlsEnabled = index <= 2;
    if (index < 0)
        return v;
    v.textChanges = true;
    if (index > 2) {
        v.notApplicable = true;
        return v;
    }
    const DisplaySettings& d = p.display[index];
    QString unit = d.filter == 0 ? QStringLiteral("dBA") : d.filter == 1 ? QStringLiteral("dBC") : QStringLiteral("dB");
    if (d.response == 254)
        unit += QStringLiteral("  Leq(%1 sec)").arg(d.leqTime);
    else if (d.response == 255)
        unit += QStringLiteral("  Leq(%1 min)").arg(d.leqTime);
    // For example, filter 0, response 254, leqTime 10 and thresholdYeRd 100 give "100 dBA  Leq(10
    // sec)".
    v.text = QStringLiteral("%1 %2").arg(d.thresholdYeRd).arg(unit);
    return v;
}

uint32_t ShiftMinutes(uint32_t time, int32_t minutes)
{
    const int32_t seconds = Bcd::Hours(time) * 3600 + Bcd::Minutes(time) * 60 + Bcd::Seconds(time);
    // Reduced first, so that no correction can overflow the sum.
    int32_t moved = (seconds + (minutes % (24 * 60)) * 60) % SecondsPerDay;
    if (moved < 0)
        moved += SecondsPerDay;
    return Bcd::WithTime(time, moved / 3600, moved / 60 % 60, moved % 60);
}

TimeSlotView MakeTimeSlotView(const typeParamData& p, int slot)
{
    TimeSlotView v;
    // Only slots 0..3 exist in a record; any other slot returns known false.
    if (slot < 0 || slot >= SlotsInRecord)
        return v;
    v.known = true;
    // Only the seven weekdays are filled; the record's eighth day is not read.
    for (int day = 0; day < SlotDays; ++day) {
        TimeSlotDayView& d = v.days[day];
        for (int display = 0; display < 3; ++display)
            d.corrections[display] = p.slotCorrection[display][day][slot];
        const uint32_t* starts = p.slotStart[day];
        // Slot 3 keeps minimum and maximum at 0 and gets no limit change, but its start is still
        // set.
        d.limitsChange = slot < ShownSlots;
        switch (slot) {
        case 0:
            d.minimum = EarliestStart;
            // Each of slots 0..2 may start no earlier than one minute after the slot before it and
            // no later than one minute before the slot after it.
            d.maximum = ShiftMinutes(starts[1], -1);
            break;
        case 1:
            d.minimum = ShiftMinutes(starts[0], +1);
            d.maximum = ShiftMinutes(starts[2], -1);
            break;
        case 2:
            // For this slot the window applies the maximum before the minimum.
            d.maximumFirst = true;
            d.maximum = LatestStart;
            d.minimum = ShiftMinutes(starts[1], +1);
            break;
        default:
            break;
        }
        d.start = starts[slot];
    }
    return v;
}
