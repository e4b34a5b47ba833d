#pragma once

#include "link/Records.h"

// What one write-back tick sends, from the working and last-sent copies, the
// valid flags and the link. Each record step is an exchange (its set command
// and, for parameters and network, the re-read); the window copies a record
// into its last-sent copy only once the link took the whole exchange, so an
// exchange refused for a full queue is planned again on the next tick.
struct WriteBackInput {
    bool updateRunning = false;
    bool clockPending = false; // a clock request is queued or in flight on the link
    bool paramValid = false;
    bool infoValid = false;
    bool netconfValid = false;
    bool networkWritable = false; // over TCP, or the second-generation USB application
    const typeParamData* param = nullptr;
    const typeParamData* paramShadow = nullptr;
    const typeInfoData* info = nullptr;
    const typeInfoData* infoShadow = nullptr;
    const typeNetconfData* netconf = nullptr;
    const typeNetconfData* netconfShadow = nullptr;
};

struct WriteBackPlan {
    bool clock = false;
    bool parameters = false;
    bool information = false;
    bool network = false;
    bool Empty() const { return !clock && !parameters && !information && !network; }
};

WriteBackPlan PlanWriteBack(const WriteBackInput& in);

// The polling tick asks for the live values only when the same request is
// not already queued or in flight: a slow device must not fill the queue.
bool PlanLivePoll(bool wanted, bool livePending);
