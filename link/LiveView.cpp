/*
 * Turns one live record into a widget-free LiveView: texts and style sheets for three displays,
 * plus the VU bar's range, value and style. An error record blanks all three displays and shows
 * only the error code. Otherwise each display goes through Normal, and the bar's range is kept
 * ordered before its value is chosen.
 */
#include "link/LiveView.h"

namespace LiveStyle {
const char* const Red = "color:red;";
const char* const Orange = "color:darkorange;";
const char* const Green = "color:lime;";
const char* const Black = "color:black;";
const char* const Gold = "color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 gold , stop:1 #ffff7f);";
const char* const Grey =
    "color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(72, 72, 72), stop:1 black);";
const char* const LeqRunning = "color: orangered";
const char* const LeqIdle = "color: black";
const char* const VuRed =
    "QProgressBar::chunk{background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 red, stop:1 orangered);}";
const char* const VuOrange =
    "QProgressBar::chunk {background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 darkorange , stop:1 orange);}";
const char* const VuGreen =
    "QProgressBar::chunk{background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 limegreen, stop:1 rgb(150, 255, 144));}";
const char* const VuOff =
    "QProgressBar::chunk{background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 black, stop:1 rgb(72, 72, 72));}";
} // namespace LiveStyle

namespace {

const char* ColourStyle(uint8_t colour)
{
    // Colour 0 is red, 2 is orange, and every other value is green.
    return colour == 0 ? LiveStyle::Red : colour == 2 ? LiveStyle::Orange : LiveStyle::Green;
}

const char* WeightingText(uint8_t weighting)
{
    // Weighting 0 is A, 1 is C, and anything else is plain dB.
    return weighting == 0 ? "dBA" : weighting == 1 ? "dBC" : "dB";
}

LiveDisplayView Normal(const LiveDisplay& d)
{
    LiveDisplayView v;
    v.levelText = QString::number(d.level);
    v.levelStyle = ColourStyle(d.colour);
    v.weightingText = WeightingText(d.weighting);
    v.weightingStyle = LiveStyle::Gold;
    // A leqState below 254 greys out the Leq labels and disables its controls. A state of 254
    // lights the seconds label, and 255 lights the minutes label.
    if (d.leqState < 254) {
        v.leqLabelStyle = v.minutesLabelStyle = v.secondsLabelStyle = LiveStyle::Grey;
        v.leqStyle = LiveStyle::LeqIdle;
        // The value shows as 0 whatever the record holds.
        v.leqValue = 0;
        v.leqControlsEnabled = false;
    } else {
        v.leqLabelStyle = LiveStyle::Gold;
        v.secondsLabelStyle = d.leqState == 254 ? LiveStyle::Gold : LiveStyle::Grey;
        v.minutesLabelStyle = d.leqState == 255 ? LiveStyle::Gold : LiveStyle::Grey;
        v.leqStyle = LiveStyle::LeqRunning;
        v.leqValue = d.leqValue;
        v.leqControlsEnabled = true;
    }
    return v;
}

LiveDisplayView Blank()
{
    LiveDisplayView v;
    v.levelText = QStringLiteral("0");
    v.levelStyle = v.weightingStyle = v.leqLabelStyle = v.secondsLabelStyle = v.minutesLabelStyle = LiveStyle::Black;
    v.leqStyle = LiveStyle::Black;
    v.weightingText = QStringLiteral("dB");
    return v;
}

} // namespace

LiveView MakeLiveView(const LiveData& live, bool serviceOrCalibration)
{
    LiveView view;
    if (live.errorFlag == 1) {
        view.error = true;
        // Error 2 is the full log memory: the group that deletes the logged data shows up.
        view.deleteSamplesVisible = live.errorCode == 2 || serviceOrCalibration;
        for (LiveDisplayView& d : view.display)
            d = Blank();
        // Only the first display carries the error code; the other two stay blank.
        view.display[0].levelText = QStringLiteral("E%1").arg(live.errorCode);
        view.display[0].levelStyle = LiveStyle::Red;
        view.vuStyle = LiveStyle::VuOff;
        return view;
    }
    view.deleteSamplesVisible = serviceOrCalibration;
    for (int i = 0; i < 3; ++i)
        view.display[i] = Normal(live.display[i]);
    view.vuMinimum = live.vuMinimum;
    // Setting the maximum lowers the minimum when needed, as a progress bar does.
    view.vuMaximum = live.vuMaximum;
    if (view.vuMaximum < view.vuMinimum)
        view.vuMinimum = view.vuMaximum;
    // Example: a minimum of 40 and a maximum of 30 first pull the minimum down to 30. A value of
    // 20, or exactly 30, then becomes 31, while 35 stays 35.
    view.vuValue = live.vuValue > view.vuMinimum ? live.vuValue : view.vuMinimum + 1;
    // Uses the same colour codes as the displays: 0 is red, 2 is orange, and anything else is
    // green.
    view.vuStyle = live.vuColour == 0 ? LiveStyle::VuRed
        : live.vuColour == 2          ? LiveStyle::VuOrange
                                      : LiveStyle::VuGreen;
    return view;
}
