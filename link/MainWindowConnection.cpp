#include "app/MainWindow.h"

#include <QDate>
#include <QSignalBlocker>
#include <QtDebug>

#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/UdpBroadcast.h"
#include "link/WriteBackPlan.h"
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
// winner's sequence again. While an update runs over a link that is still up,
// a notice of another link changes nothing; it is decided once the update
// has ended.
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

    if (UpdateHoldsItsLink(links)) {
        linkChangeHeld = true;
        qDebug("MainWindow::ConnectionChange() -> the update keeps its link; decided when it has ended");
        return;
    }
    linkChangeHeld = false;

    // Nothing is written back until the new device's records are in.
    ParamValid = false;
    InfoValid = false;
    NetconfValid = false;
    networkRecordReceived = false;
    parameterRecordReceived = false;
    informationRecordReceived = false;
    OfferBackup();

    const ConnectionKind kind = DecideConnectionKind(links);
    const ConnectionKind before = shownKind;
    shownKind = kind;
    SayEditLostWithLink(before, kind, links);
    EndUpdateOnLinkChange();
    ShowConnectionKind(kind);
    StartConnectionKind(kind);
    // Also where an update ended without saying so (its link gone).
    if (searchHeld)
        DecideAfterUpdate();
}

// What the window shows of the kind: its connection text and lamp, the
// groups it enables and a bootloader's name in the serial-number field, all
// before the kind's sequence is queued.
void MainWindow::ShowConnectionKind(ConnectionKind kind)
{
    if (IsTcpKind(kind)) {
        // The device list the user picked from has done its work.
        DeviceSearch->hide();
        ui->groupBoxNetwork->setEnabled(true);
    }
    ui->labelConnectText->setText(ConnectionText(kind, TcpLink->Hostname()));
    ui->labelConnectState->setEnabled(kind != ConnectionKind::None);

    switch (kind) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::TcpModeUnknown:
        break;
    case ConnectionKind::UsbApplicationGen2:
        ui->groupBoxNetwork->setEnabled(true);
        break;
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::UsbBootloaderGen2:
        if (kind == ConnectionKind::UsbBootloaderGen2)
            ui->groupBoxNetwork->setEnabled(true);
        ControlsSetDisabled(true);
        ui->groupBoxFirmware->setEnabled(true);
        ui->lineEditSerialNumber->setText(tr("Bootloader"));
        break;
    case ConnectionKind::UsbBootloaderGen1:
        ui->lineEditSerialNumber->setText(tr("Bootloader"));
        ui->groupBoxNetwork->setEnabled(false);
        ControlsSetDisabled(true);
        // While that bootloader's update runs the group keeps its state.
        if (!Gen1BootloaderUpdateRunning())
            ui->groupBoxFirmware->setEnabled(true);
        break;
    case ConnectionKind::UsbApplicationGen1:
        ui->groupBoxNetwork->setEnabled(false);
        break;
    case ConnectionKind::None:
        ui->groupBoxNetwork->setEnabled(false);
        ResetNetworkFields();
        ControlsSetDisabled(true);
        break;
    }
}

// The kind's connect sequence, then what waits for it: an application's live
// page, a bootloader's prepared update. The first generation's bootloader
// speaks a protocol of its own and gets no sequence.
void MainWindow::StartConnectionKind(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::UsbApplicationGen2:
        QueueConnectSequence(kind);
        ShowLivePageAndEnableControls();
        break;
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::UsbBootloaderGen2:
        QueueConnectSequence(kind);
        StartPreparedUpdate();
        break;
    case ConnectionKind::TcpModeUnknown:
        // The mode probe: the serial-number reply tells application from bootloader.
        QueueConnectSequence(kind);
        break;
    case ConnectionKind::UsbApplicationGen1: {
        QueueConnectSequence(kind);
        const QSignalBlocker quiet(ui->dateEditSampleDate);
        ui->dateEditSampleDate->setDate(QDate::currentDate());
        ShowLivePageAndEnableControls();
        break;
    }
    case ConnectionKind::UsbBootloaderGen1:
    case ConnectionKind::None:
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

// The one way out for every message: the link of the connection kind, so
// that the device the window names is the one it talks to.
bool MainWindow::StoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply)
{
    const Route route = CurrentRoute();
    if (const RoutedLink* to = LinkFor(route))
        return to->store(Cmd, pData, size, WaitForReply);
    // Dropped without a word for the first-generation bootloader, which
    // speaks a protocol of its own.
    if (route == Route::DropWithLog)
        qDebug("StoreMsgInTxBuff-> no device connected");
    return false;
}

