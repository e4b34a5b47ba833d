#include "sim/net/Gen2DualLinkDevice.h"

Gen2DualLinkDevice::Gen2DualLinkDevice(Firmware firmware, const SimNetDevice::Identity& identity, QObject* parent)
    : QObject(parent), runs(firmware), tcp(firmware == Firmware::Application ? static_cast<DeviceModel&>(application)
                                                                             : static_cast<DeviceModel&>(bootloader))
{
    application.deviceSerial = identity.serial;
    application.usbSerial = SimNetDevice::UsbSerial(identity);
    bootloader.usbSerial = application.usbSerial;
    applicationFront.Info().serial = application.usbSerial;
    bootloaderFront.Info().serial = bootloader.usbSerial;
    SimNetDevice::StampIdentity(application, identity);
    if (runs == Firmware::Bootloader)
        bootloader.TakeOver(application);
    applicationFront.SetPowersUpModel(false);
    bootloaderFront.SetPowersUpModel(false);
    tcp.SetPowersUpModel(false);
    responder.SetReply(identity.mac, identity.name);
    // Queued: the model is still answering the command that restarts it.
    connect(&application, &Gen2ApplicationModel::BootloaderRequested, this, &Gen2DualLinkDevice::StartBootloader,
            Qt::QueuedConnection);
    connect(&bootloader, &Gen2BootloaderModel::Restarting, this, &Gen2DualLinkDevice::StartApplication,
            Qt::QueuedConnection);
    Model().PoweredUp();
}

DeviceModel& Gen2DualLinkDevice::Model()
{
    return runs == Firmware::Application ? static_cast<DeviceModel&>(application)
                                         : static_cast<DeviceModel&>(bootloader);
}

HidFrontEnd& Gen2DualLinkDevice::UsbFrontEnd()
{
    return runs == Firmware::Application ? applicationFront : bootloaderFront;
}

void Gen2DualLinkDevice::PlugUsb()
{
    usbPlugged = true;
    UsbFrontEnd().Plug();
}

void Gen2DualLinkDevice::UnplugUsb()
{
    usbPlugged = false;
    UsbFrontEnd().Unplug();
}

bool Gen2DualLinkDevice::StartNetwork(const QHostAddress& address, quint16 tcpPort, quint16 udpPort)
{
    if (!tcp.Listen(address, tcpPort)) {
        error = QStringLiteral("cannot serve TCP on %1 port %2: %3")
                    .arg(address.toString())
                    .arg(tcpPort)
                    .arg(tcp.ErrorString());
        return false;
    }
    if (!responder.Listen(address, udpPort)) {
        error = responder.ErrorString();
        return false;
    }
    // Both firmwares answer with the board's network record.
    SimNetDevice::StampAddress(application, address, tcp.ServerPort());
    SimNetDevice::StampAddress(bootloader, address, tcp.ServerPort());
    error.clear();
    return true;
}

void Gen2DualLinkDevice::StartBootloader()
{
    if (runs != Firmware::Application)
        return;
    applicationFront.Unplug();
    bootloader.TakeOver(application);
    runs = Firmware::Bootloader;
    bootloader.PoweredUp();
    tcp.SetModel(bootloader);
    if (usbPlugged)
        bootloaderFront.Plug();
}

void Gen2DualLinkDevice::StartApplication()
{
    if (runs != Firmware::Bootloader)
        return;
    bootloaderFront.Unplug();
    application.TakeOver(bootloader);
    runs = Firmware::Application;
    application.PoweredUp();
    tcp.SetModel(application);
    if (usbPlugged)
        applicationFront.Plug();
}
