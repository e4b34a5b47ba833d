/*
 * Checks the Intel HEX reader cIntelHex against text that is written to temporary files and then
 * opened with a chosen page size. It covers the segment layout, the 0xFF padding, the page counts,
 * the refusal messages, the page-by-page walk, the word accessors and the XOR sums. Each text is
 * first stored by Write in a new numbered file, so one reader can be reopened on several files in
 * turn. Expected images are given as a layout string from Layout plus address/byte probe pairs.
 */
#include <QtTest>

#include "firmware/cIntelHex.h"
#include "tests/support/HexWriter.h"

// The Intel HEX reader against files written by the test's own HEX writer:
// segments, padding, address records, the read position, the word
// accessors and checksums, and the refusal of every malformed record.
class tst_intelhex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void segments_data();
    void segments();
    void refusals_data();
    void refusals();
    void refusalForgetsTheEarlierImage();
    void nextPageWalksEverySegment();
    void accessorsStayInsideTheReadSegment();
    void xorChecksums();
    void moveInfoBlock();

private:
    QString Write(const QByteArray& text);
    // Holds every file that Write creates; initTestCase checks that it could be created before any
    // row runs.
    QTemporaryDir dir;
    // Counts the files written so each Write gets a new name and no earlier file is overwritten.
    int files = 0;
};

namespace {

// Byte i is (i + seed) * 13 + 5, truncated to eight bits, so Pattern(2) is 05 12 and Pattern(6, 1)
// starts at 0x12. Because 13 is odd, any 256 consecutive bytes are all different, and a misplaced
// byte shows up in the probes.
QByteArray Pattern(int size, int seed = 0)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i + seed) * 13 + 5);
    return b;
}

// "start+size" of every segment, in order.
QString Layout(const cIntelHex& hex)
{
    // Prints the start as eight zero-padded hex digits and the size in unpadded lower-case hex,
    // e.g. "08000000+13000".
    QStringList parts;
    for (int i = 0; i < hex.SegmentCount(); ++i)
        parts << QStringLiteral("%1+%2")
                     .arg(uint32_t(hex.Segment(i).start), 8, 16, QLatin1Char('0'))
                     .arg(hex.Segment(i).data.size(), 0, 16);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString tst_intelhex::Write(const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("f%1.hex").arg(files++));
    QFile f(path);
    // On failure an empty path is returned, and the Open that follows then fails its QVERIFY.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return QString();
    return path;
}

void tst_intelhex::initTestCase()
{
    QVERIFY(dir.isValid());
}

