#pragma once

#include <cstdint>
#include <map>

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "firmware/FirmwareInfoBlock.h"
#include "sim/SimFault.h"
#include "sim/SimHidBus.h"

// First-generation bootloader (USB 0x16D0:0x0E9A) on the simulated bus. It
// speaks its own report protocol, not the device messages: the host writes
// command reports (0x02, code, 0x11, 0x08, u32 address, u32 value) and, after
// a write command, the chunk as raw 64-byte data reports; every command but
// the application start is answered by one input report (byte 1 the code,
// byte 3 the payload length, the payload from byte 4).
// It holds the application area of the processor flash (sectors 0 to 10;
// sector 11 holds the bootloader and is never written) with an older
// application in it, so a write into a sector that was not erased first is
// seen, as is everything else the host does out of the protocol
// (ProtocolErrors).
class Gen1BootloaderModel : public QObject, public SimHidSink {
    Q_OBJECT

public:
    static constexpr unsigned short VendorId = 0x16D0;
    static constexpr unsigned short ProductId = 0x0E9A;
    static constexpr uint32_t FlashStart = 0x08000000;
    static constexpr int AreaBytes = 0xE0000;

    // One command report as received, and the data reports that followed it.
    struct Command {
        uint8_t code = 0;
        uint32_t address = 0;
        uint32_t value = 0;
        int dataReports = 0;
    };
    // A report the bootloader sends unasked, right before its reply to the
    // command of code `before` that comes after `after` of them were answered.
    struct Unasked {
        uint8_t before = 0; // 0: never
        int after = 0;
        uint8_t code = 0;
        QByteArray payload;
        bool sent = false;
    };
    // Fault knobs; all off by default.
    struct Faults {
        int writeErrorsAt = -1; // the write of the chunk at this offset reports writeErrors
        uint8_t writeErrors = 1;
        int eraseErrorsAt = -1; // the erase of this sector code reports eraseErrors
        uint8_t eraseErrors = 1;
        bool checksumMismatch = false; // 245 answers a checksum that is off by one bit
        int silentFrom = -1;           // from a command of this code on, nothing is answered
        int silentAfter = 0;           // until it is plugged in again; the first silentAfter
                                       // of them since the plug-in are still answered
        int loseLinkInWrite = -1;      // the write of the chunk at this offset: the device is
        int loseLinkAfterReports = 0;  // unplugged after this many of its data reports
        Unasked unasked;               // one report nobody asked for
    };

    explicit Gen1BootloaderModel(QObject* parent = nullptr);

    // A fault on the replies with one code, as for the message models: no
    // reply, a payload of another size, a status byte of another value, or
    // the device gone (delivery.cutAfter >= 0: unplugged instead of
    // answering); times and after count the replies of that code.
    void SetFault(uint8_t code, const SimFault& fault) { replyFaults[code] = fault; }
    // A fault on this code has replies left to spoil.
    bool FaultPending(uint8_t code) const;
    ~Gen1BootloaderModel() override;

    void Plug();
    void Unplug();
    bool Plugged() const;
    int BusId() const { return busId; }
    SimHidDeviceInfo& Info() { return info; }

    FirmwareInfoBlock bootloaderInfo;
    Faults faults;

    // The application area: offset 0 is 0x08000000.
    const QByteArray& Flash() const { return flash; }
    const QVector<Command>& Received() const { return received; }
    QVector<int> ReceivedCodes() const;
    int DataReports() const { return dataReports; }
    QStringList ProtocolErrors() const { return errors; }
    int Erases(int sectorCode) const;

    void HostWrote(int deviceId, const uint8_t* data, size_t length) override;

    // Offset of the first byte of the sector with this code, or -1.
    static int SectorStart(int code);

signals:
    // Command 248: the bootloader starts the application and leaves the bus.
    void ApplicationStarted();

private:
    void HandleCommand(const uint8_t* report);
    void DataReport(const uint8_t* report);
    void Reply(uint8_t code, const QByteArray& payload = QByteArray());
    void Push(uint8_t code, const QByteArray& payload);
    void SendUnasked(uint8_t before);
    void FinishWrite();

    SimHidDeviceInfo info;
    int busId = -1;
    QByteArray flash;
    QVector<Command> received;
    QStringList errors;
    int dataReports = 0;
    bool silent = false;
    int silentCountdown = 0;
    // The chunk being received after a write command.
    uint32_t chunkAddress = 0;
    uint32_t chunkLength = 0;
    int chunkReportsLeft = 0;
    QByteArray chunk;
    std::map<uint8_t, SimFault> replyFaults;
};
