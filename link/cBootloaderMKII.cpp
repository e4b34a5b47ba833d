#include "link/cBootloaderMKII.h"

namespace {

constexpr ushort VendorId = 0x16D0;
constexpr ushort ProductId = 0x0E9B;
constexpr int EnabledServiceInterval = 1000;
// A report in flight that nothing releases within this long drops the device
// as a failed read does, and the rescan opens it again: a bootloader that
// stopped answering ends the update that waits for it, and the user can
// start anew. Three times the TCP link's bound, which the bootloader's
// answers already meet over the network.
constexpr int ReleaseTimeoutMs = 15000;

} // namespace

cBootloaderMKII::cBootloaderMKII(QObject* parent)
    : cUsbHidLink(Twin{VendorId, ProductId, "bootloader", ConnectedState::OwnFlag, EnabledServiceInterval,
                       PollingOff::StopsAllTicks, ClosedTicks::Emitted, ReleaseTimeoutMs},
                  parent)
{
}
