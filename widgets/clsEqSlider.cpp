/*
 * Tracks the slider value in LastValue and sends each real change in LevelChanged. A wheel turn
 * the slider accepts, or an event that IsCommitEvent picks out, sends LastValue again in
 * LevelChanged and then in NewLevel.
 */
#include "widgets/clsEqSlider.h"

#include <QWheelEvent>

#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

clsEqSlider::clsEqSlider(QWidget* parent) : QSlider(parent)
{
    installEventFilter(this);
    FocusedWheel::Guard(this);
    connect(this, &QSlider::valueChanged, this, &clsEqSlider::reemitValueChanged);
}

void clsEqSlider::reemitValueChanged(int NewValue)
{
    // An unchanged value is dropped, so the label is updated only on a real change.
    if (NewValue == LastValue)
        return;
    LastValue = NewValue;
    emit LevelChanged(NewValue, Index);
}

void clsEqSlider::wheelEvent(QWheelEvent* event)
{
    QSlider::wheelEvent(event);
    if (!event->isAccepted())
        return;
    // As on a release, the label is set before the value is committed.
    emit LevelChanged(LastValue, Index);
    emit NewLevel(LastValue, Index);
}

bool clsEqSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QSlider::eventFilter(watched, event);
    if (IsCommitEvent(event)) {
        // The label first, so it shows what is committed.
        emit LevelChanged(LastValue, Index);
        emit NewLevel(LastValue, Index);
    }
    return false;
}
