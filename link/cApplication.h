#pragma once

#include <QObject>

#include "link/cUsbHidLink.h"

// USB link to the application firmware of either generation (vendor 0x0483;
// product 0x0002 first generation, 0x0003 mkII, chosen through PID). It is
// connected while its polling timer runs; Connected reads whether a device is
// open.
class cApplication : public cUsbHidLink {
    Q_OBJECT

public:
    explicit cApplication(QObject* parent = nullptr);
};
