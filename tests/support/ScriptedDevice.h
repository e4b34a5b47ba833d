#pragma once

#include <functional>

#include <QByteArray>
#include <QVector>

#include "sim/DeviceModel.h"
#include "sim/SimMessage.h"

// A device model for transport tests: echoes every message unless a test
// scripts other replies. Each scripted reply meets the faults of its own
// command, like any message a model sends.
class ScriptedDevice : public DeviceModel {
public:
    std::function<QVector<SimMessage>(uint8_t, const QByteArray&)> reply;

    unsigned short UsbVendorId() const override { return 0; }
    unsigned short UsbProductId() const override { return 0; }
    QString UsbSerial() const override { return QString(); }
    QString UsbProduct() const override { return QStringLiteral("scripted device"); }

protected:
    Reply Answer(uint8_t cmd, const QByteArray& payload) override
    {
        if (!reply)
            return With(payload);
        for (const SimMessage& m : reply(cmd, payload))
            SendUnsolicited(m.cmd, m.payload);
        return None();
    }
};
