/*
 * These tests cover ReplyLog::Lines, which turns a device reply's command code and payload into
 * human-readable log lines. The table pairs a code and raw payload with the exact lines expected,
 * covering bytes, texts, floats, status bytes, counters and unknown codes. It includes payloads
 * that are empty, too short, too long or full of control characters. serialFlash builds a full
 * SpiMemoryInfo record and checks its multi-line dump. The last test checks that text is bounded
 * by the given size rather than by a terminating zero.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <QtTest>

#include "link/Commands.h"
#include "link/Records.h"
#include "link/ReplyLog.h"

namespace {

// The float's bytes are copied as they lie in memory, giving the 4-byte payload the sample
// decoders expect.
QByteArray FloatBytes(float v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

const uint8_t* Data(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// This wrapper casts the code to uint8_t and the size to unsigned, as ReplyLog::Lines takes them.
QStringList Lines(int cmd, const QByteArray& payload)
{
    return ReplyLog::Lines(uint8_t(cmd), Data(payload), unsigned(payload.size()));
}

} // namespace

class tst_replylog : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void serialFlash();
    void textIsReadOnlyWithinItsSize();
};

void tst_replylog::lines_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");

    // Code 4 prints each byte in hex with its index, and an empty payload prints nothing.
    QTest::newRow("debug bytes") << 4 << QByteArray::fromHex("0aff")
                                 << QStringList{"ProcessMsg-> CmdDebug: pData[0]: 0x0a",
                                                "ProcessMsg-> CmdDebug: pData[1]: 0xff"};
    QTest::newRow("debug empty") << 4 << QByteArray() << QStringList{};
    // Code 42 prints a fixed line and then the first byte in decimal; without bytes, only the
    // fixed line appears.
    QTest::newRow("switch pressed") << 42 << QByteArray::fromHex("07")
                                    << QStringList{"ProcessMsg-> CmdSwitchPressed: switch pressed",
                                                   "ProcessMsg-> pData[0]: 7"};
    QTest::newRow("switch pressed, no bytes")
        << 42 << QByteArray() << QStringList{"ProcessMsg-> CmdSwitchPressed: switch pressed"};
    QTest::newRow("current sample number")
        << 203 << QByteArray::fromHex("10") << QStringList{"ProcessMsg-> CmdGetCurSampleNo: pData[0]: 0x10"};

    QTest::newRow("log text") << 8 << QByteArray("boot ok") << QStringList{"ProcessMsg-> CmdLog: boot ok"};
    // CR, LF and other control bytes are written as escapes, so a payload cannot start a log line
    // of its own.
    QTest::newRow("log text stays one line")
        << 8 << QByteArray("a\r\nForged: line\x01") << QStringList{"ProcessMsg-> CmdLog: a\\r\\nForged: line\\x01"};
    // All of it: a NUL inside neither ends the text nor vanishes.
    QTest::newRow("log text with a NUL inside")
        << 8 << QByteArray("ab\0cd", 5) << QStringList{"ProcessMsg-> CmdLog: ab\\x00cd"};
    QTest::newRow("directory") << 100 << QByteArray("LOG/") << QStringList{"ProcessMsg-> CmdFat32Dir: LOG/"};
    QTest::newRow("deleted") << 101 << QByteArray("A.TXT") << QStringList{"ProcessMsg-> CmdFat32Deleted: A.TXT"};
    // The error byte is read as signed, so 0xfe prints -2; an empty payload reports an invalid
    // length of 0.
    QTest::newRow("file-system error is signed")
        << 6 << QByteArray::fromHex("fe") << QStringList{"ProcessMsg-> CmdFat32Error: -2"};
    QTest::newRow("file-system error without byte")
        << 6 << QByteArray() << QStringList{"ProcessMsg-> CmdFat32Error: invalid length received: 0"};

    // Level samples print 20·log10(v): 1.0 gives 0 dBA and 10.0 gives 20 dBC. The dB row adds
    // v·1000 mV, where the float 0.1 gives 100.000001. The mV row prints v·1000 and 20·log10(v)
    // dBV, so 0.5 gives 500 mV and -6.020600 dBV.
    QTest::newRow("dBA sample") << 14 << FloatBytes(1.0f) << QStringList{"ProcessMsg-> CmdGetdBAsample: 0.000000 dBA"};
    QTest::newRow("dBC sample") << 15 << FloatBytes(10.0f)
                                << QStringList{"ProcessMsg-> CmdGetdBCsample: 20.000000 dBC"};
    QTest::newRow("dB sample") << 16 << FloatBytes(0.1f)
                               << QStringList{"ProcessMsg-> CmdGetdBsample: -20.000000 dB",
                                              "ProcessMsg-> CmdGetdBsample: 100.000001 mV"};
    QTest::newRow("mV sample") << 17 << FloatBytes(0.5f)
                               << QStringList{"ProcessMsg-> CmdGetmVSample: 500.000000 mV",
                                              "ProcessMsg-> CmdGetmVSample: -6.020600 dBV"};
    QTest::newRow("pre-amplifier gain") << 130 << FloatBytes(1.25f)
                                        << QStringList{"ProcessMsg-> CmdGetPreAmpGain: 1.250000"};
    QTest::newRow("microphone sensitivity")
        << 131 << FloatBytes(0.0125f) << QStringList{"ProcessMsg-> CmdGetMicSens: 12.500000 mV"};
    // Only 4-byte payloads are decoded as floats; 3, 5, 0 and 8 bytes each produce a single
    // invalid-length line and no value.
    QTest::newRow("dBA sample of 3 bytes")
        << 14 << QByteArray(3, '\0') << QStringList{"ProcessMsg-> CmdGetmVSample: invalid length received"};
    QTest::newRow("mV sample of 5 bytes")
        << 17 << QByteArray(5, '\0') << QStringList{"ProcessMsg-> CmdGetmVSample: invalid length received"};
    QTest::newRow("gain of 0 bytes") << 130 << QByteArray()
                                     << QStringList{"ProcessMsg-> CmdGetPreAmpGain: invalid length received"};
    QTest::newRow("sensitivity of 8 bytes")
        << 131 << QByteArray(8, '\0') << QStringList{"ProcessMsg-> CmdGetMicSens: invalid length received"};

    // For these save commands, a status byte of 0 means saved and any other value is printed in
    // hex. Bytes after the status byte are not read, and an empty payload is reported as an
    // invalid length, not as success.
    QTest::newRow("parameters saved") << 21 << QByteArray(1, '\0')
                                      << QStringList{"ProcessMsg-> CmdSetParameters: Settings succesfull saved!"};
    QTest::newRow("parameters refused") << 21 << QByteArray::fromHex("03")
                                        << QStringList{"ProcessMsg-> CmdSetParameters: Settings saving error: , 0x03"};
    QTest::newRow("information saved") << 24 << QByteArray(1, '\0')
                                       << QStringList{"ProcessMsg-> CmdSetInforMation: Settings succesfull saved!"};
    // The clock reply has its own wording and labels a failure as a HAL error code.
    QTest::newRow("clock set") << 31 << QByteArray(1, '\0')
                               << QStringList{"ProcessMsg-> CmdSetTimeDate succesfull changed"};
    QTest::newRow("clock refused") << 31 << QByteArray::fromHex("1f")
                                   << QStringList{"ProcessMsg-> CmdSetTimeDate HAL error code: 0x1f"};
    QTest::newRow("serial saved, extra bytes unread")
        << 52 << QByteArray::fromHex("0099")
        << QStringList{"ProcessMsg-> CmdSetSerialNumber: Settings succesfull saved!"};
    QTest::newRow("microphone serial refused")
        << 54 << QByteArray::fromHex("ff")
        << QStringList{"ProcessMsg-> CmdSetMicSerialNumber: Settings saving error: , 0xff"};
    QTest::newRow("network saved") << 71 << QByteArray(1, '\0')
                                   << QStringList{"ProcessMsg-> CmdSetEthParameters: Settings succesfull saved!"};
    QTest::newRow("empty status is no success")
        << 21 << QByteArray() << QStringList{"ProcessMsg-> CmdSetParameters: invalid length received: 0"};

    // The count is a little-endian 32-bit value, so 10 27 00 00 is 10000. It is printed unsigned,
    // so ffffffff gives 4294967295, and 3 bytes report an invalid length of 3.
    QTest::newRow("sample files")
        << 200 << QByteArray::fromHex("10270000")
        << QStringList{
               "ProcessMsg-> CmdCreateSampleFile: New sample files saved, total sd card sectors (512 bytes): 10000"};
    QTest::newRow("sample count") << 202 << QByteArray::fromHex("ffffffff")
                                  << QStringList{"ProcessMsg-> CmdGetSamplesSectorCount: Total samples: 4294967295"};
    QTest::newRow("count of 3 bytes") << 202 << QByteArray(3, '\0')
                                      << QStringList{
                                             "ProcessMsg-> CmdGetSamplesSectorCount: invalid length received: 3"};

    // Codes without their own decoder fall through to the default form: the code as two hex
    // digits, then each byte with its index.
    QTest::newRow("reboot answered") << 5 << QByteArray::fromHex("01")
                                     << QStringList{"ProcessMsg-> default: cmd: 0x05",
                                                    "ProcessMsg-> default: pData[0]: 0x01"};
    QTest::newRow("start bootloader answered") << 7 << QByteArray() << QStringList{"ProcessMsg-> default: cmd: 0x07"};
    QTest::newRow("unknown code") << 250 << QByteArray::fromHex("aa00")
                                  << QStringList{"ProcessMsg-> default: cmd: 0xfa",
                                                 "ProcessMsg-> default: pData[0]: 0xaa",
                                                 "ProcessMsg-> default: pData[1]: 0x00"};
    // Code 253 needs the full SpiMemoryInfo size, which these lines give as 0x68 (104) bytes; a
    // 100-byte payload logs both sizes instead of a dump.
    QTest::newRow("serial flash of 100 bytes") << 253 << QByteArray(100, '\0')
                                               << QStringList{"ProcessMsg->cmdINFO_SPI invalid size received",
                                                              "received size      : 100", "SpiMemoryInfo size : 0x68"};
}

void tst_replylog::lines()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    QCOMPARE(Lines(cmd, payload), expected);
}

void tst_replylog::serialFlash()
{
    SpiMemoryInfo info;
    // Zeroing first keeps padding and unset fields at zero, since the whole record is sent as
    // bytes.
    std::memset(&info, 0, sizeof info);
    info.memoryMaxAddress = 0x01FFFFFF;
    // The first value in each chip entry is printed as the manufacturer, the second as the
    // capacity, then the max address, the sector count and the unique id.
    info.chip[0] = {0xEF, 0x17, {}, 0x00FFFFFF, 4096, {}, 0x1122334455667788ull};
    info.chip[1] = {0x42, 0x18, {}, 0x7FFFF, 128, {}, 0};
    info.chip[2] = {0x01, 0x14, {}, 0, 0, {}, 1};
    info.chip[3] = {0xC2, 0x15, {}, 0, 0, {}, 0};
    const QByteArray bytes(reinterpret_cast<const char*>(&info), sizeof info);
    const QStringList lines = Lines(253, bytes);
    // The separator line is 93 '=' signs.
    const QString rule(93, '=');
    // The header has 4 lines, and each of the 4 chips has 6: five fields plus the separator, for
    // 28 in all.
    QCOMPARE(lines.size(), 4 + 4 * 6);
    QCOMPARE(lines.mid(0, 4), (QStringList{"ProcessMsg->cmdINFO_SPI", rule, "memory max address : 0x1ffffff", rule}));
    QCOMPARE(lines.mid(4, 6),
             (QStringList{"spi manufacturer: Winbond", "spi capacity    : 16MB", "spi max address : 0xffffff",
                          "spi max sectors : 4096", "spi unique id   : 0x1122334455667788", rule}));
    QCOMPARE(lines.mid(10, 2), (QStringList{"spi manufacturer: 0x42", "spi capacity    : 0x18"}));
    QCOMPARE(lines.mid(16, 2), (QStringList{"spi manufacturer: Cypress/Spansion", "spi capacity    : 2MB"}));
    QCOMPARE(lines.mid(22, 2), (QStringList{"spi manufacturer: Macronix", "spi capacity    : 4MB"}));
}

void tst_replylog::textIsReadOnlyWithinItsSize()
{
    // No terminating zero: the text ends where the payload ends.
    const char buffer[8] = {'a', 'b', 'c', 'X', 'X', 'X', 'X', 'X'};
    // The size of 3 must stop the reading before the X bytes; since the buffer holds no zero,
    // reading to a terminator would run past its end.
    QCOMPARE(ReplyLog::Lines(CmdLog, reinterpret_cast<const uint8_t*>(buffer), 3),
             QStringList{"ProcessMsg-> CmdLog: abc"});
}

QTEST_GUILESS_MAIN(tst_replylog)
#include "tst_replylog.moc"
