/*
 * A date field limited to the last 365 days up to today, picked only from its calendar popup. The
 * filter on itself swallows every key except Tab and Backtab and renews the range at each focus
 * change.
 */
#include "widgets/DatePicker.h"

#include <QKeyEvent>

#include "widgets/FocusedWheel.h"

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    SetRangeFromToday();
    installEventFilter(this);
    FocusedWheel::Guard(this);
}

void DatePicker::SetRangeFromToday()
{
    const QDate today = QDate::currentDate();
    setMinimumDate(today.addDays(-365));
    setMaximumDate(today);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QDateEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // No typing or stepping; Tab and Backtab still lead out of the field.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // True consumes the key, so only Tab and Backtab go through.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    case QEvent::FocusAboutToChange:
        SetRangeFromToday();
        return false;
    default:
        return false;
    }
}