void tst_intelhex::segments_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("layout");
    // address:byte pairs the image must hold (0x100 + byte for 0xFF padding checks)
    QTest::addColumn<QVariantList>("probes");
    QTest::addColumn<int>("totalPages");

    // Spelled out by hand, so the writer below cannot share a misreading with the reader.
    QTest::newRow("hand-spelled records")
        << QByteArray(":020000040800F2\n:10010000214601360121470136007EFE09D2190140\n:00000001FF\n") << 16
        << "08000100+10" << QVariantList{0x08000100u, 0x21u, 0x08000109u, 0x00u, 0x0800010Fu, 0x01u} << 1;
    // 0x12344 bytes end at 0x08012343; the end record pads up to 0x13000 bytes, which is 0x13 = 19
    // pages of 0x1000.
    const QByteArray fill = Pattern(0x12344);
    QTest::newRow("16-byte records to 0x08012343, padded to 19 pages")
        << HexWriter().Data(0x08000000, fill, 16).End().Text() << 4096 << "08000000+13000"
        << QVariantList{0x08012343u, uint(uint8_t(fill[0x12343])), 0x08012344u, 0xFFu, 0x08012FFFu, 0xFFu} << 19;
    // The bytes 0x10..0x19 between the two records are filled with 0xFF. With no end record the
    // size stays 0x20, which is less than a page, so zero pages are counted.
    QTest::newRow("ten-byte hole stays in the segment as 0xFF")
        << HexWriter().Data(0x08000000, Pattern(16)).Data(0x0800001A, Pattern(6, 1)).Text() << 4096 << "08000000+20"
        << QVariantList{0x08000010u, 0xFFu, 0x08000019u, 0xFFu, 0x0800001Au, uint(uint8_t(Pattern(6, 1)[0]))} << 0;
    // The record at 0x5000 lies more than a page past the data, so the first segment is padded to
    // 0x1000 and a new one starts at 0x08005000; the end record pads that one to 0x1000 too.
    QTest::newRow("forward jump of pages opens a page-aligned segment")
        << HexWriter().Data(0x08000000, Pattern(0x100)).Data(0x08005000, Pattern(16)).End().Text() << 4096
        << "08000000+1000 08005000+1000"
        << QVariantList{0x080000FFu, uint(uint8_t(Pattern(0x100)[0xFF])), 0x08000100u, 0xFFu} << 2;
    QTest::newRow("jump just past the boundary stays in the segment")
        << HexWriter().Data(0x08000000, Pattern(0x100)).Data(0x08001010, Pattern(16)).Text() << 4096 << "08000000+1020"
        << QVariantList{0x08001000u, 0xFFu, 0x0800100Fu, 0xFFu} << 1;
    // 0x08000123 lies below the first segment, so a new segment starts at 0x08000000: 0x123 bytes
    // of 0xFF, then 4 data bytes, giving 0x127.
    QTest::newRow("backward jump opens a segment at the page below")
        << HexWriter().Data(0x08002000, Pattern(32)).Data(0x08000123, Pattern(4)).Text() << 4096
        << "08002000+20 08000000+127" << QVariantList{0x08000000u, 0xFFu, 0x08000123u, uint(uint8_t(Pattern(4)[0]))}
        << 0;
    // Pages are counted from 0x08000100, so 0x08002050 still lies inside that segment, and the end
    // record pads it to 0x2000 bytes, which is two pages.
    QTest::newRow("padding counts from an unaligned segment start")
        << HexWriter().Data(0x08000100, Pattern(0x20)).Data(0x08002050, Pattern(16)).End().Text() << 4096
        << "08000100+2000" << QVariantList{0x08000120u, 0xFFu, 0x08002050u, uint(uint8_t(Pattern(16)[0]))} << 2;
    // A type 02 value is multiplied by 16: 0x1000 becomes 0x10000, and with the offset 0x10 that
    // gives 0x00010010.
    QTest::newRow("type 02 value 0x1000 counts offsets from 0x10000")
        << HexWriter().SegmentBase(0x1000).Raw(HexWriter::Line(0, 0x0010, Pattern(4))).Text() << 16 << "00010010+4"
        << QVariantList{0x00010010u, uint(uint8_t(Pattern(4)[0]))} << 0;
    // A type 04 value is shifted up by 16 bits: 0x0800 becomes 0x08000000, and with the offset
    // 0x200 that gives 0x08000200.
    QTest::newRow("type 04 value 0x0800 counts offsets from 0x08000000")
        << HexWriter().Linear(0x0800).Raw(HexWriter::Line(0, 0x0200, Pattern(8))).Text() << 16 << "08000200+8"
        << QVariantList{0x08000207u, uint(uint8_t(Pattern(8)[7]))} << 0;
    QTest::newRow("a 64-byte record is read whole")
        << HexWriter().Data(0x08000000, Pattern(64), 64).Text() << 4096 << "08000000+40"
        << QVariantList{0x0800003Fu, uint(uint8_t(Pattern(64)[63]))} << 0;
    QTest::newRow("a 255-byte record is read whole")
        << HexWriter().Data(0x08000000, Pattern(255), 255).Text() << 4096 << "08000000+ff"
        << QVariantList{0x080000FEu, uint(uint8_t(Pattern(255)[254]))} << 0;
    // The end record comes before the last data record, so the segment ends at 0x190 with no
    // padding; 0x190 / 256 floors to one page.
    QTest::newRow("junk lines skipped, record after the end stored")
        << HexWriter()
               .Raw("junk before")
               .Raw("")
               .Data(0x08000000, Pattern(16))
               .Raw("; a comment")
               .End()
               .Raw("0123 no colon")
               .Data(0x08000180, Pattern(16, 3))
               .Text()
        << 256 << "08000000+190" << QVariantList{0x08000010u, 0xFFu, 0x08000180u, uint(uint8_t(Pattern(16, 3)[0]))}
        << 1;
    // 48 bytes are padded by the end record to 0x40, which is two 32-byte pages.
    QTest::newRow("CRLF line ends") << HexWriter().Data(0x08000000, Pattern(48)).End().Text(true) << 32 << "08000000+40"
                                    << QVariantList{0x0800002Fu, uint(uint8_t(Pattern(48)[47])), 0x08000030u, 0xFFu}
                                    << 2;
    // Only the type 05 record pads, taking the 20 bytes up to 0x20, which is one page.
    QTest::newRow("type 03 ignored, type 05 pads")
        << HexWriter().Data(0x08000000, Pattern(20)).StartSegment(0x12345678).StartLinear(0x08000405).Text() << 32
        << "08000000+20" << QVariantList{0x08000014u, 0xFFu} << 1;
    // An empty data record carries no byte: it neither starts the image,
    // nor pads up to its address, nor moves where the data ends.
    QTest::newRow("empty data record first does not start the image")
        << HexWriter().Linear(0x0800).Raw(HexWriter::Line(0, 0x0040, QByteArray())).Data(0x08000100, Pattern(16)).Text()
        << 4096 << "08000100+10" << QVariantList{0x08000100u, uint(uint8_t(Pattern(16)[0]))} << 0;
    QTest::newRow("empty data record past the end pads nothing")
        << HexWriter().Data(0x08000000, Pattern(16)).Raw(HexWriter::Line(0, 0x0030, QByteArray())).Text() << 4096
        << "08000000+10" << QVariantList{0x0800000Fu, uint(uint8_t(Pattern(16)[15]))} << 0;
    QTest::newRow("empty data record a page ahead opens no segment")
        << HexWriter()
               .Data(0x08000000, Pattern(16))
               .Raw(HexWriter::Line(0, 0x3000, QByteArray()))
               .Data(0x08000010, Pattern(16, 2))
               .End()
               .Text()
        << 4096 << "08000000+1000" << QVariantList{0x08000010u, uint(uint8_t(Pattern(16, 2)[0])), 0x08000020u, 0xFFu}
        << 1;
    // With no data the image is one empty segment at address 0 with no pages, and there is nothing
    // to probe.
    QTest::newRow("no data record: one empty segment")
        << HexWriter().Raw("nothing here").End().Text() << 4096 << "00000000+0" << QVariantList{} << 0;
    // Line returns a QString, so the lower-cased records are joined as text and only then
    // converted to bytes.
    QTest::newRow("lower-case hex and trailing blanks")
        << (HexWriter::Line(4, 0, QByteArray::fromHex("0800")).toLower() + "  \n"
            + HexWriter::Line(0, 0x10, Pattern(2)).toLower() + "\t\n")
               .toLatin1()
        << 16 << "08000010+2" << QVariantList{0x08000011u, uint(uint8_t(Pattern(2)[1]))} << 0;
}

