/*
 * Drives one USB HID device from the service tick: while no device is open, each tick tries to
 * open one, and once one is open, each tick reads reports, drops a device whose in-flight report
 * has stayed unreleased too long, then sends at most one queued report. Outgoing messages sit as
 * reports in a ring that UsbStoreMsgInTxBuff fills and UsbWriteNextReport empties. waiting,
 * inFlightCommand and inFlightReplyExpected carry the stop-and-wait state from a write to the read
 * that releases it. Opening or losing the device starts or stops the polling and write-back ticks
 * and raises IsConnected or IsDisConnected, with the Twin choosing how the connected state is
 * told.
 */
#include "link/cUsbHidLink.h"

#include <QtDebug>

#include <hidapi.h>

#include "link/UsbScan.h"

namespace {
// Tick lengths in ms: 1 ms for the service tick while a device is open, 1000 ms between open
// attempts, and 100 and 500 ms for the polling and write-back ticks.
constexpr int FastTick = 1;
constexpr int RescanTick = 1000;
constexpr int PollTick = 100;
constexpr int SaveTick = 500;
} // namespace

// productId is kept apart from the const twin so that setPID can change the product that later
// rescans look for; no timer runs until polling is switched on.
cUsbHidLink::cUsbHidLink(const Twin& twinPoints, QObject* parent)
    : QObject(parent), twin(twinPoints), productId(twinPoints.productId)
{
    connect(&serviceTimer, &QTimer::timeout, this, &cUsbHidLink::TimeOut);
    connect(&saveTimer, &QTimer::timeout, this, &cUsbHidLink::SaveTimeOut);
    connect(&pollTimer, &QTimer::timeout, this, &cUsbHidLink::PollTimeOut);
}

// The HID library itself is released once by the owner of all links, after
// the last of them is gone.
cUsbHidLink::~cUsbHidLink()
{
    serviceTimer.stop();
    saveTimer.stop();
    pollTimer.stop();
    if (device != nullptr)
        hid_close(device);
    device = nullptr;
}

void cUsbHidLink::setPollUsbEnabled(bool enabled)
{
    pollEnabled = enabled;
    if (enabled) {
        serviceTimer.start(twin.enabledServiceInterval);
        return;
    }
    serviceTimer.stop();
    // With StopsServiceTick the polling and write-back ticks keep running, so the main window is
    // still paced while nothing is sent or read.
    if (twin.pollingOff == PollingOff::StopsAllTicks) {
        pollTimer.stop();
        saveTimer.stop();
    }
}

bool cUsbHidLink::Connected() const
{
    return twin.connectedState == ConnectedState::OwnFlag ? connectedFlag : device != nullptr;
}

bool cUsbHidLink::LinkUp() const
{
    // UsbOpened and UsbNotOpened use this to raise the connect or loss signal only on a change;
    // for PollingTimerRuns the running polling tick is the record of being up.
    return twin.connectedState == ConnectedState::OwnFlag ? connectedFlag : pollTimer.isActive();
}

int cUsbHidLink::QueuedReports() const
{
    // Adding RingSlots keeps the difference positive after wrap-around: with readIndex 98 and
    // writeIndex 3, (3 - 98 + 100) % 100 gives 5 queued reports.
    return (writeIndex - readIndex + RingSlots) % RingSlots;
}

bool cUsbHidLink::UsbStoreMsgInTxBuff(uint8_t cmd, const uint8_t* data, int size, bool waitForReply)
{
    if (size < 0)
        return false;
    if (size > MaxMessage) {
        qDebug("UsbStoreMsgInTxBuff-> %s message too long, dropped: cmd: %u, size: %d", twin.role, unsigned(cmd), size);
        return false;
    }
    if (size > 0 && data == nullptr) {
        qDebug("UsbStoreMsgInTxBuff-> %s message without data, dropped: cmd: %u, size: %d", twin.role, unsigned(cmd),
               size);
        return false;
    }
    // Equal indices mean empty, so one slot always stays free. A message that
    // does not fit whole is refused whole: half a message would be taken by the
    // device as the start of the next one.
    const int count = HidReport::PacketCount(size);
    // Example: with 97 reports queued, a 3-report message needs 100 slots, which is more than the
    // 99 usable ones, so it is refused.
    if (QueuedReports() + count > RingSlots - 1) {
        qDebug("UsbStoreMsgInTxBuff-> %s send buffer full, dropped: cmd: %u, size: %d", twin.role, unsigned(cmd), size);
        return false;
    }
    for (int k = 1; k <= count; ++k) {
        ring[writeIndex] = HidReport::Packet(cmd, data, size, k);
        // Only the last report of a message may hold its reply flag, so the earlier reports are
        // released by a plain acknowledge.
        replyExpected[writeIndex] = (k == count) && waitForReply;
        writeIndex = (writeIndex + 1) % RingSlots;
    }
    return true;
}

bool cUsbHidLink::Pending(uint8_t cmd) const
{
    if (waiting && inFlightCommand == cmd)
        return true;
    for (int i = readIndex; i != writeIndex; i = (i + 1) % RingSlots)
        if (ring[i].bytes[1 + HidReport::CommandAt] == cmd)
            return true;
    return false;
}

void cUsbHidLink::UsbDropDevice()
{
    if (device != nullptr)
        UsbDisableOnError();
}

