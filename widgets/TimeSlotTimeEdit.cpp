#include "widgets/TimeSlotTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "link/Bcd.h"
#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

TimeSlotTimeEdit::TimeSlotTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    setWrapping(true);
    setAccelerated(true);
    // Fixed, whatever the locale: the stepping works on the minute and
    // second sections of this format.
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    installEventFilter(this);
    FocusedWheel::Guard(this);
    lineEdit()->installEventFilter(this);
    connect(this, &QTimeEdit::timeChanged, this, &TimeSlotTimeEdit::reemitTimeChanged);
}

void TimeSlotTimeEdit::reemitTimeChanged(QTime time)
{
    TimeStamp = Bcd::WithTime(TimeStamp, time);
    emit TimeStampChanged(TimeStamp, Day);
}

// The device's start is shown as it is, also outside the limits: the range
// then stretches to take it in until the user steps the time, and the limits
// bound only what the user enters.
void TimeSlotTimeEdit::setTimeStamp(uint32_t timestamp)
{
    TimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (!time.isValid())
        return;
    if (time < minimumTime()) {
        setMinimumTime(time);
        rangeStretched = true;
    }
    if (time > maximumTime()) {
        setMaximumTime(time);
        rangeStretched = true;
    }
    setTime(time);
}

void TimeSlotTimeEdit::ApplyLimits()
{
    if (!rangeStretched)
        return;
    rangeStretched = false;
    const QTime low = Bcd::ToTime(MinTimeStamp);
    const QTime high = Bcd::ToTime(MaxTimeStamp);
    if (low.isValid())
        setMinimumTime(low);
    else
        clearMinimumTime();
    if (high.isValid())
        setMaximumTime(high);
    else
        clearMaximumTime();
}

bool TimeSlotTimeEdit::WithinLimits(const QTime& time) const
{
    const QTime low = Bcd::ToTime(MinTimeStamp);
    const QTime high = Bcd::ToTime(MaxTimeStamp);
    return (!low.isValid() || time >= low) && (!high.isValid() || time <= high);
}

QValidator::State TimeSlotTimeEdit::validate(QString& input, int& pos) const
{
    const QValidator::State state = QTimeEdit::validate(input, pos);
    if (state != QValidator::Acceptable || !rangeStretched)
        return state;
    const QTime entered = QTime::fromString(input, displayFormat());
    if (WithinLimits(entered) || entered == Bcd::ToTime(TimeStamp))
        return state;
    return QValidator::Intermediate;
}

void TimeSlotTimeEdit::setMaxTimeStamp(uint32_t timestamp)
{
    MaxTimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (!time.isValid())
        return;
    rangeStretched = false;
    clearMaximumTime();
    setMaximumTime(time);
}

void TimeSlotTimeEdit::setMinTimeStamp(uint32_t timestamp)
{
    MinTimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (!time.isValid())
        return;
    rangeStretched = false;
    clearMinimumTime();
    setMinimumTime(time);
}

void TimeSlotTimeEdit::stepBy(int steps)
{
    int seconds;
    switch (currentSection()) {
    case MinuteSection:
        seconds = steps * 60;
        break;
    case SecondSection:
        seconds = steps;
        break;
    default:
        return;
    }
    // A step is the user's entry: the limits hold again.
    ApplyLimits();
    // Wraps at midnight; the base class then brings the result into the
    // range, onto the other limit since wrapping is on.
    setTime(time().addSecs(seconds));
}

void TimeSlotTimeEdit::wheelEvent(QWheelEvent* event)
{
    QTimeEdit::wheelEvent(event);
    if (event->isAccepted())
        emit MouseUpEvent(TimeStamp, Day);
}

bool TimeSlotTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != lineEdit())
        return QTimeEdit::eventFilter(watched, event);
    // A typed digit is the user's entry like a step: the limits hold again.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            ApplyLimits();
    }
    if (IsCommitEvent(event))
        emit MouseUpEvent(TimeStamp, Day);
    return false;
}
