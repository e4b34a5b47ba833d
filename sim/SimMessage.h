#pragma once

#include <cstdint>

#include <QByteArray>

// One whole device message, as a model sees it: no reports, no frames.
struct SimMessage {
    uint8_t cmd = 0;
    QByteArray payload;
};

inline bool operator==(const SimMessage& a, const SimMessage& b)
{
    return a.cmd == b.cmd && a.payload == b.payload;
}

// How a front end puts one outgoing message on its transport. The default is
// the well-behaved device: the whole message at once.
struct SimDelivery {
    // >= 0: the message goes out in pieces this many ms apart (HID: one report
    // per piece; a stream: pieceBytes per piece), so it arrives over several reads.
    int pieceGapMs = -1;
    int pieceBytes = 3; // a stream's piece; the default cuts through a frame header
    // Held back and put out together with the next message, so both arrive at once.
    bool joinWithNext = false;
    // >= 0: only this many pieces get out (HID reports; stream bytes), then the
    // device is unplugged (HID) or drops the connection (stream).
    int cutAfter = -1;
};

struct SimOutgoing {
    SimMessage message;
    SimDelivery delivery;
    // The front end whose message this answers: a device reached over two
    // links answers each on its own. Null for what the device sends by
    // itself, which goes out on every link.
    const void* to = nullptr;
};
