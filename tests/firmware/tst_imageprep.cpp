/*
 * Prepares HEX files with cFwUpdater and cBootloader and compares the result byte for byte with an
 * image each test builds on its own. Files go into a temporary directory that is also the working
 * directory, named by the files counter. init deletes every image file between tests. Expected
 * images start from App, a build with a known version and date. Its last 40 bytes move to the end
 * of the application area, with 0xFF padding, then the jump stub, two new first words and the XOR
 * checksum word are written. Refusal tests open a good file first, so a refused file must clear
 * what that one left.
 */
#include <algorithm>
#include <functional>

#include <QtTest>

#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/HexWriter.h"
#include "tests/support/LogCapture.h"

using FirmwareFixture::PutWord;
using FirmwareFixture::Word;

// Both generations' image preparation from a HEX file to the bytes the
// bootloader gets: the jump stub, the patched vector table, the checksum word,
// the relocated information block, the image file of the second generation,
// and every file that is refused, with its reason in the engine's language.
class tst_imageprep : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void gen2Properties();
    void gen2MovesTheBlockAndPatches_data();
    void gen2MovesTheBlockAndPatches();
    void gen2ImageEndingAtTheBootloaderStaysInPlace();
    void gen2ImageFillingASlot_data();
    void gen2ImageFillingASlot();
    void gen2ImageNotBelowTheBootloader_data();
    void gen2ImageNotBelowTheBootloader();
    void gen1PatchesTheWholeApplicationArea_data();
    void gen1PatchesTheWholeApplicationArea();
    void tooFewBytesForTheBlock_data();
    void tooFewBytesForTheBlock();
    void refusedFileAfterAGoodOne_data();
    void refusedFileAfterAGoodOne();
    void refusals_data();
    void refusals();
    void refusalsInTheEnginesLanguage_data();
    void refusalsInTheEnginesLanguage();

private:
    QString Hex(const HexWriter& writer);
    QString Hex(uint32_t address, const QByteArray& image);
    QTemporaryDir dir;
    int files = 0;
};

namespace {

constexpr uint32_t Flash = 0x08000000;
constexpr uint32_t ResetVector = 0x08000405;

QByteArray App(int size)
{
    // The build's own stack pointer, which the preparation replaces.
    return FirmwareFixture::Image(size, 0x20010000, ResetVector, 0x0203, FirmwareFixture::May14th2024);
}

uint32_t XorWords(const QByteArray& bytes, int from, int to)
{
    // XORs the 32-bit words from from up to to, in steps of 4.
    uint32_t x = 0;
    for (int at = from; at < to; at += 4)
        x ^= Word(bytes, at);
    return x;
}

// The words of a prepared image XOR to 0: the last one is the XOR of the others.
uint32_t XorAll(const QByteArray& bytes)
{
    return XorWords(bytes, 0, bytes.size());
}

} // namespace

QString tst_imageprep::Hex(const HexWriter& writer)
{
    // Each call takes a fresh name, so no file overwrites another. An empty path means the file
    // could not be saved.
    const QString path = dir.filePath(QStringLiteral("in%1.hex").arg(files++));
    return writer.Save(path) ? path : QString();
}

QString tst_imageprep::Hex(uint32_t address, const QByteArray& image)
{
    const QString path = dir.filePath(QStringLiteral("in%1.hex").arg(files++));
    return FirmwareFixture::SaveHex(path, address, image) ? path : QString();
}

void tst_imageprep::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_imageprep::init()
{
    // Deletes the image files an earlier test wrote, so tests that count or look for them see only
    // their own.
    for (const QString& name : QDir(dir.path()).entryList({"*.bin"}))
        QVERIFY(QFile::remove(dir.filePath(name)));
}

