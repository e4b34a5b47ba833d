#pragma once

#include <cstdint>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "firmware/FwMessage.h"
#include "firmware/cFwUpdater.h"
#include "firmware/cIntelHex.h"
#include "link/UsbOpenFailures.h"

struct hid_device_;

// The first generation's bootloader client and update engine. The bootloader
// sits above a fixed application area of 0xE0000 bytes (processor flash
// sectors 0 to 10) and is driven step by step over a USB connection of its
// own (0x16D0:0x0E9A): each sector is erased before the first chunk that
// falls into it, chunks of 16 KB go out as raw 64-byte reports, blank chunks
// are skipped, and the bootloader's checksum of the programmed area must match
// the image's before the new application is started. One reply is read per
// service tick, and only the reply to the command sent last moves the update
// on: any other is logged and ignored, so a bootloader that answers twice or
// unasked never starts a step early nor shows a success it did not confirm.
// An update ends with the failure box when its device is lost or the awaited
// reply has not come within ReplyTimeoutMs; the device is then closed and
// found again by the rescan, so that the installer can start once more.
// Nothing is retried by itself.
// It holds no widget: the boxes it needs shown are asked for with
// MessageRequested, and what follows a box runs once it is closed.
class cBootloader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool PollUsbEnabled READ PollUsbEnabled WRITE setPollUsbEnabled)
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(bool UpdateRunning READ UpdateRunning)
    Q_PROPERTY(ushort PID READ PID WRITE setPID)

public:
    static constexpr uint32_t PageSize = 0x4000;
    static constexpr uint32_t FlashStart = 0x08000000;
    static constexpr uint32_t ApplicationArea = 0xE0000;
    static constexpr ushort VendorId = 0x16D0;
    static constexpr ushort ProductId = 0x0E9A;
    static constexpr int ReportBytes = 64;
    // The same bound as the second generation's update has for its replies.
    static constexpr int ReplyTimeoutMs = cFwUpdater::ReplyTimeoutMs;

    enum Command : uint8_t {
        cmdSYNC = 240,
        cmdINFO_BOOT = 241,
        cmdINFO_APP = 242,
        cmdFINISH = 243,
        cmdCHECKSUM = 245,
        cmdWRITE = 246,
        cmdERASE = 247,
        cmdSTART_APP = 248,
    };

    explicit cBootloader(QObject* parent = nullptr);
    // Closes the device; the HID library itself is released by the owner of
    // every HID user, once, after the last one is gone.
    ~cBootloader() override;

    // Reads and patches the file; true when the image is ready to send. On
    // false RefusalText() says why.
    bool OpenFile(const QString& fileName);
    // Starts the update of the prepared image, from its first chunk, as soon
    // as the device is open.
    void StartUpdate();
    // Writes one command report, or for code 0 one data report of the next
    // 64 bytes at data; 0 on success, -1 without a device or after a failed write.
    int SendCommand(uint8_t code, uint32_t address, uint32_t value, const uint8_t* data = nullptr);

    bool PollUsbEnabled() const { return pollEnabled; }
    void setPollUsbEnabled(bool enabled);
    bool Connected() const { return connected; }
    bool UpdateRunning() const { return updateRunning; }
    // From StartUpdate until the box that says how the update ended.
    bool UpdateUnderWay() const { return underWay; }
    ushort PID() const { return productIdProperty; }
    // Stored only: the device is always searched by its own product id.
    void setPID(ushort pid) { productIdProperty = pid; }

    // The sector code of an address (sector number x 8), -1 outside the flash.
    static int32_t SectorCode(uint32_t address);
    // A command's name, as the log lines give it.
    static const char* CommandName(uint8_t code);

    const cIntelHex& Image() const { return image; }
    uint32_t Checksum() const { return checksum; }
    uint32_t BytesDone() const { return bytesDone; }
    int32_t CurrentSectorCode() const { return currentSectorCode; }
    uint32_t ErrorCount() const { return errorCount; }
    int ServiceInterval() const { return serviceTimer.interval(); }
    QString RefusalText() const { return refusal; }

signals:
    void setProgressBar(int newValue);
    void IsConnected();
    void IsDisConnected();
    void BootloaderInfo(QString Info);
    void ApplicationInfo(QString Info);
    void UpdateStarted();
    void UpdateFinished();
    // After the box of an update that failed: nothing of it goes on, though
    // UpdateRunning stays set until the device is found again.
    void UpdateFailed();
    // The window shows the box and returns once it is closed.
    void MessageRequested(const FwMessage& message);

public slots:
    void TimeOut();

private:
    bool Refuse(const QString& reason);
    bool PatchImage(uint32_t start, uint32_t& resetVector);
    void UsbRescan();
    void UsbRead();
    bool Awaited(uint8_t code);
    void TakeReply(uint8_t code, const uint8_t* payload, int length);
    void FinishReply();
    bool ReplyOverdue() const;
    void UsbDisableOnError();
    void Sync();
    void SendChunk();
    void ReportProgress();
    void ChecksumReply(const uint8_t* payload, int length);
    QString FormatFirmwareInfo(const uint8_t* data, unsigned length) const;
    // Shows the box once the current tick is over, then runs what follows it.
    template <typename After>
    void BoxThen(FwMessage::Icon icon, const QString& title, const QString& text, After after);

    cIntelHex image;
    QTimer serviceTimer;
    ushort productIdProperty = ProductId;
    bool pollEnabled = false;
    bool connected = false;
    hid_device_* device = nullptr;
    UsbOpenFailures openFailures;
    uint32_t chunkAddress = 0;
    const uint8_t* chunkData = nullptr;
    int32_t currentSectorCode = -1;
    uint32_t chunkRemaining = 0;
    uint32_t bytesDone = 0;
    uint32_t checksum = 0;
    bool confirmed = false;
    bool startPending = false;
    bool updateRunning = false;
    // From StartUpdate until a box has told how the update ended.
    bool underWay = false;
    uint8_t awaited = 0;
    QElapsedTimer awaitedSince;
    uint32_t errorCount = 0;
    QString refusal;
};
