#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QDateTime>

#include "firmware/FirmwareInfoBlock.h"
#include "link/Records.h"

// A record as it goes over the wire: its bytes in memory, exactly its size.
template <typename Record> QByteArray RecordBytes(const Record& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record));
}

// Records as a Kavrin fresh from the factory holds them: every field inside
// its range, the CRC byte stamped, and reserved bytes with contents of their
// own, so that a tool which does not carry them unchanged is caught.
namespace SimRecords {

typeParamData Parameters();
typeInfoData Information();
typeNetconfData Network();
LegacyNetconfData LegacyNetwork();
SpiMemoryInfo SerialFlash();
// A block with the jump stub for the generation's stack pointer and the reset
// vector, the identification "KV", and the given version and build date.
FirmwareInfoBlock FirmwareBlock(uint32_t stackPointer, uint32_t resetVector, int major, int minor, int year, int month,
                                int day);

// The clock record of a device whose clock shows this time.
DeviceDateTime Clock(const QDateTime& time);

// Writes text into a record's text field, zero-padded; a text as long as the
// field fills it without a terminator, a longer one is cut to it.
void SetText(char* field, size_t size, const QByteArray& text);

// Stores the CRC-8 of every byte but the last into the last one.
template <typename Record> void StampCrc(Record& record);

} // namespace SimRecords
