/*
 * Turns the tool's 65-byte output reports into whole messages for one DeviceModel, and the model's
 * messages into 64-byte input reports on SimHidBus. HostWrote checks each report and acknowledges
 * it, either at once or after the model's reply through a scope guard. It gathers packets 1..count
 * of one command before calling Receive. Deliver takes the model's Outgoing messages and splits
 * them into reports. PutOut and PushLater queue those reports, optionally holding, truncating or
 * spacing them with timers. Each Plug and Unplug bumps plugCycle, so timers left from an earlier
 * connection stop.
 */
#include "sim/HidFrontEnd.h"

#include <QTimer>

#include "sim/DeviceModel.h"

namespace {

// Shared by all front ends built from a model, so each gets its own path: /dev/hidraw0,
// /dev/hidraw1, and so on.
int nextHidraw = 0;

// The report as the device sends it and as it reads one from the tool past
// the report number: marker 0x02, command, packet byte (number in the low
// nibble, count in the high; 0x00 a bare acknowledge), data count, 60 data
// bytes.
constexpr int ReportSize = 64;
// The report number byte, which must be 0, followed by the 64 report bytes.
constexpr int WrittenSize = 65;
constexpr uint8_t Marker = 0x02;
constexpr uint8_t Acknowledge = 0x00;
constexpr int MarkerByte = 0;
constexpr int CommandByte = 1;
constexpr int PacketByteAt = 2;
constexpr int CountByte = 3;
constexpr int DataBytes = 4;
constexpr int DataPerReport = 60;

} // namespace

HidFrontEnd::HidFrontEnd(DeviceModel& deviceModel, QObject* parent) : QObject(parent), model(deviceModel)
{
    info.vendorId = model.UsbVendorId();
    info.productId = model.UsbProductId();
    info.path = "/dev/hidraw" + QByteArray::number(nextHidraw++);
    info.serial = model.UsbSerial();
    info.manufacturer = model.UsbManufacturer();
    info.product = model.UsbProduct();
    connect(&model, &DeviceModel::Outgoing, this, &HidFrontEnd::Deliver);
    // The model sees as backlog the input reports the tool has not read yet, 0 while off the bus.
    model.SetHostBacklog([this] { return Plugged() ? SimHidBus::Instance().PendingInput(busId) : 0; });
}

HidFrontEnd::HidFrontEnd(DeviceModel& deviceModel, const SimHidDeviceInfo& deviceInfo, QObject* parent)
    : QObject(parent), model(deviceModel), info(deviceInfo)
{
    connect(&model, &DeviceModel::Outgoing, this, &HidFrontEnd::Deliver);
    model.SetHostBacklog([this] { return Plugged() ? SimHidBus::Instance().PendingInput(busId) : 0; });
}

HidFrontEnd::~HidFrontEnd()
{
    // The backlog lambda captures this, so it is cleared before the front end goes away.
    model.SetHostBacklog({});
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
    if (powersUpModel)
        model.PoweredUp();
    else
        model.DropRepliesTo(this);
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
    QByteArray r(ReportSize, '\0');
    r[MarkerByte] = char(Marker);
    r[CommandByte] = char(cmd);
    r[PacketByteAt] = char(packetByte);
    r[CountByte] = char(data.size());
    r.replace(DataBytes, data.size(), data);
    return r;
}

QVector<QByteArray> HidFrontEnd::Reports(uint8_t cmd, const QByteArray& payload)
{
    QVector<QByteArray> out;
    // The empty message still goes as one report.
    const int count = payload.isEmpty() ? 1 : (payload.size() + DataPerReport - 1) / DataPerReport;
    for (int k = 1; k <= count; ++k)
        out.append(Report(cmd, uint8_t((count << 4) | k), payload.mid((k - 1) * DataPerReport, DataPerReport)));
    return out;
}

void HidFrontEnd::Error(const QString& text)
{
    errors.append(text);
}

