/*
 * Turns one committed control value into a change of the working parameter record. Each function
 * first checks its indexes, then compares the value with what the control would already show for
 * the record's current value, and writes only when they differ. Store does the final
 * compare-and-assign. Values the record keeps in device units are converted on the way in:
 * sanction seconds into ticks, equaliser steps with EqBias added, and the microphone correction as
 * a float.
 */
#include "link/ParameterEdit.h"

#include "link/ParameterView.h"

namespace {

// With Days at 7, day indexes run 0 to 6, so the template day 7 can never be edited here.
constexpr int Days = 7;
constexpr int SlotsInRecord = 4;

// Equal values report no change, so a repeated commit of the same value returns false.
template <typename Field> bool Store(Field& field, Field value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The record has three displays, indexes 0 to 2.
bool DisplayIndex(int display)
{
    return display >= 0 && display < 3;
}

bool RowIndex(int row)
{
    return row >= 0 && row < ThresholdRows;
}

} // namespace

namespace ParameterEdit {

bool Filter(typeParamData& p, int display, int index)
{
    if (index < 0 || !DisplayIndex(display))
        return false;
    return Store(p.display[display].filter, uint8_t(index));
}

bool Response(typeParamData& p, int display, int index)
{
    // The combo index is mapped through the Responses table to the code the record stores.
    if (index < 0 || index >= ControlChoice::ResponseCount || !DisplayIndex(display))
        return false;
    return Store(p.display[display].response, ControlChoice::Responses[index]);
}

bool Leq(typeParamData& p, int display, int value)
{
    // The comparison uses the clamped value: a record above the Leq maximum shows the maximum, and
    // committing that maximum changes nothing.
    if (!DisplayIndex(display) || value == ControlRange::Leq.Clamp(p.display[display].leqTime))
        return false;
    return Store(p.display[display].leqTime, uint8_t(value));
}

bool GrYe(typeParamData& p, int row, int value)
{
    if (!RowIndex(row))
        return false;
    // The VU row's thresholds live in their own fields; every other row uses its display's pair.
    uint8_t& green = row == VuRow ? p.vuThresholdGrYe : p.display[row].thresholdGrYe;
    const uint8_t red = row == VuRow ? p.vuThresholdYeRd : p.display[row].thresholdYeRd;
    // ThresholdShows judges, from the pair and the row's span, whether the value is what the
    // slider already shows; if so, nothing is stored.
    if (ThresholdShows(green, red, true, GrYeSpan(row), value))
        return false;
    return Store(green, uint8_t(value));
}

bool YeRd(typeParamData& p, int row, int value)
{
    if (!RowIndex(row))
        return false;
    const uint8_t green = row == VuRow ? p.vuThresholdGrYe : p.display[row].thresholdGrYe;
    uint8_t& red = row == VuRow ? p.vuThresholdYeRd : p.display[row].thresholdYeRd;
    if (ThresholdShows(red, green, false, YeRdSpan(row), value))
        return false;
    return Store(red, uint8_t(value));
}

bool VuLinked(typeParamData& p, bool checked)
{
    if (checked == (p.vuLinked != 0))
        return false;
    p.vuLinked = checked ? 1 : 0;
    return true;
}

bool Microphone(typeParamData& p, int value)
{
    // The record's float is rounded by WholeDecibels and clamped before the comparison, and a
    // change stores whole decibels.
    if (value == ControlRange::Microphone.Clamp(WholeDecibels(p.micCorrection)))
        return false;
    p.micCorrection = float(value);
    return true;
}

bool Illumination(typeParamData& p, int value)
{
    if (value == ControlRange::Illumination.Clamp(p.displayIllumination))
        return false;
    return Store(p.displayIllumination, uint16_t(value));
}

bool AutomaticIllumination(typeParamData& p, bool automatic, int sliderValue)
{
    // A record above the slider's maximum means automatic, so a ticked box over such a record
    // changes nothing.
    if (automatic == (p.displayIllumination > ControlRange::Illumination.maximum))
        return false;
    return Store(p.displayIllumination, automatic ? AutomaticBrightness : uint16_t(sliderValue));
}

bool Theatre(typeParamData& p, int index)
{
    if (index < 0 || index >= ControlChoice::TheatreModes)
        return false;
    return Store(p.theatreMode, uint8_t(index));
}

bool Daylight(typeParamData& p, int index)
{
    if (index < 0 || index >= ControlChoice::DaylightCount)
        return false;
    return Store(p.daylightSaving, ControlChoice::Daylight[index]);
}

bool SanctionDisplay(typeParamData& p, int index)
{
    if (index < 0)
        return false;
    return Store(p.sanctionDisplay, uint8_t(index));
}

bool SanctionDelay(typeParamData& p, int seconds)
{
    // Integer division drops any part second, so a record that holds a non-whole number of seconds
    // is kept when its shown whole second is committed.
    if (seconds == ControlRange::Sanction.Clamp(p.sanctionDelay / SanctionTicksPerSecond))
        return false;
    return Store(p.sanctionDelay, uint16_t(unsigned(seconds) * SanctionTicksPerSecond));
}

bool SanctionTime(typeParamData& p, int seconds)
{
    if (seconds == ControlRange::Sanction.Clamp(p.sanctionTime / SanctionTicksPerSecond))
        return false;
    return Store(p.sanctionTime, uint16_t(unsigned(seconds) * SanctionTicksPerSecond));
}

bool Equaliser(typeParamData& p, int band, int value)
{
    // The record holds each band offset by EqBias; the offset is removed for the comparison and
    // added back when storing.
    if (band < 0 || band >= EqBands || value == ControlRange::Equaliser.Clamp(int(p.eqBand[band]) - int(EqBias)))
        return false;
    return Store(p.eqBand[band], uint8_t(unsigned(value) + EqBias));
}

bool SlotStart(typeParamData& p, int day, int slot, uint32_t start)
{
    if (day < 0 || day >= Days || slot < 0 || slot >= SlotsInRecord)
        return false;
    return Store(p.slotStart[day][slot], start);
}

bool SlotCorrection(typeParamData& p, int display, int day, int slot, int correction)
{
    if (!DisplayIndex(display) || day < 0 || day >= Days || slot < 0 || slot >= SlotsInRecord)
        return false;
    int8_t& field = p.slotCorrection[display][day][slot];
    // A correction outside the control's range compares as its clamped value, so committing that
    // clamped value keeps the device's byte.
    if (correction == ControlRange::Correction.Clamp(field))
        return false;
    return Store(field, int8_t(correction));
}

} // namespace ParameterEdit
