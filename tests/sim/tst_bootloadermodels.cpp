/*
 * Checks the simulated bootloaders of both generations by driving them with small protocol writers
 * written for this test rather than the application's updater. initTestCase builds one image per
 * generation through cFwUpdater and cBootloader and keeps them in members, along with the first
 * generation's checksum, for every test to reuse. Second-generation tests cut an image into page
 * messages and feed them either straight into the model through MessageWriter or over the
 * simulated HID bus through UsbWriter. First-generation tests run Gen1Writer's step-by-step
 * update. The shared HID bus is reset before each test, and fault knobs are set on a fresh model
 * in each test.
 */
#include <functional>

#include <QtTest>

#include <hidapi.h>

#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "sim/Gen1BootloaderModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "tests/support/FirmwareFixture.h"

// The bootloader models against a small writer of the test's own that follows
// each generation's update protocol: a prepared image written through a model
// lands in its flash byte for byte, what breaks the protocol is seen, and the
// fault knobs spoil what they say.
class tst_bootloadermodels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void gen2ImageLandsInTheFlash_data();
    void gen2ImageLandsInTheFlash();
    void gen2SeesWhatBreaksTheProtocol_data();
    void gen2SeesWhatBreaksTheProtocol();
    void gen2FaultKnobs_data();
    void gen2FaultKnobs();
    void gen2LosesTheUsbLinkMidPage();
    void gen1ImageLandsInTheFlash();
    void gen1SeesWhatBreaksTheProtocol_data();
    void gen1SeesWhatBreaksTheProtocol();
    void gen1FaultKnobs_data();
    void gen1FaultKnobs();
    void gen1SpoilsTheChosenReply();

private:
    // A temporary directory that initTestCase makes the process's working directory; it holds the
    // generated hex files for the whole run.
    QTemporaryDir dir;
    QByteArray gen2Image; // prepared for a bootloader at 0x08060000
    QByteArray gen1Image; // prepared for the first generation's area
    // The checksum cBootloader computed for the prepared image; Update expects the reply to 245 to
    // carry exactly these four bytes.
    uint32_t gen1Checksum = 0;
};

