// The first generation's bootloader client reading its device's replies: a
// prepared image (a page of code, as the firmware group prepares it) and a
// bootloader on the simulated HID bus whose every report is the input's.
// The first byte says whether the update was started (bit 0); then come the
// device's reports, each a length byte (modulo 65) and its bytes, one read by
// the client per service tick. What the device says must never make the
// client write the flash of an update nobody started, send a command other
// than in answer to the reply it waited for (its first command aside), nor
// report an update as successful that did not send the whole image and get
// its checksum confirmed.
// The client and its image of 0xE0000 bytes are built once; before every
// input the device is lost and found again, which ends whatever the input
// before left under way, and the update, when started, begins at the
// image's first chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "firmware/FwMessage.h"
#include "firmware/ImagePatch.h"
#include "firmware/cBootloader.h"
#include "link/HidReport.h"
#include "sim/SimHidBus.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/UsbTestDevice.h"

namespace {

struct Bench {
    Bench()
    {
        FuzzQuietLog();
        if (!dir.isValid())
            qFatal("no scratch folder");
        const QString path = dir.filePath(QStringLiteral("image.hex"));
        const QByteArray image =
            FirmwareFixture::Image(int(cBootloader::PageSize), ImagePatch::Gen1StackPointer,
                                   cBootloader::FlashStart + 0x405, 0x0203, FirmwareFixture::May14th2024);
        if (!FirmwareFixture::SaveHex(path, cBootloader::FlashStart, image))
            qFatal("cannot write the image");
        if (!client.OpenFile(path))
            qFatal("the image was refused: %s", qPrintable(client.RefusalText()));
        QObject::connect(&client, &cBootloader::MessageRequested, [this](const FwMessage& m) {
            succeeded = succeeded || (m.icon == FwMessage::Icon::Warning && m.text.contains(QStringLiteral("succes")));
        });
    }
    QTemporaryDir dir;
    UsbTestDevice device{cBootloader::VendorId, cBootloader::ProductId, QStringLiteral("BOOT1")};
    cBootloader client;
    bool succeeded = false;
};

// Reads the client's writes as the bootloader does: a command report, and
// after a write command the chunk's data reports.
struct Commands {
    // The command codes among what was written since the last call.
    QVector<uint8_t> Take(const QVector<QByteArray>& written)
    {
        QVector<uint8_t> codes;
        for (; seen < written.size(); ++seen) {
            const QByteArray& w = written[seen];
            if (dataLeft > 0) {
                --dataLeft;
                continue;
            }
            // As written: the report number comes first.
            if (w.size() < 13)
                continue;
            const uint8_t code = uint8_t(w[1 + HidReport::CommandAt]);
            codes << code;
            if (code == cBootloader::cmdWRITE) {
                uint32_t length = 0;
                std::memcpy(&length, w.constData() + 9, 4);
                dataLeft = int((length + cBootloader::ReportBytes - 1) / cBootloader::ReportBytes);
            }
        }
        return codes;
    }
    int seen = 0;
    int dataLeft = 0;
};

// The report is one the client takes: long enough for its header and its
// payload.
bool WellFormed(const QByteArray& report)
{
    return report.size() >= HidReport::DataAt
        && int(uint8_t(report[HidReport::DataCountAt])) <= report.size() - HidReport::DataAt;
}

} // namespace

extern "C" void KvFuzzTearDown()
{
    FuzzApp<Bench, QCoreApplication>::TearDown();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bench& bench = FuzzApp<Bench, QCoreApplication>::Get("fuzz_boot1");
    if (size < 1)
        return 0;
    SimHidBus& bus = SimHidBus::Instance();
    cBootloader& client = bench.client;
    // The device lost and found again, as after the start of the tool: the
    // input before's update (and what it did not read) goes with its handle.
    if (client.Connected()) {
        bus.FailRead(bench.device.id);
        client.TimeOut();
    }
    QCoreApplication::processEvents();
    client.TimeOut();
    KV_FUZZ_CHECK(client.Connected());
    bench.succeeded = false;
    bus.ClearWritten(bench.device.id);

    const bool started = data[0] & 1;
    if (started)
        client.StartUpdate();
    Commands commands;
    bool startSent = false;
    uint8_t awaited = 0;
    bool checksumAsked = false;
    bool erasedOrWritten = false;
    size_t pos = 1;
    while (pos < size) {
        const size_t n = data[pos++] % (HidReport::ReadSize + 1);
        const size_t have = size - pos < n ? size - pos : n;
        const QByteArray report(reinterpret_cast<const char*>(data + pos), int(have));
        bench.device.Send(report);
        pos += have;
        client.TimeOut();
        // The boxes, and what follows them, come after the tick that asked.
        QCoreApplication::processEvents();

        // Its first command starts the update; each other answers the reply
        // of this tick, which has to be the one the command before awaited.
        bool answered = false;
        for (uint8_t code : commands.Take(bench.device.Written())) {
            if (!startSent) {
                KV_FUZZ_CHECK(started && code == cBootloader::cmdINFO_BOOT);
                startSent = true;
            } else {
                KV_FUZZ_CHECK(!answered && awaited != 0 && WellFormed(report)
                              && uint8_t(report[HidReport::CommandAt]) == awaited);
                answered = true;
            }
            awaited = code == cBootloader::cmdSTART_APP ? 0 : code;
            erasedOrWritten = erasedOrWritten || code == cBootloader::cmdERASE || code == cBootloader::cmdWRITE;
            checksumAsked = checksumAsked || code == cBootloader::cmdCHECKSUM;
        }
    }
    KV_FUZZ_CHECK(started || bench.device.Written().isEmpty());
    KV_FUZZ_CHECK(!bench.succeeded || (started && checksumAsked && erasedOrWritten));
    return 0;
}
