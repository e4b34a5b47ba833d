/*
 * Builds the fixed records that the simulated device serves. Each builder zeroes a struct, sets
 * chosen settings, fills reserved areas with a Pattern of distinct bytes and, where the record
 * carries a CRC, stamps it last. FirmwareBlock also writes a short Thumb-2 stub that loads the
 * given stack pointer and reset vector, next to a packed build date, a version and a checksum.
 */
#include "sim/SimRecords.h"

#include <algorithm>
#include <cstring>

#include "link/Bcd.h"
#include "link/Crc8.h"

namespace SimRecords {

template <typename Record> void StampCrc(Record& record)
{
    // The CRC covers every byte but the last and is stored in the last byte, so it must be stamped
    // after every field is set; any later change invalidates it.
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    bytes[sizeof(Record) - 1] = Crc8(bytes, sizeof(Record) - 1);
}
// The template lives in this file, so only these three record types can use it from elsewhere.
template void StampCrc(typeParamData&);
template void StampCrc(typeInfoData&);
template void StampCrc(typeNetconfData&);

void SetText(char* field, size_t size, const QByteArray& text)
{
    // The field is zero-filled, then at most size bytes are copied: a longer text is cut, and a
    // text of exactly size bytes is left without a terminating zero.
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min(size, size_t(text.size())));
}

namespace {

void Pattern(uint8_t* bytes, size_t size, uint8_t seed)
{
    // Byte i is seed + 7i modulo 256; seed 0x42 gives 0x42, 0x49, 0x50 and so on.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + 7 * i);
}

// MOVW/MOVT r0, #imm16 (Thumb-2), two little-endian halfwords.
void MoveWide(uint8_t* out, uint16_t firstBase, uint16_t imm)
{
    // The 16-bit immediate is split across the two halfwords. Example, imm 0x1234: first = base |
    // 0x1 (bit 11 is 0), second = 0x2034.
    const uint16_t first = uint16_t(firstBase | ((imm >> 11) & 1) << 10 | (imm >> 12));
    const uint16_t second = uint16_t(((imm >> 8) & 7) << 12 | (imm & 0xFF));
    out[0] = uint8_t(first);
    out[1] = uint8_t(first >> 8);
    out[2] = uint8_t(second);
    out[3] = uint8_t(second >> 8);
}

} // namespace

typeParamData Parameters()
{
    typeParamData p;
    // Zeroing first sets padding and unlisted fields to zero, so the CRC comes out the same on
    // every run.
    std::memset(&p, 0, sizeof p);
    p.reserved0[0] = 0x03;
    p.reserved0[1] = 0x01;
    p.displayIllumination = 80;
    p.preAmpGain = 1.0f;
    p.micSensitivity = 0.0125f;
    p.micCorrection = -2.0f;
    const uint8_t filters[3] = {0, 1, 0};
    const uint8_t responses[3] = {10, 255, 254};
    const uint8_t leqTimes[3] = {1, 15, 30};
    const uint8_t grYe[3] = {85, 90, 80};
    const uint8_t yeRd[3] = {95, 100, 99};
    for (int k = 0; k < 3; ++k) {
        DisplaySettings& d = p.display[k];
        d.filter = filters[k];
        d.leqTime = leqTimes[k];
        d.response = responses[k];
        d.thresholdGrYe = grYe[k];
        d.thresholdYeRd = yeRd[k];
        d.reserved5[0] = uint8_t(0xD0 + k);
    }
    p.vuThresholdGrYe = 88;
    p.vuThresholdYeRd = 102;
    Pattern(p.reserved42, sizeof p.reserved42, 0x42);
    const uint32_t starts[4] = {Bcd::FromTime(0, 0, 0), Bcd::FromTime(8, 30, 0), Bcd::FromTime(18, 0, 0),
                                Bcd::FromTime(23, 45, 0)};
    // All 8 days get the same four slot start times.
    for (int day = 0; day < 8; ++day)
        for (int slot = 0; slot < 4; ++slot)
            p.slotStart[day][slot] = starts[slot];
    for (int k = 0; k < 3; ++k)
        for (int day = 0; day < 8; ++day)
            for (int slot = 0; slot < 4; ++slot)
                p.slotCorrection[k][day][slot] = int8_t(-((k + day + slot) % 4) * 3);
    Pattern(p.reserved272, sizeof p.reserved272, 0x72);
    p.sanctionDelay = 10 * 16;
    p.sanctionTime = 30 * 16;
    p.sanctionDisplay = 0;
    Pattern(p.reserved309, sizeof p.reserved309, 0x09);
    p.daylightSaving = 1;
    p.theatreMode = 0;
    p.vuLinked = 0;
    Pattern(p.reserved323, sizeof p.reserved323, 0x23);
    // The bands repeat 10, 11, 12, 13, 14.
    for (int b = 0; b < 31; ++b)
        p.eqBand[b] = uint8_t(12 + (b % 5) - 2);
    p.reserved358 = 0x58;
    StampCrc(p);
    return p;
}

