#pragma once

#include <cstdint>

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "sim/SimHidBus.h"
#include "sim/SimMessage.h"

class DeviceModel;

// The device's side of the HID report protocol for one model on the
// simulated bus: reassembles the tool's reports into messages for the model,
// acknowledges every packet with a bare acknowledge (before the reply, or
// after it when a fault asks), and cuts the model's messages into input
// reports. It spells the report's bytes out itself rather than share the
// tool's codec, so the two cannot agree on a misreading. Whatever in the tool's reports breaks the
// protocol (numbering, counts, padding, lengths) is noted in ProtocolErrors,
// so tests can demand that the device never saw a malformed report.
class HidFrontEnd : public QObject, public SimHidSink {
    Q_OBJECT

public:
    // Identity from the model: its vendor and product id, serial string,
    // product and manufacturer, and the path /dev/hidraw<n>.
    explicit HidFrontEnd(DeviceModel& model, QObject* parent = nullptr);
    HidFrontEnd(DeviceModel& model, const SimHidDeviceInfo& info, QObject* parent = nullptr);
    ~HidFrontEnd() override;

    // Plugging in powers the model up; unplugging takes the device off the bus.
    void Plug();
    void Unplug();
    bool Plugged() const;
    // Off for a device that runs on power of its own and is reached over
    // another link too: plugging the cable in then restarts nothing.
    void SetPowersUpModel(bool on) { powersUpModel = on; }
    int BusId() const { return busId; }
    SimHidDeviceInfo& Info() { return info; }

    QStringList ProtocolErrors() const { return errors; }
    int AcknowledgesSent() const { return acknowledges; }
    int ReportsSent() const { return reportsSent; }

    void HostWrote(int deviceId, const uint8_t* data, size_t length) override;

    // One report as read: marker, command, packet byte, data count, data.
    static QByteArray Report(uint8_t cmd, uint8_t packetByte, const QByteArray& data);
    static QVector<QByteArray> Reports(uint8_t cmd, const QByteArray& payload);

private:
    void PushAcknowledge(uint8_t cmd);
    void Deliver(const SimOutgoing& out);
    void PutOut(QVector<QByteArray> reports, const SimDelivery& delivery);
    void PushLater(QVector<QByteArray> reports, int gapMs, bool cutAtEnd);
    void Error(const QString& text);

    DeviceModel& model;
    SimHidDeviceInfo info;
    int busId = -1;
    bool powersUpModel = true;
    int plugCycle = 0;
    QByteArray assembling;
    int assemblingCmd = -1;
    int nextPacket = 1;
    int packetCount = 0;
    QVector<QByteArray> held;
    QStringList errors;
    int acknowledges = 0;
    int reportsSent = 0;
};
