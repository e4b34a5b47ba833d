#pragma once

#include <QString>

#include "link/Records.h"

// What the live page shows for one live record: worked out here without any
// widget, applied to the form by the main window in the order the view lists.
namespace LiveStyle {
extern const char* const Red;
extern const char* const Orange;
extern const char* const Green;
extern const char* const Black;
extern const char* const Gold;
extern const char* const Grey;
extern const char* const LeqRunning;
extern const char* const LeqIdle;
extern const char* const VuRed;
extern const char* const VuOrange;
extern const char* const VuGreen;
extern const char* const VuOff;
} // namespace LiveStyle

struct LiveDisplayView {
    QString levelText; // shown in the level LCD ("E3" on the error view)
    QString levelStyle;
    QString weightingText; // "dBA", "dBC" or "dB"
    QString weightingStyle;
    QString leqLabelStyle;
    QString secondsLabelStyle;
    QString minutesLabelStyle;
    QString leqStyle;
    int leqValue = 0;
    bool leqControlsEnabled = false; // only meaningful without an error
};

struct LiveView {
    bool error = false;
    bool deleteSamplesVisible = false;
    LiveDisplayView display[3];
    int vuMinimum = 0; // not used by the error view
    int vuMaximum = 0;
    // The bar's new value once its range is set; -1 on the error view, where
    // the bar is filled to its maximum instead.
    int vuValue = -1;
    QString vuStyle;
};

// serviceOrCalibration: the service code was accepted or the tool runs with "-cal".
LiveView MakeLiveView(const LiveData& live, bool serviceOrCalibration);
