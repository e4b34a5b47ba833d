#pragma once

#include <QObject>

#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"

// A mkII on the simulated HID bus with both its firmwares: the application
// (0x0483:0x0003) restarts on command 7 into its bootloader, which enumerates
// in its place as 0x16D0:0x0E9B, and the bootloader restarts on command 5
// into the application its flash holds. One of the two is on the bus at a time.
class Gen2UsbDevice : public QObject {
    Q_OBJECT

public:
    enum class Firmware { Application, Bootloader };

    explicit Gen2UsbDevice(Firmware runs = Firmware::Application, QObject* parent = nullptr);

    void Plug();
    void Unplug();
    bool Plugged() const { return plugged; }
    Firmware Runs() const { return runs; }
    Gen2ApplicationModel& Application() { return application; }
    Gen2BootloaderModel& Bootloader() { return bootloader; }
    HidFrontEnd& ApplicationFrontEnd() { return applicationFront; }
    HidFrontEnd& BootloaderFrontEnd() { return bootloaderFront; }
    // The firmware that runs now.
    DeviceModel& Model();
    HidFrontEnd& FrontEnd();

signals:
    // The other firmware runs now; its front end is not on the bus yet.
    void Restarted();

protected:
    // Bus: the device lives on its cable; plugging it in powers it up, and
    // unplugged it does not restart. Own: it runs on power of its own, so
    // plugging the cable in restarts nothing and a restart needs no cable.
    enum class Power { Bus, Own };
    Gen2UsbDevice(Firmware runs, Power power, QObject* parent);

private:
    void StartBootloader();
    void StartApplication();

    Gen2ApplicationModel application;
    Gen2BootloaderModel bootloader;
    HidFrontEnd applicationFront{application};
    HidFrontEnd bootloaderFront{bootloader};
    Firmware runs;
    Power power;
    bool plugged = false;
};
