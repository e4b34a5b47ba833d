#pragma once

#include <cstdint>

#include <QByteArray>
#include <QStringList>

#include "firmware/FirmwareInfoBlock.h"
#include "sim/DeviceModel.h"
#include "sim/Gen2Board.h"

class Gen2ApplicationModel;

// Second-generation (mkII) bootloader (USB 0x16D0:0x0E9B; the same firmware
// answers over TCP). It tells itself apart by its text reply to the serial
// number request, where an application answers 6 or 8 bytes, and answers the
// firmware information and the network record like the application. The
// clock request, which the tool keeps sending in every TCP mode, is answered
// too: over TCP every frame waits for one back, and a bootloader that left it
// unanswered would lose its connection every 5 s.
//
// The update: pages of 4096 bytes arrive in nine packets (190 with a 16-byte
// header and 496 bytes, 191..198 with 450 bytes each) into one of the two
// image slots of the serial flash; 188 verifies the slot (the XOR of its words
// but the last is the last), 189 programs it into the processor flash below
// the bootloader, 5 restarts the device. Whatever the tool sends out of the
// protocol (a wrong size, header, page or packet order) is answered with a
// fault status and noted in UpdateErrors, so tests see it.
class Gen2BootloaderModel : public DeviceModel, public Gen2Board {
    Q_OBJECT

public:
    static constexpr uint32_t FlashStart = 0x08000000;
    static constexpr uint32_t PageSize = 4096;
    static constexpr uint32_t SlotBytes = 0x70000;
    static constexpr uint8_t Fault = 1;

    // Where a knob strikes: packet (0..8, for 190..198) of a page.
    struct At {
        int page = -1; // -1: nowhere
        int packet = 0;
        bool Matches(uint32_t p, int k) const { return page >= 0 && uint32_t(page) == p && packet == k; }
    };
    // A message the device sends unasked, right before its reply to a
    // command of the update: to packet `packet` of page `page` (190..198),
    // or to the first 188 or 189 it answers.
    struct Unasked {
        uint8_t before = 0; // 0: never
        int page = 0;       // for a packet
        uint8_t cmd = 0;
        uint8_t status = 0;
        bool sent = false;
    };
    // Update fault knobs; all off by default.
    struct UpdateFaults {
        At failing;                 // this packet answers failStatus and its page is not stored
        uint8_t failStatus = 3;     //
        bool checksumFault = false; // 188 answers a fault whatever the slot holds
        int programStatus = 0;      // what 189 answers (0: programs)
        At silentFrom;              // from this packet on the device answers nothing
        At loseLinkAt;              // this packet's reply never leaves: the link drops
        Unasked unasked;            // one message nobody asked for
    };

    explicit Gen2BootloaderModel(QObject* parent = nullptr);

    // Started by the application on command 7: the same board, and the
    // application it ran in the processor flash.
    void TakeOver(const Gen2ApplicationModel& application);

    unsigned short UsbVendorId() const override { return 0x16D0; }
    unsigned short UsbProductId() const override { return 0x0E9B; }
    QString UsbSerial() const override { return usbSerial; }
    QString UsbProduct() const override { return QStringLiteral("Kavrin mkII bootloader"); }
    void PoweredUp() override;

    QString usbSerial = QStringLiteral("KM24000042");
    QByteArray serialText = QByteArray("Kavrin mkII bootloader"); // reply 50
    FirmwareInfoBlock bootloaderInfo;
    FirmwareInfoBlock applicationInfo; // the application in the processor's flash
    UpdateFaults updateFaults;

    // The processor flash from its start up to the bootloader.
    const QByteArray& Flash() const { return flash; }
    // An image slot of the serial flash: the pages uploaded so far.
    const QByteArray& Slot(int image) const { return slot[image & 1]; }
    int PagesStored() const { return pagesStored; }
    QStringList UpdateErrors() const { return errors; }
    int Restarts() const { return restarts; }

signals:
    // Command 5: the device restarts, into the application the flash holds.
    void Restarting();

protected:
    Reply Answer(uint8_t cmd, const QByteArray& payload) override;
    // The firmware-update commands; returns false for a command it does not take.
    virtual bool AnswerUpdate(uint8_t cmd, const QByteArray& payload, Reply& reply);

private:
    struct PageHeader {
        uint32_t address = 0;
        uint32_t totalPages = 0;
        uint32_t pageIndex = 0;
        uint32_t imageNo = 0;
    };
    Reply Packet(int k, const QByteArray& payload);
    void SendUnaskedBefore(uint8_t cmd);
    Reply Error(const QString& text);
    bool UploadVerifies(uint32_t image) const;
    bool SlotVerifies(uint32_t image) const;
    int FlashBytes() const { return int(bootloaderAddress & ~FlashStart); }
    void Program(uint32_t image);

    QByteArray flash;
    QByteArray slot[2];
    // The page being received.
    PageHeader header;
    QByteArray page;
    int nextPacket = 0; // 0: a page starts with 190
    bool pageSpoilt = false;
    // The upload as a whole.
    int uploadImage = -1;
    uint32_t uploadTotal = 0;
    uint32_t nextPage = 0;
    int pagesStored = 0;
    bool uploadFaulty = false;
    bool silent = false;
    int restarts = 0;
    QStringList errors;
};
