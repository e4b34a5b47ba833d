/*
 * Turns the command-page buttons into device commands queued through StoreMsgInTxBuff. A few
 * buttons queue two commands at once: a value and then a request to read it back. The debug-page
 * buttons bypass that routing and queue on a USB application object, and only when it reports
 * Connected. The service-code slots keep the typed text until the password button checks it, then
 * show or hide the service groups.
 */
#include "app/MainWindow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

#include "app/ServiceCode.h"
#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/Records.h"
#include "link/cApplication.h"
#include "link/cTcpClient.h"

// Buttons that send one command at once, the service access and the web-site
// button. Everything but the debug page goes through StoreMsgInTxBuff, which
// picks the connected link.

namespace {

const char* const WebSiteAddress = "https://www.mervo.example/";

// The device restarts at once; the link gets a moment to deliver the command.
constexpr uint32_t RebootDisconnectDelayMs = 500;

constexpr uint8_t LedTestPattern = 0x50;

} // namespace

void MainWindow::on_pushButtonRtc_clicked()
{
    // Local time is used, and each field is narrowed to the byte or word the device record holds.
    const QDateTime now = QDateTime::currentDateTime();
    DeviceDateTime clock{};
    clock.second = uint8_t(now.time().second());
    clock.minute = uint8_t(now.time().minute());
    clock.hour = uint8_t(now.time().hour());
    clock.day = uint8_t(now.date().day());
    clock.weekday = uint8_t(now.date().dayOfWeek()); // 1 Monday .. 7 Sunday
    clock.month = uint8_t(now.date().month());
    clock.year = uint16_t(now.date().year());
    // The struct's bytes are sent as they lie in memory, so the field order and layout of
    // DeviceDateTime are what the device receives.
    StoreMsgInTxBuff(CmdSetTimeDate, reinterpret_cast<uint8_t*>(&clock), int(sizeof clock), false);
}

void MainWindow::on_pushButtonPreAmp_clicked()
{
    StoreMsgInTxBuff(CmdCalibratePreAmp, nullptr, 0, true);
}

void MainWindow::on_pushButtonMicSensitivity_clicked()
{
    StoreMsgInTxBuff(CmdCalibrateMicSens, nullptr, 0, true);
}

void MainWindow::on_pushButtonReboot_clicked()
{
    StoreMsgInTxBuff(CmdReboot, nullptr, 0, false);
    // Only a TCP link is closed here; a USB link is left open.
    if (TcpLink->Connected())
        TcpLink->disconnectFromHost(RebootDisconnectDelayMs);
}

void MainWindow::on_pushButtonLedTest_clicked()
{
    uint8_t pattern = LedTestPattern;
    StoreMsgInTxBuff(CmdLedTest, &pattern, 1, false);
}

void MainWindow::on_pushButtonCmdDebug_clicked()
{
    StoreMsgInTxBuff(CmdDebug, nullptr, 0, false);
}

void MainWindow::on_pushButtonSaveSerialNumber_clicked()
{
    StoreMsgInTxBuff(CmdSetSerialNumber, DeviceSerial, int(sizeof DeviceSerial), false);
    // The read request is queued right after the write, so the device is asked for the serial it
    // now holds.
    StoreMsgInTxBuff(CmdGetSerialNumberKv, nullptr, 0, false);
}

void MainWindow::on_pushButtonSaveSerialNumberMic_clicked()
{
    StoreMsgInTxBuff(CmdSetMicSerialNumber, MicSerial, int(sizeof MicSerial), false);
    // Same write-then-read pairing as the device serial, for the microphone's serial.
    StoreMsgInTxBuff(CmdGetMicSerialNumber, nullptr, 0, false);
}

// The debug page speaks to a USB application directly, and only to one whose
// device is open.
void MainWindow::on_pushButton_clicked()
{
    if (UsbAppGen1->Connected())
        UsbAppGen1->UsbStoreMsgInTxBuff(CmdStartBootloader, nullptr, 0, false);
}

void MainWindow::on_pushButton_3_clicked()
{
    // When both USB applications are open, the first generation takes the command.
    if (UsbAppGen1->Connected())
        UsbAppGen1->UsbStoreMsgInTxBuff(CmdDebug, nullptr, 0, false);
    else if (UsbAppGen2->Connected())
        UsbAppGen2->UsbStoreMsgInTxBuff(CmdDebug, nullptr, 0, false);
}

void MainWindow::on_pushButton_4_clicked()
{
    if (UsbAppGen1->Connected())
        UsbAppGen1->UsbStoreMsgInTxBuff(CmdResetSampleCntr, nullptr, 0, false);
}

void MainWindow::on_lineEditService_editingFinished()
{
    // Only stored here; the password button checks it.
    ServiceText = ui->lineEditService->text();
}

void MainWindow::on_pushButtonServicePassword_clicked()
{
    ServiceMode = ServiceCode::Accepts(IniPath, ServiceText);
    const bool micEqualiser = CurrentKind() == ConnectionKind::UsbApplicationGen1;
    // Calibration mode shows the groups as well, so a wrong code hides them only when calibration
    // mode is off.
    const bool shown = ServiceMode || CalibrationMode;
    ui->groupBoxDeleteSamples->setVisible(shown);
    ui->groupBoxSerialNumber->setVisible(shown);
    ui->groupBoxPreAmp->setVisible(shown);
    // The microphone equaliser group also needs a first-generation USB application link.
    ui->groupBoxMicEq->setVisible(shown && micEqualiser);
    // Both the stored text and the field are cleared after every attempt, accepted or not.
    ServiceText.clear();
    ui->lineEditService->clear();
}

void MainWindow::on_pushButtonMervoWebsite_clicked()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebSiteAddress), QUrl::TolerantMode));
}
