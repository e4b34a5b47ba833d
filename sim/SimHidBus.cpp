/*
 * Keeps one process-wide bus whose devices live in a map keyed by ids that only grow, so iteration
 * order is plug-in order. The hidapi entry points (Enumerate, Open, Read, Write, Close) look a
 * device up by id, update its per-device counters, input queue and written log, and consume its
 * fault countdowns. Unplugging marks a device not attached instead of erasing it, so a handle
 * still open on it keeps failing with -1. Reset erases only devices with no open handle. A write
 * is recorded before the sink sees it, so input the sink pushes is already queued when Write
 * returns.
 */
#include "sim/SimHidBus.h"

#include <cstring>

namespace {

// A countdown of further steps until one fails; -1 when none is to fail.
bool StepFails(int& countdown, QString* error)
{
    // A countdown of N lets N calls pass and fails the next one. Post-decrementing from 0 leaves
    // -1, so it fails only once. Example: FailRead(id, 2) lets reads 1 and 2 pass (2, then 1, then
    // 0); the third read fails and sets it to -1; later reads pass.
    if (countdown < 0)
        return false;
    if (countdown-- > 0)
        return false;
    *error = QStringLiteral("Input/output error");
    return true;
}

} // namespace

SimHidBus& SimHidBus::Instance()
{
    // A function-local static, built on first use and shared by every caller.
    static SimHidBus bus;
    return bus;
}

SimHidBus::Device* SimHidBus::Find(int id)
{
    const auto it = devices.find(id);
    return it == devices.end() ? nullptr : &it->second;
}

const SimHidBus::Device* SimHidBus::Find(int id) const
{
    const auto it = devices.find(id);
    return it == devices.end() ? nullptr : &it->second;
}

int SimHidBus::Attach(const SimHidDeviceInfo& info, SimHidSink* sink)
{
    // nextId is never lowered, not even by Reset, so an id is never reused. A handle left on an
    // unplugged device can therefore never reach a device plugged in later.
    const int id = nextId++;
    Device& d = devices[id];
    d.info = info;
    d.sink = sink;
    return id;
}

void SimHidBus::Detach(int id)
{
    Device* d = Find(id);
    if (d == nullptr)
        return;
    // The entry stays in the map, so Find still succeeds for open handles while Read and Write
    // return -1, and Enumerate and Open skip it.
    d->attached = false;
    d->sink = nullptr;
    d->input.clear();
}

bool SimHidBus::Attached(int id) const
{
    const Device* d = Find(id);
    return d != nullptr && d->attached;
}

void SimHidBus::PushInput(int id, const QByteArray& report)
{
    Device* d = Find(id);
    // A report is dropped when the device is unplugged, when no handle is open, or when 64 reports
    // already wait; in the last case the newest report is lost and the older ones are kept.
    if (d == nullptr || !d->attached || d->handles == 0 || d->input.size() >= InputCapacity)
        return;
    d->input.push_back(report);
}

int SimHidBus::PendingInput(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? 0 : int(d->input.size());
}

QVector<QByteArray> SimHidBus::Written(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? QVector<QByteArray>() : d->written;
}

void SimHidBus::ClearWritten(int id)
{
    if (Device* d = Find(id))
        d->written.clear();
}

void SimHidBus::RefuseOpen(int id, int times, const QString& reason)
{
    if (Device* d = Find(id)) {
        d->refuseOpens = times;
        d->refuseReason = reason;
    }
}

void SimHidBus::FailRead(int id, int afterReads)
{
    if (Device* d = Find(id))
        d->failReadAfter = afterReads;
}

void SimHidBus::FailWrite(int id, int afterWrites)
{
    if (Device* d = Find(id))
        d->failWriteAfter = afterWrites;
}

void SimHidBus::DetachAfterReads(int id, int reports)
{
    Device* d = Find(id);
    if (d == nullptr)
        return;
    // A count of zero or less unplugs at once; otherwise Read counts down once for each report it
    // delivers.
    if (reports <= 0)
        Detach(id);
    else
        d->detachAfterReads = reports;
}

int SimHidBus::EnumerateCalls(unsigned short vendorId, unsigned short productId) const
{
    const auto it = enumerations.find({vendorId, productId});
    return it == enumerations.end() ? 0 : it->second;
}

int SimHidBus::OpenCalls(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? 0 : d->opens;
}

int SimHidBus::ReadCalls(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? 0 : d->reads;
}

int SimHidBus::WriteCalls(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? 0 : d->writes;
}

