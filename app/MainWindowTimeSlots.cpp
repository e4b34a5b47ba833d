#include "app/MainWindow.h"

#include <QtDebug>

#include "link/ParameterView.h"
#include "widgets/TimeSlotSpinBox.h"
#include "widgets/TimeSlotTimeEdit.h"

// Loads the corrections and start times of one slot into the editors, each
// start bounded one minute away from its neighbouring slots' starts. Only the
// editors change: none of their setters commits.
void MainWindow::on_comboBoxSelectTimeSlot_currentIndexChanged(int index)
{
    const auto slot = uint8_t(index);
    qDebug("current timeslot nr: %u", unsigned(slot));
    // No combo box item leads past the record's slots; should one, nothing
    // outside the record is read.
    const TimeSlotView v = MakeTimeSlotView(Kvparam, slot);
    if (!v.known)
        return;
    for (int day = 0; day < int(TimeSlotTimeEdits.size()); ++day) {
        const TimeSlotDayView& d = v.days[day];
        for (int display = 0; display < 3; ++display)
            TimeSlotSpinBoxes[size_t(3 * day + display)]->setValue(d.corrections[display]);

        TimeSlotTimeEdit* editor = TimeSlotTimeEdits[size_t(day)];
        if (d.limitsChange && d.maximumFirst) {
            editor->setMaxTimeStamp(d.maximum);
            editor->setMinTimeStamp(d.minimum);
        } else if (d.limitsChange) {
            editor->setMinTimeStamp(d.minimum);
            editor->setMaxTimeStamp(d.maximum);
        }
        editor->setTimeStamp(d.start);
    }
}

uint32_t MainWindow::CorrectTimeStamp(uint32_t aTime, int32_t Correction)
{
    return ShiftMinutes(aTime, Correction);
}