void tst_imageprep::gen2Properties()
{
    cFwUpdater updater;
    // The defaults before anything is set: no bootloader, image 1, no update and no file.
    QCOMPARE(updater.property("BootloaderAddress").toUInt(), 0u);
    QCOMPARE(updater.property("ImageNo").toUInt(), 1u);
    QCOMPARE(updater.property("IsUpdateRunning").toBool(), false);
    QCOMPARE(updater.property("FileOpened").toBool(), false);
    QVERIFY(updater.setProperty("BootloaderAddress", 0x00060000u));
    // An offset is stored as a flash address: 0x00060000 becomes 0x08060000.
    QCOMPARE(updater.BootloaderAddress(), 0x08060000u);
    QVERIFY(updater.setProperty("ImageNo", 0u));
    QCOMPARE(updater.ImageNo(), 0u);
    updater.setImageNo(5);
    // 5 is no image number, so it is ignored.
    QCOMPARE(updater.ImageNo(), 0u);
    QVERIFY(updater.OpenFile(Hex(Flash, App(0x1000))));
    QCOMPARE(updater.property("FileOpened").toBool(), true);
    // The update clears it when it starts, so a later connect does not start it again.
    QVERIFY(updater.setProperty("FileOpened", false));
    QVERIFY(!updater.FileOpened());
    // Clearing the property also clears it on the prepared image.
    QVERIFY(!updater.Image().FileOpened());
}

void tst_imageprep::gen2MovesTheBlockAndPatches_data()
{
    QTest::addColumn<int>("size");
    // >= 0: an empty data record at this offset follows the build's data.
    QTest::addColumn<int>("emptyRecordAt");
    QTest::newRow("whole pages") << 0x13000 << -1;
    // The block ends where the build's data ends, not where the page padding does.
    QTest::newRow("data ending inside a page") << 0x12344 << -1;
    // 0x3F100 leaves 0xF00 bytes of padding before the bootloader at 0x40000, which is less than
    // one page.
    QTest::newRow("padding reaching the bootloader") << 0x3F100 << -1;
    // A record without bytes stores nothing, so the block is still found at
    // the end of the data, not in the padding up to that record's address.
    QTest::newRow("empty data record behind the data") << 0x12344 << 0x12400;
    QTest::newRow("empty data record pages behind the data") << 0x12344 << 0x30000;
}

void tst_imageprep::gen2MovesTheBlockAndPatches()
{
    QFETCH(int, size);
    QFETCH(int, emptyRecordAt);
    const QByteArray app = App(size);
    cFwUpdater updater;
    updater.setBootloaderAddress(0x00040000);
    QCOMPARE(updater.BootloaderAddress(), 0x08040000u);
    QSignalSpy boxes(&updater, &cFwUpdater::MessageRequested);
    HexWriter hex;
    hex.Data(Flash, app, 32);
    // The empty record's upper 16 address bits are written first, for example (0x08000000 +
    // 0x30000) >> 16 = 0x0803, and the lower 16 bits go in the record itself.
    if (emptyRecordAt >= 0)
        hex.Linear(uint16_t((Flash + uint32_t(emptyRecordAt)) >> 16))
            .Raw(HexWriter::Line(0, uint16_t(emptyRecordAt & 0xFFFF), QByteArray()));
    QVERIFY(updater.OpenFile(Hex(hex.StartLinear(ResetVector).End())));
    QVERIFY(updater.FileOpened());
    // A prepared file leaves no refusal text and shows no box.
    QVERIFY(updater.RefusalText().isEmpty());
    QCOMPARE(boxes.count(), 0);

    QByteArray expected = app;
    // The information block, the build's last 40 bytes, becomes 0xFF where it was; for a
    // 0x12344-byte build that is from 0x1231C.
    expected.replace(size - 40, 40, QByteArray(40, char(0xFF)));
    // Padding of 0xFF runs up to the bootloader offset 0x40000, and the block is copied into the
    // last 40 bytes of the area, 0x3FFD8 to 0x40000.
    expected.append(QByteArray(0x40000 - size, char(0xFF)));
    expected.replace(0x40000 - 40, 40, app.right(40));
    // The moved block's first 20 bytes become the jump stub, and the build's next 16 bytes, from
    // 0x3FFEC, stay as they are.
    expected.replace(0x3FFD8, 20,
                     QByteArray::fromHex("4FF6FC70C2F200008546"
                                         "40F20540C0F600000047"));
    // The vector table's first two words are replaced.
    expected.replace(0, 8,
                     QByteArray::fromHex("FCFF0020"
                                         "01000400"));
    // The last word is the XOR of every word before it, so all the words together XOR to 0.
    const uint32_t checksum = XorWords(expected, 0, 0x3FFFC);
    PutWord(expected, 0x3FFFC, checksum);

    const HexSegment& prepared = updater.Image().ReadSegment();
    QCOMPARE(uint32_t(prepared.start), Flash);
    QCOMPARE(prepared.data.size(), 0x40000);
    QCOMPARE(prepared.data, expected);
    // 0x40000 / 4096 = 64 pages, with the page index starting at 0.
    QCOMPARE(prepared.pageCount, 64);
    QCOMPARE(updater.Checksum(), checksum);
    QCOMPARE(XorAll(prepared.data), 0u);
    QCOMPARE(updater.TotalPages(), 64u);
    QCOMPARE(updater.PageIndex(), 0u);
    QCOMPARE(updater.Version(), uint16_t(0x0203));
    QCOMPARE(updater.BuildDate(), uint16_t(FirmwareFixture::May14th2024));

    // The image file is named from the version 0x0203, major 2 and minor 03, and is written in the
    // working directory.
    QFile file(dir.filePath("ZRF_FW_2_03.bin"));
    QCOMPARE(updater.ImageFilePath(), QFileInfo(file).absoluteFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), 0x40000);
    QCOMPARE(file.readAll(), expected);

    // Preparing again reads the file anew and gives the same image.
    QVERIFY(updater.OpenFile(Hex(Flash, app)));
    QCOMPARE(updater.Image().ReadSegment().data, expected);
}

