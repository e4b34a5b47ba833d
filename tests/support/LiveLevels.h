#pragma once

#include <QLCDNumber>
#include <QLineEdit>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QVector>

#include "link/Commands.h"
#include "link/LiveView.h"
#include "link/Records.h"
#include "sim/DeviceModel.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/WindowFixture.h"

// The commands a device got from message `from` on, apart from the clock
// request and the live request, which the ticks add at their own pace.
inline QString WithoutTicks(const DeviceModel& model, int from = 0)
{
    QStringList parts;
    const QVector<int> cmds = model.ReceivedCommands();
    for (int i = from; i < cmds.size(); ++i)
        if (cmds[i] != CmdGetTimeDate && cmds[i] != CmdGetLiveValues)
            parts << QString::number(cmds[i]);
    return parts.join(QLatin1Char(' '));
}

inline QString Text(const WindowFixture& run, const char* name)
{
    return run.Find<QLineEdit>(name)->text();
}

// The live page shows the last live record the window took in, in colour.
inline bool ShowsLiveLevels(const WindowFixture& run, MainWindowProbe& probe)
{
    const LiveData& live = probe.Live();
    auto* top = run.Find<QLCDNumber>("lcdNumberTopDisplay");
    auto* right = run.Find<QLCDNumber>("lcdNumberBottomRightDisplay");
    return live.display[0].level > 0 && top->intValue() == live.display[0].level
        && right->intValue() == live.display[2].level && top->styleSheet() != QLatin1String(LiveStyle::Black)
        && run.Find<QProgressBar>("progressBarVu")->value() == live.vuValue;
}