namespace {

// The number of bytes per second-generation page, so the 0x60000-byte prepared image gives exactly
// 96 pages.
constexpr int PageSize = 4096;

// Copies v as it is laid out in memory, so the four bytes are in the host's byte order.
QByteArray U32(uint32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// The nine messages of every page of an image, as the second generation's
// update sends them.
QVector<SimMessage> PageMessages(const QByteArray& image, uint32_t imageNo)
{
    QVector<SimMessage> out;
    const uint32_t total = uint32_t(image.size() / PageSize);
    for (uint32_t p = 0; p < total; ++p) {
        const QByteArray page = image.mid(int(p) * PageSize, PageSize);
        // Each image number has its own base address, so page 1 of image 1 goes to 0x191000 and
        // page 1 of image 0 goes to 0x121000.
        const uint32_t address = p * PageSize + (imageNo == 1 ? 0x190000 : 0x120000);
        // The first packet carries a 16-byte header (address, total pages, page number, image
        // number) and the page's first 496 bytes, 512 bytes in all.
        out << SimMessage{cmdFwDataPacket0, U32(address) + U32(total) + U32(p) + U32(imageNo) + page.left(496)};
        // Eight more packets with consecutive command codes carry 450 bytes each: 496 + 8 × 450 =
        // 4096, one full page.
        for (int k = 1; k <= 8; ++k)
            out << SimMessage{uint8_t(cmdFwDataPacket0 + k), page.mid(496 + 450 * (k - 1), 450)};
    }
    return out;
}

// Sends messages to a model in whole messages and keeps what came back.
struct MessageWriter {
    explicit MessageWriter(DeviceModel& m) : model(m)
    {
        // Every reply the model emits is appended here; Send compares the count before and after
        // to tell whether its message was answered.
        QObject::connect(&model, &DeviceModel::Outgoing, [this](const SimOutgoing& o) { replies << o; });
    }
    // The reply's first byte, or -1 when none came.
    int Send(const SimMessage& m)
    {
        const int before = replies.size();
        model.Receive(m.cmd, m.payload);
        if (replies.size() == before)
            return -1;
        // An empty reply payload reads as -2, which keeps "no reply" (-1) and "reply without a
        // status" (-2) apart from any status byte from 0 to 255.
        return replies.last().message.payload.isEmpty() ? -2 : uint8_t(replies.last().message.payload[0]);
    }
    // Sends every message in order, even after a fault, and returns one status per message at the
    // same index.
    QVector<int> SendAll(const QVector<SimMessage>& messages)
    {
        QVector<int> statuses;
        for (const SimMessage& m : messages)
            statuses << Send(m);
        return statuses;
    }
    DeviceModel& model;
    QVector<SimOutgoing> replies;
};

// The same over the simulated HID bus: each message in reports, each report
// acknowledged, the reply read back.
struct UsbWriter {
    UsbWriter(uint16_t vendor, uint16_t product)
    {
        // dev stays null when no device with this vendor and product is on the bus, and the tests
        // check for that before sending.
        dev = hid_open(vendor, product, nullptr);
        // Non-blocking reads let Send drain the replies that are already queued without waiting
        // for more.
        if (dev != nullptr)
            hid_set_nonblocking(dev, 1);
    }
    ~UsbWriter()
    {
        if (dev != nullptr)
            hid_close(dev);
    }
    int Send(const SimMessage& m)
    {
        int reply = -1;
        // After each report that HidFrontEnd makes of the message is written, every queued input
        // report is read, so a reply is caught whichever report triggers it.
        for (const QByteArray& r : HidFrontEnd::Reports(m.cmd, m.payload)) {
            // The leading zero is the report number that hidapi expects in front of the data.
            const QByteArray out = QByteArray(1, '\0') + r;
            if (hid_write(dev, reinterpret_cast<const unsigned char*>(out.constData()), size_t(out.size())) < 0)
                return -3;
            unsigned char in[65];
            int n;
            while ((n = hid_read(dev, in, sizeof in)) > 0)
                if (in[2] != 0 && in[1] == m.cmd)
                    reply = in[3] > 0 ? in[4] : -2;
        }
        return reply;
    }
    hid_device* dev = nullptr;
};

// The first generation's side of its bootloader protocol: command reports and
// raw data reports, one reply read after each command.
struct Gen1Writer {
    Gen1Writer()
    {
        dev = hid_open(Gen1BootloaderModel::VendorId, Gen1BootloaderModel::ProductId, nullptr);
        if (dev != nullptr)
            hid_set_nonblocking(dev, 1);
    }
    ~Gen1Writer()
    {
        if (dev != nullptr)
            hid_close(dev);
    }
    bool Write(const QByteArray& report)
    {
        // A write counts only when hidapi reports all 65 bytes taken, the report number included.
        return hid_write(dev, reinterpret_cast<const unsigned char*>(report.constData()), size_t(report.size())) == 65;
    }
    bool Command(uint8_t code, uint32_t address = 0, uint32_t value = 0)
    {
        // The report number 0 sits at index 0 and a fixed header around the code fills indexes 1
        // to 4; the address and value follow at 5 and 9, and the rest stays zero.
        QByteArray r(65, '\0');
        r[1] = 0x02;
        r[2] = char(code);
        r[3] = 0x11;
        r[4] = 0x08;
        r.replace(5, 4, U32(address));
        r.replace(9, 4, U32(value));
        return Write(r);
    }
    bool Data(const QByteArray& bytes)
    {
        // Data goes out 64 bytes per report, with the last report padded with 0xFF, so a
        // 0x4000-byte chunk takes 256 reports.
        for (int at = 0; at < bytes.size(); at += 64) {
            QByteArray r = QByteArray(1, '\0') + bytes.mid(at, 64);
            r.append(QByteArray(65 - r.size(), char(0xFF)));
            if (!Write(r))
                return false;
        }
        return true;
    }
    // The reply's code and payload; code -1 when none waits.
    std::pair<int, QByteArray> Read()
    {
        unsigned char in[65];
        const int n = hid_read(dev, in, sizeof in);
        // Fewer than 4 bytes, including the 0 that hidapi returns when nothing waits, means no
        // reply.
        if (n < 4)
            return {-1, QByteArray()};
        // The byte at index 3 gives the payload length, and the payload is read from index 4 on.
        return {in[1], QByteArray(reinterpret_cast<const char*>(in + 4), in[3])};
    }
    // The whole update of a prepared image, step by step as the protocol goes.
    QString Update(const QByteArray& image, uint32_t checksum)
    {
        for (uint8_t code : {uint8_t(241), uint8_t(242), uint8_t(243)}) {
            Command(code);
            if (Read().first != code)
                return QStringLiteral("no reply to %1").arg(code);
        }
        // -1 matches no erase code, so the first chunk always triggers an erase.
        int sector = -1;
        for (int at = 0; at < image.size(); at += 0x4000) {
            const QByteArray chunk = image.mid(at, 0x4000);
            // Maps a chunk's offset to its erase code. Below 0x10000, each 0x4000 step gives 0, 8,
            // 16 or 24. The chunks from 0x10000 to 0x1C000 give 32. From 0x20000 on, each 0x20000
            // step adds 8, so 0x20000 gives 40 and the last chunk, at 0xDC000, gives 80.
            const int code = at < 0x10000 ? at / 0x4000 * 8 : (at < 0x20000 ? 32 : (at / 0x20000 + 4) * 8);
            // Erase is sent once per code, before the first chunk of a new area, and its reply
            // must be a single zero byte.
            if (code != sector) {
                sector = code;
                Command(247, 0, uint32_t(code));
                const auto reply = Read();
                if (reply.first != 247 || reply.second != QByteArray(1, '\0'))
                    return QStringLiteral("erase of %1 failed").arg(code);
            }
            // All-0xFF chunks are skipped, but only after their area has been erased.
            if (chunk == QByteArray(chunk.size(), char(0xFF)))
                continue;
            Command(246, uint32_t(at), uint32_t(chunk.size()));
            if (!Data(chunk))
                return QStringLiteral("link lost in the chunk at 0x%1").arg(at, 0, 16);
            const auto reply = Read();
            if (reply.first != 246 || reply.second != QByteArray(1, '\0'))
                return QStringLiteral("write of the chunk at 0x%1 failed").arg(at, 0, 16);
        }
        Command(245);
        const auto sum = Read();
        // An empty reply turns the failure text into "checksum " followed by nothing.
        if (sum.first != 245 || sum.second != U32(checksum))
            return QStringLiteral("checksum %1").arg(QString::fromLatin1(sum.second.toHex()));
        Command(242);
        // Asked again after the writes, 242 must now return the last 40 bytes of the new image.
        if (Read().second != image.right(40))
            return QStringLiteral("not the new application's block");
        Command(243);
        // The replies to the last commands are not checked; an empty string back means every
        // checked step passed.
        Read();
        Command(248);
        return QString();
    }
    hid_device* dev = nullptr;
};

} // namespace

using Gen2Edit = std::function<void(QVector<SimMessage>&)>;
using Gen2Knob = std::function<void(Gen2BootloaderModel::UpdateFaults&)>;
using Gen1Steps = std::function<void(Gen1Writer&)>;
using Gen1Knob = std::function<void(Gen1BootloaderModel::Faults&)>;
// Registers the std::function aliases so they can be used as QTest data columns and read back with
// QFETCH.
Q_DECLARE_METATYPE(Gen2Edit)
Q_DECLARE_METATYPE(Gen2Knob)
Q_DECLARE_METATYPE(Gen1Steps)
Q_DECLARE_METATYPE(Gen1Knob)

void tst_bootloadermodels::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString hex2 = dir.filePath("gen2.hex");
    QVERIFY(FirmwareFixture::SaveHex(hex2, 0x08000000,
                                     FirmwareFixture::Image(0x13000, 0x20010000, 0x08000405, 0x0204, 0x30AE)));
    cFwUpdater updater;
    updater.setBootloaderAddress(Gen2BootloaderModel().bootloaderAddress);
    QVERIFY(updater.OpenFile(hex2));
    gen2Image = updater.Image().ReadSegment().data;
    // 0x60000 bytes, or 96 pages of PageSize, which is the count that the page tests rely on.
    QCOMPARE(gen2Image.size(), 0x60000);