void HidFrontEnd::HostWrote(int, const uint8_t* data, size_t length)
{
    // Only exactly 65 bytes are taken; anything else is noted and gets no acknowledge.
    if (length != size_t(WrittenSize)) {
        Error(QStringLiteral("report of %1 bytes written").arg(length));
        return;
    }
    const uint8_t* r = data + 1; // past the report number
    if (data[0] != 0 || r[MarkerByte] != Marker) {
        Error(QStringLiteral("report without report number 0 and marker"));
        return;
    }
    const uint8_t cmd = r[CommandByte];
    const uint8_t packetByte = r[PacketByteAt];
    const int number = packetByte & 0x0F;
    const int count = packetByte >> 4;
    const int dataCount = r[CountByte];

    const SimFault* fault = model.FaultFor(cmd);
    // The model spends a lost reply's turn once the whole message is in.
    const bool lastPacket = count > 0 && number == count;
    // The acknowledge is withheld under noAcknowledge, or under lostReply on the last packet. For
    // example, a three-packet message with lostReply gets acknowledges for packets 1 and 2 only.
    const bool acknowledge = fault == nullptr || !(fault->noAcknowledge || (fault->lostReply && lastPacket));
    // Behind the reply when the fault says so: the guard pushes it once the
    // model has answered, whichever way this report ends.
    struct LateAcknowledge {
        HidFrontEnd* frontEnd;
        uint8_t cmd;
        bool due;
        // Runs on every return below, including the error returns, so a late acknowledge still
        // follows Receive and the model's reply.
        ~LateAcknowledge()
        {
            if (due)
                frontEnd->PushAcknowledge(cmd);
        }
    } late{this, cmd, acknowledge && fault != nullptr && fault->replyBeforeAcknowledge};
    if (acknowledge && !late.due)
        PushAcknowledge(cmd);

    // The acknowledge has already been sent when an oversized count is rejected here.
    if (dataCount > DataPerReport) {
        Error(QStringLiteral("cmd %1: data count %2").arg(cmd).arg(dataCount));
        return;
    }
    for (int i = DataBytes + dataCount; i < ReportSize; ++i) {
        if (r[i] != 0) {
            Error(QStringLiteral("cmd %1: padding byte %2 not zero").arg(cmd).arg(i));
            // Only the first nonzero padding byte is noted, and the report is still used.
            break;
        }
    }
    // Packet 1 always restarts assembly, discarding any unfinished message after noting it.
    if (number == 1) {
        if (assemblingCmd >= 0)
            Error(QStringLiteral("cmd %1 started before cmd %2 was complete").arg(cmd).arg(assemblingCmd));
        assembling.clear();
        assemblingCmd = cmd;
        packetCount = count;
        nextPacket = 1;
    }
    // Any mismatch drops the message by clearing assemblingCmd, so later packets of it fail too
    // until a new packet 1 arrives. For example, 0x32 with no 0x31 before it fails because
    // assemblingCmd is -1.
    if (count == 0 || number != nextPacket || count != packetCount || cmd != assemblingCmd) {
        Error(QStringLiteral("cmd %1: packet byte 0x%2 out of sequence")
                  .arg(cmd)
                  .arg(packetByte, 2, 16, QLatin1Char('0')));
        assemblingCmd = -1;
        return;
    }
    // A short middle packet is only noted; its bytes are still appended.
    if (number < count && dataCount != DataPerReport)
        Error(
            QStringLiteral("cmd %1: packet %2 of %3 carries %4 bytes").arg(cmd).arg(number).arg(count).arg(dataCount));
    assembling.append(reinterpret_cast<const char*>(r + DataBytes), dataCount);
    ++nextPacket;
    if (number < count)
        return;
    assemblingCmd = -1;
    const QByteArray payload = assembling;
    assembling.clear();
    // Passing this as the sender lets replies come back here through out.to in Deliver.
    model.Receive(cmd, payload, this);
}

void HidFrontEnd::PushAcknowledge(uint8_t cmd)
{
    // Unplugged, nothing is pushed and nothing is counted.
    if (!Plugged())
        return;
    ++acknowledges;
    SimHidBus::Instance().PushInput(busId, Report(cmd, Acknowledge, QByteArray()));
}

void HidFrontEnd::Deliver(const SimOutgoing& out)
{
    // An answer to what came over another link does not come out here.
    if (!Plugged() || (out.to != nullptr && out.to != this))
        return;
    QVector<QByteArray> reports = Reports(out.message.cmd, out.message.payload);
    // Held reports wait for the next message and go out directly in front of its reports, as one
    // run.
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
    // cutAfter n keeps the first n reports and marks the link to drop; a value at or beyond the
    // report count cuts nothing.
    if (delivery.cutAfter >= 0 && delivery.cutAfter < reports.size()) {
        reports.resize(delivery.cutAfter);
        cut = true;
    }
    // A gap of 0 or more sends the reports one at a time through timers instead of all at once.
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
    // The first report goes at once, and each further one follows gapMs later.
    bus.PushInput(busId, reports.takeFirst());
    ++reportsSent;
    if (reports.isEmpty()) {
        if (cutAtEnd)
            bus.DetachAfterReads(busId, bus.PendingInput(busId));
        return;
    }
    // The captured cycle stops the remaining reports if the device was unplugged or replugged in
    // the meantime.
    const int cycle = plugCycle;
    QTimer::singleShot(gapMs, this, [this, reports, gapMs, cutAtEnd, cycle] {
        if (cycle == plugCycle && Plugged())
            PushLater(reports, gapMs, cutAtEnd);
    });
}
