/*
 * Builds device frames and finds where the complete frames end in a received TCP stream.
 * CompleteBytes walks the stream one header at a time through AnnouncedLength.
 */
#include "link/TcpFrame.h"

QByteArray TcpFrame::Build(uint8_t cmd, const uint8_t* payload, int size)
{
    QByteArray frame;
    frame.reserve(HeaderSize + size);
    frame.append(char(cmd));
    frame.append('\0');
    frame.append(char(size & 0xFF));
    // This is the high byte of the length: a size of 300 (0x12C) is filed as 0x2C then 0x01.
    frame.append(char((size / 256) & 0xFF));
    if (size > 0)
        frame.append(reinterpret_cast<const char*>(payload), size);
    return frame;
}

QByteArray TcpFrame::Build(uint8_t cmd, const QByteArray& payload)
{
    return Build(cmd, reinterpret_cast<const uint8_t*>(payload.constData()), payload.size());
}

int TcpFrame::AnnouncedLength(const QByteArray& stream, int pos)
{
    if (pos < 0 || stream.size() - pos < HeaderSize)
        return -1;
    const auto byte = [&](int i) { return int(uint8_t(stream.at(pos + i))); };
    return byte(2) | (byte(3) << 8);
}

int TcpFrame::CompleteBytes(const QByteArray& stream)
{
    int pos = 0;
    for (;;) {
        const int length = AnnouncedLength(stream, pos);
        // The walk stops at a partial header or a payload not yet fully received; pos is then the
        // start of that unfinished frame.
        if (length < 0 || stream.size() - pos - HeaderSize < length)
            return pos;
        pos += HeaderSize + length;
    }
}
