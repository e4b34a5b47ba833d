#include "app/MainWindow.h"

#include <cmath>
#include <cstring>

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
// is valid only during this call; every branch reads it within size only.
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
    switch (cmd) {
    case CmdCalibratePreAmp:
    case CmdCalibrateMicSens:
        ProcessCalibrationResult(cmd, data, size);
        break;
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
    case CmdFactoryParameters:
    case CmdFactoryInformation:
    case CmdFactoryEthParameters:
        ProcessRestoreReply(cmd, data, size);
        break;
    case CmdLedTest:
        break;
    case CmdGetLiveValues:
        ProcessLiveValues(data, size);
        break;
    case CmdEnableLiveMode:
        qDebug("ProcessMsg-> CmdEnableLiveMode: LivedMode enabled");
        break;
    case CmdDisableLiveMode:
        qDebug("ProcessMsg-> CmdDisableLiveMode: LivedMode disabled");
        break;
    case CmdGraphLegend:
    case CmdGraphSamples:
    case CmdGraphSamplesEnd:
    case CmdGetSampleFile:
    case CmdGetSampleToDay:
    case CmdGetSampleDay:
    case CmdGetSampleDayList:
        ProcessLoggedDayReply(cmd, data, size);
        break;
    case CmdResetSampleCntr:
    case CmdDeleteAllSamples:
        ProcessDeleteReply(cmd, data, size);
        break;
    case cmdFwGetBLDaddr:
    case cmdINFO_IMG1:
    case cmdINFO_IMG2:
    case cmdFwCheckSum:
    case cmdFwProgramStmFlash:
    case cmdFwDataPacket0:
    case cmdFwDataPacket1:
    case cmdFwDataPacket2:
    case cmdFwDataPacket3:
    case cmdFwDataPacket4:
    case cmdFwDataPacket5:
    case cmdFwDataPacket6:
    case cmdFwDataPacket7:
    case cmdFwDataPacket8:
        ProcessUpdateReply(cmd, data, size);
        break;
    case cmdINFO_BOOT:
    case cmdINFO_APP:
        ProcessFirmwareInfo(cmd, data, size);
        break;
    default:
        // Replies that only go to the log (the answer to a set command among
        // them: the re-read that follows shows the device's values), and
        // codes the tool does not know.
        Log(ReplyLog::Lines(code, data, size));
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
