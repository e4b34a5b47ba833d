#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

#include "link/cUsbHidLink.h"

// USB link to the second-generation bootloader (vendor 0x16D0, product
// 0x0E9B). Same transport as the application link; it keeps a connected flag
// of its own and paces the main window even while no device is open.
class cBootloaderMKII : public cUsbHidLink {
    Q_OBJECT
    Q_PROPERTY(bool UpdateRunning READ UpdateRunning)
    Q_PROPERTY(uint BootloaderAddress READ BootloaderAddress WRITE setBootloaderAddress)
    Q_PROPERTY(uint ImageNo READ ImageNo WRITE setImageNo)

public:
    explicit cBootloaderMKII(QObject* parent = nullptr);

    bool UpdateRunning() const { return false; }
    uint BootloaderAddress() const { return bootloaderAddress; }
    // Addresses are kept as processor-flash addresses.
    void setBootloaderAddress(uint address) { bootloaderAddress = address | 0x08000000u; }
    uint ImageNo() const { return imageNo; }
    // Only the two image slots exist.
    void setImageNo(uint image)
    {
        if (image <= 1)
            imageNo = image;
    }

signals:
    // Declared for the same wiring as the other update engines; never emitted.
    void setProgressBar(int newValue);
    void BootloaderInfo(QString Info);
    void ApplicationInfo(QString Info);
    void UpdateStarted();
    void UpdateFinished(uint errors);
    void BootloaderLogging(QString Logging);

private:
    uint32_t bootloaderAddress = 0;
    uint32_t imageNo = 1;
};