void tst_intelhex::segments()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pageSize);
    QFETCH(QString, layout);
    QFETCH(QVariantList, probes);
    QFETCH(int, totalPages);

    cIntelHex hex;
    QVERIFY(hex.Open(Write(text), uint32_t(pageSize)));
    QVERIFY(hex.FileOpened());
    QVERIFY(hex.ErrorText().isEmpty());
    QCOMPARE(Layout(hex), layout);
    QCOMPARE(int(hex.TotalPages()), totalPages);
    int pages = 0;
    for (int i = 0; i < hex.SegmentCount(); ++i) {
        // pageCount is the size divided by the page size, rounded down: 0x1020 / 0x1000 gives 1.
        QCOMPARE(hex.Segment(i).pageCount, hex.Segment(i).data.size() / pageSize);
        pages += hex.Segment(i).pageCount;
    }
    QCOMPARE(pages, totalPages);
    // Probes are read in address/byte pairs; a lone trailing entry would be skipped.
    for (int i = 0; i + 1 < probes.size(); i += 2) {
        const uint32_t address = probes[i].toUInt();
        bool found = false;
        for (int s = 0; s < hex.SegmentCount(); ++s) {
            const HexSegment& seg = hex.Segment(s);
            const uint32_t offset = address - uint32_t(seg.start);
            // The offset is unsigned, so an address below the start wraps to a huge value; the
            // address >= start test comes first and keeps it from matching.
            if (address >= uint32_t(seg.start) && offset < uint32_t(seg.data.size())) {
                QCOMPARE(uint(uint8_t(seg.data[int(offset)])), probes[i + 1].toUInt());
                found = true;
            }
        }
        // Each probed address must lie in some segment; the failure message names the address in
        // hex.
        QVERIFY2(found, qPrintable(QString::number(address, 16)));
    }
}

