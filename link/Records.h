#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <QtGlobal>

// The device's records, byte for byte as they travel in payloads and settings
// files: little-endian, IEEE-754 floats. Every field sits on its natural
// alignment, so the structures need no packing; the asserts below pin the
// layout. Reserved bytes are carried unchanged: stored, sent back and filed
// without being read.

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are copied byte for byte and need a little-endian host");

struct DisplaySettings {
    uint8_t filter;        // 0 A-weighted, 1 C-weighted, 2 unweighted
    uint8_t leqTime;       // 1..60, seconds or minutes as response says
    uint8_t response;      // 16 Slow, 10 Fast, 254 Leq seconds, 255 Leq minutes
    uint8_t thresholdGrYe; // dB, 30..110
    uint8_t thresholdYeRd; // dB, 70..130
    uint8_t reserved5[3];
};

struct typeParamData {
    uint8_t reserved0[2];
    uint16_t displayIllumination; // percent 10..100; above 100 automatic, 255 written for automatic
    float preAmpGain;
    float micSensitivity; // volts
    float micCorrection;  // dB, whole number -12..12
    DisplaySettings display[3];
    uint8_t vuThresholdGrYe; // dB, 50..110
    uint8_t vuThresholdYeRd; // dB, 50..130
    uint8_t reserved42[6];
    uint32_t slotStart[8][4];       // BcdTime [day][slot]; day 7 is the default template
    int8_t slotCorrection[3][8][4]; // dB -30..0 [display][day][slot]
    uint8_t reserved272[32];
    uint16_t sanctionDelay;  // seconds x 16
    uint16_t sanctionTime;   // seconds x 16
    uint8_t sanctionDisplay; // 0..2 display, 3 sanction disabled
    uint8_t reserved309[11];
    uint8_t daylightSaving;
    uint8_t theatreMode; // 0 off, 1 orange, 2 red
    uint8_t vuLinked;
    uint8_t reserved323[4];
    uint8_t eqBand[31]; // dB + 12 (0..24)
    uint8_t reserved358;
    uint8_t crc; // CRC-8 of bytes 0..358 in settings files
};

struct typeInfoData {
    uint8_t reserved0[4];
    uint32_t serialDate; // BcdDate
    uint8_t reserved8[143];
    uint8_t crc; // CRC-8 of bytes 0..150 in settings files
};

// Texts are ASCII, NUL-padded and not NUL-terminated when full.
struct typeNetconfData {
    uint8_t reserved0[3];
    uint8_t dhcp;
    uint8_t reserved4[2];
    uint16_t port;
    char ipAddress[16];
    char gateway[16];
    char subnetMask[16];
    char dns[16];
    char macAddress[18];
    char deviceName[14];
    uint8_t reserved104[7];
    uint8_t crc; // CRC-8 of bytes 0..110 in settings files
};

// First generation, read only; addresses one byte per part, most significant first.
struct LegacyNetconfData {
    uint8_t reserved0[8];
    uint8_t ipAddress[4];
    uint8_t gateway[4];
    uint8_t subnetMask[4];
    uint8_t dns[4];
};

struct LiveDisplay {
    uint8_t colour;    // 0 red, 2 orange, other green
    uint8_t weighting; // 0 dBA, 1 dBC, other dB
    uint8_t level;
    uint8_t leqValue;
    uint8_t reserved4[2];
    uint8_t leqState; // below 254 no Leq, 254 seconds, 255 minutes
    uint8_t reserved7;
};

struct LiveData {
    LiveDisplay display[3];
    uint8_t vuColour;
    uint8_t vuMinimum;
    uint8_t vuMaximum;
    uint8_t vuValue;
    uint8_t reserved28[12];
    uint8_t errorCode;
    uint8_t errorFlag; // 1 = error errorCode reported
    uint8_t reserved42[6];
};

// Plain numbers, not BCD.
struct DeviceDateTime {
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
    uint8_t day;
    uint8_t weekday; // 1 Monday .. 7 Sunday
    uint8_t month;
    uint16_t year;
};

struct SpiChipInfo {
    uint8_t manufacturerId; // JEDEC
    uint8_t capacityCode;
    uint8_t reserved2[2];
    uint32_t maxAddress;
    uint16_t sectorCount;
    uint8_t reserved10[6];
    uint64_t uniqueId;
};

