/*
 * Prepares a firmware image for sending: OpenOneSegment reads the file and accepts only one
 * segment holding at least one page, and the patch helpers write Thumb-2 instructions and
 * vector-table words, failing as soon as any image write fails.
 */
#include "firmware/ImagePatch.h"

#include <QDebug>
#include <QString>

#include "firmware/cIntelHex.h"

namespace {

// MOVW (first 0xF240) or MOVT (first 0xF2C0) of imm16 into r0.
bool MoveWide(cIntelHex& image, uint32_t at, uint16_t first, uint16_t imm16)
{
    // Splits imm16 into the imm4, i, imm3 and imm8 fields; 0xFFFC gives imm4 0xF, i 1, imm3 7,
    // imm8 0xFC.
    const uint16_t imm4 = imm16 >> 12;
    const uint16_t i = (imm16 >> 11) & 1;
    const uint16_t imm3 = (imm16 >> 8) & 7;
    const uint16_t imm8 = imm16 & 0xFF;
    return image.WriteUInt16(at, uint16_t(first | i << 10 | imm4))
        && image.WriteUInt16(at + 2, uint16_t(imm3 << 12 | imm8));
}

} // namespace

bool ImagePatch::WriteJumpStub(cIntelHex& image, uint32_t blockEnd, uint32_t stackPointer, uint32_t resetVector)
{
    const uint32_t at = blockEnd - BlockSize;
    // Offsets 0 to 19: r0 gets stackPointer, 0x4685 copies r0 into SP, r0 gets resetVector, 0x4700
    // branches to r0.
    return MoveWide(image, at + 0, 0xF240, uint16_t(stackPointer))
        && MoveWide(image, at + 4, 0xF2C0, uint16_t(stackPointer >> 16)) && image.WriteUInt16(at + 8, 0x4685)
        && MoveWide(image, at + 10, 0xF240, uint16_t(resetVector))
        && MoveWide(image, at + 14, 0xF2C0, uint16_t(resetVector >> 16)) && image.WriteUInt16(at + 18, 0x4700);
}

bool ImagePatch::PatchVectorTable(cIntelHex& image, uint32_t imageStart, uint32_t stackPointer, uint32_t resetVector)
{
    return image.WriteUInt32(imageStart, stackPointer) && image.WriteUInt32(imageStart + 4, resetVector);
}

bool ImagePatch::Refuse(cIntelHex& image, QString& refusal, const QString& reason)
{
    refusal = reason;
    // Clearing the opened state makes checks of FileOpened, such as the one before an update
    // starts, see no prepared image.
    image.setFileOpened(false);
    qDebug().noquote() << "OpenFile-> image refused:" << reason;
    return false;
}

ImagePatch::Opened ImagePatch::OpenOneSegment(cIntelHex& image, const QString& fileName, uint32_t pageSize,
                                              const SegmentRefusals& texts, QString& refusal)
{
    refusal.clear();
    if (!image.Open(fileName, pageSize)) {
        refusal = image.ErrorText();
        return Opened::Unreadable;
    }
    if (image.SegmentCount() != 1) {
        Refuse(image, refusal, texts.severalPieces.arg(image.SegmentCount()));
        return Opened::Refused;
    }
    if (image.Segment(0).pageCount == 0) {
        Refuse(image, refusal, texts.shorterThanPage);
        return Opened::Refused;
    }
    return Opened::OneSegment;
}
