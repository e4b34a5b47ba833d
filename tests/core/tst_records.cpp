/*
 * These tests cover the record-level helpers: the Crc8 checksum, the Bcd packing of times and
 * dates into 32-bit words, the byte layout of typeParamData, and the CopyRecord and SameRecord
 * pair. Byte-level expectations come from Bytes, which copies a word as it lies in memory, so they
 * assume a little-endian host. The round-trip tests sweep every second of a day and every day of a
 * century, and the remaining tests feed invalid or wrongly sized input.
 */
#include <cstring>

#include <QtTest>

#include "link/Bcd.h"
#include "link/Crc8.h"
#include "link/Records.h"

class tst_records : public QObject {
    Q_OBJECT

private slots:
    void crc8_data();
    void crc8();
    void bcdTimeBytes_data();
    void bcdTimeBytes();
    void bcdTimeRoundTripWholeDay();
    void bcdTimeIgnoresBitsOutsideDigits();
    void bcdDateBytes_data();
    void bcdDateBytes();
    void bcdDateRoundTripCentury();
    void bcdInvalidDigits();
    void multiDimensionalFieldsLandAtTheirOffsets();
    void copyRecordTakesOnlyExactSize();
};

void tst_records::crc8_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // "123456789" is the customary check input for CRC parameter sets. The other rows fix the
    // results for no input and for single bytes.
    QTest::newRow("check value") << QByteArray("123456789") << 0xF7;
    QTest::newRow("abc") << QByteArray("abc") << 0xE2;
    QTest::newRow("no bytes") << QByteArray() << 0xFF;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xAC;
    QTest::newRow("0xff") << QByteArray(1, '\xff') << 0x00;
}

void tst_records::crc8()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(Crc8(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))), crc);
}

// The bytes come in host memory order. On a little-endian host, 13:45:30 packs to 0x00134530 and
// reads here as 30 45 13 00.
static QByteArray Bytes(uint32_t word)
{
    return QByteArray(reinterpret_cast<const char*>(&word), 4);
}

void tst_records::bcdTimeBytes_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<QByteArray>("bytes");
    // Each field is two BCD digits in one byte: seconds in byte 0, minutes in byte 1, hours in
    // byte 2, and byte 3 is zero.
    QTest::newRow("13:45:30") << 13 << 45 << 30 << QByteArray::fromHex("30451300");
    QTest::newRow("23:59:59") << 23 << 59 << 59 << QByteArray::fromHex("59592300");
    QTest::newRow("midnight") << 0 << 0 << 0 << QByteArray::fromHex("00000000");
    QTest::newRow("07:30:00") << 7 << 30 << 0 << QByteArray::fromHex("00300700");
}

void tst_records::bcdTimeBytes()
{
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(QByteArray, bytes);
    const uint32_t word = Bcd::FromTime(h, m, s);
    QCOMPARE(Bytes(word), bytes);
    QCOMPARE(Bcd::Hours(word), h);
    QCOMPARE(Bcd::Minutes(word), m);
    QCOMPARE(Bcd::Seconds(word), s);
    QCOMPARE(Bcd::ToTime(word), QTime(h, m, s));
}

void tst_records::bcdTimeRoundTripWholeDay()
{
    // All 86400 seconds of a day must survive FromTime followed by ToTime.
    for (int sec = 0; sec < 24 * 3600; ++sec) {
        const QTime t = QTime(0, 0).addSecs(sec);
        const uint32_t word = Bcd::FromTime(t);
        // For a valid time these bits are always clear. Byte 3 is unused. An hours tens digit of
        // at most 2 never reaches bits 6 and 7, and minutes and seconds tens digits of at most 5
        // never reach bit 7.
        QVERIFY((word & 0xFFC08080u) == 0);
        // QFAIL with the time text names the first time that fails and stops, instead of piling up
        // thousands of comparisons.
        if (Bcd::ToTime(word) != t)
            QFAIL(qPrintable(t.toString()));
    }
}

void tst_records::bcdTimeIgnoresBitsOutsideDigits()
{
    // Bit 7 of each byte and the whole of byte 3 are not part of the time.
    const uint32_t word = Bcd::FromTime(6, 30, 0) | 0x80808080u | 0x40000000u;
    QCOMPARE(Bcd::ToTime(word), QTime(6, 30, 0));
}

void tst_records::bcdDateBytes_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("bytes");
    // The layout is day in byte 0, month in byte 1 and a two-digit year from 2000 in byte 2; for
    // example, 24 May 2024 gives 24 05 24 00.
    QTest::newRow("24 May 2024") << QDate(2024, 5, 24) << QByteArray::fromHex("24052400");
    QTest::newRow("31 Dec 2099") << QDate(2099, 12, 31) << QByteArray::fromHex("31129900");
    QTest::newRow("1 Jan 2000") << QDate(2000, 1, 1) << QByteArray::fromHex("01010000");
    QTest::newRow("29 Feb 2028") << QDate(2028, 2, 29) << QByteArray::fromHex("29022800");
}

