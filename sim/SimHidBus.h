#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVector>

// The simulated USB HID bus behind the hidapi functions of this folder, which
// test executables link in place of libhidapi. Tests and the device simulator
// plug devices in and out here; the tool sees them through hid_enumerate,
// hid_open, hid_read and hid_write with hidapi's contract:
// - a write takes the report number as byte 0 and returns the bytes written,
//   or -1;
// - a non-blocking read returns the bytes of one input report (without a
//   report number), 0 when nothing waits, -1 on error;
// - an unplugged device leaves the enumeration and fails reads and writes of
//   handles still open on it with -1.
// Input reports are kept like the kernel keeps them: only while a handle is
// open (up to 64, newer ones dropped when full); closing the last handle
// discards what was not read. One thread only, like the tool.

struct SimHidDeviceInfo {
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    QByteArray path;
    QString serial;
    bool hasSerial = true; // false: the enumeration gives no serial-number string at all
    QString manufacturer;
    QString product;
    unsigned short releaseNumber = 0x0100;
};

// The device end of a plugged-in device: gets every report the host writes.
class SimHidSink {
public:
    virtual ~SimHidSink() = default;
    virtual void HostWrote(int deviceId, const uint8_t* data, size_t length) = 0;
};

class SimHidBus {
public:
    static constexpr size_t InputCapacity = 64;

    static SimHidBus& Instance();

    // Plugs a device in; it is listed after every device plugged in before it.
    // Returns its id on this bus. sink may be null: the test then reads the
    // written reports and pushes input itself.
    int Attach(const SimHidDeviceInfo& info, SimHidSink* sink = nullptr);
    void Detach(int id);
    bool Attached(int id) const;

    // The device sends one input report (as read: no report number).
    void PushInput(int id, const QByteArray& report);
    int PendingInput(int id) const;
    // Every report the host wrote to the device, as written, oldest first.
    QVector<QByteArray> Written(int id) const;
    void ClearWritten(int id);

    // Fault knobs, each for one device. The step counts start now.
    // The next `times` opens fail; hid_error(NULL) then gives reason, as
    // hidapi gives the system's reason for a failed open.
    void RefuseOpen(int id, int times = 1, const QString& reason = QStringLiteral("Permission denied"));
    void FailRead(int id, int afterReads = 0);   // the read after afterReads further reads fails, once
    void FailWrite(int id, int afterWrites = 0); // the same for writes
    void DetachAfterReads(int id, int reports);  // unplugged once the host has read that many more reports

    // Counters of the hidapi calls.
    int InitCalls() const { return initCalls; }
    int ExitCalls() const { return exitCalls; }
    int HandlesOpenAtLastExit() const { return handlesAtLastExit; }
    int OpenHandles() const { return openHandles; }
    int EnumerateCalls(unsigned short vendorId, unsigned short productId) const;
    int OpenCalls(int id) const;
    int ReadCalls(int id) const;
    int WriteCalls(int id) const;

    // Unplugs everything and zeroes every counter; handles still open fail.
    void Reset();

    // Entry points of the hidapi functions; not for tests.
    void CountInit() { ++initCalls; }
    void CountExit() { ++exitCalls, handlesAtLastExit = openHandles; }
    std::vector<int> Enumerate(unsigned short vendorId, unsigned short productId);
    const SimHidDeviceInfo* Info(int id) const;
    int Open(unsigned short vendorId, unsigned short productId, const wchar_t* serial, QString* error);
    void Close(int id);
    int Read(int id, unsigned char* data, size_t length, QString* error);
    int Write(int id, const unsigned char* data, size_t length, QString* error);

private:
    struct Device {
        SimHidDeviceInfo info;
        SimHidSink* sink = nullptr;
        bool attached = true;
        std::deque<QByteArray> input;
        QVector<QByteArray> written;
        int handles = 0;
        int refuseOpens = 0;
        QString refuseReason;
        int failReadAfter = -1;
        int failWriteAfter = -1;
        int detachAfterReads = -1;
        int opens = 0;
        int reads = 0;
        int writes = 0;
    };

    SimHidBus() = default;
    Device* Find(int id);
    const Device* Find(int id) const;

    std::map<int, Device> devices; // ordered by id, so by plug-in order
    int nextId = 1;
    int initCalls = 0;
    int exitCalls = 0;
    int handlesAtLastExit = 0;
    int openHandles = 0;
    std::map<std::pair<unsigned short, unsigned short>, int> enumerations;
};
