/*
 * Checks FormatFirmwareInfo on an information block built in memory. Block fills a
 * FirmwareInfoBlock with a marker, a version and a build date and returns its bytes. format
 * compares the formatted text for each data row, and wrongLengths checks that a wrong length gets
 * one fixed refusal text.
 */
#include <cstring>

#include <QtTest>

#include "firmware/FirmwareInfoBlock.h"

class tst_firmwareinfo : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void wrongLengths_data();
    void wrongLengths();
};

static QByteArray Block(uint16_t version, uint16_t date)
{
    FirmwareInfoBlock b;
    // Every byte the test does not set becomes 0xA5, so the expected texts depend only on the id,
    // the version and the date.
    std::memset(&b, 0xA5, sizeof b);
    b.id[0] = 'K';
    b.id[1] = 'V';
    b.version = version;
    b.buildDate = date;
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

void tst_firmwareinfo::format_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("date");
    QTest::addColumn<QString>("text");
    // The date holds the day in its low bits, the month from bit 5 and the year since 2000 from
    // bit 9. For 0x30AE the day is 0xE = 14, the month is (0x30AE >> 5) & 0xF = 5 and the year is
    // 0x30AE >> 9 = 24.
    QTest::newRow("2.03 of 14 May 2024") << 0x0203 << 0x30AE << "2.03 build at: 14/05/2024";
    QTest::newRow("major 10 minor 7") << 0x0A07 << 0x30AE << "10.07 build at: 14/05/2024";
    QTest::newRow("zero") << 0x0000 << 0x0000 << "0.00 build at: 00/00/2000";
    QTest::newRow("largest fields") << 0xFFFF << 0xFFFF << "255.255 build at: 31/15/2127";
    QTest::newRow("1 Jan 2001") << 0x0100 << ((1 << 9) | (1 << 5) | 1) << "1.00 build at: 01/01/2001";
}

void tst_firmwareinfo::format()
{
    QFETCH(int, version);
    QFETCH(int, date);
    QFETCH(QString, text);
    const QByteArray b = Block(uint16_t(version), uint16_t(date));
    QCOMPARE(FormatFirmwareInfo(reinterpret_cast<const uint8_t*>(b.constData()), unsigned(b.size())), text);
}

void tst_firmwareinfo::wrongLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("39") << 39;
    QTest::newRow("41") << 41;
}

void tst_firmwareinfo::wrongLengths()
{
    QFETCH(int, length);
    QByteArray b = Block(0x0203, 0x30AE);
    // The buffer holds 64 bytes, so the rows differ only in the length passed, and a length of 41
    // still reads inside the buffer.
    b.resize(64);
    QCOMPARE(FormatFirmwareInfo(reinterpret_cast<const uint8_t*>(b.constData()), unsigned(length)),
             QString(" invalid length received!"));
}

QTEST_GUILESS_MAIN(tst_firmwareinfo)
#include "tst_firmwareinfo.moc"
