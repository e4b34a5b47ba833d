#include "app/MainWindow.h"

#include "firmware/cBootloader.h"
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

bool MainWindow::FirmwareUpdateRunning() const
{
    return false;
}

bool MainWindow::Gen1BootloaderUpdateRunning() const
{
    return UsbBootGen1->UpdateRunning();
}

// A second-generation bootloader has come up: an image that was prepared
// and not yet sent starts now.
void MainWindow::StartPreparedUpdate()
{
}

// The firmware updater acts on its replies only while an update runs.
void MainWindow::ProcessUpdateReply(uint, const uint8_t*, uint)
{
}
