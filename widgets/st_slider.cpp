/*
 * Tracks the value in LastValue without sending it while it changes. It commits LastValue in
 * MouseUpEvent on an accepted wheel turn or on an event that IsCommitEvent picks out, and
 * setMaxLimit commits a new limit that lies below the value.
 */
#include "widgets/st_slider.h"

#include <QWheelEvent>

#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

st_slider::st_slider(QWidget* parent) : QSlider(parent), MaxLimit(maximum())
{
    installEventFilter(this);
    FocusedWheel::Guard(this);
    connect(this, &QSlider::valueChanged, this, &st_slider::reemitValueChanged);
}

void st_slider::setMaxLimit(int limit)
{
    MaxLimit = limit;
    // Emitted before setMaximum clamps the value: at value 80 and limit 60, MouseUpEvent(60) comes
    // first, and the slider then drops to 60.
    if (limit < value())
        emit MouseUpEvent(limit);
    setMaximum(limit);
}

void st_slider::reemitValueChanged(int NewValue)
{
    LastValue = NewValue;
}

void st_slider::wheelEvent(QWheelEvent* event)
{
    QSlider::wheelEvent(event);
    if (event->isAccepted())
        emit MouseUpEvent(LastValue);
}

bool st_slider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QSlider::eventFilter(watched, event);
    if (IsCommitEvent(event))
        emit MouseUpEvent(LastValue);
    return false;
}
