#pragma once

#include <QObject>

class QEvent;
class QWidget;

// The pages scroll under the wheel, and a user turns it over them to scroll.
// A value control (slider, spin box, time or date editor, combo box) therefore
// takes a turn of the wheel only while it has the keyboard focus; without it
// the turn goes on to the page, which scrolls, and the value stays. Nor does
// a turn of the wheel give the control the focus.
class FocusedWheel : public QObject {
    Q_OBJECT

public:
    // Guarding a control twice changes nothing.
    static void Guard(QWidget* control);
    // Every value control under root; scroll bars keep taking the wheel.
    static void GuardAll(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusedWheel(QWidget* control);
};