void tst_imageprep::gen2ImageEndingAtTheBootloaderStaysInPlace()
{
    // 0x40000 bytes of build end exactly at the bootloader, so nothing is padded or moved. Only
    // the stub, the first two words and the checksum change.
    const QByteArray app = FirmwareFixture::Image(0x40000, 0x20010000, 0x08000201, 0x0A07, 0x2821);
    cFwUpdater updater;
    updater.setBootloaderAddress(0x08040000);
    QVERIFY(updater.OpenFile(Hex(Flash, app)));
    const QByteArray& d = updater.Image().ReadSegment().data;
    QCOMPARE(d.size(), 0x40000);
    QCOMPARE(d.mid(8, 0x3FFD8 - 8), app.mid(8, 0x3FFD8 - 8));
    QCOMPARE(d.mid(0x3FFD8, 20),
             QByteArray::fromHex("4FF6FC70C2F200008546"
                                 "40F20120C0F600000047"));
    QCOMPARE(d.mid(0x3FFEC, 16), app.mid(0x3FFEC, 16)); // the build's part of the block
    QCOMPARE(Word(d, 4), 0x00040001u);
    QCOMPARE(XorAll(d), 0u);
    QVERIFY(QFile::exists(dir.filePath("ZRF_FW_10_07.bin")));
}

void tst_imageprep::gen2ImageFillingASlot_data()
{
    QTest::addColumn<int>("size");
    // 0x70000 / 4096 = 112 pages, a whole slot. A 3-page build is also padded up to the
    // bootloader.
    QTest::newRow("112 pages of data") << 112 * 0x1000;
    QTest::newRow("3 pages of data, moved up to the slot's end") << 3 * 0x1000;
}

void tst_imageprep::gen2ImageFillingASlot()
{
    QFETCH(int, size);
    cFwUpdater updater;
    updater.setBootloaderAddress(0x08070000);
    QSignalSpy boxes(&updater, &cFwUpdater::MessageRequested);
    QVERIFY(updater.OpenFile(Hex(Flash, App(size))));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(updater.TotalPages(), 112u);
    QCOMPARE(updater.Image().ReadSegment().data.size(), 0x70000);
}

void tst_imageprep::gen2ImageNotBelowTheBootloader_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<uint>("bootloader");
    // With the bootloader at 0x08040FFF, the last byte of a 0x41000-byte build, 0x08040FFF, lies
    // on it.
    QTest::newRow("last byte on the bootloader") << 0x41000 << 0x08040FFFu;
    QTest::newRow("longer than the application flash") << 0x41000 << 0x08040000u;
    // With an address of 0, no image can lie below the bootloader.
    QTest::newRow("no bootloader address yet") << 0x1000 << 0u;
    // A slot of the serial flash holds 112 pages; the image that is sent
    // reaches up to the bootloader, however far above the build ends.
    QTest::newRow("113 pages, bootloader far above") << 113 * 0x1000 << 0x08100000u;
    QTest::newRow("112 pages, bootloader far above") << 112 * 0x1000 << 0x08100000u;
    // Padded to 0x71000, the image is 113 pages, one more than a slot holds.
    QTest::newRow("one page, bootloader one page past a slot") << 0x1000 << 0x08071000u;
}

