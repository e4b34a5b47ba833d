#pragma once

#include "sim/SimMessage.h"

// What a model does wrong with messages of one command. Everything off by
// default; a model applies the message-level knobs, its front end the
// transport-level ones (acknowledge, delivery).
struct SimFault {
    bool noReply = false;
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
};
