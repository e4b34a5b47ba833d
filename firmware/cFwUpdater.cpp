#include "firmware/cFwUpdater.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QSysInfo>

#include "firmware/FirmwareInfoBlock.h"
#include "firmware/ImagePatch.h"

namespace {

const QString Rule(QChar c)
{
    return QString(93, c);
}

QString Hex(uint32_t value)
{
    return QString::number(value, 16);
}

} // namespace

cFwUpdater::cFwUpdater(QObject* parent) : QObject(parent)
{
    qDebug() << "endian platform (0=big, 1=little):" << (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0);
}

bool cFwUpdater::Refuse(const QString& reason)
{
    refusal = reason;
    image.setFileOpened(false);
    qDebug().noquote() << "OpenFile-> image refused:" << reason;
    return false;
}

bool cFwUpdater::OpenFile(const QString& fileName)
{
    checksum = 0;
    refusal.clear();
    imageFilePath.clear();
    if (!image.Open(fileName, PageSize)) {
        refusal = image.ErrorText();
        return false;
    }
    const bool ready = [&] {
        // Only one segment is uploaded, in whole pages: anything else would be
        // sent in part or stall on its first short page.
        if (image.SegmentCount() != 1)
            return Refuse(tr("the image is made of %1 separate pieces").arg(image.SegmentCount()));
        if (image.Segment(0).pageCount == 0)
            return Refuse(tr("the image is shorter than one page"));

        const HexSegment& segment = image.ReadSegment();
        const uint32_t start = uint32_t(segment.start);
        qDebug().noquote() << Rule('=');
        qDebug().noquote() << "OpenFile->filename      : " + fileName;
        qDebug().noquote() << Rule('=');
        qDebug().noquote() << " Application stx addr   : 0x" + Hex(start);
        qDebug().noquote() << " Application etx addr   : 0x" + Hex(start + uint32_t(segment.data.size()) - 1);
        qDebug().noquote() << " Bootloader  stx addr   : 0x" + Hex(bootloaderAddress);
        qDebug().noquote() << Rule('-');

        const uint32_t last = start + uint32_t(segment.data.size()) - 1;
        if (bootloaderAddress <= last) {
            qDebug() << "Error: insufficient application flash memory in cpu!";
            refusal = tr("ERROR! - Insufficient application flash memory for loaded image");
            emit MessageRequested(FwMessage{FwMessage::Icon::Critical, tr("Error"), refusal});
            image.setFileOpened(false);
            return false;
        }
        if (bootloaderAddress - start > cIntelHex::MaxImageBytes)
            return Refuse(tr("the image does not lie in the device's flash below the bootloader"));
        if ((bootloaderAddress - start) % PageSize != 0)
            return Refuse(tr("the image does not fill whole pages below the bootloader"));
        if (bootloaderAddress - last > 1) {
            image.MoveInfoBlock(bootloaderAddress);
            qDebug() << " relocate application firmware information";
            qDebug().noquote() << " Application stx addr   : 0x" + Hex(start);
            qDebug().noquote() << " Application etx addr   : 0x" + Hex(bootloaderAddress - 1);
            qDebug().noquote() << Rule('-');
        }

        uint32_t resetVector = 0;
        image.ReadUInt32(start + 4, resetVector);
        ImagePatch::WriteJumpStub(image, bootloaderAddress, ImagePatch::Gen2StackPointer, resetVector);
        ImagePatch::PatchVectorTable(image, start, ImagePatch::Gen2StackPointer, bootloaderAddress - start + 1);
        checksum = image.XorAllButLastWord();
        image.WriteUInt32(bootloaderAddress - 4, checksum);
        const uint32_t blockStart = bootloaderAddress - ImagePatch::BlockSize;
        image.ReadUInt16(blockStart + ImagePatch::VersionOffset, version);
        image.ReadUInt16(blockStart + ImagePatch::BuildDateOffset, buildDate);

        FirmwareInfoBlock block{};
        block.version = version;
        block.buildDate = buildDate;
        qDebug().noquote() << " Total segments         : " + QString::number(image.SegmentCount());
        qDebug().noquote() << " Bytes to write         : " + QString::number(image.ReadSegment().data.size());
        qDebug().noquote() << " Total sectors (4kB)    : " + QString::number(image.ReadSegment().pageCount);
        qDebug().noquote() << " Checksum value         : 0x" + Hex(checksum);
        qDebug().noquote() << " Build date             : " + FirmwareDateText(block);
        qDebug().noquote() << " Major version          : " + QString::number(version >> 8);
        qDebug().noquote() << " Minor version          : " + QString("%1").arg(version & 0xFF, 2, 10, QChar('0'));
        WriteImageFile();
        return true;
    }();
    qDebug().noquote() << Rule('-');
    pageIndex = 0;
    totalPages = uint32_t(image.Segment(0).pageCount);
    return ready;
}

void cFwUpdater::WriteImageFile()
{
    // A copy of what is sent, for the installer's records; the upload does not
    // depend on it, so a failed write is only logged.
    const QString name = QStringLiteral("/ZRF_FW_%1_%2.bin").arg(version >> 8).arg(version & 0xFF, 2, 10, QChar('0'));
    const QString path = QDir::current().absolutePath() + name;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(image.ReadSegment().data) != image.ReadSegment().data.size()
        || !out.commit()) {
        qDebug().noquote() << "OpenFile-> image file not written:" << path << out.errorString();
        return;
    }
    imageFilePath = path;
}
