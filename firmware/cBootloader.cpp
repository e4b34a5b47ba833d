#include "firmware/cBootloader.h"

#include <QDebug>

#include "firmware/ImagePatch.h"

cBootloader::cBootloader(QObject* parent) : QObject(parent)
{
}

bool cBootloader::Refuse(const QString& reason)
{
    refusal = reason;
    image.setFileOpened(false);
    qDebug().noquote() << "OpenFile-> image refused:" << reason;
    return false;
}

bool cBootloader::OpenFile(const QString& fileName)
{
    checksum = 0;
    refusal.clear();
    if (!image.Open(fileName, PageSize)) {
        refusal = image.ErrorText();
        return false;
    }
    if (image.SegmentCount() != 1)
        return Refuse(tr("the image is made of %1 separate pieces").arg(image.SegmentCount()));
    if (image.Segment(0).pageCount == 0)
        return Refuse(tr("the image is shorter than one page"));
    const HexSegment& segment = image.ReadSegment();
    const uint32_t start = uint32_t(segment.start);
    // The bootloader sits right above the application area and the sectors
    // are found from the address, so the image has to begin at the flash.
    if (start != FlashStart)
        return Refuse(tr("the image does not start at the beginning of the flash (0x08000000)"));
    if (uint32_t(segment.data.size()) > ApplicationArea)
        return Refuse(tr("the image reaches into sector 11, which holds the bootloader"));

    const uint32_t blockEnd = start + ApplicationArea;
    // A shorter image gets its information block where the bootloader looks
    // for it, at the end of the area; the blank pages between are never sent.
    image.MoveInfoBlock(blockEnd);
    uint32_t resetVector = 0;
    image.ReadUInt32(start + 4, resetVector);
    ImagePatch::WriteJumpStub(image, blockEnd, ImagePatch::Gen1StackPointer, resetVector);
    ImagePatch::PatchVectorTable(image, start, ImagePatch::Gen1StackPointer, ApplicationArea + 1);
    image.XorRange(start, blockEnd - 4, checksum);
    image.WriteUInt32(blockEnd - 4, checksum);

    qDebug().noquote() << "OpenFile->filename: " + fileName;
    qDebug(" Total segments        : %u", unsigned(image.SegmentCount()));
    qDebug(" Segment size          : %u", unsigned(image.ReadSegment().data.size()));
    qDebug(" Total pages in segment: %u", unsigned(image.ReadSegment().pageCount));
    qDebug().noquote() << " Application address   : 0x" + QString("%1").arg(resetVector, 8, 16, QChar('0'));
    qDebug().noquote() << " Checksum value        : 0x" + QString("%1").arg(checksum, 8, 16, QChar('0'));
    bytesDone = 0;
    currentSectorCode = -1;
    return true;
}
