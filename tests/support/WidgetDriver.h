#pragma once

#include <QList>
#include <QPoint>
#include <QStyle>

class QAbstractSpinBox;
class QSlider;
class QWidget;

// Real user input for the widget tests: mouse drags along a slider, clicks on
// spin-box arrows, focus moves inside an active window.
namespace WidgetDriver {

// Shows the window and waits until it is active, so focus changes send
// focus events.
bool ShowActive(QWidget* window);

// Centre of the slider's handle as it stands.
QPoint HandleCentre(QSlider* slider);

// Presses the handle, moves it through the given values one after another
// and releases it at the last one. Values outside the range pin the handle to
// its end.
void Drag(QSlider* slider, const QList<int>& values);

// Centre of a spin box's up or down arrow (QStyle::SC_SpinBoxUp / Down).
QPoint ArrowCentre(QAbstractSpinBox* spinBox, QStyle::SubControl arrow);

// Sends a real focus-out event, as the toolkit does when focus moves on.
void SendFocusOut(QWidget* widget);

// Turns the mouse wheel by the given notches (positive: away from the user)
// with the pointer over the centre of the widget, as the toolkit delivers a
// turn from the system: to the deepest widget at that point, handing the
// focus to one that takes it by wheel, and on to the parents while none
// takes the turn. False when the widget is covered at its centre.
bool TurnWheel(QWidget* over, int notches);

} // namespace WidgetDriver