void tst_intelhex::refusals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");

    const QString good = HexWriter::Line(0, 0x0000, Pattern(16));
    const QString linear = HexWriter::Line(4, 0, QByteArray::fromHex("0800"));
    const auto file = [&](const QString& bad) { return (linear + "\n" + good + "\n" + bad + "\n").toLatin1(); };
    QTest::newRow("corrupt checksum") << file(HexWriter::Line(0, 0x10, Pattern(16), 1))
                                      << "line 3: the record's checksum is wrong";
    QTest::newRow("byte count too large")
        << file(HexWriter::Line(0, 0x10, Pattern(16), 0, 1)) << "line 3: the byte count does not match";
    QTest::newRow("byte count too small")
        << file(HexWriter::Line(0, 0x10, Pattern(16), 0, -1)) << "line 3: the byte count does not match";
    QTest::newRow("truncated line") << file(HexWriter::Line(0, 0x10, Pattern(16)).left(20))
                                    << "line 3: the record is truncated";
    QTest::newRow("colon alone") << file(":") << "line 3: the record is truncated";
    QTest::newRow("indented record") << file("  " + HexWriter::Line(0, 0x10, Pattern(16)))
                                     << "line 3: the record does not start at the beginning of the line";
    // Only the message's start is compared, so a shorter prefix is enough here.
    QTest::newRow("tab-indented end record")
        << file("\t" + HexWriter::Line(1, 0, QByteArray())) << "line 3: the record does not start";
    QTest::newRow("not hexadecimal") << file(":10001000" + QString(32, 'G') + "00")
                                     << "line 3: the record holds a character";
    // Position 9 comes right after the colon and the count, address and type fields, so the blank
    // lands at the start of the data.
    QTest::newRow("blank inside a record")
        << file(HexWriter::Line(0, 0x10, Pattern(4)).insert(9, ' ')) << "line 3: the record holds a character";
    QTest::newRow("address record of one byte")
        << file(HexWriter::Line(4, 0, QByteArray(1, '\x08'))) << "line 3: an address record must carry two bytes";
    // Only the line number is required here, since the whole file is this one bad record.
    QTest::newRow("first line bad") << (HexWriter::Line(0, 0, Pattern(4), 5) + "\n").toLatin1() << "line 1:";
}

void tst_intelhex::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);

    cIntelHex hex;
    QVERIFY(!hex.Open(Write(text), 4096));
    QVERIFY(!hex.FileOpened());
    QVERIFY2(hex.ErrorText().startsWith(reason), qPrintable(hex.ErrorText()));
    // After a refusal the image is reset to one empty segment at address 0.
    QCOMPARE(Layout(hex), QStringLiteral("00000000+0"));

    // The same file with CRLF line ends is refused the same way.
    cIntelHex crlf;
    // The text is copied first because replace changes the array in place. The error must match
    // exactly, so carriage returns must not shift the line numbers.
    QVERIFY(!crlf.Open(Write(QByteArray(text).replace("\n", "\r\n")), 4096));
    QCOMPARE(crlf.ErrorText(), hex.ErrorText());
}

