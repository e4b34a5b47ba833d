#include "app/MainWindow.h"

#include <QtDebug>

#include "forms/Forms.h"
#include "link/Bcd.h"

namespace {

constexpr int SlotsInRecord = 4;
constexpr uint32_t EarliestStart = 0x000100; // 00:01:00
constexpr uint32_t LatestStart = 0x235900;   // 23:59:00
constexpr int32_t SecondsPerDay = 24 * 60 * 60;

} // namespace

// Loads the corrections and start times of one slot into the editors, each
// start bounded one minute away from its neighbouring slots' starts. Only the
// editors change: none of their setters commits.
void MainWindow::on_comboBoxSelectTimeSlot_currentIndexChanged(int index)
{
    const auto slot = uint8_t(index);
    qDebug("current timeslot nr: %u", unsigned(slot));
    // No combo box item leads past the record's slots; should one, nothing
    // outside the record is read.
    if (slot >= SlotsInRecord)
        return;
    for (int day = 0; day < int(TimeSlotTimeEdits.size()); ++day) {
        for (int display = 0; display < 3; ++display)
            TimeSlotSpinBoxes[size_t(3 * day + display)]->setValue(Kvparam.slotCorrection[display][day][slot]);

        TimeSlotTimeEdit* editor = TimeSlotTimeEdits[size_t(day)];
        const uint32_t* starts = Kvparam.slotStart[day];
        switch (slot) {
        case 0:
            editor->setMinTimeStamp(EarliestStart);
            editor->setMaxTimeStamp(CorrectTimeStamp(starts[1], -1));
            break;
        case 1:
            editor->setMinTimeStamp(CorrectTimeStamp(starts[0], +1));
            editor->setMaxTimeStamp(CorrectTimeStamp(starts[2], -1));
            break;
        case 2:
            editor->setMaxTimeStamp(LatestStart);
            editor->setMinTimeStamp(CorrectTimeStamp(starts[1], +1));
            break;
        default:
            break;
        }
        editor->setTimeStamp(starts[slot]);
    }
}

// Moves a BcdTime by whole minutes around the clock; bits outside the digit
// fields pass through unchanged.
uint32_t MainWindow::CorrectTimeStamp(uint32_t aTime, int32_t Correction)
{
    const int32_t seconds = Bcd::Hours(aTime) * 3600 + Bcd::Minutes(aTime) * 60 + Bcd::Seconds(aTime);
    // Reduced first, so that no correction can overflow the sum.
    int32_t moved = (seconds + (Correction % (24 * 60)) * 60) % SecondsPerDay;
    if (moved < 0)
        moved += SecondsPerDay;
    return Bcd::WithTime(aTime, moved / 3600, moved / 60 % 60, moved % 60);
}
