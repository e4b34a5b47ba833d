#include "link/cApplication.h"

namespace {

constexpr ushort VendorId = 0x0483;
constexpr ushort Gen2ProductId = 0x0003;
constexpr int EnabledServiceInterval = 100;

} // namespace

cApplication::cApplication(QObject* parent)
    : cUsbHidLink(Twin{VendorId, Gen2ProductId, "application", ConnectedState::PollingTimerRuns, EnabledServiceInterval,
                       PollingOff::StopsServiceTick, ClosedTicks::Held},
                  parent)
{
}
