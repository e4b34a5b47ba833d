#pragma once

#include <QStringList>

class QWidget;

// What a person sees wrong in a window, looked for in every visible widget
// rather than in a list of control types:
// - a widget that lies over a visible sibling;
// - a widget that reaches out of its parent, so that part of it is cut off
//   (the content of a scroll area instead has to be reachable by scrolling);
// - a one-line text wider or taller than the room its widget gives it
//   (labels without word wrap, buttons, check and radio boxes, line edits and
//   the text of spin boxes and time editors, every item of a combo box,
//   group-box titles, a plot's axis captions), measured with the widget's
//   own font;
// - scroll content that the view can neither show nor scroll to.
// Each fault is one line naming the widgets and the sizes involved.
namespace SeenFaults {

QStringList In(QWidget* window);

} // namespace SeenFaults
