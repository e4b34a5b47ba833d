#include "app/MainWindow.h"

#include <utility>

#include <QTimer>

#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/UdpBroadcast.h"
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
    // Until a change held by an update has been decided, the update's kind
    // stands: what follows its last box still reaches the updated device.
    return linkChangeHeld ? shownKind : DecideConnectionKind(CurrentLinks());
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

// The one answer to "which link is the device the window names": what is
// sent goes there, only its ticks run, and only its replies are heard.
Route MainWindow::CurrentRoute() const
{
    return RouteFor(CurrentKind());
}

int MainWindow::LinkNow() const
{
    return int(CurrentRoute());
}

int MainWindow::ReplyLink() const
{
    const QObject* from = sender();
    for (int route = 0; from != nullptr && route < LinkRoutes; ++route)
        if (routes[size_t(route)].link == from)
            return route;
    return -1;
}

// A reply or tick from another link than the current route's is not the
// named device's. Only tests call the slots without a link behind them, and
// those stand for the current route.
bool MainWindow::HeardOnCurrentRoute() const
{
    const int from = ReplyLink();
    return from < 0 || from == LinkNow();
}

bool MainWindow::FirmwareUpdateRunning() const
{
    return FwUpdate->IsUpdateRunning();
}

bool MainWindow::Gen1BootloaderUpdateRunning() const
{
    return UsbBootGen1->UpdateRunning();
}

bool MainWindow::UpdateRuns() const
{
    return FirmwareUpdateRunning() || UsbBootGen1->UpdateUnderWay();
}

// An update over one link must not move to another device, nor lose its
// replies to a link that ranks higher: while it runs and its link is up, the
// kind it runs on stays. A first-generation update runs over its own
// bootloader link, once that is the kind shown.
bool MainWindow::UpdateHoldsItsLink(const LinkStates& links) const
{
    switch (shownKind) {
    case ConnectionKind::TcpBootloader:
        return FirmwareUpdateRunning() && links.tcpConnected && links.tcpBootloader;
    case ConnectionKind::UsbBootloaderGen2:
        return FirmwareUpdateRunning() && links.usbBootloaderGen2;
    case ConnectionKind::UsbBootloaderGen1:
        return UsbBootGen1->UpdateUnderWay() && links.usbBootloaderGen1;
    default:
        return false;
    }
}

// Queued: the update's last box and what follows it (the restart of the
// updated device) come first, over the update's link. Then the kind is
// decided from the links up by then, and a device the search found in the
// meantime is looked for again.
void MainWindow::DecideAfterUpdate()
{
    QTimer::singleShot(0, this, [this] {
        if (UpdateRuns())
            return;
        if (linkChangeHeld)
            ConnectionChange();
        if (searchHeld && !TcpLink->Connected() && !TcpLink->Connecting())
            DeviceSearch->SearchDevice();
        searchHeld = false;
    });
}

// Reached only when no update holds its link (see ConnectionChange), so a
// running update has lost the link it ran over: nothing more of it will
// answer, and live polling resumes.
void MainWindow::EndUpdateOnLinkChange()
{
    ApplyUpdateAction(FwUpdate->LinkLost());
}

// As after a failed read: the link is closed, its loss ends the update with
// the failure box, and it is opened again (the USB rescan, the search after
// a TCP loss), so the user can start the update again.
void MainWindow::UpdateReplyOverdue()
{
    switch (CurrentRoute()) {
    case Route::UsbBootloaderGen2:
        UsbBootGen2->UsbDropDevice();
        break;
    case Route::Tcp:
        TcpLink->disconnectFromHost(0);
        break;
    default:
        break;
    }
    // Ended by the loss; and without a link to drop, here.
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
