#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "link/HidReport.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"

// A device on the simulated bus with nothing behind it: the test plays the
// device, reading what the tool wrote and pushing the reports it answers with.
struct UsbTestDevice {
    explicit UsbTestDevice(unsigned short vendorId = 0x0483, unsigned short productId = 0x0003,
                           const QString& serial = QStringLiteral("KM-TEST-1"))
    {
        SimHidDeviceInfo info;
        info.vendorId = vendorId;
        info.productId = productId;
        info.path = "/dev/hidraw-test";
        info.serial = serial;
        info.manufacturer = QStringLiteral("Kavrin");
        info.product = QStringLiteral("Test device");
        id = SimHidBus::Instance().Attach(info);
    }
    ~UsbTestDevice() { SimHidBus::Instance().Detach(id); }
    UsbTestDevice(const UsbTestDevice&) = delete;
    UsbTestDevice& operator=(const UsbTestDevice&) = delete;

    QVector<QByteArray> Written() const { return SimHidBus::Instance().Written(id); }
    void Send(const QByteArray& report) const { SimHidBus::Instance().PushInput(id, report); }
    void Send(uint8_t cmd, uint8_t packetByte, const QByteArray& data) const
    {
        Send(HidFrontEnd::Report(cmd, packetByte, data));
    }
    void Acknowledge(uint8_t cmd) const { Send(cmd, HidReport::BareAcknowledge, QByteArray()); }

    int id = -1;
};
