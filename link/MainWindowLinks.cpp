#include "app/MainWindow.h"

#include <utility>

#include <QTimer>

#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"

LinkStates MainWindow::CurrentLinks() const
{
    LinkStates links;
    links.tcpConnected = TcpLink->Connected();
    links.tcpApplication = TcpLink->ApplicationConnected();
    links.tcpBootloader = TcpLink->BootloaderConnected();
    links.usbBootloaderGen1 = UsbBootGen1->Connected();
    links.usbBootloaderGen2 = UsbBootGen2->Connected();
    links.usbApplicationGen1 = UsbAppGen1->Connected();
    links.usbApplicationGen2 = UsbAppGen2->Connected();
    return links;
}

ConnectionKind MainWindow::CurrentKind() const
{
    return DecideConnectionKind(CurrentLinks());
}

// Filled once all links exist; the window takes them down only after every
// signal that could reach the routing is cut.
void MainWindow::InitRoutes()
{
    cTcpClient* tcp = TcpLink.get();
    routes[size_t(Route::Tcp)] = {tcp,
                                  [tcp](uint8_t cmd, uint8_t* data, int size, bool wait) {
                                      return tcp->TcpStoreMsgInTxBuff(cmd, data, size, wait);
                                  },
                                  [tcp](uint8_t cmd) { return tcp->Pending(cmd); }};
    const std::pair<Route, cUsbHidLink*> usb[] = {{Route::UsbApplicationGen2, UsbAppGen2.get()},
                                                  {Route::UsbApplicationGen1, UsbAppGen1.get()},
                                                  {Route::UsbBootloaderGen2, UsbBootGen2.get()}};
    for (const auto& entry : usb) {
        cUsbHidLink* link = entry.second;
        routes[size_t(entry.first)] = {link,
                                       [link](uint8_t cmd, uint8_t* data, int size, bool wait) {
                                           return link->UsbStoreMsgInTxBuff(cmd, data, size, wait);
                                       },
                                       [link](uint8_t cmd) { return link->Pending(cmd); }};
    }
}

const MainWindow::RoutedLink* MainWindow::LinkFor(Route route) const
{
    const int index = int(route);
    return index >= 0 && index < LinkRoutes && routes[size_t(index)].link != nullptr ? &routes[size_t(index)] : nullptr;
}

// Every tick reaches the window through a signal of its link; only tests
// call the tick slots without one, and those stand for the routed link.
bool MainWindow::TickOfRoutedLink() const
{
    const QObject* from = sender();
    if (from == nullptr)
        return true;
    const RoutedLink* to = LinkFor(DecideRoute(CurrentLinks()));
    return to != nullptr && to->link == from;
}

bool MainWindow::FirmwareUpdateRunning() const
{
    return FwUpdate->IsUpdateRunning();
}

bool MainWindow::Gen1BootloaderUpdateRunning() const
{
    return UsbBootGen1->UpdateRunning();
}

// Only a second-generation bootloader carries an update; any other outcome of
// a link change means its replies will not come, and live polling resumes.
void MainWindow::EndUpdateOnLinkChange(ConnectionKind kind)
{
    if (kind != ConnectionKind::TcpBootloader && kind != ConnectionKind::UsbBootloaderGen2)
        ApplyUpdateAction(FwUpdate->LinkLost());
}

// Each reply goes to the updater's own function for it; the updater acts on
// the update's replies only while an update runs and waits for that reply.
void MainWindow::ProcessUpdateReply(uint cmd, const uint8_t* data, uint size)
{
    switch (cmd) {
    case cmdFwGetBLDaddr:
        FwUpdate->TakeBootloaderAddress(data, size);
        return;
    case cmdINFO_IMG1:
    case cmdINFO_IMG2:
        ApplyUpdateAction(FwUpdate->TakeSlotInfo(cmd, data, size));
        return;
    case cmdFwCheckSum:
        ApplyUpdateAction(FwUpdate->TakeChecksum(data, size));
        return;
    case cmdFwProgramStmFlash:
        ApplyUpdateAction(FwUpdate->TakeProgram(data, size));
        return;
    default:
        ApplyUpdateAction(FwUpdate->TakePacketStatus(cmd, data, size));
        return;
    }
}

// A box is shown after the handler that got the reply (or the link's loss)
// has returned: the link that delivered it goes on ticking while it is open.
void MainWindow::ApplyUpdateAction(const FwReplyAction& action)
{
    if (action.flashInfoShown)
        ui->lineEditFlashValue->setText(action.flashInfo);
    const LinkStates links = CurrentLinks();
    if (action.program && (links.usbBootloaderGen2 || links.tcpBootloader)) {
        uint8_t imageNo[4];
        const uint32_t n = UsbBootGen2->ImageNo();
        for (int i = 0; i < 4; ++i)
            imageNo[i] = uint8_t(n >> (8 * i));
        StoreMsgInTxBuff(cmdFwProgramStmFlash, imageNo, int(sizeof imageNo), false);
    }
    if (!action.boxShown)
        return;
    QTimer::singleShot(0, this, [this, action] {
        ShowFwMessage(action.box);
        if (action.finishAfterBox)
            FwUpdate->FinishUpdate();
        if (action.restartAfterBox)
            RestartUpdatedDevice();
    });
}
