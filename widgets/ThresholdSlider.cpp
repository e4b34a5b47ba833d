#include "widgets/ThresholdSlider.h"

#include <algorithm>

#include <QWheelEvent>

#include "widgets/CommitEvent.h"
#include "widgets/FocusedWheel.h"

ThresholdSlider::ThresholdSlider(QWidget* parent) : QSlider(parent)
{
    installEventFilter(this);
    FocusedWheel::Guard(this);
}

bool ThresholdSlider::Breaks(uint8_t value) const
{
    return GrYeLimit ? value > Limit : value < Limit;
}

void ThresholdSlider::reemitValueChanged(int NewValue)
{
    const auto v = uint8_t(NewValue);
    if (v == Current)
        return;
    if (Breaks(v)) {
        Current = Limit;
        setValue(Limit);
        emit ThresholdChanged(Limit);
        return;
    }
    Current = v;
    emit ThresholdChanged(v);
}

void ThresholdSlider::setValueFromSpinbox(int NewValue)
{
    const auto v = uint8_t(NewValue);
    if (v == Current)
        return;
    if (Breaks(v)) {
        setValue(Limit);
        // The slider may already stand at the limit; the spin box still has
        // to be put back from the refused value.
        emit valueChanged(Limit);
        return;
    }
    Current = v;
    setValue(v);
    emit ThresholdChanged(v);
}

void ThresholdSlider::setValueAndLimit(uint8_t value, uint8_t limit)
{
    // The limit is always taken: a partner threshold changed on the device
    // must bound the next edit here even when this threshold stayed.
    const bool hadLimit = Limit != 0;
    Limit = limit;
    if (value == Current && hadLimit)
        return;
    Current = GrYeLimit ? std::min(value, Limit) : std::max(value, Limit);
    setValue(Current);
    emit valueChanged(Current);
}

void ThresholdSlider::wheelEvent(QWheelEvent* event)
{
    QSlider::wheelEvent(event);
    if (!event->isAccepted())
        return;
    reemitValueChanged(value());
    emit MouseEventUp(value());
}

bool ThresholdSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QSlider::eventFilter(watched, event);
    if (IsCommitEvent(event)) {
        reemitValueChanged(value());
        emit MouseEventUp(value());
    }
    return false;
}