void tst_imageprep::gen2ImageNotBelowTheBootloader()
{
    QFETCH(int, size);
    QFETCH(uint, bootloader);
    cFwUpdater updater;
    if (bootloader != 0) {
        // A good image prepared before: the failure clears FileOpened.
        updater.setBootloaderAddress(0x08040000);
        QVERIFY(updater.OpenFile(Hex(Flash, App(0x1000))));
        QVERIFY(updater.FileOpened());
        updater.setBootloaderAddress(bootloader);
    }
    QList<FwMessage> boxes;
    connect(&updater, &cFwUpdater::MessageRequested, [&](const FwMessage& m) { boxes << m; });

    // Every row is refused with a critical box, and the same text is kept as the refusal text.
    QVERIFY(!updater.OpenFile(Hex(Flash, App(size))));
    QVERIFY(!updater.FileOpened());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, FwMessage::Icon::Critical);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes[0].text, QStringLiteral("ERROR! - Insufficient application flash memory for loaded image"));
    QCOMPARE(updater.RefusalText(), boxes[0].text);
    QCOMPARE(updater.PageIndex(), 0u);
    // The refused build's page count stays, 0x41000 / 4096 = 65 for the first row, and the page
    // index is back at 0.
    QCOMPARE(updater.TotalPages(), uint32_t(size / 4096));
}

void tst_imageprep::gen1PatchesTheWholeApplicationArea_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("short image, block moved to the area's end") << 0x20000;
    QTest::newRow("short image ending inside a page") << 0x1F123;
    QTest::newRow("image filling the area") << 0xE0000;
}

void tst_imageprep::gen1PatchesTheWholeApplicationArea()
{
    QFETCH(int, size);
    const QByteArray app = App(size);
    cBootloader bootloader;
    QVERIFY(bootloader.OpenFile(Hex(Flash, app)));
    QVERIFY(bootloader.Image().FileOpened());

    // The first generation pads to the whole application area of 0xE0000 bytes and moves the block
    // to 0xDFFD8, whatever size the build has.
    QByteArray expected = app;
    expected.replace(size - 40, 40, QByteArray(40, char(0xFF)));
    expected.append(QByteArray(0xE0000 - size, char(0xFF)));
    expected.replace(0xE0000 - 40, 40, app.right(40));
    expected.replace(0xDFFD8, 20,
                     QByteArray::fromHex("4FF6FC70C2F202008546"
                                         "40F20540C0F600000047"));
    expected.replace(0, 8,
                     QByteArray::fromHex("FCFF0220"
                                         "01000E00"));
    const uint32_t checksum = XorWords(expected, 0, 0xDFFFC);
    PutWord(expected, 0xDFFFC, checksum);

    const HexSegment& prepared = bootloader.Image().ReadSegment();
    QCOMPARE(uint32_t(prepared.start), Flash);
    QCOMPARE(prepared.data, expected);
    // 0xE0000 / 56 = 0x4000, the first generation's page size, which refusals_data uses as well.
    QCOMPARE(prepared.pageCount, 56);
    QCOMPARE(bootloader.Checksum(), checksum);
    // Nothing has been sent yet: no bytes are done and no sector is being worked on.
    QCOMPARE(bootloader.BytesDone(), 0u);
    QCOMPARE(bootloader.CurrentSectorCode(), -1);
    // Only the second generation leaves an image file.
    QVERIFY(QDir(dir.path()).entryList({"*.bin"}).isEmpty());
}

void tst_imageprep::tooFewBytesForTheBlock_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("bytes");
    // 16 and 39 bytes fall short of the 40-byte block, and 40 is just enough; each count runs for
    // both generations.
    for (int gen : {1, 2})
        for (int bytes : {16, 39, 40})
            QTest::addRow("gen-%d %d data bytes", gen, bytes) << gen << bytes;
}

