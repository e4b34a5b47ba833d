#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include "sim/SimFault.h"
#include "sim/SimMessage.h"
#include "sim/SimRecords.h"

// A simulated Kavrin, independent of any transport. A front end (HID bus,
// TCP server) does the transport's side of the device and talks to the model
// in whole messages only:
//   model.Receive(cmd, payload, frontEnd)  for every complete message from the tool;
//   signal Outgoing(SimOutgoing) for every message the device sends: replies
//                                (at once or later, addressed to the front end
//                                the message came from) and messages it sends
//                                by itself (addressed to none: every front end).
// The model records what it received, in order, so tests assert on what the
// device got. Fault knobs are set per command with SetFault. A front end calls
// PoweredUp when the device is plugged in or reached anew; the model drops
// its volatile state there (live mode, a pending late reply).
// A fault that refuses a command answers it with the status Refused in place
// of whatever the model would have done with it.
// Subclasses answer with Answer(): the application models and the mkII
// bootloader. The first-generation bootloader speaks its own report protocol,
// not these messages, and sits on the bus by itself (Gen1BootloaderModel).
class DeviceModel : public QObject {
    Q_OBJECT

public:
    // The status a set command answers when it stores nothing.
    static constexpr uint8_t Refused = 1;

    explicit DeviceModel(QObject* parent = nullptr);

    virtual unsigned short UsbVendorId() const = 0;
    virtual unsigned short UsbProductId() const = 0;
    // The USB serial-number string the device enumerates with.
    virtual QString UsbSerial() const = 0;
    virtual QString UsbProduct() const = 0;
    QString UsbManufacturer() const { return QStringLiteral("Kavrin"); }

    // from: the front end the message came in on; what the model sends while
    // it answers goes back there only.
    void Receive(uint8_t cmd, const QByteArray& payload, const void* from = nullptr);
    virtual void PoweredUp();
    // A link of a device that stays powered went and came back: the replies
    // still on their way to it are lost with it.
    void DropRepliesTo(const void* frontEnd) { ++replyCycles[frontEnd]; }

    const QVector<SimMessage>& Received() const { return received; }
    QVector<int> ReceivedCommands() const;
    int ReceivedCount(uint8_t cmd) const;
    void ClearReceived() { received.clear(); }

    // Every reply leaves this much later, on top of any delay of its
    // command's fault: a device (or a network) that is slow in everything.
    // Messages the device sends by itself are not held back.
    void SetReplyDelay(int ms) { replyDelayMs = ms; }
    int ReplyDelay() const { return replyDelayMs; }

    void SetFault(uint8_t cmd, const SimFault& fault) { faults[cmd] = fault; }
    void ClearFault(uint8_t cmd) { faults.erase(cmd); }
    void ClearFaults() { faults.clear(); }
    // The fault that the next message with this command meets, if any.
    const SimFault* FaultFor(uint8_t cmd) const;
    // A fault on this command has messages left to spoil (it may still be
    // waiting for its turn).
    bool FaultPending(uint8_t cmd) const;
    // Its HID front end tells how many reports wait unread at the host.
    void SetHostBacklog(std::function<int()> backlog) { hostBacklog = std::move(backlog); }

signals:
    void Outgoing(const SimOutgoing& message);

protected:
    struct Reply {
        bool send = false;
        QByteArray payload;
    };
    static Reply None() { return Reply{}; }
    static Reply With(const QByteArray& payload) { return Reply{true, payload}; }
    static Reply Status(uint8_t status) { return Reply{true, QByteArray(1, char(status))}; }
    template <typename Record> static Reply WithRecord(const Record& record) { return With(RecordBytes(record)); }

    virtual Reply Answer(uint8_t cmd, const QByteArray& payload) = 0;
    // For messages the device sends by itself; they meet the faults of their command too.
    void SendUnsolicited(uint8_t cmd, const QByteArray& payload);
    // Reports waiting unread at the host; 0 without a HID front end.
    int HostBacklog() const { return hostBacklog ? hostBacklog() : 0; }

private:
    void Send(uint8_t cmd, QByteArray payload, int delayMs);

    QVector<SimMessage> received;
    std::map<uint8_t, SimFault> faults;
    std::function<int()> hostBacklog;
    int powerCycle = 0;
    int replyDelayMs = 0;
    const void* answering = nullptr; // the front end of the message being answered
    std::map<const void*, int> replyCycles;
};