    const QString hex1 = dir.filePath("gen1.hex");
    // Code in sectors 0 and 4 only: the chunks between are blank and skipped.
    QByteArray code = FirmwareFixture::Image(0x14000, 0x20020000, 0x08000405, 0x0105, 0x30AE);
    // Fills the 0xC000 bytes from 0x4000 with 0xFF, so the chunks at 0x4000, 0x8000 and 0xC000 are
    // blank while chunk 0 and the chunk at 0x10000 keep code.
    code.replace(0x4000, 0xC000, QByteArray(0xC000, char(0xFF)));
    QVERIFY(FirmwareFixture::SaveHex(hex1, 0x08000000, code));
    cBootloader bootloader;
    QVERIFY(bootloader.OpenFile(hex1));
    gen1Image = bootloader.Image().ReadSegment().data;
    gen1Checksum = bootloader.Checksum();
    // 0xE0000 bytes, which is 56 chunks of 0x4000 ending with the erase code 80.
    QCOMPARE(gen1Image.size(), 0xE0000);
}

void tst_bootloadermodels::init()
{
    // Each test starts from a reset of the one shared HID bus, since the writers find devices on
    // it only by vendor and product.
    SimHidBus::Instance().Reset();
}

void tst_bootloadermodels::gen2ImageLandsInTheFlash_data()
{
    QTest::addColumn<int>("imageNo");
    QTest::addColumn<bool>("usb");
    QTest::newRow("image 1, whole messages") << 1 << false;
    QTest::newRow("image 0, whole messages") << 0 << false;
    QTest::newRow("image 1 over the HID bus") << 1 << true;
}

