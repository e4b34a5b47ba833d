#pragma once

#include <QByteArray>

#include "sim/SimMessage.h"

// What a model does wrong with messages of one command. Everything off by
// default; a model applies the message-level knobs, its front end the
// transport-level ones (acknowledge, delivery).
struct SimFault {
    bool noReply = false;
    // A reply lost on its way: no reply, and over HID no acknowledge of the
    // message's last packet either, so nothing releases the host's report in
    // flight (the packets before it are acknowledged, and the device takes
    // the message). With times = 1 the next message of the command is whole.
    bool lostReply = false;
    int delayMs = 0;                     // the reply leaves this much later
    int replySize = -1;                  // >= 0: the reply is cut or zero-padded to this size
    int status = -1;                     // >= 0: the first reply byte is this value (a status reply's error)
    bool refuse = false;                 // a set command stores nothing, however valid, and answers Refused
    bool noAcknowledge = false;          // HID: the packets of this command are not acknowledged
    bool replyBeforeAcknowledge = false; // HID: the reply is queued before the last packet's acknowledge
    SimDelivery delivery;
    int times = -1; // how many more messages it spoils; -1 until cleared
    // How many messages of the command the device sends untouched before the
    // fault strikes (the fifth hour block of a day, the third page of an
    // upload); until then none of the knobs applies.
    int after = 0;

    // It has messages left to spoil (it may still be waiting for its turn).
    bool Pending() const { return times != 0; }
    // Called once for each message of the command: true when this one is
    // spoilt (and counted), false while it waits for its turn or is spent.
    bool Strikes()
    {
        if (times == 0)
            return false;
        if (after > 0) {
            --after;
            return false;
        }
        if (times > 0)
            --times;
        return true;
    }
    // The reply cut or zero-padded to replySize and its first byte set to
    // status, as far as those knobs are on.
    void SpoilPayload(QByteArray& payload) const
    {
        if (replySize >= 0) {
            const int had = payload.size();
            payload.resize(replySize);
            if (replySize > had)
                payload.replace(had, replySize - had, QByteArray(replySize - had, '\0'));
        }
        if (status >= 0) {
            if (payload.isEmpty())
                payload.append('\0');
            payload[0] = char(status);
        }
    }
};
