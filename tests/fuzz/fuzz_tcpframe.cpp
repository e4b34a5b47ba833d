// TCP frame cutting: the input is the byte stream as it arrives. The complete
// frames at its front are cut one by one as the link cuts them; each must lie
// inside the stream and frame again to the same bytes (the reserved byte is
// never read and is sent as zero).
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "link/TcpFrame.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray stream(reinterpret_cast<const char*>(data), int(size));
    const int complete = TcpFrame::CompleteBytes(stream);
    KV_FUZZ_CHECK(complete >= 0 && complete <= stream.size());

    int pos = 0;
    while (pos < complete) {
        const int length = TcpFrame::AnnouncedLength(stream, pos);
        KV_FUZZ_CHECK(length >= 0 && length <= 0xFFFF);
        KV_FUZZ_CHECK(pos + TcpFrame::HeaderSize + length <= complete);
        const QByteArray frame = stream.mid(pos, TcpFrame::HeaderSize + length);
        QByteArray rebuilt = TcpFrame::Build(uint8_t(frame.at(0)), frame.mid(TcpFrame::HeaderSize));
        KV_FUZZ_CHECK(rebuilt.size() == frame.size());
        KV_FUZZ_CHECK(rebuilt.at(1) == '\0');
        rebuilt[1] = frame.at(1);
        KV_FUZZ_CHECK(rebuilt == frame);
        pos += TcpFrame::HeaderSize + length;
    }
    KV_FUZZ_CHECK(pos == complete);

    // What is left is one frame that has not fully arrived: either its header
    // or its payload is still short.
    const int rest = TcpFrame::AnnouncedLength(stream, complete);
    KV_FUZZ_CHECK(complete == stream.size() || rest < 0 || stream.size() - complete < TcpFrame::HeaderSize + rest);
    // Asking at a position outside the stream reads nothing.
    KV_FUZZ_CHECK(TcpFrame::AnnouncedLength(stream, -1) == -1);
    KV_FUZZ_CHECK(TcpFrame::AnnouncedLength(stream, stream.size()) == -1);
    return 0;
}