void tst_bootloadermodels::gen2ImageLandsInTheFlash()
{
    QFETCH(int, imageNo);
    QFETCH(bool, usb);
    Gen2BootloaderModel model;
    HidFrontEnd frontEnd(model);
    frontEnd.Plug();
    QSignalSpy restarts(&model, &Gen2BootloaderModel::Restarting);
    MessageWriter direct(model);
    // Opened even for the rows that send directly, because the test requires that the plugged
    // device be found either way.
    UsbWriter overUsb(0x16D0, 0x0E9B);
    QVERIFY(overUsb.dev != nullptr);
    const std::function<int(const SimMessage&)> send = [&](const SimMessage& m) {
        return usb ? overUsb.Send(m) : direct.Send(m);
    };

    const QVector<SimMessage> pages = PageMessages(gen2Image, uint32_t(imageNo));
    // 96 pages of nine messages each, 864 messages in all.
    QCOMPARE(pages.size(), 96 * 9);
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY2(send(pages[i]) == 0, qPrintable(QString::number(i)));
    QCOMPARE(model.PagesStored(), 96);
    QCOMPARE(model.Slot(imageNo), gen2Image);
    // The slot's information now shows the uploaded image.
    QCOMPARE(RecordBytes(model.imageInfo[imageNo]), gen2Image.right(40));
    QCOMPARE(send({cmdFwCheckSum, {}}), 0);
    // A passing checksum alone leaves the flash as it was; only programming copies the slot into
    // it.
    QVERIFY(model.Flash() != gen2Image);
    QCOMPARE(send({cmdFwProgramStmFlash, U32(uint32_t(imageNo))}), 0);
    QCOMPARE(model.Flash(), gen2Image);
    QCOMPARE(RecordBytes(model.applicationInfo), gen2Image.right(40));
    // The reboot gets no reply; it shows up instead as exactly one Restarting signal.
    QCOMPARE(send({CmdReboot, {}}), -1);
    QCOMPARE(restarts.count(), 1);
    QCOMPARE(model.UpdateErrors(), QStringList());
    QCOMPARE(frontEnd.ProtocolErrors(), QStringList());
}

