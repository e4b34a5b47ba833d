#include "app/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include <QStringList>
#include <QtDebug>

#include "firmware/FirmwareInfoBlock.h"
#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/ReplyLog.h"

namespace {

void Log(const QStringList& lines)
{
    for (const QString& line : lines)
        qDebug().noquote() << line;
}

} // namespace

// Every message from every link comes in here. data belongs to the link and
// is valid only during this call; every handler reads it within size only.
void MainWindow::ProcessMsg(uint cmd, uint8_t* data, uint size)
{
    // Only the device the window names is heard: a second one plugged in
    // beside it must not mix its records or levels into the window's.
    if (!HeardOnCurrentRoute()) {
        qDebug("ProcessMsg-> cmd %u from a link other than the connected device's, not taken", cmd);
        return;
    }
    // The links deliver byte codes only.
    const auto code = uint8_t(cmd);
    unconfirmedEdits.Answered(code);
    if (const ReplyHandler handler = ReplyHandlerOf(cmd)) {
        (this->*handler)(cmd, data, size);
        return;
    }
    // Replies that only go to the log (the answer to a set command among
    // them: the re-read that follows shows the device's values), and codes
    // the tool does not know.
    Log(ReplyLog::Lines(code, data, size));
}

// One row per group of commands; a code in no row only goes to the log.
MainWindow::ReplyHandler MainWindow::ReplyHandlerOf(uint cmd)
{
    struct Group {
        std::initializer_list<uint> codes;
        ReplyHandler handler;
    };
    static const Group groups[] = {
        {{CmdCalibratePreAmp, CmdCalibrateMicSens}, &MainWindow::ProcessCalibrationResult},
        {{CmdGetParameters, CmdGetInformation, CmdGetTimeDate, CmdGetSerialNumberKv, CmdGetMacAddress,
          CmdGetMicSerialNumber, CmdGetEthParameters},
         &MainWindow::ProcessRecordReply},
        {{CmdFactoryParameters, CmdFactoryInformation, CmdFactoryEthParameters}, &MainWindow::ProcessRestoreReply},
        {{CmdLedTest}, &MainWindow::ProcessLedTestReply},
        {{CmdGetLiveValues, CmdEnableLiveMode, CmdDisableLiveMode}, &MainWindow::ProcessLiveReply},
        {{CmdGraphLegend, CmdGraphSamples, CmdGraphSamplesEnd, CmdGetSampleFile, CmdGetSampleToDay, CmdGetSampleDay,
          CmdGetSampleDayList},
         &MainWindow::ProcessLoggedDayReply},
        {{CmdResetSampleCntr, CmdDeleteAllSamples}, &MainWindow::ProcessDeleteReply},
        {{cmdFwGetBLDaddr, cmdINFO_IMG1, cmdINFO_IMG2, cmdFwCheckSum, cmdFwProgramStmFlash, cmdFwDataPacket0,
          cmdFwDataPacket1, cmdFwDataPacket2, cmdFwDataPacket3, cmdFwDataPacket4, cmdFwDataPacket5, cmdFwDataPacket6,
          cmdFwDataPacket7, cmdFwDataPacket8},
         &MainWindow::ProcessUpdateReply},
        {{cmdINFO_BOOT, cmdINFO_APP}, &MainWindow::ProcessFirmwareInfo},
    };
    for (const Group& group : groups)
        if (std::find(group.codes.begin(), group.codes.end(), cmd) != group.codes.end())
            return group.handler;
    return nullptr;
}

// The records and the device's identity, into both copies and the controls
// (link/MainWindowRefresh.cpp).
void MainWindow::ProcessRecordReply(uint cmd, const uint8_t* data, uint size)
{
    switch (cmd) {
    case CmdGetParameters:
        RefreshParameters(data, size);
        break;
    case CmdGetInformation:
        RefreshInformation(data, size);
        break;
    case CmdGetTimeDate:
        RefreshClock(data, size);
        break;
    case CmdGetSerialNumberKv:
        RefreshSerialNumber(data, size);
        break;
    case CmdGetMacAddress:
        RefreshMacAddress(data, size);
        break;
    case CmdGetMicSerialNumber:
        RefreshMicSerialNumber(data, size);
        break;
    case CmdGetEthParameters:
        RefreshNetwork(data, size);
        break;
    }
}

