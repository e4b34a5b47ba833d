// USB report reassembly. The first byte picks the mode:
//   even: a stream of reads as a device could deliver them; each read is a
//         length byte (taken modulo 65, a read holds at most 64 bytes) and
//         that many report bytes. Every read is fed from a buffer of exactly
//         its size.
//   odd:  a whole message (command byte, then up to 900 payload bytes) cut
//         into reports and put together again; it must come back unchanged
//         in one delivery at its last report.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "link/HidReport.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void Stream(const uint8_t* data, size_t size)
{
    HidReport::Reassembly reassembly;
    size_t pos = 0;
    while (pos < size) {
        const int n = int(data[pos++] % (HidReport::ReadSize + 1));
        const int have = int(size - pos) < n ? int(size - pos) : n;
        std::unique_ptr<uint8_t[]> read(new uint8_t[size_t(have) + 1]);
        std::memcpy(read.get(), data + pos, size_t(have));
        pos += size_t(have);

        const bool wasUnderWay = reassembly.UnderWay();
        const HidReport::Step step = reassembly.Feed(read.get(), have);
        switch (step.outcome) {
        case HidReport::Outcome::Ignored:
        case HidReport::Outcome::Acknowledge:
            // Neither touches the message under way.
            KV_FUZZ_CHECK(reassembly.UnderWay() == wasUnderWay);
            break;
        case HidReport::Outcome::Dropped:
            KV_FUZZ_CHECK(step.reason != HidReport::DropReason::None);
            KV_FUZZ_CHECK(!reassembly.UnderWay());
            break;
        case HidReport::Outcome::Partial:
        case HidReport::Outcome::Delivered: {
            KV_FUZZ_CHECK(step.dataCount <= HidReport::MaxData && step.dataCount <= have - HidReport::DataAt);
            KV_FUZZ_CHECK(reassembly.Length() >= step.dataCount && reassembly.Length() <= HidReport::MaxMessage);
            KV_FUZZ_CHECK(reassembly.UnderWay() == (step.outcome == HidReport::Outcome::Partial));
            // The report's data ends the message held so far.
            const uint8_t* tail = reassembly.Message() + reassembly.Length() - step.dataCount;
            KV_FUZZ_CHECK(std::memcmp(tail, read.get() + HidReport::DataAt, size_t(step.dataCount)) == 0);
            break;
        }
        }
    }
}

void RoundTrip(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t cmd = data[0];
    const uint8_t* payload = data + 1;
    const int length = int(size - 1) < HidReport::MaxMessage ? int(size - 1) : HidReport::MaxMessage;
    const int count = HidReport::PacketCount(length);
    HidReport::Reassembly reassembly;
    for (int k = 1; k <= count; ++k) {
        const HidReport report = HidReport::Packet(cmd, payload, length, k);
        // A device's report as read: without the report number in front.
        const HidReport::Step step = reassembly.Feed(report.bytes + 1, HidReport::ReadSize);
        if (cmd < HidReport::FirstCommand) {
            KV_FUZZ_CHECK(step.outcome == HidReport::Outcome::Ignored);
            continue;
        }
        if (k < count) {
            KV_FUZZ_CHECK(step.outcome == HidReport::Outcome::Partial && step.moreExpected);
            continue;
        }
        KV_FUZZ_CHECK(step.outcome == HidReport::Outcome::Delivered);
        KV_FUZZ_CHECK(step.command == cmd);
        KV_FUZZ_CHECK(reassembly.Length() == length);
        KV_FUZZ_CHECK(length == 0 || std::memcmp(reassembly.Message(), payload, size_t(length)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        RoundTrip(data + 1, size - 1);
    else
        Stream(data + 1, size - 1);
    return 0;
}