void tst_bootloadermodels::gen2SeesWhatBreaksTheProtocol_data()
{
    using Edit = Gen2Edit;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("error");
    // Dropping messages 0 to 8 makes page 1's header arrive first, while the model still expects
    // page 0 of 0.
    QTest::newRow("page 1 first") << Edit([](QVector<SimMessage>& m) { m.remove(0, 9); })
                                  << "page 1 of 96 for image 1 where page 0 of 0";
    // Messages 18 to 26 are page 2, so page 3 arrives where page 2 was due.
    QTest::newRow("page 2 skipped") << Edit([](QVector<SimMessage>& m) { m.remove(18, 9); })
                                    << "page 3 of 96 for image 1 where page 2 of 96";
    QTest::newRow("packets 191 and 192 swapped")
        << Edit([](QVector<SimMessage>& m) { std::swap(m[1], m[2]); }) << "packet 2 of page 0 out of order";
    // Dropping index 5 makes packet 6 arrive where packet 5 was due.
    QTest::newRow("packet 195 missing") << Edit([](QVector<SimMessage>& m) { m.remove(5); })
                                        << "packet 6 of page 0 out of order";
    QTest::newRow("new page before 198") << Edit([](QVector<SimMessage>& m) { m.remove(8); })
                                         << "page 0: 190 before packet 8";
    // Page 1 of image 1 is given the address where page 1 of image 0 belongs.
    QTest::newRow("serial-flash address of the other slot")
        << Edit([](QVector<SimMessage>& m) { m[9].payload.replace(0, 4, U32(0x121000)); })
        << "page 1 at serial-flash address 0x121000";
    QTest::newRow("image number 2") << Edit([](QVector<SimMessage>& m) { m[0].payload.replace(12, 4, U32(2)); })
                                    << "page 0 for image 2";
    QTest::newRow("total pages change") << Edit([](QVector<SimMessage>& m) { m[9].payload.replace(4, 4, U32(95)); })
                                        << "page 1 of 95 for image 1 where page 1 of 96";
    // 16 + 496 − 1 = 511 bytes; in the next row, index 17 is page 1's packet 8, which grows to 450
    // + 1 = 451 bytes.
    QTest::newRow("first packet short") << Edit([](QVector<SimMessage>& m) { m[9].payload.chop(1); })
                                        << "packet 0 of page 1 with 511 bytes";
    QTest::newRow("last packet long") << Edit([](QVector<SimMessage>& m) { m[17].payload.append('x'); })
                                      << "packet 8 of page 1 with 451 bytes";
}

void tst_bootloadermodels::gen2SeesWhatBreaksTheProtocol()
{
    using Edit = Gen2Edit;
    QFETCH(Edit, edit);
    QFETCH(QString, error);
    Gen2BootloaderModel model;
    MessageWriter writer(model);
    QVector<SimMessage> messages = PageMessages(gen2Image, 1);
    edit(messages);
    const QVector<int> statuses = writer.SendAll(messages);
    QVERIFY(statuses.contains(Gen2BootloaderModel::Fault));
    // Only the first recorded error is compared, and only by prefix, so errors set off by the rest
    // of the stream do not matter.
    QVERIFY2(!model.UpdateErrors().isEmpty() && model.UpdateErrors()[0].startsWith(error),
             qPrintable(model.UpdateErrors().join(" | ")));
    // An upload with a gap is never verified nor programmed.
    QCOMPARE(writer.Send({cmdFwCheckSum, {}}), 1);
    const QByteArray before = model.Flash();
    // Programming is refused with status 1 and leaves the flash exactly as before.
    QCOMPARE(writer.Send({cmdFwProgramStmFlash, U32(1)}), 1);
    QCOMPARE(model.Flash(), before);
}

void tst_bootloadermodels::gen2FaultKnobs_data()
{
    using Knob = Gen2Knob;
    QTest::addColumn<Knob>("knob");
    QTest::addColumn<int>("faultAt");  // index of the packet that answers the fault, -1 none
    QTest::addColumn<int>("status");   // what that packet answers
    QTest::addColumn<int>("checksum"); // what 188 answers
    QTest::addColumn<int>("program");  // what 189 answers
    // Page 3, packet 5 is index 3 × 9 + 5 = 32. It answers 3 while every other packet answers 0,
    // and the missing page makes both checksum and program refuse with 1.
    QTest::newRow("failing page") << Knob([](auto& f) { f.failing = {3, 5}; }) << 3 * 9 + 5 << 3 << 1 << 1;
    QTest::newRow("failing last packet, status 2") << Knob([](auto& f) {
        f.failing = {95, 8};
        f.failStatus = 2;
    }) << 95 * 9 + 8 << 2 << 1 << 1;
    // Only the checksum reply fails; programming still answers 0, and the flash ends up holding
    // the image.
    QTest::newRow("checksum mismatch") << Knob([](auto& f) { f.checksumFault = true; }) << -1 << 0 << 1 << 0;
    for (int s : {1, 2, 3, 9})
        QTest::addRow("program status %d", s) << Knob([s](auto& f) { f.programStatus = s; }) << -1 << 0 << 0 << s;
    // From page 2, packet 4 (index 22) onward nothing answers, not even the checksum or program
    // commands.
    QTest::newRow("silence mid-page") << Knob([](auto& f) { f.silentFrom = {2, 4}; }) << 2 * 9 + 4 << -1 << -1 << -1;
    QTest::newRow("silence at the first packet") << Knob([](auto& f) { f.silentFrom = {0, 0}; }) << 0 << -1 << -1 << -1;
}

