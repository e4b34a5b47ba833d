#pragma once

#include <cstdint>

class QString;
class cIntelHex;

// The patches both generations put into a freshly read image before it is
// sent: the jump stub with which the bootloader starts the application, and
// the vector table whose reset vector leads into the bootloader.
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

} // namespace ImagePatch
