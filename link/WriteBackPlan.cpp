/*
 * Plans one tick. The clock is planned while no update runs and no clock request is pending. Each
 * record is planned when it is valid and its working copy differs from its last-sent copy.
 */
#include "link/WriteBackPlan.h"

WriteBackPlan PlanWriteBack(const WriteBackInput& in)
{
    WriteBackPlan plan;
    plan.clock = !in.updateRunning && !in.clockPending;
    plan.parameters = in.paramValid && in.param && in.paramShadow && !SameRecord(*in.param, *in.paramShadow);
    plan.information = in.infoValid && in.info && in.infoShadow && !SameRecord(*in.info, *in.infoShadow);
    // The network record also needs a link that can write it.
    plan.network = in.netconfValid && in.networkWritable && in.netconf && in.netconfShadow
        && !SameRecord(*in.netconf, *in.netconfShadow);
    return plan;
}

bool PlanLivePoll(bool wanted, bool livePending)
{
    return wanted && !livePending;
}
