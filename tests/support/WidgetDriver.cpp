/*
 * Produces the input a user would give the widgets: press, move and release along a slider,
 * spin-box arrow positions, a bare focus-out, and wheel turns. Slider geometry comes from a style
 * option built like the slider's own, so the style's groove and handle rectangles match what the
 * widget uses, and PointFor turns a wanted value back into a pointer position.
 */
#include "tests/support/WidgetDriver.h"
#include "tests/support/EventWait.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace {

QStyleOptionSlider SliderOption(QSlider* slider)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = slider->orientation();
    opt.maximum = slider->maximum();
    opt.minimum = slider->minimum();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    // Reads the layout direction that initFrom copied from the widget; direction is forced to
    // left-to-right only afterwards, so moving that assignment up would ignore a right-to-left
    // slider.
    opt.upsideDown = slider->orientation() == Qt::Horizontal
        ? slider->invertedAppearance() != (opt.direction == Qt::RightToLeft)
        : !slider->invertedAppearance();
    opt.direction = Qt::LeftToRight;
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return opt;
}

QRect SubRect(QSlider* slider, QStyle::SubControl control)
{
    const QStyleOptionSlider opt = SliderOption(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, control, slider);
}

// Where the mouse has to be, after a press on the handle centre, to put the
// handle on value; mirrors how QSlider maps a pixel back to a value.
QPoint PointFor(QSlider* slider, QPoint pressOffset, int value)
{
    const QStyleOptionSlider opt = SliderOption(slider);
    const QRect groove = SubRect(slider, QStyle::SC_SliderGroove);
    const QRect handle = SubRect(slider, QStyle::SC_SliderHandle);
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    const int length = horizontal ? handle.width() : handle.height();
    const int first = horizontal ? groove.x() : groove.y();
    // The handle's top-left travels from the groove start to the groove end less the handle
    // length; a groove at x 0..109 and a handle 10 wide give first 0, last 100, so value 25 in
    // 0..100 puts it at x 25.
    const int last = (horizontal ? groove.right() : groove.bottom()) - length + 1;
    const int bounded = qBound(slider->minimum(), value, slider->maximum());
    int pos = first
        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), bounded, last - first, opt.upsideDown);
    // An out-of-range value pushes the pointer 40 pixels past the matching end so the slider
    // clamps there; with range 0..100 not upside down, value -5 gives pos 0 - 40 = -40.
    if (value < slider->minimum() || value > slider->maximum())
        pos += (value < slider->minimum()) == opt.upsideDown ? 40 : -40;
    const QPoint centre = slider->rect().center();
    // The pointer keeps the press's distance from the handle's top-left, so the handle's top-left
    // lands on pos; the cross axis stays on the slider's centre.
    return horizontal ? QPoint(pos + pressOffset.x(), centre.y()) : QPoint(centre.x(), pos + pressOffset.y());
}

void SendMove(QWidget* widget, QPoint pos)
{
    // No button changes, but the left one is reported held, so the slider takes this as dragging
    // the pressed handle.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

namespace WidgetDriver {

bool ShowActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return EventWait::ForWindowActive(window);
}

QPoint HandleCentre(QSlider* slider)
{
    return SubRect(slider, QStyle::SC_SliderHandle).center();
}

void Drag(QSlider* slider, const QList<int>& values)
{
    const QRect handle = SubRect(slider, QStyle::SC_SliderHandle);
    const QPoint press = handle.center();
    // How far inside the handle the press lands; every PointFor keeps that distance so the handle
    // follows without a jump.
    const QPoint offset = press - handle.topLeft();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, press);
    QPoint at = press;
    for (int value : values) {
        at = PointFor(slider, offset, value);
        SendMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
}

QPoint ArrowCentre(QAbstractSpinBox* spinBox, QStyle::SubControl arrow)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(spinBox);
    opt.buttonSymbols = spinBox->buttonSymbols();
    opt.frame = spinBox->hasFrame();
    opt.subControls =
        QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // Both steps count as enabled, so the style lays out both arrows whatever the current value
    // is.
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return spinBox->style()->subControlRect(QStyle::CC_SpinBox, &opt, arrow, spinBox).center();
}

void SendFocusOut(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

bool TurnWheel(QWidget* over, int notches)
{
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    // childAt gives the deepest child under the centre, or null when the window's own area is
    // there.
    QWidget* target = window->childAt(inWindow);
    if (target == nullptr)
        target = window;
    // Any other widget there, such as a sibling drawn on top, would get the turn instead, so the
    // call warns and gives up.
    if (target != over && !over->isAncestorOf(target)) {
        qWarning() << "TurnWheel:" << target << "covers the centre of" << over;
        return false;
    }
    const QPoint local = target->mapFrom(window, inWindow);
    // One notch is 120 units of vertical angle delta: 2 notches send 240, -1 sends -120.
    QWheelEvent event(QPointF(local), QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a turn from the system moves the focus and counts as the user's.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
    return true;
}

} // namespace WidgetDriver
