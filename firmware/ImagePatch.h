#pragma once

#include <cstdint>

#include <QString>

class cIntelHex;

// What both generations do to a firmware file before it is sent: read it and
// refuse an image that cannot go out in whole pages, then patch in the jump
// stub with which the bootloader starts the application and the vector table
// whose reset vector leads into the bootloader.
namespace ImagePatch {

constexpr uint32_t Gen2StackPointer = 0x2000FFFC;
constexpr uint32_t Gen1StackPointer = 0x2002FFFC;
constexpr uint32_t BlockSize = 40;
constexpr uint32_t ChecksumOffset = 36;
constexpr uint32_t BuildDateOffset = 22;
constexpr uint32_t VersionOffset = 24;

// Bytes 0..19 of the information block that ends at blockEnd: SP loaded into
// the stack pointer, then a branch to resetVector (Thumb-2 MOVW/MOVT pairs).
bool WriteJumpStub(cIntelHex& image, uint32_t blockEnd, uint32_t stackPointer, uint32_t resetVector);
// The image's first two words: the initial stack pointer and the reset vector.
bool PatchVectorTable(cIntelHex& image, uint32_t imageStart, uint32_t stackPointer, uint32_t resetVector);
// A refused preparation: the reason kept and logged, the image no longer
// counts as opened. Always false, for the caller's return.
bool Refuse(cIntelHex& image, QString& refusal, const QString& reason);

// The refusals' texts, translated by the engine that shows them.
struct SegmentRefusals {
    QString severalPieces; // %1: the number of pieces
    QString shorterThanPage;
};

enum class Opened {
    Unreadable, // the reader's own refusal
    Refused,    // read, but not one segment of whole pages
    OneSegment,
};

// Reads fileName into image in pages of pageSize. Only one segment is sent, in
// whole pages: an image of several pieces would go out in part, one shorter
// than a page would stall on its first page. refusal says why it is not
// OneSegment.
Opened OpenOneSegment(cIntelHex& image, const QString& fileName, uint32_t pageSize, const SegmentRefusals& texts,
                      QString& refusal);

} // namespace ImagePatch
