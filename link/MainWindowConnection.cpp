#include "app/MainWindow.h"

#include <QDate>
#include <QSignalBlocker>
#include <QtDebug>

#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/UdpBroadcast.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"

namespace {

constexpr int LivePage = 0;

template <typename Record> uint8_t* Bytes(Record& record)
{
    return reinterpret_cast<uint8_t*>(&record);
}

} // namespace

// Runs on every connect and loss notice of every link: the kind that wins is
// worked out anew from all links, so a second link coming or going sends the
// winner's sequence again.
void MainWindow::ConnectionChange()
{
    const LinkStates links = CurrentLinks();
    qDebug() << "MainWindow::ConnectionChange() -> USB app      : " << links.usbApplicationGen1;
    qDebug() << "MainWindow::ConnectionChange() -> USB app  mkII: " << links.usbApplicationGen2;
    qDebug() << "MainWindow::ConnectionChange() -> USB boot     : " << links.usbBootloaderGen1;
    qDebug() << "MainWindow::ConnectionChange() -> USB boot mkII: " << links.usbBootloaderGen2;
    qDebug() << "MainWindow::ConnectionChange() -> TCP          : " << links.tcpConnected;
    qDebug() << "MainWindow::ConnectionChange() -> TCP app mkII : " << links.tcpApplication;
    qDebug() << "MainWindow::ConnectionChange() -> TCP boot mkII: " << links.tcpBootloader;

    // Nothing is written back until the new device's records are in.
    ParamValid = false;
    InfoValid = false;
    NetconfValid = false;

    const ConnectionKind kind = DecideConnectionKind(links);
    EndUpdateOnLinkChange(kind);
    if (IsTcpKind(kind)) {
        // The device list the user picked from has done its work.
        DeviceSearch->hide();
        ui->groupBoxNetwork->setEnabled(true);
    }
    ui->labelConnectText->setText(ConnectionText(kind, TcpLink->Hostname()));
    ui->labelConnectState->setEnabled(kind != ConnectionKind::None);

    switch (kind) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::UsbApplicationGen2:
        if (kind == ConnectionKind::UsbApplicationGen2)
            ui->groupBoxNetwork->setEnabled(true);
        QueueConnectSequence(kind);
        ShowLivePageAndEnableControls();
        break;
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::UsbBootloaderGen2:
        if (kind == ConnectionKind::UsbBootloaderGen2)
            ui->groupBoxNetwork->setEnabled(true);
        ControlsSetDisabled(true);
        ui->groupBoxFirmware->setEnabled(true);
        ui->lineEditSerialNumber->setText(tr("Bootloader"));
        QueueConnectSequence(kind);
        StartPreparedUpdate();
        break;
    case ConnectionKind::TcpModeUnknown:
        // The mode probe: the serial-number reply tells application from bootloader.
        QueueConnectSequence(kind);
        break;
    case ConnectionKind::UsbBootloaderGen1:
        ui->lineEditSerialNumber->setText(tr("Bootloader"));
        ui->groupBoxNetwork->setEnabled(false);
        ControlsSetDisabled(true);
        // While that bootloader's update runs the group keeps its state.
        if (!Gen1BootloaderUpdateRunning())
            ui->groupBoxFirmware->setEnabled(true);
        break;
    case ConnectionKind::UsbApplicationGen1: {
        ui->groupBoxNetwork->setEnabled(false);
        QueueConnectSequence(kind);
        const QSignalBlocker quiet(ui->dateEditSampleDate);
        ui->dateEditSampleDate->setDate(QDate::currentDate());
        ShowLivePageAndEnableControls();
        break;
    }
    case ConnectionKind::None:
        ui->groupBoxNetwork->setEnabled(false);
        ResetNetworkFields();
        ControlsSetDisabled(true);
        break;
    }
}

void MainWindow::QueueConnectSequence(ConnectionKind kind)
{
    for (const QueuedCommand& command : ConnectSequence(kind))
        StoreMsgInTxBuff(command.cmd, nullptr, 0, command.wait);
}

void MainWindow::ShowLivePageAndEnableControls()
{
    ShowPageMenu(1);
    ShowPageMenuControl(LivePage);
    ControlsSetDisabled(false);
}