bool MainWindow::RoutePending(uint8_t cmd) const
{
    const RoutedLink* to = LinkFor(CurrentRoute());
    return to != nullptr && to->pending(cmd);
}

// The first generation is never polled: it streams its live records by
// itself once live mode is on. A poll already queued or in flight is not
// queued again, so a slow device never fills the queue with polls.
void MainWindow::PollingTimerUsb()
{
    if (!HeardOnCurrentRoute())
        return;
    const bool wanted = CurrentKind() == ConnectionKind::UsbApplicationGen2 && !FirmwareUpdateRunning()
        && ui->stackedWidgetControls->currentIndex() == LivePage;
    if (PlanLivePoll(wanted, wanted && RoutePending(CmdGetLiveValues)))
        StoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
}

void MainWindow::PollingTimerTcp()
{
    if (!HeardOnCurrentRoute())
        return;
    const bool wanted = ui->stackedWidgetControls->currentIndex() == LivePage && !FirmwareUpdateRunning()
        && TcpLink->ApplicationConnected();
    if (PlanLivePoll(wanted, wanted && RoutePending(CmdGetLiveValues)))
        StoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
}

// A link open beside the routed one sends nothing of its own: its ticks
// would only add requests on the routed link, or reach a device that is not
// the one the window names.
void MainWindow::SavingTimerUsb()
{
    if (HeardOnCurrentRoute())
        WriteBack(false);
}

// The TCP link ticks in every mode, and over TCP the network record is
// written back in every mode as well.
void MainWindow::SavingTimerTcp()
{
    if (HeardOnCurrentRoute())
        WriteBack(true);
}

bool MainWindow::SendExchange(uint8_t set, uint8_t* data, int size, uint8_t reread)
{
    if (!StoreMsgInTxBuff(set, data, size, false))
        return false;
    return reread == 0 || StoreMsgInTxBuff(reread, nullptr, 0, false);
}

// A record is compared only while the device's own copy is known (its valid
// flag). It counts as sent once the link took the whole exchange: then the
// last-sent copy takes what was sent, and the re-read brings the device's
// values into both. A refused exchange leaves the record pending for the
// next tick.
void MainWindow::WriteBack(bool networkOnEveryLink)
{
    WriteBackInput in;
    in.updateRunning = FirmwareUpdateRunning();
    in.clockPending = RoutePending(CmdGetTimeDate);
    in.paramValid = ParamValid;
    in.infoValid = InfoValid;
    in.netconfValid = NetconfValid;
    // The first generation's network record is read only.
    in.networkWritable = networkOnEveryLink || CurrentKind() == ConnectionKind::UsbApplicationGen2;
    in.param = &Kvparam;
    in.paramShadow = &KvparamShadow;
    in.info = &Kvinfo;
    in.infoShadow = &KvinfoShadow;
    in.netconf = &Netconf;
    in.netconfShadow = &NetconfShadow;
    const WriteBackPlan plan = PlanWriteBack(in);

    if (plan.clock)
        StoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false);

    if (plan.parameters) {
        typeParamData sent = Kvparam;
        if (SendExchange(CmdSetParameters, Bytes(sent), int(sizeof sent), CmdGetParameters)) {
            unconfirmedEdits.Sent(CmdSetParameters);
            KvparamShadow = sent;
            ParamValid = false;
        }
    }

    // Not read back: after a refusal by the device both copies keep what was sent.
    if (plan.information) {
        typeInfoData sent = Kvinfo;
        if (SendExchange(CmdSetInforMation, Bytes(sent), int(sizeof sent), 0)) {
            unconfirmedEdits.Sent(CmdSetInforMation);
            KvinfoShadow = sent;
        }
    }

    if (plan.network) {
        typeNetconfData sent = Netconf;
        if (SendExchange(CmdSetEthParameters, Bytes(sent), int(sizeof sent), CmdGetEthParameters)) {
            unconfirmedEdits.Sent(CmdSetEthParameters);
            NetconfShadow = sent;
            NetconfValid = false;
        }
    }
}
