/*
 * Records every incoming message and has a subclass answer it, unless a fault that refuses is due;
 * replies and unsolicited messages then pass through their command's fault before Outgoing is
 * emitted. A message with a delay is held by a single-shot timer. It is dropped if PoweredUp or
 * DropRepliesTo ran before the timer fired.
 */
#include "sim/DeviceModel.h"

#include <QTimer>

DeviceModel::DeviceModel(QObject* parent) : QObject(parent)
{
}

QVector<int> DeviceModel::ReceivedCommands() const
{
    QVector<int> cmds;
    for (const SimMessage& m : received)
        cmds.append(m.cmd);
    return cmds;
}

int DeviceModel::ReceivedCount(uint8_t cmd) const
{
    int n = 0;
    for (const SimMessage& m : received)
        n += m.cmd == cmd ? 1 : 0;
    return n;
}

const SimFault* DeviceModel::FaultFor(uint8_t cmd) const
{
    const auto it = faults.find(cmd);
    // A fault still waiting for its turn (after > 0), or one with nothing left to spoil, yields
    // null, so only a fault due now is returned.
    return it == faults.end() || !it->second.Pending() || it->second.after > 0 ? nullptr : &it->second;
}

bool DeviceModel::FaultPending(uint8_t cmd) const
{
    const auto it = faults.find(cmd);
    return it != faults.end() && it->second.Pending();
}

void DeviceModel::PoweredUp()
{
    ++powerCycle;
}

void DeviceModel::Receive(uint8_t cmd, const QByteArray& payload, const void* from)
{
    received.append(SimMessage{cmd, payload});
    // Saved and restored so that a Receive nested inside an answer leaves the outer message's
    // front end in place. Anything sent while answering, SendUnsolicited included, is addressed to
    // from.
    const void* outer = answering;
    answering = from;
    const SimFault* fault = FaultFor(cmd);
    // A refusal skips Answer entirely, so the model changes no state for the refused command.
    const Reply reply = fault != nullptr && fault->refuse ? Status(Refused) : Answer(cmd, payload);
    if (reply.send)
        Send(cmd, reply.payload, replyDelayMs);
    answering = outer;
}

void DeviceModel::SendUnsolicited(uint8_t cmd, const QByteArray& payload)
{
    Send(cmd, payload, 0);
}

void DeviceModel::Send(uint8_t cmd, QByteArray payload, int delayMs)
{
    SimDelivery delivery;
    const auto it = faults.find(cmd);
    if (it != faults.end() && it->second.Strikes()) {
        const SimFault& f = it->second;
        // Either kind of lost reply drops the message before anything is emitted or queued.
        if (f.noReply || f.lostReply)
            return;
        f.SpoilPayload(payload);
        delivery = f.delivery;
        delayMs += f.delayMs;
    }
    SimOutgoing out{SimMessage{cmd, payload}, delivery, answering};
    if (delayMs <= 0) {
        emit Outgoing(out);
        return;
    }
    // Both counters are snapshotted here. If the device powers up or this link is dropped before
    // the timer fires, they differ and the message is lost.
    const int cycle = powerCycle;
    const int linkCycle = replyCycles[out.to];
    QTimer::singleShot(delayMs, this, [this, out, cycle, linkCycle] {
        if (cycle == powerCycle && linkCycle == replyCycles[out.to])
            emit Outgoing(out);
    });
}
