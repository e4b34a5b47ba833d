#include "link/cBootloaderMKII.h"

cBootloaderMKII::cBootloaderMKII(QObject* parent)
    : cUsbHidLink(Twin{0x16D0, 0x0E9B, "bootloader", true, 1000, true, true}, parent)
{
}
