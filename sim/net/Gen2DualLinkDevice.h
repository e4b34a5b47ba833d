#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "sim/net/SimNetDevice.h"
#include "sim/net/SimTcpServer.h"

// One mkII reached over USB and over the network at once: one board, and the
// firmware that runs (its application or its bootloader) answers on both
// links, each reply on the link its message came in on. It runs on power of
// its own: plugging its cable in or starting its network restarts nothing,
// so an upload over one link goes on while the other comes and goes.
// Command 7 restarts it into its bootloader and command 5 into the
// application its flash holds, on both links at once: on USB the other
// firmware enumerates in place of the one before, on the network the
// connection drops and discovery goes on answering.
class Gen2DualLinkDevice : public QObject {
    Q_OBJECT

public:
    enum class Firmware { Application, Bootloader };

    Gen2DualLinkDevice(Firmware runs, const SimNetDevice::Identity& identity, QObject* parent = nullptr);

    void PlugUsb();
    void UnplugUsb();
    bool UsbPlugged() const { return usbPlugged; }
    // Serves TCP and discovery as the device at address (see SimNetDevice::Start).
    bool StartNetwork(const QHostAddress& address, quint16 tcpPort, quint16 udpPort);
    QString ErrorString() const { return error; }

    Firmware Runs() const { return runs; }
    Gen2ApplicationModel& Application() { return application; }
    Gen2BootloaderModel& Bootloader() { return bootloader; }
    // The firmware that runs now, and its USB side.
    DeviceModel& Model();
    HidFrontEnd& UsbFrontEnd();
    SimTcpServer& Tcp() { return tcp; }
    SimDiscoveryResponder& Responder() { return responder; }

private:
    void StartBootloader();
    void StartApplication();

    Gen2ApplicationModel application;
    Gen2BootloaderModel bootloader;
    HidFrontEnd applicationFront{application};
    HidFrontEnd bootloaderFront{bootloader};
    Firmware runs;
    SimTcpServer tcp;
    SimDiscoveryResponder responder;
    bool usbPlugged = false;
    QString error;
};