void tst_intelhex::refusalForgetsTheEarlierImage()
{
    cIntelHex hex;
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, Pattern(4096)).End().Text()), 4096));
    QVERIFY(hex.FileOpened());
    // The correct checksum of this end record is FF, as in the hand-spelled row, so FE is refused.
    // The refusal also drops the 4096-byte image from the first Open.
    QVERIFY(!hex.Open(Write(HexWriter().Data(0x08000000, Pattern(16)).Raw(":00000001FE").Text()), 4096));
    QVERIFY(!hex.FileOpened());
    QCOMPARE(hex.SegmentCount(), 1);
    QCOMPARE(hex.Segment(0).data.size(), 0);
    QCOMPARE(hex.TotalPages(), 0u);

    // This file is never written, so opening it fails before any record is read.
    QVERIFY(!hex.Open(dir.filePath("missing.hex"), 4096));
    QVERIFY(!hex.FileOpened());
    QCOMPARE(hex.ErrorText(), QStringLiteral("the file cannot be opened"));
    QCOMPARE(Layout(hex), QStringLiteral("00000000+0"));

    // Written from outside (the update clears it when it starts).
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, Pattern(16)).Text()), 4096));
    // setProperty by name only has effect on a declared writable property; the check that follows
    // confirms that it did.
    hex.setProperty("FileOpened", false);
    QVERIFY(!hex.FileOpened());
}

void tst_intelhex::nextPageWalksEverySegment()
{
    cIntelHex hex;
    const QByteArray first = Pattern(0x1800);
    const QByteArray second = Pattern(0x900, 9);
    // With 0x1000 pages, the 0x1800 bytes fill one page and half of the next, and the jump to
    // 0x08010000 then starts a second segment.
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, first).Data(0x08010000, second).Text()), 0x1000));
    // The first segment is padded to its page boundary before the jump.
    QCOMPARE(Layout(hex), QStringLiteral("08000000+2000 08010000+900"));

    QStringList chunks;
    uint32_t address = 0;
    const uint8_t* bytes = nullptr;
    QByteArray joined;
    // NextPage returns the chunk length, filling address and bytes; a return of 0 ends the walk.
    for (int n = hex.NextPage(address, bytes); n > 0; n = hex.NextPage(address, bytes)) {
        chunks << QStringLiteral("%1+%2").arg(address, 8, 16, QLatin1Char('0')).arg(n, 0, 16);
        joined.append(reinterpret_cast<const char*>(bytes), n);
    }
    // Chunks are never padded: the second segment ends in a short one.
    QCOMPARE(chunks.join(' '), QStringLiteral("08000000+1000 08001000+1000 08010000+900"));
    // 0x1800 data bytes plus 0x800 bytes of padding make up the 0x2000-byte first segment.
    QCOMPARE(joined, first + QByteArray(0x800, char(0xFF)) + second);
    // Once every segment has been walked, further calls keep returning 0.
    QCOMPARE(hex.NextPage(address, bytes), 0);
    // The accessors now work on the second segment.
    uint16_t v = 0;
    QVERIFY(hex.ReadUInt16(0x08010000, v));
    QVERIFY(!hex.ReadUInt16(0x08000000, v));
}

