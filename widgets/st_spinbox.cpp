#include "widgets/st_spinbox.h"

#include <QLineEdit>
#include <QWheelEvent>

#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

st_spinbox::st_spinbox(QWidget* parent) : QSpinBox(parent), MaxLimit(maximum())
{
    installEventFilter(this);
    FocusedWheel::Guard(this);
    // The text area is a child line edit: releases over it never reach the
    // spin box itself.
    lineEdit()->installEventFilter(this);
    // Made here, before anyone couples the box to a slider, so LastValue is
    // written before a coupled slot can bounce the value: the nested, final
    // value then is the one that stays.
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &st_spinbox::reemitValueChanged);
}

void st_spinbox::setMaxLimit(int limit)
{
    MaxLimit = limit;
    if (limit < value())
        emit MouseUpEvent(limit);
    setMaximum(limit);
}

void st_spinbox::reemitValueChanged(int NewValue)
{
    LastValue = NewValue;
}

void st_spinbox::wheelEvent(QWheelEvent* event)
{
    QSpinBox::wheelEvent(event);
    if (event->isAccepted())
        emit MouseUpEvent(LastValue);
}

bool st_spinbox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != lineEdit())
        return QSpinBox::eventFilter(watched, event);
    if (IsCommitEvent(event))
        emit MouseUpEvent(LastValue);
    return false;
}
