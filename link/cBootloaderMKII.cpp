#include "link/cBootloaderMKII.h"

namespace {

constexpr ushort VendorId = 0x16D0;
constexpr ushort ProductId = 0x0E9B;
constexpr int EnabledServiceInterval = 1000;
// The update engines have no time-out of their own; the link waits with them.
constexpr int NoReleaseTimeout = 0;

} // namespace

cBootloaderMKII::cBootloaderMKII(QObject* parent)
    : cUsbHidLink(Twin{VendorId, ProductId, "bootloader", ConnectedState::OwnFlag, EnabledServiceInterval,
                       PollingOff::StopsAllTicks, ClosedTicks::Emitted, NoReleaseTimeout},
                  parent)
{
}