void tst_records::bcdDateBytes()
{
    QFETCH(QDate, date);
    QFETCH(QByteArray, bytes);
    const uint32_t word = Bcd::FromDate(date);
    QCOMPARE(Bytes(word), bytes);
    QCOMPARE(Bcd::Day(word), date.day());
    QCOMPARE(Bcd::Month(word), date.month());
    QCOMPARE(Bcd::Year(word), date.year());
    QCOMPARE(Bcd::ToDate(word), date);
}

void tst_records::bcdDateRoundTripCentury()
{
    // The sweep runs through every date from 2000 to 2099, so all leap days are covered, including
    // 29 Feb 2000.
    for (QDate d(2000, 1, 1); d.year() < 2100; d = d.addDays(1)) {
        if (Bcd::ToDate(Bcd::FromDate(d)) != d)
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
    }
}

void tst_records::bcdInvalidDigits()
{
    // Out-of-range digits give an invalid QTime or QDate rather than wrapping. In the date words,
    // byte 2 is the year, so 0x00230229 is 29 Feb 2023, which is not a leap year.
    QVERIFY(!Bcd::ToTime(0x00240000).isValid()); // hour 24
    QVERIFY(!Bcd::ToTime(0x00006000).isValid()); // minute 60
    QVERIFY(!Bcd::ToTime(0x00000060).isValid()); // second 60
    QVERIFY(!Bcd::ToDate(0x00241331).isValid()); // month 13
    QVERIFY(!Bcd::ToDate(0x00230229).isValid()); // 29 Feb 2023
}

// slotStart entries take 4 bytes each at 48 + 16·d + 4·s, stored little-endian, so the last one
// ends at byte 176. That is where slotCorrection starts, with one signed byte per entry at 176 +
// 32·k + 4·d + s. display[k] records are 8 bytes apart from offset 16, with thresholdYeRd at +4,
// and eqBand[30] sits at 357.
void tst_records::multiDimensionalFieldsLandAtTheirOffsets()
{
    typeParamData p;
    std::memset(&p, 0, sizeof p);
    auto bytes = reinterpret_cast<const uint8_t*>(&p);
    for (int d = 0; d < 8; ++d) {
        for (int s = 0; s < 4; ++s) {
            // Clearing before each write means a wrong offset cannot be hidden by a value left
            // from an earlier write.
            std::memset(&p, 0, sizeof p);
            p.slotStart[d][s] = 0xA1B2C3D4;
            const int at = 48 + 16 * d + 4 * s;
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes + at), 4), QByteArray::fromHex("d4c3b2a1"));
        }
    }
    for (int k = 0; k < 3; ++k) {
        for (int d = 0; d < 8; ++d) {
            for (int s = 0; s < 4; ++s) {
                std::memset(&p, 0, sizeof p);
                p.slotCorrection[k][d][s] = -30;
                QCOMPARE(int(int8_t(bytes[176 + 32 * k + 4 * d + s])), -30);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        std::memset(&p, 0, sizeof p);
        p.display[k].thresholdYeRd = 99;
        QCOMPARE(int(bytes[16 + 8 * k + 4]), 99);
    }
    std::memset(&p, 0, sizeof p);
    p.eqBand[30] = 24;
    QCOMPARE(int(bytes[357]), 24);
}

void tst_records::copyRecordTakesOnlyExactSize()
{
    // Each payload byte holds the low byte of its own index, so a copied byte shows where it came
    // from.
    uint8_t payload[361];
    for (int i = 0; i < 361; ++i)
        payload[i] = uint8_t(i);
    typeParamData p;
    std::memset(&p, 0xEE, sizeof p);
    // Lengths of 359 and 361 are refused and leave the record untouched (byte 0 stays 0xEE); only
    // exactly 360 bytes is copied.
    QVERIFY(!CopyRecord(p, payload, 359));
    QVERIFY(!CopyRecord(p, payload, 361));
    QCOMPARE(int(reinterpret_cast<uint8_t*>(&p)[0]), 0xEE);
    QVERIFY(CopyRecord(p, payload, 360));
    // 359 & 0xFF is 103, so crc is the byte at offset 359, the last of the 360.
    QCOMPARE(int(p.crc), 359 & 0xFF);
    typeParamData q = p;
    QVERIFY(SameRecord(p, q));
    // One flipped bit in a reserved byte is enough to make SameRecord report a difference.
    q.reserved358 ^= 1;
    QVERIFY(!SameRecord(p, q));
}

QTEST_GUILESS_MAIN(tst_records)
#include "tst_records.moc"
