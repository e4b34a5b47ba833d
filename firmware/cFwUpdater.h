#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

#include "firmware/FwMessage.h"
#include "firmware/cIntelHex.h"

// The second generation's firmware updater: prepares an image for the
// device's bootloader. The image is uploaded into a slot of the serial flash
// in pages of 4096 bytes and programmed from there by the bootloader.
class cFwUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint BootloaderAddress READ BootloaderAddress WRITE setBootloaderAddress)
    Q_PROPERTY(uint ImageNo READ ImageNo WRITE setImageNo)
    Q_PROPERTY(bool IsUpdateRunning READ IsUpdateRunning)
    Q_PROPERTY(bool FileOpened READ FileOpened WRITE setFileOpened)

public:
    static constexpr uint32_t PageSize = 4096;

    explicit cFwUpdater(QObject* parent = nullptr);

    // Reads the file and patches it for the bootloader at BootloaderAddress;
    // true when the image is ready to send. On false RefusalText() says why.
    bool OpenFile(const QString& fileName);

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
    QString RefusalText() const { return refusal; }
    // Where the last prepared image was written; empty when none was.
    QString ImageFilePath() const { return imageFilePath; }

signals:
    // The window shows the box and returns once it is closed.
    void MessageRequested(const FwMessage& message);

private:
    bool Refuse(const QString& reason);
    void WriteImageFile();

    cIntelHex image;
    uint16_t version = 0;
    uint16_t buildDate = 0;
    uint32_t bootloaderAddress = 0;
    uint32_t checksum = 0;
    uint32_t totalPages = 0;
    uint32_t pageIndex = 0;
    uint32_t imageNo = 1;
    bool running = false;
    QString refusal;
    QString imageFilePath;
};