// The information block is the file's last 40 bytes, and the jump stub and
// the checksum go into it: a file with fewer cannot be prepared, however its
// end record pads it to a page. Refused, it leaves no image to send and no
// image file; with 40 it is prepared as any other.
void tst_imageprep::tooFewBytesForTheBlock()
{
    QFETCH(int, generation);
    QFETCH(int, bytes);
    const bool fits = bytes >= 40;
    // The first bytes of a 48-byte build, so in the 40-byte row the block is the whole data.
    const QByteArray data = App(48).left(bytes);
    const QString file = Hex(HexWriter().Data(Flash, data, 64).End());
    // Collects the log lines; the second generation's refusal is counted in them.
    LogCapture log;
    if (generation == 2) {
        cFwUpdater updater;
        updater.setBootloaderAddress(0x08040000);
        QList<FwMessage> boxes;
        connect(&updater, &cFwUpdater::MessageRequested, [&](const FwMessage& m) { boxes << m; });
        QCOMPARE(updater.OpenFile(file), fits);
        QCOMPARE(updater.FileOpened(), fits);
        const QStringList images = QDir(dir.path()).entryList({"*.bin"});
        if (fits) {
            QVERIFY(boxes.isEmpty());
            const QByteArray& d = updater.Image().ReadSegment().data;
            QCOMPARE(d.size(), 0x40000);
            // The stub takes bytes 0 to 20 of the block and the checksum takes 36 to 40, so bytes
            // 20 to 36 of the data remain.
            QCOMPARE(d.mid(0x3FFEC, 16), data.mid(20, 16)); // the build's part of the block
            QCOMPARE(XorAll(d), 0u);
            QCOMPARE(images.size(), 1);
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, FwMessage::Icon::Critical);
        QCOMPARE(boxes[0].title, QStringLiteral("Error"));
        QCOMPARE(boxes[0].text, QStringLiteral("ERROR! - The loaded image cannot be prepared for the bootloader"));
        QCOMPARE(updater.RefusalText(), boxes[0].text);
        // A refusal leaves checksum 0, no image path and no image file, and the update then
        // refuses to start.
        QCOMPARE(updater.Checksum(), 0u);
        QVERIFY(updater.ImageFilePath().isEmpty());
        QVERIFY2(images.isEmpty(), qPrintable(images.join(' ')));
        QVERIFY(!updater.StartUpdate());
        // The log line is worded differently from the box and is written exactly once.
        QCOMPARE(log.Count("Error: the image holds fewer than 40 bytes, no room for its information block!"), 1);
        return;
    }
    cBootloader bootloader;
    QSignalSpy started(&bootloader, &cBootloader::UpdateStarted);
    QCOMPARE(bootloader.OpenFile(file), fits);
    QCOMPARE(bootloader.Image().FileOpened(), fits);
    if (fits) {
        const QByteArray& d = bootloader.Image().ReadSegment().data;
        QCOMPARE(d.size(), 0xE0000);
        QCOMPARE(d.mid(0xDFFEC, 16), data.mid(20, 16));
        QCOMPARE(XorAll(d), 0u);
        QVERIFY(bootloader.Checksum() != 0u);
        return;
    }
    // The first generation shows no box; its refusal text gives only the reason.
    QCOMPARE(bootloader.RefusalText(),
             QStringLiteral("the image holds fewer than 40 bytes, too few for its information block"));
    QCOMPARE(bootloader.Checksum(), 0u);
    // StartUpdate returns nothing here, so the absence of UpdateStarted and of a running update
    // shows the refusal.
    bootloader.StartUpdate();
    QCOMPARE(started.count(), 0);
    QVERIFY(!bootloader.UpdateRunning());
}

void tst_imageprep::refusedFileAfterAGoodOne_data()
{
    QTest::addColumn<int>("generation");
    QTest::newRow("gen-1") << 1;
    QTest::newRow("gen-2") << 2;
}