// The LED test runs on the displays themselves: its answer leaves no trace,
// not even in the log.
void MainWindow::ProcessLedTestReply(uint, const uint8_t*, uint)
{
}

void MainWindow::ProcessLiveReply(uint cmd, const uint8_t* data, uint size)
{
    switch (cmd) {
    case CmdGetLiveValues:
        ProcessLiveValues(data, size);
        break;
    case CmdEnableLiveMode:
        qDebug("ProcessMsg-> CmdEnableLiveMode: LivedMode enabled");
        break;
    case CmdDisableLiveMode:
        qDebug("ProcessMsg-> CmdDisableLiveMode: LivedMode disabled");
        break;
    }
}

// A calibration stores its result in the working record only, so the next
// write-back tick sends the whole parameter record with it.
void MainWindow::ProcessCalibrationResult(uint cmd, const uint8_t* data, uint size)
{
    const bool preAmp = cmd == CmdCalibratePreAmp;
    const char* name = preAmp ? "CmdCalibratePreAmp" : "CmdCalibrateMicSens";
    if (size != sizeof(float)) {
        qDebug("ProcessMsg-> %s: invalid length received", name);
        return;
    }
    float v;
    std::memcpy(&v, data, sizeof v);
    const QString what = preAmp ? tr("preamplifier") : tr("microphone");
    // NaN and infinity are no result either.
    if (!std::isfinite(v) || v <= 0.0f) {
        qDebug("ProcessMsg-> %s: Calibration failed!", name);
        ShowDebugInformation(tr("Calibration") + " " + what + " " + tr("failed"));
        return;
    }
    if (preAmp) {
        qDebug("ProcessMsg-> CmdCalibratePreAmp: New gain %f x", double(v) * 1000.0);
        Kvparam.preAmpGain = v;
    } else {
        qDebug("ProcessMsg-> CmdCalibrateMicSens: New sensitivity %f mV", double(v) * 1000.0);
        Kvparam.micSensitivity = v;
    }
    ShowDebugInformation(tr("Calibration") + " " + what + " " + tr("succesfull"));
}

void MainWindow::ProcessRestoreReply(uint cmd, const uint8_t* data, uint size)
{
    const char* name = cmd == CmdFactoryParameters ? "CmdFactoryParameters"
        : cmd == CmdFactoryInformation             ? "CmdFactoryInformation"
                                                   : "CmdFactoryEthParameters";
    if (size != sizeof(StatusReply)) {
        qDebug("ProcessMsg-> %s: invalid length received: %u", name, size);
        return;
    }
    if (data[0] != StatusReply::Done) {
        qDebug("ProcessMsg-> %s: error %u", name, unsigned(data[0]));
        return;
    }
    qDebug("ProcessMsg-> %s: succesfull restored", name);
    switch (cmd) {
    case CmdFactoryParameters:
        ShowDebugInformation(tr("Default settings") + " " + tr("restored"));
        StoreMsgInTxBuff(CmdGetParameters, nullptr, 0, true);
        break;
    case CmdFactoryInformation:
        StoreMsgInTxBuff(CmdGetInformation, nullptr, 0, true);
        break;
    default:
        ShowDebugInformation(tr("Default network conifguration") + " " + tr("restored"));
        StoreMsgInTxBuff(CmdGetEthParameters, nullptr, 0, true);
        break;
    }
}

void MainWindow::ProcessFirmwareInfo(uint cmd, const uint8_t* data, uint size)
{
    const bool boot = cmd == cmdINFO_BOOT;
    qDebug("ProcessMsg-> %s size: %u", boot ? "cmdINFO_BOOT" : "cmdINFO_APP", size);
    const QString text = FormatFirmwareInfo(data, size);
    (boot ? ui->lineEditBlValue : ui->lineEditAppValue)->setText(text);
}