void tst_bootloadermodels::gen2FaultKnobs()
{
    using Knob = Gen2Knob;
    QFETCH(Knob, knob);
    QFETCH(int, faultAt);
    QFETCH(int, status);
    QFETCH(int, checksum);
    QFETCH(int, program);
    Gen2BootloaderModel model;
    knob(model.updateFaults);
    MessageWriter writer(model);
    const QVector<int> statuses = writer.SendAll(PageMessages(gen2Image, 1));
    for (int i = 0; i < statuses.size(); ++i) {
        // The fault's own index must show the row's status, and every index after a silent fault
        // must be -1; everything else must be 0.
        const int expected = i == faultAt ? status : (status == -1 && faultAt >= 0 && i > faultAt ? -1 : 0);
        QVERIFY2(statuses[i] == expected, qPrintable(QStringLiteral("packet %1: %2").arg(i).arg(statuses[i])));
    }
    QCOMPARE(writer.Send({cmdFwCheckSum, {}}), checksum);
    QCOMPARE(writer.Send({cmdFwProgramStmFlash, U32(1)}), program);
    QCOMPARE(model.Flash() == gen2Image, program == 0);
    // None of these knobs is recorded as a protocol error.
    QCOMPARE(model.UpdateErrors(), QStringList());
    if (status == -1) {
        // A silent device answers nothing at all until it is powered up again.
        QCOMPARE(writer.Send({CmdGetTimeDate, {}}), -1);
        model.PoweredUp();
        QVERIFY(writer.Send({CmdGetTimeDate, {}}) != -1);
    }
}

void tst_bootloadermodels::gen2LosesTheUsbLinkMidPage()
{
    Gen2BootloaderModel model;
    // Page 1, packet 3 is index 9 + 3 = 12.
    model.updateFaults.loseLinkAt = {1, 3};
    HidFrontEnd frontEnd(model);
    frontEnd.Plug();
    UsbWriter writer(0x16D0, 0x0E9B);
    QVERIFY(writer.dev != nullptr);
    const QVector<SimMessage> pages = PageMessages(gen2Image, 1);
    for (int i = 0; i < 9 + 3; ++i)
        QCOMPARE(writer.Send(pages[i]), 0);
    QCOMPARE(writer.Send(pages[12]), -1); // acknowledged, then gone
    QVERIFY(!frontEnd.Plugged());
    // The device has left the bus, so writing through the old handle fails.
    QCOMPARE(writer.Send(pages[13]), -3);
    QCOMPARE(model.PagesStored(), 1);
    // Found again after the restart, it waits for an upload from page 0.
    frontEnd.Plug();
    UsbWriter again(0x16D0, 0x0E9B);
    // After being plugged again, the model refuses page 1 with 1 and accepts page 0.
    QCOMPARE(again.Send(pages[9]), 1);
    QCOMPARE(again.Send(pages[0]), 0);
}

void tst_bootloadermodels::gen1ImageLandsInTheFlash()
{
    Gen1BootloaderModel model;
    // This model plugs itself onto the bus without a HidFrontEnd.
    model.Plug();
    QSignalSpy started(&model, &Gen1BootloaderModel::ApplicationStarted);
    Gen1Writer writer;
    QVERIFY(writer.dev != nullptr);
    const QByteArray before = model.Flash();
    QCOMPARE(writer.Update(gen1Image, gen1Checksum), QString());
    QCOMPARE(model.Flash().size(), 0xE0000);
    QVERIFY(model.Flash() == gen1Image);
    QVERIFY(before != gen1Image);
    QCOMPARE(model.ProtocolErrors(), QStringList());
    // Every erase code from 0 to 80 in steps of 8 (eleven codes) is sent exactly once, including
    // those for blank areas.
    for (int code = 0; code <= 80; code += 8)
        QCOMPARE(model.Erases(code), 1);
    // Chunks 0 and 4 (code) and the last one (the block) are written; the blank ones are skipped.
    QCOMPARE(model.DataReports(), 3 * 256);
    // After the update, the application has started once and the bootloader is no longer on the
    // bus.
    QCOMPARE(started.count(), 1);
    QVERIFY(!model.Plugged());
}

