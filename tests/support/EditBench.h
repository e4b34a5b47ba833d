#pragma once

#include <cstring>

#include <QAbstractSpinBox>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTime>
#include <QTimeEdit>
#include <QtTest>

#include "link/Commands.h"
#include "sim/DeviceModel.h"
#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WindowFixture.h"

// Brings the pages that hold the widget to the front, as navigation would,
// so that input reaches a widget the user can see.
inline void ShowPagesOf(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            stack->setCurrentWidget(w);
    }
}

inline void Click(const WindowFixture& run, const char* name)
{
    auto* button = run.Find<QPushButton>(name);
    ShowPagesOf(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A second-generation application on USB whose connect sequence the window
// has sent and taken the records of: what the device gets next is the test's.
inline bool Gen2Settled(MainWindowProbe& probe, const DeviceModel& model, int timeoutMs = 15000)
{
    return EventWait::For([&] { return Gen2RecordsTaken(probe, model); }, timeoutMs);
}

// The real window with a device's parameter record taken in through the reply
// dispatcher, as after a connect, and its controls enabled. Edits go through
// the form's widgets the way a user makes them: a value, then the commit
// that letting go of the control brings.
class EditBench {
public:
    explicit EditBench(const QStringList& arguments = {}) : run(arguments), probe(*run.window)
    {
        probe.ReplyRecord(CmdGetParameters, SimRecords::Parameters());
        run.Call("ControlsSetDisabled", Q_ARG(bool, false));
    }

    template <typename T> T* Find(const char* name) const { return run.Find<T>(name); }

    // Sets the widget of that name to value and commits it. Combo boxes take
    // the item whose data is value, check boxes a check state; time editors
    // read value as hhmm.
    static void Commit(QWidget* widget, int value)
    {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentIndex(combo->findData(value));
            return;
        }
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setCheckState(Qt::CheckState(value));
            return;
        }
        if (auto* time = qobject_cast<QTimeEdit*>(widget))
            time->setTime(QTime(value / 100, value % 100));
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(value);
        else if (auto* slider = qobject_cast<QSlider*>(widget))
            slider->setValue(value);
        else
            QFAIL("no way to edit this widget");
        WidgetDriver::SendFocusOut(widget);
    }
    void Commit(const char* name, int value) const { Commit(run.Find<QWidget>(name), value); }

    QByteArray Param() { return RecordBytes(probe.Param()); }
    QByteArray ParamShadow() { return RecordBytes(probe.ParamShadow()); }

    template <typename T> static QByteArray Le(T value)
    {
        QByteArray bytes(int(sizeof value), '\0');
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    }

    WindowFixture run;
    MainWindowProbe probe;
};
