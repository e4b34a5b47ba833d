#pragma once

#include <cstdint>

#include <QByteArray>

// One device message on the TCP stream: command, a reserved byte (0 when
// sent, never read), the payload length as uint16 little-endian, then the
// payload. There is no marker and no checksum, so a receiver that loses a
// frame boundary cannot find the next one.
struct TcpFrame {
    static constexpr int HeaderSize = 4;
    static constexpr int MaxSize = 1024;
    static constexpr int MaxPayload = MaxSize - HeaderSize;

    // Frames size payload bytes (0..65535); payload may be null when size is 0.
    static QByteArray Build(uint8_t cmd, const uint8_t* payload, int size);
    static QByteArray Build(uint8_t cmd, const QByteArray& payload);

    // Payload length announced by the header that starts at pos, or -1 while
    // fewer than HeaderSize bytes of it are there.
    static int AnnouncedLength(const QByteArray& stream, int pos = 0);

    // Number of bytes at the front of stream that make up complete frames.
    static int CompleteBytes(const QByteArray& stream);
};
