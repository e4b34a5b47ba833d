#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

#include "firmware/cIntelHex.h"

// The first generation's bootloader client: prepares an image for the
// bootloader, which sits above a fixed application area of 0xE0000 bytes
// (processor flash sectors 0 to 10) and takes it in chunks of 16 KB.
class cBootloader : public QObject {
    Q_OBJECT

public:
    static constexpr uint32_t PageSize = 0x4000;
    static constexpr uint32_t FlashStart = 0x08000000;
    static constexpr uint32_t ApplicationArea = 0xE0000;

    explicit cBootloader(QObject* parent = nullptr);

    // Reads and patches the file; true when the image is ready to send. On
    // false RefusalText() says why.
    bool OpenFile(const QString& fileName);

    const cIntelHex& Image() const { return image; }
    uint32_t Checksum() const { return checksum; }
    uint32_t BytesDone() const { return bytesDone; }
    int32_t CurrentSectorCode() const { return currentSectorCode; }
    QString RefusalText() const { return refusal; }

private:
    bool Refuse(const QString& reason);

    cIntelHex image;
    int32_t currentSectorCode = -1;
    uint32_t bytesDone = 0;
    uint32_t checksum = 0;
    QString refusal;
};
