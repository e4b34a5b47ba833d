#include "app/MainWindow.h"

#include <QtGlobal>

#include "forms/Forms.h"
#include "link/ParameterEdit.h"

// Commits of the time-slot page's editors into the working parameter record,
// for the slot the page shows. The record has room for four slots and seven
// days (its eighth day is the device's default template, which no editor
// shows); a slot or day outside that changes nothing.

namespace {

constexpr int Days = 7;
constexpr int Slots = 4;
constexpr int Displays = 3;

} // namespace

void MainWindow::TimeSlotTimeStampChanged(uint32_t timestamp, uint8_t day)
{
    const uint8_t slot = uint8_t(ui->comboBoxSelectTimeSlot->currentIndex());
    if (day >= Days || slot >= Slots)
        return;
    ParameterEdit::SlotStart(Kvparam, day, slot, timestamp);
}

void MainWindow::TimeSlotCorrectionChanged(int8_t correction, uint8_t day, uint8_t displaynr)
{
    if (displaynr >= Displays) {
        qDebug("TimeSlotCorrectionChanged:: unknown display nr: %u", unsigned(displaynr));
        return;
    }
    const uint8_t slot = uint8_t(ui->comboBoxSelectTimeSlot->currentIndex());
    if (day >= Days || slot >= Slots)
        return;
    ParameterEdit::SlotCorrection(Kvparam, displaynr, day, slot, correction);
}
