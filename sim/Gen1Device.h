#pragma once

#include <QObject>

#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen1BootloaderModel.h"
#include "sim/HidFrontEnd.h"

// One first-generation Kavrin with both of its firmwares, restarting between
// them as the device does: on command 7 the application leaves the bus and,
// a restart later, the bootloader appears in its place; on the bootloader's
// application start the bootloader leaves and the application comes back,
// running what the flash now holds.
class Gen1Device : public QObject {
    Q_OBJECT

public:
    // How long the device is off the bus while it restarts.
    static constexpr int DefaultRestartMs = 50;

    explicit Gen1Device(QObject* parent = nullptr);

    // Plugs the application in (the device starts in it).
    void Plug();
    void Unplug();

    Gen1ApplicationModel application;
    HidFrontEnd applicationFront{application};
    Gen1BootloaderModel bootloader;
    int restartMs = DefaultRestartMs;

    int RestartsIntoBootloader() const { return intoBootloader; }
    int RestartsIntoApplication() const { return intoApplication; }

signals:
    void ApplicationRunning();

private:
    void StartBootloader();
    void StartApplication();

    int intoBootloader = 0;
    int intoApplication = 0;
};
