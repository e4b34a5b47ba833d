#include "link/cApplication.h"

namespace {

constexpr ushort VendorId = 0x0483;
constexpr ushort Gen2ProductId = 0x0003;
constexpr int EnabledServiceInterval = 100;
// A device that took a message and never answers it is dropped and opened
// again, so the link comes back instead of showing a dead device connected.
constexpr int ReleaseTimeoutMs = 5000;

} // namespace

cApplication::cApplication(QObject* parent)
    : cUsbHidLink(Twin{VendorId, Gen2ProductId, "application", ConnectedState::PollingTimerRuns, EnabledServiceInterval,
                       PollingOff::StopsServiceTick, ClosedTicks::Held, ReleaseTimeoutMs},
                  parent)
{
}
