#include "app/MainWindow.h"

#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"

LinkStates MainWindow::CurrentLinks() const
{
    LinkStates links;
    links.tcpConnected = TcpLink->Connected();
    links.tcpApplication = TcpLink->ApplicationConnected();
    links.tcpBootloader = TcpLink->BootloaderConnected();
    links.usbBootloaderGen2 = UsbBootGen2->Connected();
    links.usbApplicationGen1 = UsbAppGen1->Connected();
    links.usbApplicationGen2 = UsbAppGen2->Connected();
    return links;
}

bool MainWindow::FirmwareUpdateRunning() const
{
    return false;
}

bool MainWindow::Gen1BootloaderUpdateRunning() const
{
    return false;
}

// A second-generation bootloader has come up: an image that was prepared
// and not yet sent starts now.
void MainWindow::StartPreparedUpdate()
{
}

// The logged-day download takes these replies only while a download it
// started is pending.
void MainWindow::ProcessLoggedDayReply(uint, const uint8_t*, uint)
{
}

// The same for the deletion of logged data, which only the history and
// calibration pages start.
void MainWindow::ProcessDeleteReply(uint, const uint8_t*, uint)
{
}

// The firmware updater acts on its replies only while an update runs.
void MainWindow::ProcessUpdateReply(uint, const uint8_t*, uint)
{
}