// A file that cannot be prepared, opened after one that could: nothing of
// the good one's preparation is taken for it. The second generation names
// and writes no image file under the good one's version, so the good one's
// image file stays as it was; the first leaves no image to send.
void tst_imageprep::refusedFileAfterAGoodOne()
{
    QFETCH(int, generation);
    const QString good = Hex(Flash, App(0x13000));
    // 16 bytes of data, fewer than the block's 40, so preparation refuses this file.
    const QString refused = Hex(HexWriter().Data(Flash, App(48).left(16), 64).End());
    if (generation == 2) {
        cFwUpdater updater;
        updater.setBootloaderAddress(0x08040000);
        QVERIFY(updater.OpenFile(good));
        QCOMPARE(updater.Version(), uint16_t(0x0203));
        QFile image(dir.filePath("ZRF_FW_2_03.bin"));
        QVERIFY(image.open(QIODevice::ReadOnly));
        const QByteArray written = image.readAll();
        image.close();
        QCOMPARE(written, updater.Image().ReadSegment().data);

        QVERIFY(!updater.OpenFile(refused));
        QVERIFY(!updater.FileOpened());
        // Version and date go back to 0, so no file name is made from the good file's version.
        QCOMPARE(updater.Version(), uint16_t(0));
        QCOMPARE(updater.BuildDate(), uint16_t(0));
        QVERIFY(updater.ImageFilePath().isEmpty());
        // Only the good file's image remains, still holding the bytes read before the refusal.
        QCOMPARE(QDir(dir.path()).entryList({"*.bin"}), QStringList{"ZRF_FW_2_03.bin"});
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), written);
        return;
    }
    cBootloader bootloader;
    QSignalSpy started(&bootloader, &cBootloader::UpdateStarted);
    QVERIFY(bootloader.OpenFile(good));
    // The refusal clears the good image and its checksum, so nothing starts.
    QVERIFY(!bootloader.OpenFile(refused));
    QVERIFY(!bootloader.Image().FileOpened());
    QCOMPARE(bootloader.Checksum(), 0u);
    bootloader.StartUpdate();
    QCOMPARE(started.count(), 0);
    QVERIFY(QDir(dir.path()).entryList({"*.bin"}).isEmpty());
}

void tst_imageprep::refusals_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("file"); // filled by the row's writer
    QTest::addColumn<QString>("reason");

    // Adds the refusals both generations share. The page size is 0x4000 for the first and 0x1000
    // for the second, so each row's sizes are whole pages or short of one for its own generation.
    const auto rows = [this](int gen) {
        const char* g = gen == 1 ? "gen-1 " : "gen-2 ";
        const int page = gen == 1 ? 0x4000 : 0x1000;
        QTest::newRow(qPrintable(QString(g) + "two segments"))
            << gen << Hex(HexWriter().Data(Flash, App(page)).Data(Flash + 0x20000, App(page)).End())
            << "the image is made of 2 separate pieces";
        // Data placed below data written earlier counts as two pieces, as a gap does.
        QTest::newRow(qPrintable(QString(g) + "backward jump"))
            << gen << Hex(HexWriter().Data(Flash + page, App(page)).Data(Flash, App(64)).End())
            << "the image is made of 2 separate pieces";
        QTest::newRow(qPrintable(QString(g) + "shorter than a page"))
            << gen << Hex(HexWriter().Data(Flash, App(page - 16))) << "the image is shorter than one page";
        QTest::newRow(qPrintable(QString(g) + "no data"))
            << gen << Hex(HexWriter().Raw("no records").End()) << "the image is shorter than one page";
        QTest::newRow(qPrintable(QString(g) + "corrupt record"))
            << gen << Hex(HexWriter().Data(Flash, App(page)).Raw(HexWriter::Line(0, 0x7000, App(64).left(16), 3)).End())
            << QStringLiteral("line %1: the record's checksum is wrong").arg(page / 16 + 2);
        // The end record, indented by one space.
        QTest::newRow(qPrintable(QString(g) + "indented end record"))
            << gen << Hex(HexWriter().Data(Flash, App(page)).Raw(" " + HexWriter::Line(1, 0, QByteArray())))
            << QStringLiteral("line %1: the record does not start at the beginning of the line").arg(page / 16 + 2);
        QTest::newRow(qPrintable(QString(g) + "missing file"))
            << gen << dir.filePath("missing.hex") << "the file cannot be opened";
        // An empty name cannot be opened either.
        QTest::newRow(qPrintable(QString(g) + "no file name")) << gen << QString() << "the file cannot be opened";
    };
    rows(2);
    // A start 0x100 bytes into the flash is not on the 0x1000 page grid.
    QTest::newRow("gen-2 start off the page grid")
        << 2 << Hex(Flash + 0x100, App(0x1000)) << "the image does not fill whole pages below the bootloader";
    QTest::newRow("gen-2 far below the flash")
        << 2 << Hex(0x00000000, App(0x1000)) << "the image does not lie in the device's flash below the bootloader";
    rows(1);
    // 0xE4000 bytes run past the 0xE0000 application area.
    QTest::newRow("gen-1 into sector 11")
        << 1 << Hex(Flash, App(0xE4000)) << "the image reaches into sector 11, which holds the bootloader";
    QTest::newRow("gen-1 away from the flash start")
        << 1 << Hex(Flash + 0x4000, App(0x4000)) << "the image does not start at the beginning of the flash";
}