void tst_intelhex::accessorsStayInsideTheReadSegment()
{
    cIntelHex hex;
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, QByteArray::fromHex("0102030405060708")).Text()), 4096));
    uint32_t w = 0;
    uint16_t h = 0;
    QVERIFY(hex.ReadUInt32(0x08000004, w));
    // Words are little-endian: the bytes 05 06 07 08 read as 0x08070605.
    QCOMPARE(w, 0x08070605u);
    QVERIFY(hex.ReadUInt16(0x08000006, h));
    QCOMPARE(h, uint16_t(0x0807));
    w = 0xDEAD;
    QVERIFY(!hex.ReadUInt32(0x08000005, w)); // last three bytes
    QVERIFY(!hex.ReadUInt32(0x07FFFFFF, w)); // below the start
    QVERIFY(!hex.ReadUInt16(0x08000007, h));
    // None of the failed reads touched w.
    QCOMPARE(w, 0xDEADu);
    QVERIFY(!hex.WriteUInt32(0x08000006, 0xFFFFFFFF));
    // At 0xFFFFFFFF even a two-byte access would run past the top of the address space.
    QVERIFY(!hex.WriteUInt16(0xFFFFFFFF, 0xFFFF));
    // The refused writes left the bytes as they were.
    QCOMPARE(hex.ReadSegment().data, QByteArray::fromHex("0102030405060708"));
    QVERIFY(hex.WriteUInt32(0x08000000, 0xA1B2C3D4));
    QVERIFY(hex.WriteUInt16(0x08000006, 0xE5F6));
    // The writes store least significant byte first: A1B2C3D4 becomes D4 C3 B2 A1 at offset 0, and
    // E5F6 becomes F6 E5 at offset 6.
    QCOMPARE(hex.ReadSegment().data, QByteArray::fromHex("D4C3B2A10506F6E5"));
}

void tst_intelhex::xorChecksums()
{
    cIntelHex hex;
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, QByteArray::fromHex("0102030410203040")).Text()), 4096));
    // The two words are 0x04030201 and 0x40302010; the last word is left out, so only the first
    // remains.
    QCOMPARE(hex.XorAllButLastWord(), 0x04030201u);
    uint32_t x = 7;
    // The end address is exclusive, and x is overwritten rather than combined with its old 7.
    QVERIFY(hex.XorRange(0x08000000, 0x08000008, x));
    QCOMPARE(x, 0x04030201u ^ 0x40302010u);
    x = 7;
    QVERIFY(!hex.XorRange(0x08000000, 0x08000006, x)); // not whole words
    QVERIFY(!hex.XorRange(0x08000004, 0x08000004, x)); // empty
    QVERIFY(!hex.XorRange(0x08000004, 0x0800000C, x)); // past the end
    QVERIFY(!hex.XorRange(0x07FFFFFC, 0x08000004, x)); // before the start
    // Every refused range left x untouched.
    QCOMPARE(x, 7u);

    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, QByteArray::fromHex("01020304")).Text()), 4096));
    // A single word is also the last word, so nothing is combined and the result is 0.
    QCOMPARE(hex.XorAllButLastWord(), 0u);
    // A size that is no multiple of four: words that begin below size - 4.
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, QByteArray::fromHex("0100000002000000030000")).Text()), 4096));
    // 11 bytes give size - 4 = 7, so only the words at offsets 0 and 4 count: 1 ^ 2 = 3.
    QCOMPARE(hex.XorAllButLastWord(), 3u);
}

void tst_intelhex::moveInfoBlock()
{
    cIntelHex hex;
    QByteArray image = Pattern(0x100);
    QVERIFY(hex.Open(Write(HexWriter().Data(0x08000000, image).Text()), 0x80));
    // 0x100 bytes from 0x08000000 already end at 0x08000100, so the image stays the same.
    hex.MoveInfoBlock(0x08000100); // already ends there
    QCOMPARE(hex.ReadSegment().data, image);

    // The last 40 bytes move so that they end at 0x08000200; the 0x100 bytes left behind become
    // 0xFF, and the segment grows to 0x200.
    hex.MoveInfoBlock(0x08000200);
    const QByteArray& d = hex.ReadSegment().data;
    QCOMPARE(d.size(), 0x200);
    QCOMPARE(d.left(0x100 - 40), image.left(0x100 - 40));
    QCOMPARE(d.mid(0x100 - 40, 0x100 + 40 - 40), QByteArray(0x100, char(0xFF)));
    QCOMPARE(d.right(40), image.right(40));
    // 0x200 bytes divided into 0x80-byte pages gives 4.
    QCOMPARE(hex.ReadSegment().pageCount, 4);
}

// The test runs under a QCoreApplication with no GUI; the included moc file supplies the Q_OBJECT
// code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_intelhex)
#include "tst_intelhex.moc"