void tst_bootloadermodels::gen1SeesWhatBreaksTheProtocol_data()
{
    using Steps = Gen1Steps;
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("reply"); // first payload byte of the last reply
    QTest::newRow("write before erase") << Steps([](Gen1Writer& w) {
        w.Command(246, 0x4000, 64);
        w.Data(QByteArray(64, '\1'));
    }) << "write at 0x4000 into flash that was not erased"
                                        << 1;
    QTest::newRow("write into sector 11")
        << Steps([](Gen1Writer& w) { w.Command(246, 0xE0000, 0x4000); }) << "write of 16384 bytes at 0xe0000" << 1;
    QTest::newRow("write past sector 10")
        << Steps([](Gen1Writer& w) { w.Command(246, 0xDC000, 0x8000); }) << "write of 32768 bytes at 0xdc000" << 1;
    // 88 is the code Update's formula would give for an offset of 0xE0000.
    QTest::newRow("erase of the bootloader's sector")
        << Steps([](Gen1Writer& w) { w.Command(247, 0, 88); }) << "erase of sector code 88" << 1;
    // 12 is not among the codes Update's formula gives, which are all multiples of 8.
    QTest::newRow("erase of no sector") << Steps([](Gen1Writer& w) { w.Command(247, 0, 12); })
                                        << "erase of sector code 12" << 1;
    QTest::newRow("unknown command") << Steps([](Gen1Writer& w) { w.Command(244); }) << "unknown command 244" << -1;
    // The byte at index 4 differs from the one Command writes; the reply comes without a payload
    // and reads as -2.
    QTest::newRow("command header") << Steps([](Gen1Writer& w) {
        QByteArray r(65, '\0');
        r[1] = 0x02;
        r[2] = char(240);
        r[3] = 0x11;
        r[4] = 0x04;
        w.Write(r);
    }) << "command 240: header 02f01104"
                                    << -2;
}

void tst_bootloadermodels::gen1SeesWhatBreaksTheProtocol()
{
    using Steps = Gen1Steps;
    QFETCH(Steps, steps);
    QFETCH(QString, error);
    QFETCH(int, reply);
    Gen1BootloaderModel model;
    model.Plug();
    Gen1Writer writer;
    const QByteArray before = model.Flash();
    steps(writer);
    QVERIFY2(model.ProtocolErrors().size() == 1 && model.ProtocolErrors()[0] == error,
             qPrintable(model.ProtocolErrors().join(" | ")));
    const auto r = writer.Read();
    // The last reply reads as -1 when none came, -2 when its payload is empty, and otherwise as
    // its first byte.
    QCOMPARE(r.second.isEmpty() ? (r.first == -1 ? -1 : -2) : int(uint8_t(r.second[0])), reply);
    // Refused steps never change the flash.
    QCOMPARE(model.Flash(), before);
}

void tst_bootloadermodels::gen1FaultKnobs_data()
{
    using Knob = Gen1Knob;
    QTest::addColumn<Knob>("knob");
    QTest::addColumn<QString>("failure");
    QTest::newRow("write errors") << Knob([](auto& f) { f.writeErrorsAt = 0x10000; })
                                  << "write of the chunk at 0x10000 failed";
    // 40 is the erase code for offset 0x20000.
    QTest::newRow("erase errors") << Knob([](auto& f) { f.eraseErrorsAt = 40; }) << "erase of 40 failed";
    QTest::newRow("checksum mismatch") << Knob([](auto& f) { f.checksumMismatch = true; }) << "checksum";
    // With 245 silent, the reply is empty, so the failure text ends right after "checksum ".
    QTest::newRow("silent at the checksum") << Knob([](auto& f) { f.silentFrom = 245; }) << "checksum ";
    QTest::newRow("silent from the first erase") << Knob([](auto& f) { f.silentFrom = 247; }) << "erase of 0 failed";
    QTest::newRow("silent from the fourth erase") << Knob([](auto& f) {
        f.silentFrom = 247;
        // silentAfter lets three erases (0, 8 and 16) through, so the fourth, code 24, goes
        // unanswered.
        f.silentAfter = 3;
    }) << "erase of 24 failed";
    QTest::newRow("link lost mid-chunk") << Knob([](auto& f) {
        f.loseLinkInWrite = 0x10000;
        // 100 reports into the 256 of the chunk at 0x10000, the link drops and Data stops.
        f.loseLinkAfterReports = 100;
    }) << "link lost in the chunk at 0x10000";
}