void SimHidBus::Reset()
{
    for (auto it = devices.begin(); it != devices.end();) {
        if (it->second.handles > 0) {
            // Handles still open must keep failing rather than reach a new device.
            it->second.attached = false;
            it->second.sink = nullptr;
            it->second.input.clear();
            ++it;
        } else {
            it = devices.erase(it);
        }
    }
    // openHandles is not zeroed, because handles kept by surviving entries are still decremented
    // by Close. Per-device counters vanish with the erased devices.
    initCalls = 0;
    exitCalls = 0;
    handlesAtLastExit = 0;
    enumerations.clear();
}

std::vector<int> SimHidBus::Enumerate(unsigned short vendorId, unsigned short productId)
{
    // Each call is counted before filtering, even when nothing matches, under the exact pair asked
    // for; (0, 0) is a key of its own.
    ++enumerations[{vendorId, productId}];
    std::vector<int> ids;
    for (const auto& entry : devices) {
        const Device& d = entry.second;
        // A zero vendor or product id matches any value, and ids come out in ascending order,
        // which is plug-in order.
        if (d.attached && (vendorId == 0 || d.info.vendorId == vendorId)
            && (productId == 0 || d.info.productId == productId))
            ids.push_back(entry.first);
    }
    return ids;
}

const SimHidDeviceInfo* SimHidBus::Info(int id) const
{
    const Device* d = Find(id);
    return d == nullptr ? nullptr : &d->info;
}

int SimHidBus::Open(unsigned short vendorId, unsigned short productId, const wchar_t* serial, QString* error)
{
    // A null serial matches any device. A non-null serial needs a device that reports a serial
    // equal to it. The first attached match in id order is the one opened.
    const QString wanted = serial == nullptr ? QString() : QString::fromWCharArray(serial);
    for (auto& entry : devices) {
        Device& d = entry.second;
        if (!d.attached || d.info.vendorId != vendorId || d.info.productId != productId)
            continue;
        if (serial != nullptr && (!d.info.hasSerial || d.info.serial != wanted))
            continue;
        // opens counts every attempt on a matching device, refused ones included. A refusal uses
        // up one of refuseOpens and opens no handle.
        ++d.opens;
        if (d.refuseOpens > 0) {
            --d.refuseOpens;
            *error = d.refuseReason;
            return -1;
        }
        ++d.handles;
        ++openHandles;
        return entry.first;
    }
    *error = QStringLiteral("No HID device with the requested vendor ID, product ID and serial number found");
    return -1;
}

void SimHidBus::Close(int id)
{
    Device* d = Find(id);
    // Closing an unknown id, or an id with no handle, is ignored, so the counts never go below
    // zero.
    if (d == nullptr || d->handles == 0)
        return;
    --d->handles;
    --openHandles;
    if (d->handles == 0)
        d->input.clear();
}

int SimHidBus::Read(int id, unsigned char* data, size_t length, QString* error)
{
    Device* d = Find(id);
    // A read on an unplugged device is not counted and does not use up the read-fault countdown.
    if (d == nullptr || !d->attached) {
        *error = QStringLiteral("hid_read/poll: device disconnected");
        return -1;
    }
    ++d->reads;
    // The fault is checked before the queue, so a failing read takes no report with it.
    if (StepFails(d->failReadAfter, error))
        return -1;
    if (d->input.empty())
        return 0;
    const QByteArray report = d->input.front();
    d->input.pop_front();
    // A report longer than the buffer is cut, and the rest of it is lost because it is already
    // popped. Example: a 64-byte report read into 32 bytes returns 32.
    const size_t n = size_t(report.size()) < length ? size_t(report.size()) : length;
    std::memcpy(data, report.constData(), n);
    // Only reads that deliver a report count toward the unplug. Detach clears the queue, so
    // reports still behind this one are lost.
    if (d->detachAfterReads > 0 && --d->detachAfterReads == 0)
        Detach(id);
    return int(n);
}

int SimHidBus::Write(int id, const unsigned char* data, size_t length, QString* error)
{
    Device* d = Find(id);
    if (d == nullptr || !d->attached) {
        *error = QStringLiteral("Broken pipe");
        return -1;
    }
    // Failing and empty writes are counted too. The fault is checked first, so a zero-length write
    // still uses up the countdown.
    ++d->writes;
    if (StepFails(d->failWriteAfter, error))
        return -1;
    if (length == 0) {
        *error = QStringLiteral("Invalid argument");
        return -1;
    }
    d->written.push_back(QByteArray(reinterpret_cast<const char*>(data), int(length)));
    // The sink may push input or unplug the device; nothing of d is used after.
    if (d->sink != nullptr)
        d->sink->HostWrote(id, data, length);
    return int(length);
}
