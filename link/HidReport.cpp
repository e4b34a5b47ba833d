#include "link/HidReport.h"

#include <cstring>

HidReport HidReport::Packet(uint8_t cmd, const uint8_t* data, int size, int k)
{
    HidReport report;
    std::memset(report.bytes, 0, sizeof report.bytes);
    const int count = PacketCount(size);
    const int from = (k - 1) * MaxData;
    const int chunk = size - from < MaxData ? size - from : MaxData;
    uint8_t* const r = report.bytes + 1; // past the report number
    r[MarkerAt] = Marker;
    r[CommandAt] = cmd;
    r[PacketByteAt] = PacketByte(k, count);
    r[DataCountAt] = uint8_t(chunk > 0 ? chunk : 0);
    if (chunk > 0)
        std::memcpy(r + DataAt, data + from, size_t(chunk));
    return report;
}

const char* HidReport::DropReasonText(DropReason reason)
{
    switch (reason) {
    case DropReason::DataCountOutOfRange:
        return "data count out of range";
    case DropReason::MessageTooLong:
        return "message too long";
    case DropReason::NoMessageUnderWay:
        return "no message under way";
    case DropReason::None:
        break;
    }
    return "";
}

HidReport::Step HidReport::Reassembly::Feed(const uint8_t* report, int bytesRead)
{
    // A short read leaves the rest of the header as zeros, never as whatever
    // the caller's buffer held before.
    const auto at = [&](int i) { return i < bytesRead ? report[i] : uint8_t(0); };
    Step step;
    if (bytesRead <= 0 || at(MarkerAt) != Marker || at(CommandAt) < FirstCommand)
        return step;
    step.command = at(CommandAt);
    step.dataCount = at(DataCountAt);
    step.heldBefore = underWay ? length : 0;
    const uint8_t packetByte = at(PacketByteAt);

    // Whatever its data count says, an acknowledge is no part of a message.
    if (packetByte == BareAcknowledge) {
        step.outcome = Outcome::Acknowledge;
        return step;
    }
    const auto drop = [&](DropReason reason) {
        underWay = false;
        length = 0;
        step.outcome = Outcome::Dropped;
        step.reason = reason;
        return step;
    };
    if (step.dataCount > MaxData || step.dataCount > bytesRead - DataAt)
        return drop(DropReason::DataCountOutOfRange);

    const int number = packetByte & 0x0F;
    const int count = packetByte >> 4;
    // A report of a one-packet message is a whole message whatever its number.
    const bool starts = number == 1 || count == 1;
    if (!starts && !underWay)
        return drop(DropReason::NoMessageUnderWay);
    const int start = starts ? 0 : length;
    if (start + step.dataCount > MaxMessage)
        return drop(DropReason::MessageTooLong);

    if (starts) {
        command = step.command;
        length = 0;
        std::memset(buffer, 0, sizeof buffer);
    }
    std::memcpy(buffer + length, report + DataAt, size_t(step.dataCount));
    length += step.dataCount;
    underWay = true;

    if (count == 1 || number == count) {
        // Done with before it is handed on: a stray continuation packet must
        // never extend a message that has already been delivered.
        underWay = false;
        step.outcome = Outcome::Delivered;
        step.command = command;
        return step;
    }
    step.outcome = Outcome::Partial;
    step.moreExpected = number < count;
    return step;
}
