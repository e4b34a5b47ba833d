#pragma once

#include <QString>

// A message box an update engine needs shown. The engines hold no widget: the
// window shows the box when the engine asks for it and returns once it is
// closed, so the engine goes on after the box as if it had shown it itself.
struct FwMessage {
    enum class Icon { Warning, Critical };
    Icon icon = Icon::Critical;
    QString title;
    QString text;
};
