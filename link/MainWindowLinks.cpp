#include "MainWindow.h"

#include "cApplication.h"
#include "cBootloaderMKII.h"
#include "cTcpClient.h"

LinkStates MainWindow::CurrentLinks() const
{
    LinkStates links;
    // The first-generation bootloader client is read here once it exists;
    // until then it is down.
    links.tcpConnected = TcpLink->Connected();
    links.tcpApplication = TcpLink->ApplicationConnected();
    links.tcpBootloader = TcpLink->BootloaderConnected();
    links.usbBootloaderGen2 = UsbBootGen2->Connected();
    links.usbApplicationGen1 = UsbAppGen1->Connected();
    links.usbApplicationGen2 = UsbAppGen2->Connected();
    return links;
}

// Without a firmware updater no second-generation update can run; its
// IsUpdateRunning is read here once it exists.
bool MainWindow::FirmwareUpdateRunning() const
{
    return false;
}

// Without the first-generation bootloader client no update of that
// bootloader can run; its update state is read here once it exists.
bool MainWindow::Gen1BootloaderUpdateRunning() const
{
    return false;
}

// A second-generation bootloader has come up: the updater starts an image
// that was prepared and not yet sent (its FileOpened and StartUpdate), once
// it exists. Until then no image can have been prepared.
void MainWindow::StartPreparedUpdate()
{
}

// The logged-day download takes these replies only while a download it
// started is pending. Until the history page can start one, nothing is
// pending, and the replies are dropped.
void MainWindow::ProcessLoggedDayReply(uint, const uint8_t*, uint)
{
}

// The same for the deletion of logged data, which only the history and
// calibration pages start.
void MainWindow::ProcessDeleteReply(uint, const uint8_t*, uint)
{
}

// The firmware updater acts on its replies only while an update runs; until
// it exists none can.
void MainWindow::ProcessUpdateReply(uint, const uint8_t*, uint)
{
}
