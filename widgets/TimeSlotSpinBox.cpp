/*
 * Keeps the last value of the spin box in LastValue and sends every change at once in
 * CorrectionChanged, tagged with Day and DisplayNr. The same value goes out again in MouseUpEvent
 * when a wheel turn is accepted, or when an event that IsCommitEvent picks out reaches the box or
 * its line edit.
 */
#include "widgets/TimeSlotSpinBox.h"

#include <QLineEdit>
#include <QWheelEvent>

#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

TimeSlotSpinBox::TimeSlotSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setSingleStep(1);
    setMinimum(-30);
    setMaximum(0);
    installEventFilter(this);
    FocusedWheel::Guard(this);
    // The typed text and its key events belong to the line edit, not to the spin box, so the line
    // edit is watched too.
    lineEdit()->installEventFilter(this);
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &TimeSlotSpinBox::reemitValueChanged);
}

void TimeSlotSpinBox::reemitValueChanged(int NewValue)
{
    // The range of -30..0 fits in int8_t, so the narrowing keeps the value.
    LastValue = int8_t(NewValue);
    emit CorrectionChanged(LastValue, Day, DisplayNr);
}

void TimeSlotSpinBox::wheelEvent(QWheelEvent* event)
{
    QSpinBox::wheelEvent(event);
    if (event->isAccepted())
        emit MouseUpEvent(LastValue, Day, DisplayNr);
}

bool TimeSlotSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != lineEdit())
        return QSpinBox::eventFilter(watched, event);
    if (IsCommitEvent(event))
        emit MouseUpEvent(LastValue, Day, DisplayNr);
    // Returning false lets every event go on to the control once it has been looked at.
    return false;
}