void tst_bootloadermodels::gen1FaultKnobs()
{
    using Knob = Gen1Knob;
    QFETCH(Knob, knob);
    QFETCH(QString, failure);
    Gen1BootloaderModel model;
    knob(model.faults);
    model.Plug();
    Gen1Writer writer;
    const QString result = writer.Update(gen1Image, gen1Checksum);
    QVERIFY2(result.startsWith(failure), qPrintable(result));
    // Only the checksum rows get through every write, so only there may the flash already match
    // the image.
    QVERIFY(model.Flash() != gen1Image || failure.startsWith("checksum"));
    QCOMPARE(model.ProtocolErrors(), QStringList());
}

// A fault on one reply code: the replies before it pass, the chosen one is
// spoilt, the rest pass again.
void tst_bootloadermodels::gen1SpoilsTheChosenReply()
{
    Gen1BootloaderModel model;
    model.Plug();
    Gen1Writer writer;
    SimFault spoil;
    // With after at 1 the first reply passes, and with times at 1 only the second is spoilt: 3
    // bytes, starting with this status.
    spoil.times = 1;
    spoil.after = 1;
    spoil.replySize = 3;
    spoil.status = 0x5A;
    model.SetFault(241, spoil);
    const QByteArray block = RecordBytes(model.bootloaderInfo);
    QVERIFY(writer.Command(241));
    QCOMPARE(writer.Read(), std::make_pair(241, block));
    QVERIFY(model.FaultPending(241));
    QVERIFY(writer.Command(241));
    // The status replaces byte 0, and bytes 1 and 2 of the block fill the rest of the 3 bytes.
    QCOMPARE(writer.Read(), std::make_pair(241, QByteArray("\x5A") + block.mid(1, 2)));
    QVERIFY(!model.FaultPending(241));
    QVERIFY(writer.Command(241));
    QCOMPARE(writer.Read(), std::make_pair(241, block));

    SimFault silent;
    silent.times = 1;
    silent.noReply = true;
    model.SetFault(240, silent);
    QVERIFY(writer.Command(240));
    QCOMPARE(writer.Read().first, -1);
    QVERIFY(writer.Command(240));
    QCOMPARE(writer.Read().first, 240);

    // One report nobody asked for, right before the reply to the second 242.
    model.faults.unasked.before = 242;
    // The first 242 is answered plainly; the second is preceded by the unasked 245 report.
    model.faults.unasked.after = 1;
    model.faults.unasked.code = 245;
    model.faults.unasked.payload = QByteArray("\x01\x02\x03\x04", 4);
    QVERIFY(writer.Command(242));
    QCOMPARE(writer.Read().first, 242);
    QVERIFY(!model.faults.unasked.sent);
    QVERIFY(writer.Command(242));
    QCOMPARE(writer.Read(), std::make_pair(245, QByteArray("\x01\x02\x03\x04", 4)));
    // The real reply to 242 still follows the unasked one in the queue.
    QCOMPARE(writer.Read().first, 242);
    QVERIFY(model.faults.unasked.sent);
    QVERIFY(writer.Command(242));
    QCOMPARE(writer.Read().first, 242);
    // Nothing else is waiting, so the unasked report went out only once.
    QCOMPARE(writer.Read().first, -1);

    SimFault gone;
    gone.times = 1;
    // With cutAfter at 0, the delivery is cut at once and the model leaves the bus.
    gone.delivery.cutAfter = 0;
    model.SetFault(243, gone);
    QVERIFY(writer.Command(243));
    QVERIFY(!model.Plugged());
}

QTEST_GUILESS_MAIN(tst_bootloadermodels)
#include "tst_bootloadermodels.moc"