void cUsbHidLink::TimeOut()
{
    if (device == nullptr) {
        UsbRescan();
        return;
    }
    // UsbReadReport returns 1 only while a partly reassembled message expects more reports; 0 or
    // -1 ends the loop, and -1 also means the device was dropped.
    while (UsbReadReport() == 1) { }
    // Judged after the read, so that an answer that came while the event
    // loop was held up still counts.
    if (device != nullptr && ReleaseOverdue()) {
        qWarning("UsbReleaseTimeOut-> %s device: no answer to cmd %u within %d ms, device dropped", twin.role,
                 unsigned(inFlightCommand), twin.releaseTimeoutMs);
        UsbDisableOnError();
        return;
    }
    UsbWriteNextReport();
}

bool cUsbHidLink::ReleaseOverdue() const
{
    // A timeout of 0 turns this check off, and an invalid inFlightSince (nothing written since the
    // object was built) never counts as overdue.
    return waiting && twin.releaseTimeoutMs > 0 && inFlightSince.isValid()
        && inFlightSince.elapsed() >= twin.releaseTimeoutMs;
}

void cUsbHidLink::PollTimeOut()
{
    // With Held, the ticks are swallowed while no device is open; with Emitted, they still reach
    // the main window.
    if (twin.closedTicks == ClosedTicks::Emitted || device != nullptr)
        emit PollingInterval();
}

void cUsbHidLink::SaveTimeOut()
{
    if (twin.closedTicks == ClosedTicks::Emitted || device != nullptr)
        emit SavingInterval();
}

int cUsbHidLink::UsbReadReport()
{
    if (device == nullptr)
        return -1;
    uint8_t report[HidReport::WriteSize] = {};
    const int read = hid_read(device, report, sizeof report);
    // A negative result is a read error and drops the device; the buffer is zero-filled, so a
    // short read leaves zeros after the bytes that came.
    if (read < 0) {
        UsbDisableOnError();
        return -1;
    }
    const HidReport::Step step = reassembly.Feed(report, read);
    switch (step.outcome) {
    case HidReport::Outcome::Ignored:
        return 0;
    case HidReport::Outcome::Dropped:
        qDebug("UsbReadReport-> %s report dropped, %s: cmd: %u, data count: %d, bytes read: %d, received length: %d",
               twin.role, HidReport::DropReasonText(step.reason), unsigned(step.command), step.dataCount, read,
               step.heldBefore);
        return 0;
    case HidReport::Outcome::Acknowledge:
        // When a reply was asked for, the acknowledge leaves the report in flight; only a
        // delivered message with the same command releases it.
        if (!inFlightReplyExpected)
            waiting = false;
        return 0;
    case HidReport::Outcome::Delivered:
        // A message for another command is still handed on but does not release the report in
        // flight.
        if (step.command == inFlightCommand)
            waiting = false;
        emit MsgReceived(uint(step.command), reassembly.Message(), uint(reassembly.Length()));
        return 0;
    case HidReport::Outcome::Partial:
        break;
    }
    // Only a Partial step reaches here; 1 asks TimeOut to read again within the same tick.
    return step.moreExpected ? 1 : 0;
}

int cUsbHidLink::UsbWriteNextReport()
{
    if (readIndex == writeIndex || waiting)
        return 0;
    // The slot is taken before the write; if the write fails, UsbDisableOnError clears waiting and
    // both indices, which drops every queued report.
    HidReport report = ring[readIndex];
    waiting = true;
    inFlightSince.start();
    inFlightCommand = report.Command();
    inFlightReplyExpected = replyExpected[readIndex];
    readIndex = (readIndex + 1) % RingSlots;
    if (device == nullptr)
        return -1;
    if (hid_write(device, report.bytes, sizeof report.bytes) < 0) {
        UsbDisableOnError();
        return -1;
    }
    return 0;
}

void cUsbHidLink::UsbRescan()
{
    // A device that is listed but cannot be opened (no access rights) must
    // not flood the log every tick either.
    device = UsbOpenLastListed(twin.vendorId, productId, openFailures).device;
    if (device != nullptr)
        UsbOpened();
    else
        UsbNotOpened(RescanTick);
}

void cUsbHidLink::UsbOpened()
{
    hid_set_nonblocking(device, 1);
    qDebug("UsbRescan-> %s device connected!", twin.role);
    // After a loss in PollingTimerRuns mode the polling tick is stopped, so reopening raises
    // IsConnected again; an already-up link is not announced twice.
    if (!LinkUp()) {
        connectedFlag = true;
        emit IsConnected();
    }
    // The supervision ran inside IsConnected and queued its connect sequence;
    // the first fast tick starts sending it.
    waiting = false;
    inFlightCommand = 0;
    serviceTimer.start(FastTick);
    pollTimer.start(PollTick);
    saveTimer.start(SaveTick);
}

void cUsbHidLink::UsbNotOpened(int serviceInterval)
{
    if (LinkUp()) {
        connectedFlag = false;
        emit IsDisConnected();
    }
    serviceTimer.start(serviceInterval);
    pollTimer.stop();
    saveTimer.stop();
}

void cUsbHidLink::UsbDisableOnError()
{
    if (device != nullptr)
        hid_close(device);
    device = nullptr;
    waiting = false;
    inFlightCommand = 0;
    readIndex = 0;
    writeIndex = 0;
    // Both indices are zeroed, discarding every queued report; IsDisConnected is raised here even
    // if the link was already marked down.
    if (twin.connectedState == ConnectedState::OwnFlag) {
        connectedFlag = false;
    } else {
        pollTimer.stop();
        saveTimer.stop();
    }
    qDebug("UsbDisableOnError-> %s device disconnected!", twin.role);
    emit IsDisConnected();
}
