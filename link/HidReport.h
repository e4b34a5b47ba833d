#pragma once

#include <cstdint>

// One USB HID report of the device message protocol, and the two halves of
// the protocol that need no device: cutting a message into reports and
// putting reports back together into messages. In memory a report is kept in
// write layout: hidapi's write call takes the report number 0 in front of the
// 64 report bytes. A read returns the 64 bytes without it, so every field sits
// one byte earlier in a report as read.
struct HidReport {
    static constexpr int WriteSize = 65;
    static constexpr int ReadSize = 64;
    static constexpr int MaxData = 60;
    static constexpr int MaxPackets = 15;
    static constexpr int MaxMessage = MaxPackets * MaxData;
    static constexpr uint8_t Marker = 0x02;
    // Packet byte of the report a device sends for every packet it received.
    static constexpr uint8_t BareAcknowledge = 0x00;
    // Commands below this are not the protocol's; such reports are ignored.
    static constexpr uint8_t FirstCommand = 2;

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

    // Packet k (1-based) of the message cmd with size payload bytes at data,
    // in write layout, zero-padded. size must lie in 0..MaxMessage.
    static HidReport Packet(uint8_t cmd, const uint8_t* data, int size, int k);

    uint8_t Command() const { return bytes[1 + CommandAt]; }

    // What one report read from the device did to the message being put
    // together.
    enum class Outcome {
        Ignored,     // nothing read, not a report of the protocol
        Acknowledge, // a bare acknowledge: releases a report, carries no data
        Partial,     // a packet of a message that is not complete yet
        Delivered,   // the last packet: the message is complete
        Dropped,     // refused; see DropReason
    };
    enum class DropReason {
        None,
        DataCountOutOfRange, // above 60, or above the bytes actually read
        MessageTooLong,      // it would carry the message past 900 bytes
        NoMessageUnderWay,   // a later packet whose packet 1 never came
    };
    static const char* DropReasonText(DropReason reason);

    struct Step {
        Outcome outcome = Outcome::Ignored;
        DropReason reason = DropReason::None;
        uint8_t command = 0;       // Delivered: the message's command; otherwise the report's
        int dataCount = 0;         // as the report gave it
        int heldBefore = 0;        // message bytes held before this report
        bool moreExpected = false; // Partial: the next packet should follow at once
    };

    // Puts the reports of one message after another back together. Packet 1
    // (or a report that is a whole message by itself) starts a message; later
    // packets are appended whatever their command byte. A report that breaks
    // the bounds drops the message under way.
    class Reassembly {
    public:
        Step Feed(const uint8_t* report, int bytesRead);

        // The message last delivered: valid until the next Feed.
        uint8_t* Message() { return buffer; }
        int Length() const { return length; }
        bool UnderWay() const { return underWay; }

    private:
        uint8_t buffer[MaxMessage] = {};
        int length = 0;
        uint8_t command = 0;
        bool underWay = false;
    };

    uint8_t bytes[WriteSize];
};
static_assert(sizeof(HidReport) == HidReport::WriteSize, "a report is written as 65 bytes");
