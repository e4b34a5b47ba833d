#include "link/cApplication.h"

cApplication::cApplication(QObject* parent)
    : cUsbHidLink(Twin{0x0483, 0x0003, "application", false, 100, false, false}, parent)
{
}