struct SpiMemoryInfo {
    SpiChipInfo chip[4];
    uint32_t memoryMaxAddress;
    uint8_t reserved100[4];
};

// Copies a payload into a record when, and only when, its size is the record's.
template <typename Record> bool CopyRecord(Record& record, const uint8_t* data, unsigned size)
{
    static_assert(std::is_trivially_copyable<Record>::value, "records are copied byte for byte");
    if (size != sizeof(Record) || data == nullptr)
        return false;
    std::memcpy(&record, data, sizeof(Record));
    return true;
}

template <typename Record> bool SameRecord(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

#define KV_ASSERT_RECORD(T, SIZE)                                                                                      \
    static_assert(sizeof(T) == (SIZE), #T " must be " #SIZE " bytes");                                                 \
    static_assert(std::is_standard_layout<T>::value && std::is_trivially_copyable<T>::value,                           \
                  #T " must be a plain record")

KV_ASSERT_RECORD(DisplaySettings, 8);
KV_ASSERT_RECORD(typeParamData, 360);
KV_ASSERT_RECORD(typeInfoData, 152);
KV_ASSERT_RECORD(typeNetconfData, 112);
KV_ASSERT_RECORD(LegacyNetconfData, 24);
KV_ASSERT_RECORD(LiveDisplay, 8);
KV_ASSERT_RECORD(LiveData, 48);
KV_ASSERT_RECORD(DeviceDateTime, 8);
KV_ASSERT_RECORD(SpiChipInfo, 24);
KV_ASSERT_RECORD(SpiMemoryInfo, 104);

static_assert(offsetof(typeParamData, displayIllumination) == 2);
static_assert(offsetof(typeParamData, preAmpGain) == 4);
static_assert(offsetof(typeParamData, micSensitivity) == 8);
static_assert(offsetof(typeParamData, micCorrection) == 12);
static_assert(offsetof(typeParamData, display) == 16);
static_assert(offsetof(typeParamData, vuThresholdGrYe) == 40);
static_assert(offsetof(typeParamData, vuThresholdYeRd) == 41);
static_assert(offsetof(typeParamData, slotStart) == 48);
static_assert(offsetof(typeParamData, slotCorrection) == 176);
static_assert(offsetof(typeParamData, sanctionDelay) == 304);
static_assert(offsetof(typeParamData, sanctionTime) == 306);
static_assert(offsetof(typeParamData, sanctionDisplay) == 308);
static_assert(offsetof(typeParamData, daylightSaving) == 320);
static_assert(offsetof(typeParamData, theatreMode) == 321);
static_assert(offsetof(typeParamData, vuLinked) == 322);
static_assert(offsetof(typeParamData, eqBand) == 327);
static_assert(offsetof(typeParamData, crc) == 359);
static_assert(offsetof(typeInfoData, serialDate) == 4);
static_assert(offsetof(typeInfoData, crc) == 151);
static_assert(offsetof(typeNetconfData, dhcp) == 3);
static_assert(offsetof(typeNetconfData, port) == 6);
static_assert(offsetof(typeNetconfData, ipAddress) == 8);
static_assert(offsetof(typeNetconfData, gateway) == 24);
static_assert(offsetof(typeNetconfData, subnetMask) == 40);
static_assert(offsetof(typeNetconfData, dns) == 56);
static_assert(offsetof(typeNetconfData, macAddress) == 72);
static_assert(offsetof(typeNetconfData, deviceName) == 90);
static_assert(offsetof(typeNetconfData, crc) == 111);
static_assert(offsetof(LegacyNetconfData, ipAddress) == 8);
static_assert(offsetof(LegacyNetconfData, dns) == 20);
static_assert(offsetof(LiveDisplay, leqState) == 6);
static_assert(offsetof(LiveData, vuColour) == 24);
static_assert(offsetof(LiveData, vuValue) == 27);
static_assert(offsetof(LiveData, errorCode) == 40);
static_assert(offsetof(LiveData, errorFlag) == 41);
static_assert(offsetof(DeviceDateTime, year) == 6);
static_assert(offsetof(SpiChipInfo, maxAddress) == 4);
static_assert(offsetof(SpiChipInfo, sectorCount) == 8);
static_assert(offsetof(SpiChipInfo, uniqueId) == 16);
static_assert(offsetof(SpiMemoryInfo, memoryMaxAddress) == 96);
