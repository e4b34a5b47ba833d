#pragma once

#include <cstdint>

#include <QString>

#include "link/Records.h"

// The 40-byte block that ends every application image and forms the payload of
// the firmware-information replies. Bytes 0..19 hold the jump stub the
// bootloader uses to start the application; 20..35 come from the firmware
// build; 36..39 hold the image's XOR checksum.
struct FirmwareInfoBlock {
    uint8_t stub[20];
    char id[2];
    uint16_t buildDate; // day bits 0-4, month bits 5-8, year - 2000 bits 9-15
    uint16_t version;   // minor in the low byte, major in the high byte
    uint8_t reserved26[10];
    uint32_t checksum;
};
KV_ASSERT_RECORD(FirmwareInfoBlock, 40);
static_assert(offsetof(FirmwareInfoBlock, id) == 20);
static_assert(offsetof(FirmwareInfoBlock, buildDate) == 22);
static_assert(offsetof(FirmwareInfoBlock, version) == 24);
static_assert(offsetof(FirmwareInfoBlock, checksum) == 36);

// "2.03 build at: 14/05/2024" for a 40-byte block, " invalid length received!"
// for any other length.
QString FormatFirmwareInfo(const uint8_t* data, unsigned length);

// The parts of a valid block's text, for callers that log them separately.
QString FirmwareVersionText(const FirmwareInfoBlock& block);
QString FirmwareDateText(const FirmwareInfoBlock& block);
