#include "widgets/TimeSlotTimeEdit.h"

#include <QLineEdit>

#include "link/Bcd.h"
#include "widgets/CommitEvent.h"

TimeSlotTimeEdit::TimeSlotTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    setWrapping(true);
    setAccelerated(true);
    // Fixed, whatever the locale: the stepping works on the minute and
    // second sections of this format.
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    connect(this, &QTimeEdit::timeChanged, this, &TimeSlotTimeEdit::reemitTimeChanged);
}

void TimeSlotTimeEdit::reemitTimeChanged(QTime time)
{
    TimeStamp = Bcd::WithTime(TimeStamp, time);
    emit TimeStampChanged(TimeStamp, Day);
}

void TimeSlotTimeEdit::setTimeStamp(uint32_t timestamp)
{
    TimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (time.isValid())
        setTime(time);
}

void TimeSlotTimeEdit::setMaxTimeStamp(uint32_t timestamp)
{
    MaxTimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (!time.isValid())
        return;
    clearMaximumTime();
    setMaximumTime(time);
}

void TimeSlotTimeEdit::setMinTimeStamp(uint32_t timestamp)
{
    MinTimeStamp = timestamp;
    const QTime time = Bcd::ToTime(timestamp);
    if (!time.isValid())
        return;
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
    // Wraps at midnight; the base class then brings the result into the
    // range, onto the other limit since wrapping is on.
    setTime(time().addSecs(seconds));
}

bool TimeSlotTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != lineEdit())
        return QTimeEdit::eventFilter(watched, event);
    if (IsCommitEvent(event))
        emit MouseUpEvent(TimeStamp, Day);
    return false;
}
