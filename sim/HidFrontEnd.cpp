#include "sim/HidFrontEnd.h"

#include <QTimer>

#include "link/HidReport.h"
#include "sim/DeviceModel.h"

namespace {
int nextHidraw = 0;
}

HidFrontEnd::HidFrontEnd(DeviceModel& deviceModel, QObject* parent) : QObject(parent), model(deviceModel)
{
    info.vendorId = model.UsbVendorId();
    info.productId = model.UsbProductId();
    info.path = "/dev/hidraw" + QByteArray::number(nextHidraw++);
    info.serial = model.UsbSerial();
    info.manufacturer = model.UsbManufacturer();
    info.product = model.UsbProduct();
    connect(&model, &DeviceModel::Outgoing, this, &HidFrontEnd::Deliver);
}

HidFrontEnd::HidFrontEnd(DeviceModel& deviceModel, const SimHidDeviceInfo& deviceInfo, QObject* parent)
    : QObject(parent), model(deviceModel), info(deviceInfo)
{
    connect(&model, &DeviceModel::Outgoing, this, &HidFrontEnd::Deliver);
}

HidFrontEnd::~HidFrontEnd()
{
    Unplug();
}

void HidFrontEnd::Plug()
{
    if (Plugged())
        return;
    ++plugCycle;
    assembling.clear();
    assemblingCmd = -1;
    nextPacket = 1;
    held.clear();
    model.PoweredUp();
    busId = SimHidBus::Instance().Attach(info, this);
}

void HidFrontEnd::Unplug()
{
    if (busId >= 0)
        SimHidBus::Instance().Detach(busId);
    ++plugCycle;
}

bool HidFrontEnd::Plugged() const
{
    return busId >= 0 && SimHidBus::Instance().Attached(busId);
}

QByteArray HidFrontEnd::Report(uint8_t cmd, uint8_t packetByte, const QByteArray& data)
{
    QByteArray r(HidReport::ReadSize, '\0');
    r[HidReport::MarkerAt] = char(HidReport::Marker);
    r[HidReport::CommandAt] = char(cmd);
    r[HidReport::PacketByteAt] = char(packetByte);
    r[HidReport::DataCountAt] = char(data.size());
    r.replace(HidReport::DataAt, data.size(), data);
    return r;
}

QVector<QByteArray> HidFrontEnd::Reports(uint8_t cmd, const QByteArray& payload)
{
    QVector<QByteArray> out;
    const int count = HidReport::PacketCount(payload.size());
    for (int k = 1; k <= count; ++k)
        out.append(Report(cmd, HidReport::PacketByte(k, count),
                          payload.mid((k - 1) * HidReport::MaxData, HidReport::MaxData)));
    return out;
}

void HidFrontEnd::Error(const QString& text)
{
    errors.append(text);
}

void HidFrontEnd::HostWrote(int, const uint8_t* data, size_t length)
{
    if (length != size_t(HidReport::WriteSize)) {
        Error(QStringLiteral("report of %1 bytes written").arg(length));
        return;
    }
    const uint8_t* r = data + 1; // past the report number
    if (data[0] != 0 || r[HidReport::MarkerAt] != HidReport::Marker) {
        Error(QStringLiteral("report without report number 0 and marker"));
        return;
    }
    const uint8_t cmd = r[HidReport::CommandAt];
    const uint8_t packetByte = r[HidReport::PacketByteAt];
    const int number = packetByte & 0x0F;
    const int count = packetByte >> 4;
    const int dataCount = r[HidReport::DataCountAt];

    const SimFault* fault = model.FaultFor(cmd);
    if (fault == nullptr || !fault->noAcknowledge) {
        ++acknowledges;
        SimHidBus::Instance().PushInput(busId, Report(cmd, HidReport::BareAcknowledge, QByteArray()));
    }

    if (dataCount > HidReport::MaxData) {
        Error(QStringLiteral("cmd %1: data count %2").arg(cmd).arg(dataCount));
        return;
    }
    for (int i = HidReport::DataAt + dataCount; i < HidReport::ReadSize; ++i) {
        if (r[i] != 0) {
            Error(QStringLiteral("cmd %1: padding byte %2 not zero").arg(cmd).arg(i));
            break;
        }
    }
    if (number == 1) {
        if (assemblingCmd >= 0)
            Error(QStringLiteral("cmd %1 started before cmd %2 was complete").arg(cmd).arg(assemblingCmd));
        assembling.clear();
        assemblingCmd = cmd;
        packetCount = count;
        nextPacket = 1;
    }
    if (count == 0 || number != nextPacket || count != packetCount || cmd != assemblingCmd) {
        Error(QStringLiteral("cmd %1: packet byte 0x%2 out of sequence")
                  .arg(cmd)
                  .arg(packetByte, 2, 16, QLatin1Char('0')));
        assemblingCmd = -1;
        return;
    }
    if (number < count && dataCount != HidReport::MaxData)
        Error(
            QStringLiteral("cmd %1: packet %2 of %3 carries %4 bytes").arg(cmd).arg(number).arg(count).arg(dataCount));
    assembling.append(reinterpret_cast<const char*>(r + HidReport::DataAt), dataCount);
    ++nextPacket;
    if (number < count)
        return;
    assemblingCmd = -1;
    const QByteArray payload = assembling;
    assembling.clear();
    model.Receive(cmd, payload);
}

void HidFrontEnd::Deliver(const SimOutgoing& out)
{
    if (!Plugged())
        return;
    QVector<QByteArray> reports = Reports(out.message.cmd, out.message.payload);
    if (out.delivery.joinWithNext) {
        held += reports;
        return;
    }
    reports = held + reports;
    held.clear();
    PutOut(reports, out.delivery);
}

void HidFrontEnd::PutOut(QVector<QByteArray> reports, const SimDelivery& delivery)
{
    bool cut = false;
    if (delivery.cutAfter >= 0 && delivery.cutAfter < reports.size()) {
        reports.resize(delivery.cutAfter);
        cut = true;
    }
    if (delivery.pieceGapMs >= 0 && !reports.isEmpty()) {
        PushLater(reports, delivery.pieceGapMs, cut);
        return;
    }
    SimHidBus& bus = SimHidBus::Instance();
    for (const QByteArray& r : reports) {
        bus.PushInput(busId, r);
        ++reportsSent;
    }
    if (cut)
        bus.DetachAfterReads(busId, bus.PendingInput(busId));
}

void HidFrontEnd::PushLater(QVector<QByteArray> reports, int gapMs, bool cutAtEnd)
{
    SimHidBus& bus = SimHidBus::Instance();
    bus.PushInput(busId, reports.takeFirst());
    ++reportsSent;
    if (reports.isEmpty()) {
        if (cutAtEnd)
            bus.DetachAfterReads(busId, bus.PendingInput(busId));
        return;
    }
    const int cycle = plugCycle;
    QTimer::singleShot(gapMs, this, [this, reports, gapMs, cutAtEnd, cycle] {
        if (cycle == plugCycle && Plugged())
            PushLater(reports, gapMs, cutAtEnd);
    });
}
