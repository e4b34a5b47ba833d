#include "sim/Gen1Device.h"

#include <cstring>

#include <QTimer>

Gen1Device::Gen1Device(QObject* parent) : QObject(parent)
{
    // Queued: the request arrives while the front end is still handling the
    // report that carried it.
    connect(&application, &Gen1ApplicationModel::BootloaderRequested, this, &Gen1Device::StartBootloader,
            Qt::QueuedConnection);
    connect(&bootloader, &Gen1BootloaderModel::ApplicationStarted, this, &Gen1Device::StartApplication,
            Qt::QueuedConnection);
}

void Gen1Device::Plug()
{
    applicationFront.Plug();
}

void Gen1Device::Unplug()
{
    applicationFront.Unplug();
    bootloader.Unplug();
}

void Gen1Device::StartBootloader()
{
    applicationFront.Unplug();
    ++intoBootloader;
    QTimer::singleShot(restartMs, this, [this] { bootloader.Plug(); });
}

void Gen1Device::StartApplication()
{
    // The application now is whatever the flash holds: its block says which.
    const QByteArray block = bootloader.Flash().right(int(sizeof application.applicationInfo));
    std::memcpy(&application.applicationInfo, block.constData(), sizeof application.applicationInfo);
    ++intoApplication;
    QTimer::singleShot(restartMs, this, [this] {
        applicationFront.Plug();
        emit ApplicationRunning();
    });
}