void tst_imageprep::refusals()
{
    QFETCH(int, generation);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    // A good file is opened first, so each refusal must also clear the image the good file left
    // opened.
    const QString good = Hex(Flash, App(0x8000));
    const auto check = [&](auto& engine, auto fileOpened) {
        QVERIFY(engine.OpenFile(good));
        QVERIFY(fileOpened());
        LogCapture log;
        QVERIFY(!engine.OpenFile(file));
        QVERIFY(!fileOpened());
        // The refusal text only has to begin with the reason.
        QVERIFY2(engine.RefusalText().startsWith(reason), qPrintable(engine.RefusalText()));
        // The log says why as well.
        const QString logged = reason == "the file cannot be opened" ? QStringLiteral("IntelHex-> Can't open hex file")
                                                                     : engine.RefusalText();
        // A missing file is logged with the HEX reader's own message; every other reason is logged
        // as RefusalText gives it.
        QVERIFY2(std::any_of(log.lines.begin(), log.lines.end(), [&](const QString& l) { return l.endsWith(logged); }),
                 qPrintable(log.lines.join('\n')));
    };
    if (generation == 2) {
        cFwUpdater updater;
        updater.setBootloaderAddress(0x08040000);
        QSignalSpy boxes(&updater, &cFwUpdater::MessageRequested);
        check(updater, [&] { return updater.FileOpened(); });
        QCOMPARE(boxes.count(), 0); // the update control shows the reason
    } else {
        cBootloader bootloader;
        check(bootloader, [&] { return bootloader.Image().FileOpened(); });
    }
}

void tst_imageprep::refusalsInTheEnginesLanguage_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    for (int gen : {1, 2}) {
        const int page = gen == 1 ? 0x4000 : 0x1000;
        const QString engine = gen == 1 ? QStringLiteral("eerste generatie") : QStringLiteral("mkII");
        QTest::newRow(qPrintable(QStringLiteral("gen-%1 two segments").arg(gen)))
            << gen << Hex(HexWriter().Data(Flash, App(page)).Data(Flash + 0x20000, App(page)).End())
            << engine + ": het image bestaat uit 2 delen";
        QTest::newRow(qPrintable(QStringLiteral("gen-%1 shorter than a page").arg(gen)))
            << gen << Hex(HexWriter().Data(Flash, App(page - 16))) << engine + ": het image is korter dan een pagina";
    }
}

// Both engines refuse through the same checks; each says why in its own
// translation context, as its other texts do.
void tst_imageprep::refusalsInTheEnginesLanguage()
{
    QFETCH(int, generation);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    QTranslator translator;
    // The catalogue's path comes from the build through KV_FIRMWARE_TEST_QM.
    QVERIFY(translator.load(QStringLiteral(KV_FIRMWARE_TEST_QM)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    if (generation == 2) {
        cFwUpdater updater;
        updater.setBootloaderAddress(0x08040000);
        QVERIFY(!updater.OpenFile(file));
        // The expected texts carry the engine's name, which shows that each engine looks its text
        // up in its own context.
        QCOMPARE(updater.RefusalText(), reason);
    } else {
        cBootloader bootloader;
        QVERIFY(!bootloader.OpenFile(file));
        QCOMPARE(bootloader.RefusalText(), reason);
    }
    // Removed again so that later tests compare untranslated texts.
    QCoreApplication::removeTranslator(&translator);
}

QTEST_GUILESS_MAIN(tst_imageprep)
#include "tst_imageprep.moc"