void MainWindow::ResetNetworkFields()
{
    const QString noAddress = QStringLiteral("000.000.000.000");
    ui->lineEditDnsName->clear();
    ui->lineEditMacAddress->setText(QStringLiteral("00-00-00-00-00-00"));
    // Shown as the fields' own last address, so leaving one commits nothing.
    ui->lineEditGatewayAddress->SetPaddedAddress(noAddress);
    ui->lineEditIpAddress->SetPaddedAddress(noAddress);
    ui->lineEditSubnet->SetPaddedAddress(noAddress);
    ui->lineEditDNS->SetPaddedAddress(noAddress);
    ui->lineEditPort->setText(QStringLiteral("0"));
    ui->checkBoxDHCP->setChecked(false);
    ui->lineEditFlashValue->clear();
}

// The one way out for every message: the first link up in the fixed order.
void MainWindow::StoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply)
{
    switch (DecideRoute(CurrentLinks())) {
    case Route::Tcp:
        TcpLink->TcpStoreMsgInTxBuff(Cmd, pData, size, WaitForReply);
        break;
    case Route::UsbApplicationGen2:
        UsbAppGen2->UsbStoreMsgInTxBuff(Cmd, pData, size, WaitForReply);
        break;
    case Route::UsbApplicationGen1:
        UsbAppGen1->UsbStoreMsgInTxBuff(Cmd, pData, size, WaitForReply);
        break;
    case Route::UsbBootloaderGen2:
        UsbBootGen2->UsbStoreMsgInTxBuff(Cmd, pData, size, WaitForReply);
        break;
    case Route::DropSilently:
        // The first-generation bootloader speaks a protocol of its own.
        break;
    case Route::DropWithLog:
        qDebug("StoreMsgInTxBuff-> no device connected");
        break;
    }
}

// The first generation is never polled: it streams its live records by
// itself once live mode is on.
void MainWindow::PollingTimerUsb()
{
    if (UsbAppGen2->Connected() && !FirmwareUpdateRunning() && ui->stackedWidgetControls->currentIndex() == LivePage)
        StoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
}

void MainWindow::PollingTimerTcp()
{
    if (ui->stackedWidgetControls->currentIndex() == LivePage && !FirmwareUpdateRunning()
        && TcpLink->ApplicationConnected())
        StoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
}

void MainWindow::SavingTimerUsb()
{
    WriteBack(false);
}

// The TCP link ticks in every mode, and over TCP the network record is
// written back in every mode as well.
void MainWindow::SavingTimerTcp()
{
    WriteBack(true);
}

// A record is compared only while the device's own copy is known (its valid
// flag), and written once: the last-sent copy takes the working one before
// the send, and the re-read brings the device's values into both.
void MainWindow::WriteBack(bool networkOnEveryLink)
{
    if (!FirmwareUpdateRunning())
        StoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false);

    if (ParamValid && !SameRecord(Kvparam, KvparamShadow)) {
        KvparamShadow = Kvparam;
        ParamValid = false;
        StoreMsgInTxBuff(CmdSetParameters, Bytes(Kvparam), int(sizeof Kvparam), false);
        StoreMsgInTxBuff(CmdGetParameters, nullptr, 0, false);
    }

    // Not read back: after a refusal both copies keep what was sent.
    if (InfoValid && !SameRecord(Kvinfo, KvinfoShadow)) {
        KvinfoShadow = Kvinfo;
        StoreMsgInTxBuff(CmdSetInforMation, Bytes(Kvinfo), int(sizeof Kvinfo), false);
    }

    // The first generation's network record is read only.
    if (NetconfValid && (networkOnEveryLink || UsbAppGen2->Connected()) && !SameRecord(Netconf, NetconfShadow)) {
        NetconfValid = false;
        NetconfShadow = Netconf;
        StoreMsgInTxBuff(CmdSetEthParameters, Bytes(Netconf), int(sizeof Netconf), false);
        StoreMsgInTxBuff(CmdGetEthParameters, nullptr, 0, false);
    }
}
