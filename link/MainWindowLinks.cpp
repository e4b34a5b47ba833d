#include "MainWindow.h"

#include "cApplication.h"
#include "cBootloaderMKII.h"

LinkStates MainWindow::CurrentLinks() const
{
    LinkStates links;
    // The TCP link and the first-generation bootloader client are read here
    // once they exist; until then they are down.
    links.usbBootloaderGen2 = UsbBootGen2->Connected();
    links.usbApplicationGen1 = UsbAppGen1->Connected();
    links.usbApplicationGen2 = UsbAppGen2->Connected();
    return links;
}