typeInfoData Information()
{
    typeInfoData info;
    std::memset(&info, 0, sizeof info);
    info.reserved0[0] = 0x01;
    info.reserved0[1] = 0x02;
    info.serialDate = Bcd::FromDate(2024, 5, 24);
    // The text takes at most the first 32 bytes of reserved8, and the rest of reserved8 is
    // patterned.
    SetText(reinterpret_cast<char*>(info.reserved8), 32, "Kavrin sound level limiter");
    Pattern(info.reserved8 + 32, sizeof info.reserved8 - 32, 0x08);
    StampCrc(info);
    return info;
}

typeNetconfData Network()
{
    typeNetconfData n;
    std::memset(&n, 0, sizeof n);
    n.reserved0[0] = 0x01;
    n.dhcp = 0;
    n.port = 20108;
    SetText(n.ipAddress, sizeof n.ipAddress, "192.168.1.50");
    SetText(n.gateway, sizeof n.gateway, "192.168.1.1");
    SetText(n.subnetMask, sizeof n.subnetMask, "255.255.255.0");
    SetText(n.dns, sizeof n.dns, "192.168.1.1");
    SetText(n.macAddress, sizeof n.macAddress, "00-1E-C0-4A-21-07");
    SetText(n.deviceName, sizeof n.deviceName, "KAVRIN-000042");
    Pattern(n.reserved104, sizeof n.reserved104, 0x04);
    StampCrc(n);
    return n;
}

LegacyNetconfData LegacyNetwork()
{
    LegacyNetconfData n;
    // This record holds its addresses as four raw bytes each, not as text; it carries no CRC to
    // stamp, and its DNS copies the gateway.
    Pattern(n.reserved0, sizeof n.reserved0, 0x10);
    const uint8_t ip[4] = {192, 168, 1, 51}, gw[4] = {192, 168, 1, 1}, mask[4] = {255, 255, 255, 0};
    std::memcpy(n.ipAddress, ip, 4);
    std::memcpy(n.gateway, gw, 4);
    std::memcpy(n.subnetMask, mask, 4);
    std::memcpy(n.dns, gw, 4);
    return n;
}

SpiMemoryInfo SerialFlash()
{
    SpiMemoryInfo s;
    std::memset(&s, 0, sizeof s);
    const uint8_t makers[2] = {0xEF, 0xC2};
    for (int i = 0; i < 2; ++i) {
        s.chip[i].manufacturerId = makers[i];
        s.chip[i].capacityCode = 0x17;
        // Each chip's top address is 0xFFFFFF, that is 16 MiB; the two chips together reach
        // 0x1FFFFFF.
        s.chip[i].maxAddress = 0x00FFFFFF;
        s.chip[i].sectorCount = 4096;
        s.chip[i].uniqueId = 0xD2657C31A4B81F00ull + uint64_t(i);
    }
    s.memoryMaxAddress = 0x01FFFFFF;
    return s;
}

DeviceDateTime Clock(const QDateTime& time)
{
    DeviceDateTime t;
    t.second = uint8_t(time.time().second());
    t.minute = uint8_t(time.time().minute());
    t.hour = uint8_t(time.time().hour());
    t.day = uint8_t(time.date().day());
    // The weekday is Qt's ISO day (1 is Monday), and the year is stored whole, not as BCD.
    t.weekday = uint8_t(time.date().dayOfWeek());
    t.month = uint8_t(time.date().month());
    t.year = uint16_t(time.date().year());
    return t;
}

FirmwareInfoBlock FirmwareBlock(uint32_t stackPointer, uint32_t resetVector, int major, int minor, int year, int month,
                                int day)
{
    FirmwareInfoBlock b;
    std::memset(&b, 0, sizeof b);
    // Bytes 0-7 load the stack pointer into r0 and bytes 10-17 load the reset vector, low halfword
    // first; bytes 8-9 and 18-19 are fixed halfwords.
    MoveWide(b.stub + 0, 0xF240, uint16_t(stackPointer));
    MoveWide(b.stub + 4, 0xF2C0, uint16_t(stackPointer >> 16));
    b.stub[8] = 0x85;
    b.stub[9] = 0x46;
    MoveWide(b.stub + 10, 0xF240, uint16_t(resetVector));
    MoveWide(b.stub + 14, 0xF2C0, uint16_t(resetVector >> 16));
    b.stub[18] = 0x00;
    b.stub[19] = 0x47;
    b.id[0] = 'K';
    b.id[1] = 'V';
    // The year since 2000 sits from bit 9 up, the month in bits 5-8 and the day in bits 0-4:
    // 2024-05-24 gives 24<<9 | 5<<5 | 24 = 0x30B8.
    b.buildDate = uint16_t((year - 2000) << 9 | month << 5 | day);
    // Major in the high byte and minor in the low byte: version 1.2 is 0x0102.
    b.version = uint16_t(major << 8 | minor);
    // Depends on the reset vector alone, XORed with a fixed constant.
    b.checksum = 0x5AA5C33Cu ^ resetVector;
    return b;
}

} // namespace SimRecords
