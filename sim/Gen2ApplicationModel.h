#pragma once

#include <cstdint>

#include "sim/ApplicationModel.h"
#include "sim/Gen2Board.h"
#include "sim/SimLoggedDays.h"

// Second-generation (mkII) application firmware (USB 0x0483:0x0003; the same
// firmware answers over TCP). Adds what the board holds for both firmwares:
// the 112-byte network record, the two image slots of the serial flash, the
// bootloader address and the serial-flash description.
class Gen2ApplicationModel : public ApplicationModel, public Gen2Board {
    Q_OBJECT

public:
    explicit Gen2ApplicationModel(QObject* parent = nullptr);

    unsigned short UsbVendorId() const override { return 0x0483; }
    unsigned short UsbProductId() const override { return 0x0003; }
    QString UsbSerial() const override { return usbSerial; }
    QString UsbProduct() const override { return QStringLiteral("Kavrin mkII"); }

    QString usbSerial = QStringLiteral("KM24000042");
    SimLoggedDays loggedDays = SimLoggedDays::Gen2Days();

protected:
    bool AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply) override;
    int SerialLength() const override { return 8; }
};
