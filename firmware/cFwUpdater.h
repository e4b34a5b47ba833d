#pragma once

#include <cstdint>

#include <QObject>
#include <QString>
#include <QTimer>

#include "firmware/FwMessage.h"
#include "firmware/cIntelHex.h"

// What the window does with a reply the updater has taken (or with the end
// of the link that carried the update): the text for the flash slot field,
// the program command to send when a bootloader is connected, and a box to
// show after the reply handler has returned, with what follows once it is
// closed.
struct FwReplyAction {
    bool flashInfoShown = false;
    QString flashInfo;
    bool program = false;
    bool boxShown = false;
    FwMessage box;
    bool finishAfterBox = false;
    bool restartAfterBox = false;
};

// The second generation's firmware updater: prepares an image for the
// device's bootloader, uploads it into a slot of the serial flash in pages of
// 4096 bytes (nine messages each) and has the bootloader verify and program
// it. Every step after the first is driven by a reply, and only by the one it
// waits for (the status of the page's next packet, the verification after it
// asked for it, the programming after it asked for that). Any other update
// reply is logged and changes nothing, so a device that answers twice or
// unasked never gets the program command early and never shows a success it
// did not report. An awaited reply that has not come within ReplyTimeoutMs
// is named in a warning and ReplyOverdue tells the owner, who gives up the
// link the update runs over: its loss ends the update as any lost link does.
class cFwUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint BootloaderAddress READ BootloaderAddress WRITE setBootloaderAddress)
    Q_PROPERTY(uint ImageNo READ ImageNo WRITE setImageNo)
    Q_PROPERTY(bool IsUpdateRunning READ IsUpdateRunning)
    Q_PROPERTY(bool FileOpened READ FileOpened WRITE setFileOpened)

public:
    static constexpr uint32_t PageSize = 4096;
    static constexpr int HeaderBytes = 16;
    static constexpr int FirstPacketBytes = 496;
    static constexpr int PacketBytes = 450;
    static constexpr uint32_t SlotAddress = 0x190000;
    static constexpr uint32_t SlotDistance = 0x70000;
    static constexpr uint32_t FlashStart = 0x08000000;
    // Three times the TCP link's bound, which the bootloader's answers
    // already meet over the network.
    static constexpr int ReplyTimeoutMs = 15000;

    explicit cFwUpdater(QObject* parent = nullptr);

    // Reads the file and patches it for the bootloader at BootloaderAddress;
    // true when the image is ready to send. On false RefusalText() says why.
    bool OpenFile(const QString& fileName);

    // Sends the first page of the prepared image; false (and nothing sent)
    // when no image is prepared.
    bool StartUpdate();
    // Every packet of a page was answered: the next page, or the read-back
    // and the checksum command after the last.
    FwReplyAction SendNextPage();
    void CountError();
    void FinishUpdate();
    // The link that carried the update is gone: nothing more will answer.
    FwReplyAction LinkLost();

    // The replies of the firmware commands, one function each. The update's
    // own replies (packets, verification, programming) count only while an
    // update runs and only when awaited.
    void TakeBootloaderAddress(const uint8_t* data, uint size);
    FwReplyAction TakeSlotInfo(uint cmd, const uint8_t* data, uint size);
    FwReplyAction TakePacketStatus(uint cmd, const uint8_t* data, uint size);
    FwReplyAction TakeChecksum(const uint8_t* data, uint size);
    FwReplyAction TakeProgram(const uint8_t* data, uint size);

    uint BootloaderAddress() const { return bootloaderAddress; }
    void setBootloaderAddress(uint address) { bootloaderAddress = address | 0x08000000u; }
    uint ImageNo() const { return imageNo; }
    void setImageNo(uint number)
    {
        if (number <= 1)
            imageNo = number;
    }
    bool IsUpdateRunning() const { return running; }
    bool FileOpened() const { return image.FileOpened(); }
    void setFileOpened(bool opened) { image.setFileOpened(opened); }

    const cIntelHex& Image() const { return image; }
    uint32_t Checksum() const { return checksum; }
    uint16_t Version() const { return version; }
    uint16_t BuildDate() const { return buildDate; }
    uint32_t TotalPages() const { return totalPages; }
    uint32_t PageIndex() const { return pageIndex; }
    uint32_t ErrorCount() const { return errorCount; }
    QString RefusalText() const { return refusal; }
    // Where the last prepared image was written; empty when none was.
    QString ImageFilePath() const { return imageFilePath; }
    // The text of a failure box: the fault, then what the installer is to do.
    // Both generations' updates end on a fault with it.
    static QString RetryText(const QString& fault);

signals:
    // The window shows the box and returns once it is closed.
    void MessageRequested(const FwMessage& message);
    void setProgressBar(int newValue);
    void BootloaderInfo(QString Info);
    void ApplicationInfo(QString Info);
    void UpdateStarted();
    void UpdateFinished(quint32 errors);
    void BootloaderLogging(QString Logging);
    // pData points into the updater; the link copies it before it returns.
    void SendFwPacket(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply);
    // The reply the running update waits for has not come in time.
    void ReplyOverdue();

private:
    // The reply the running update waits for.
    enum class Awaiting {
        Nothing,
        PacketStatus, // the status of packet nextPacket of the page sent last
        Checksum,     // the verification of the slot
        Program,      // the programming
        Answered,     // the programming answered; its box is still to be closed
    };

    bool Refuse(const QString& reason);
    // Logs the line, shows the text in a box and forgets the file.
    bool RefuseWithBox(const char* logLine, const QString& text);
    // The preparation of an image read as one segment: placed below the
    // bootloader, patched, logged and written out.
    bool PrepareImage(const QString& fileName);
    bool FitsBelowBootloader(uint32_t start, uint32_t last);
    bool PatchImage(uint32_t start);
    void LogPreparedImage() const;
    bool Awaited(uint cmd, Awaiting step, bool due);
    // From each step on, the next awaited reply has ReplyTimeoutMs to come.
    void AwaitReply(Awaiting step);
    void WaitedTooLong();
    FwReplyAction EndOnFault(const QString& fault);
    void WriteImageFile();
    void SendPage();

    cIntelHex image;
    uint16_t version = 0;
    uint16_t buildDate = 0;
    uint32_t bootloaderAddress = 0;
    uint32_t checksum = 0;
    uint32_t totalPages = 0;
    uint32_t pageIndex = 0;
    uint32_t imageNo = 1;
    bool running = false;
    Awaiting awaiting = Awaiting::Nothing;
    int nextPacket = 0;
    // The slot's read-back, sent before the verification, has not answered:
    // what a time-out names.
    bool readBackPending = false;
    uint32_t errorCount = 0;
    uint8_t pageHeader[HeaderBytes + FirstPacketBytes] = {};
    uint8_t packetBuffer[PacketBytes] = {};
    QString refusal;
    QString imageFilePath;
    QTimer replyTimer;
};
