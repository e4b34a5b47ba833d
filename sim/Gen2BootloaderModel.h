#pragma once

#include <cstdint>

#include <QByteArray>

#include "firmware/FirmwareInfoBlock.h"
#include "sim/DeviceModel.h"
#include "sim/Gen2Board.h"

// Second-generation (mkII) bootloader (USB 0x16D0:0x0E9B; the same firmware
// answers over TCP). It tells itself apart by its text reply to the serial
// number request, where an application answers 6 or 8 bytes, and answers the
// firmware information and the network record like the application. The
// clock request, which the tool keeps sending in every TCP mode, is answered
// too: over TCP every frame waits for one back, and a bootloader that left it
// unanswered would lose its connection every 5 s.
// The firmware-update commands belong in AnswerUpdate; until they are
// modelled they get no reply, like any command the firmware does not know.
class Gen2BootloaderModel : public DeviceModel, public Gen2Board {
    Q_OBJECT

public:
    explicit Gen2BootloaderModel(QObject* parent = nullptr);

    unsigned short UsbVendorId() const override { return 0x16D0; }
    unsigned short UsbProductId() const override { return 0x0E9B; }
    QString UsbSerial() const override { return usbSerial; }
    QString UsbProduct() const override { return QStringLiteral("Kavrin mkII bootloader"); }

    QString usbSerial = QStringLiteral("KM24000042");
    QByteArray serialText = QByteArray("Kavrin mkII bootloader"); // reply 50
    FirmwareInfoBlock bootloaderInfo;
    FirmwareInfoBlock applicationInfo; // the application in the processor's flash

protected:
    Reply Answer(uint8_t cmd, const QByteArray& payload) override;
    // The firmware-update commands; returns false for a command it does not take.
    virtual bool AnswerUpdate(uint8_t cmd, const QByteArray& payload, Reply& reply);
};
