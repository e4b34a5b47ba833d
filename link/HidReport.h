#pragma once

#include <cstdint>

// One USB HID report of the device message protocol. In memory it is kept in
// write layout: hidapi's write call takes the report number 0 in front of the
// 64 report bytes. A read returns the 64 bytes without it, so every field sits
// one byte earlier in a report as read.
struct HidReport {
    static constexpr int WriteSize = 65;
    static constexpr int ReadSize = 64;
    static constexpr int MaxData = 60;
    static constexpr int MaxPackets = 15;
    static constexpr uint8_t Marker = 0x02;
    // Packet byte of the report a device sends for every packet it received.
    static constexpr uint8_t BareAcknowledge = 0x00;

    // Offsets as read; add 1 for the write layout.
    static constexpr int MarkerAt = 0;
    static constexpr int CommandAt = 1;
    static constexpr int PacketByteAt = 2;
    static constexpr int DataCountAt = 3;
    static constexpr int DataAt = 4;

    // Reports a message of size payload bytes travels in; the empty message
    // still needs one.
    static constexpr int PacketCount(int size) { return size <= 0 ? 1 : (size + MaxData - 1) / MaxData; }
    // Packet k (1-based) of count: number in the low nibble, count in the high.
    static constexpr uint8_t PacketByte(int k, int count) { return uint8_t((k & 0x0F) | ((count & 0x0F) << 4)); }

    uint8_t bytes[WriteSize];
};
static_assert(sizeof(HidReport) == HidReport::WriteSize, "a report is written as 65 bytes");
