/*
 * Holds both firmwares of one mkII and decides which of them is on the simulated bus. The
 * application's BootloaderRequested signal and the bootloader's Restarting signal call
 * StartBootloader and StartApplication through queued connections. Each of these takes the running
 * front end off the bus and passes state to the other model with TakeOver. It then flips runs and
 * plugs the other front end in only while the cable is plugged. Model and FrontEnd always follow
 * runs.
 */
#include "sim/Gen2UsbDevice.h"

Gen2UsbDevice::Gen2UsbDevice(Firmware firmware, QObject* parent) : Gen2UsbDevice(firmware, Power::Bus, parent)
{
}

Gen2UsbDevice::Gen2UsbDevice(Firmware firmware, Power source, QObject* parent)
    : QObject(parent), runs(firmware), power(source)
{
    // Queued: the model is still answering the command that restarts it, on
    // the front end that is about to leave the bus.
    connect(&application, &Gen2ApplicationModel::BootloaderRequested, this, &Gen2UsbDevice::StartBootloader,
            Qt::QueuedConnection);
    connect(&bootloader, &Gen2BootloaderModel::Restarting, this, &Gen2UsbDevice::StartApplication,
            Qt::QueuedConnection);
    // Starting in the bootloader, it takes over the board and application image as if command 7
    // had restarted it.
    if (runs == Firmware::Bootloader)
        bootloader.TakeOver(application);
    // With bus power, plugging a front end powers its model up; with own power, plugging only
    // drops replies still owed to that front end.
    applicationFront.SetPowersUpModel(power == Power::Bus);
    bootloaderFront.SetPowersUpModel(power == Power::Bus);
}

DeviceModel& Gen2UsbDevice::Model()
{
    return runs == Firmware::Application ? static_cast<DeviceModel&>(application)
                                         : static_cast<DeviceModel&>(bootloader);
}

HidFrontEnd& Gen2UsbDevice::FrontEnd()
{
    return runs == Firmware::Application ? applicationFront : bootloaderFront;
}

void Gen2UsbDevice::Plug()
{
    plugged = true;
    FrontEnd().Plug();
}

void Gen2UsbDevice::Unplug()
{
    plugged = false;
    FrontEnd().Unplug();
}

void Gen2UsbDevice::StartBootloader()
{
    // Ignored if the other firmware already runs, as with a second queued request, or if a
    // bus-powered device has no cable and so is off.
    if (runs != Firmware::Application || (power == Power::Bus && !plugged))
        return;
    applicationFront.Unplug();
    bootloader.TakeOver(application);
    runs = Firmware::Bootloader;
    // No plug will power the model up on own power, so the restart does it here.
    if (power == Power::Own)
        bootloader.PoweredUp();
    emit Restarted();
    if (plugged)
        bootloaderFront.Plug();
}

void Gen2UsbDevice::StartApplication()
{
    if (runs != Firmware::Bootloader || (power == Power::Bus && !plugged))
        return;
    bootloaderFront.Unplug();
    application.TakeOver(bootloader);
    runs = Firmware::Application;
    if (power == Power::Own)
        application.PoweredUp();
    emit Restarted();
    if (plugged)
        applicationFront.Plug();
}
