#pragma once

#include <cstdint>

#include "ApplicationModel.h"
#include "FirmwareInfoBlock.h"
#include "Records.h"

// Second-generation (mkII) application firmware (USB 0x0483:0x0003; the same
// firmware answers over TCP). Adds the 112-byte network record, the two image
// slots of the serial flash, the bootloader address and the serial-flash
// description.
class Gen2ApplicationModel : public ApplicationModel {
    Q_OBJECT

public:
    explicit Gen2ApplicationModel(QObject* parent = nullptr);

    unsigned short UsbVendorId() const override { return 0x0483; }
    unsigned short UsbProductId() const override { return 0x0003; }
    QString UsbSerial() const override { return usbSerial; }
    QString UsbProduct() const override { return QStringLiteral("Kavrin mkII"); }

    QString usbSerial = QStringLiteral("KM24000042");
    typeNetconfData network;
    FirmwareInfoBlock imageInfo[2];
    uint32_t bootloaderAddress = 0x00060000;
    SpiMemoryInfo serialFlash;

protected:
    bool AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply) override;
    int SerialLength() const override { return 8; }
};
