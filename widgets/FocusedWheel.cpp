#include "widgets/FocusedWheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

FocusedWheel::FocusedWheel(QWidget* control) : QObject(control)
{
    control->installEventFilter(this);
}

void FocusedWheel::Guard(QWidget* control)
{
    if (control->findChild<FocusedWheel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    // The toolkit hands the focus to a control under the wheel when its
    // policy takes the focus by wheel, and the control would then take the
    // turn; a click or the tab key still give it the focus.
    if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    new FocusedWheel(control);
}

void FocusedWheel::GuardAll(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool slider = qobject_cast<QAbstractSlider*>(w) != nullptr && qobject_cast<QScrollBar*>(w) == nullptr;
        if (slider || qobject_cast<QAbstractSpinBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr)
            Guard(w);
    }
}

bool FocusedWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
        return false;
    // Ignored and not delivered: the toolkit offers the turn to the parents.
    event->ignore();
    return true;
}
