#pragma once

#include <cstdint>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "link/HidReport.h"
#include "link/UsbOpenFailures.h"

struct hid_device_;
struct hid_device_info;

// The USB HID transport shared by the application links and the second-
// generation bootloader link. Outgoing messages are cut into reports in a send
// ring and go out one at a time: the next report leaves only when the device
// has released the one in flight (stop and wait). Incoming reports are
// reassembled and each complete message is handed on through MsgReceived.
// Everything is driven by the service tick; the polling and write-back ticks
// only pace the main window.
//
// The twins differ in a handful of points only; the subclasses pass them in as
// a Twin and add nothing else to the transport.
class cUsbHidLink : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool PollUsbEnabled READ PollUsbEnabled WRITE setPollUsbEnabled)
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(ushort PID READ PID WRITE setPID)

public:
    static constexpr int RingSlots = 100;
    static constexpr int MaxMessage = HidReport::MaxMessage;

    ~cUsbHidLink() override;

    bool PollUsbEnabled() const { return pollEnabled; }
    void setPollUsbEnabled(bool enabled);
    bool Connected() const;
    ushort PID() const { return productId; }
    void setPID(ushort pid) { productId = pid; }

    // Queues one message; nothing is sent here. waitForReply keeps its last
    // report in flight until a message with the same command comes back.
    // False when the message was refused (too long, or no room in the ring).
    bool UsbStoreMsgInTxBuff(uint8_t cmd, const uint8_t* data, int size, bool waitForReply);
    // A message with this command waits in the ring or is in flight.
    bool Pending(uint8_t cmd) const;
    // Drops the open device as a failed read does (closed, the loss told,
    // reopened by the next rescan): for an answer its caller waited too
    // long for.
    void UsbDropDevice();

signals:
    void IsConnected();
    void IsDisConnected();
    void MsgReceived(uint Cmd, uint8_t* pData, uint size);
    void PollingInterval();
    void SavingInterval();

public slots:
    void TimeOut();
    void PollTimeOut();
    void SaveTimeOut();

protected:
    // How the connected state is told.
    enum class ConnectedState {
        PollingTimerRuns, // connected while the polling timer runs; Connected reads the open handle
        OwnFlag,          // a flag set on open and cleared on loss; Connected reads it
    };
    // What switching polling off stops.
    enum class PollingOff {
        StopsServiceTick, // the service tick only; polling and write-back ticks go on
        StopsAllTicks,    // the service, polling and write-back ticks
    };
    // Whether the polling and write-back ticks are emitted without an open device.
    enum class ClosedTicks {
        Held,
        Emitted,
    };

    struct Twin {
        ushort vendorId;
        ushort productId;
        const char* role; // the word the log lines use for the device
        ConnectedState connectedState;
        int enabledServiceInterval; // ms, when polling is switched on
        PollingOff pollingOff;
        ClosedTicks closedTicks;
        // A report in flight that nothing releases for this long drops the
        // device as a failed read does; 0: it waits for ever.
        int releaseTimeoutMs;
    };

    cUsbHidLink(const Twin& twin, QObject* parent);

private:
    int UsbReadReport();
    int UsbWriteNextReport();
    void UsbRescan();
    void UsbOpened();
    void UsbNotOpened(int serviceInterval);
    void UsbDisableOnError();
    bool ReleaseOverdue() const;
    bool LinkUp() const;
    int QueuedReports() const;

    const Twin twin;
    QTimer serviceTimer;
    QTimer saveTimer;
    QTimer pollTimer;
    ushort productId;
    bool pollEnabled = false;
    bool connectedFlag = false;
    hid_device_* device = nullptr;
    HidReport ring[RingSlots] = {};
    bool replyExpected[RingSlots] = {};
    int readIndex = 0;
    int writeIndex = 0;
    bool waiting = false;
    bool inFlightReplyExpected = false;
    uint8_t inFlightCommand = 0;
    QElapsedTimer inFlightSince;
    HidReport::Reassembly reassembly;
    UsbOpenFailures openFailures;
};
