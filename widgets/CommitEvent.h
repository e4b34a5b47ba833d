#pragma once

#include <QEvent>

// The edit widgets hand their value on when the user lets go of the control:
// a mouse button released on it, or the keyboard focus leaving it.
inline bool IsCommitEvent(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusOut;
}
