// The first generation's bootloader client reading its device's replies: a
// prepared image (a page of code, as the firmware group prepares it) and a
// bootloader on the simulated HID bus whose every report is the input's.
// The first byte says whether the update was started (bit 0); then come the
// device's reports, each a length byte (modulo 65) and its bytes, one read by
// the client per service tick. What the device says must never make the
// client write the flash of an update nobody started, nor report an update
// as successful that did not send the whole image and get its checksum
// confirmed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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
        path = dir.filePath(QStringLiteral("image.hex"));
        const QByteArray image =
            FirmwareFixture::Image(int(cBootloader::PageSize), ImagePatch::Gen1StackPointer,
                                   cBootloader::FlashStart + 0x405, 0x0203, FirmwareFixture::May14th2024);
        if (!FirmwareFixture::SaveHex(path, cBootloader::FlashStart, image))
            qFatal("cannot write the image");
    }
    QTemporaryDir dir;
    QString path;
    UsbTestDevice device{cBootloader::VendorId, cBootloader::ProductId, QStringLiteral("BOOT1")};
};

uint8_t Command(const QByteArray& written)
{
    // As written: the report number comes first.
    return written.size() > 1 + HidReport::CommandAt ? uint8_t(written[1 + HidReport::CommandAt]) : 0;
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
    const bool started = data[0] & 1;
    bool succeeded = false;
    {
        // A client of its own for every input, as after a start of the tool.
        cBootloader client;
        QObject::connect(&client, &cBootloader::MessageRequested, [&](const FwMessage& m) {
            succeeded = succeeded || (m.icon == FwMessage::Icon::Warning && m.text.contains(QStringLiteral("succes")));
        });
        if (!client.OpenFile(bench.path))
            qFatal("the image was refused: %s", qPrintable(client.RefusalText()));
        client.TimeOut(); // finds and opens the device
        KV_FUZZ_CHECK(client.Connected());
        bus.ClearWritten(bench.device.id);
        if (started)
            client.StartUpdate();

        size_t pos = 1;
        while (pos < size) {
            const size_t n = data[pos++] % (HidReport::ReadSize + 1);
            const size_t have = size - pos < n ? size - pos : n;
            bench.device.Send(QByteArray(reinterpret_cast<const char*>(data + pos), int(have)));
            pos += have;
            client.TimeOut();
            // The boxes come after the tick that asked for them.
            QCoreApplication::processEvents();
        }
        client.TimeOut();
        QCoreApplication::processEvents();

        bool erasedOrWritten = false;
        bool checksumAsked = false;
        for (const QByteArray& w : bench.device.Written()) {
            const uint8_t cmd = Command(w);
            erasedOrWritten = erasedOrWritten || cmd == cBootloader::cmdERASE || cmd == cBootloader::cmdWRITE;
            checksumAsked = checksumAsked || cmd == cBootloader::cmdCHECKSUM;
        }
        KV_FUZZ_CHECK(started || !erasedOrWritten);
        KV_FUZZ_CHECK(!succeeded || (started && checksumAsked));
        bus.ClearWritten(bench.device.id);
    }
    // What the client did not read goes with its handle.
    return 0;
}
