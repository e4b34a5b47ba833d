#pragma once

#include <cstdint>

#include "link/Records.h"

// One committed control value into the working parameter record. Each returns
// whether the record changed. A commit of the value the control shows for
// the record's own value (its nearest meaning) carries no edit and leaves the
// device's value in place; a combo box without a current item (-1) stores
// nothing.
namespace ParameterEdit {

bool Filter(typeParamData& p, int display, int index);
bool Response(typeParamData& p, int display, int index);
bool Leq(typeParamData& p, int display, int value);
bool GrYe(typeParamData& p, int row, int value);
bool YeRd(typeParamData& p, int row, int value);
bool VuLinked(typeParamData& p, bool checked);
bool Microphone(typeParamData& p, int value);
bool Illumination(typeParamData& p, int value);
// The automatic box: ticked means 255, unticked the slider's value; a box
// that shows the meaning the record has already changes nothing.
bool AutomaticIllumination(typeParamData& p, bool automatic, int sliderValue);
bool Theatre(typeParamData& p, int index);
bool Daylight(typeParamData& p, int index);
bool SanctionDisplay(typeParamData& p, int index);
bool SanctionDelay(typeParamData& p, int seconds);
bool SanctionTime(typeParamData& p, int seconds);
bool Equaliser(typeParamData& p, int band, int value);
// Days 0..6 and slots 0..3 of the record; others change nothing.
bool SlotStart(typeParamData& p, int day, int slot, uint32_t start);
bool SlotCorrection(typeParamData& p, int display, int day, int slot, int correction);

} // namespace ParameterEdit
