#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The dispatcher target's input. Its first byte (taken modulo SelectorCount)
// says what the rest is:
//   a link kind: the rest is one reply, its command code and then its
//     payload; that link is up and hands the reply over;
//   a session: the window starts a second-generation update or a logged
//     day's download on that link, and the rest is what the device answers,
//     reply after reply: command code, payload size (two bytes, little-
//     endian, taken modulo MaxPayload + 1, cut at the input's end), payload.
namespace DispatchInput {

enum Kind : uint8_t {
    NoLink,             // nothing up; the reply reaches the dispatcher from no link
    UsbApplicationGen1, // a first-generation application on USB
    UsbApplicationGen2, // a second-generation application on USB
    UsbBootloaderGen2,  // a second-generation bootloader on USB
    TcpApplication,     // a second-generation application over TCP
    TcpBootloader,      // a second-generation bootloader over TCP
    KindCount,
};

enum Session : uint8_t {
    UpdateOverUsb = KindCount, // the update button with a bootloader on USB
    UpdateOverTcp,             // the same over TCP
    DayOverUsbGen2,            // the history button with a mkII on USB
    DayOverTcp,                // the same over TCP
    DayOverUsbGen1,            // the history button with a first-generation device
    SelectorCount,
};

constexpr int MaxPayload = 900;
// A session's replies beyond this many are not sent: an update of the
// target's two pages needs 20.
constexpr int MaxReplies = 48;

struct Reply {
    uint8_t cmd;
    const uint8_t* payload;
    int size;
};

inline std::vector<Reply> Replies(const uint8_t* data, size_t size)
{
    std::vector<Reply> replies;
    size_t at = 0;
    while (at + 3 <= size && replies.size() < size_t(MaxReplies)) {
        const uint8_t cmd = data[at];
        size_t length = size_t(data[at + 1] | data[at + 2] << 8) % size_t(MaxPayload + 1);
        at += 3;
        if (length > size - at)
            length = size - at;
        replies.push_back(Reply{cmd, data + at, int(length)});
        at += length;
    }
    return replies;
}

// One reply as a session's input carries it.
template <typename Bytes> Bytes Encode(uint8_t cmd, const Bytes& payload)
{
    Bytes out;
    out.push_back(char(cmd));
    out.push_back(char(payload.size() & 0xFF));
    out.push_back(char(payload.size() >> 8));
    for (auto b : payload)
        out.push_back(b);
    return out;
}

} // namespace DispatchInput
