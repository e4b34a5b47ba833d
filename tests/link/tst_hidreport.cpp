/*
 * Checks the HID report codec without a device, using raw byte arrays on both sides. Bytes copies
 * a built report out for comparison, and Read forges a device read from a marker, command, packet
 * byte, data count and data. goldenReports and packetsOfAMessage check what Packet writes. feed
 * runs each feed_data row through one Reassembly and renders every Step as text, so a row's
 * expected strings trace the state carried from read to read. The last test checks that a
 * delivered message stays readable after a later acknowledge.
 */
#include <QtTest>

#include "link/HidReport.h"

namespace {

QByteArray Bytes(const HidReport& report)
{
    // Takes WriteSize bytes from the start of the report, so the leading report-number byte (zero
    // in the golden rows) is compared too.
    return QByteArray(reinterpret_cast<const char*>(report.bytes), HidReport::WriteSize);
}

// A report as read from the device: the 64 bytes without the report number.
QByteArray Read(uint8_t cmd, uint8_t packetByte, const QByteArray& data, int dataCount = -1)
{
    QByteArray r(HidReport::ReadSize, '\0');
    r[0] = 0x02;
    r[1] = char(cmd);
    r[2] = char(packetByte);
    // A caller-given dataCount lets a row claim more bytes than it carries, as the data count 61,
    // 99 and 200 rows do.
    r[3] = char(dataCount < 0 ? data.size() : dataCount);
    r.replace(4, data.size(), data);
    // replace lengthens the array when the data runs past its end, and left cuts it back to
    // ReadSize.
    return r.left(HidReport::ReadSize);
}

// Gives each outcome the word that begins the expected step strings in feed_data.
const char* OutcomeName(HidReport::Outcome outcome)
{
    switch (outcome) {
    case HidReport::Outcome::Ignored:
        return "ignored";
    case HidReport::Outcome::Acknowledge:
        return "acknowledge";
    case HidReport::Outcome::Partial:
        return "partial";
    case HidReport::Outcome::Delivered:
        return "delivered";
    case HidReport::Outcome::Dropped:
        return "dropped";
    }
    return "?";
}

} // namespace

// The HID report codec without a device: the bytes of a report, and what each
// report read does to the message being put together.
class tst_hidreport : public QObject {
    Q_OBJECT

private slots:
    void goldenReports();
    void packetsOfAMessage();
    void feed_data();
    void feed();
    void deliveredMessageStaysUntilTheNextReport();
};

// Written out byte by byte: report number, marker, command, packet byte, data
// count, data, zero padding to 65 bytes.
void tst_hidreport::goldenReports()
{
    const QByteArray abc("abc");
    // The 0x11 packet byte marks packet 1 of 1. It is followed by the count 3, "abc", and 57 zeros
    // that pad the report to 65 bytes.
    QCOMPARE(Bytes(HidReport::Packet(0x17, reinterpret_cast<const uint8_t*>(abc.constData()), 3, 1)),
             QByteArray::fromHex("0002171103616263") + QByteArray(57, '\0'));
    QCOMPARE(Bytes(HidReport::Packet(0x14, nullptr, 0, 1)), QByteArray::fromHex("0002141100") + QByteArray(60, '\0'));

    // Bytes numbered 1 to 61 show the split. Packet 1 (0x21) carries 60 of them with count 0x3c,
    // and packet 2 (0x22) carries only 0x3d with count 1.
    QByteArray payload(61, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i + 1);
    const auto* data = reinterpret_cast<const uint8_t*>(payload.constData());
    QCOMPARE(Bytes(HidReport::Packet(0x15, data, 61, 1)),
             QByteArray::fromHex("000215213c"
                                 "0102030405060708090a0b0c0d0e0f10111213141516171819"
                                 "1a1b1c1d1e1f202122232425262728292a2b2c2d2e2f303132"
                                 "333435363738393a3b3c"));
    QCOMPARE(Bytes(HidReport::Packet(0x15, data, 61, 2)), QByteArray::fromHex("00021522013d") + QByteArray(59, '\0'));
    QCOMPARE(HidReport::Packet(0x15, data, 61, 2).Command(), uint8_t(0x15));
}

void tst_hidreport::packetsOfAMessage()
{
    const QByteArray payload(900, 'x');
    const auto* data = reinterpret_cast<const uint8_t*>(payload.constData());
    struct Row {
        int size;
        QByteArray packetBytes;
        QByteArray counts;
    };
    // The packet byte holds the packet count in its high nibble and the packet number in its low
    // one, and each packet carries at most 60 bytes. For example, 152 bytes split into 60, 60 and
    // 32 (0x20) under 0x31 to 0x33.
    const Row rows[] = {
        {60, QByteArray::fromHex("11"), QByteArray::fromHex("3c")},
        {152, QByteArray::fromHex("313233"), QByteArray::fromHex("3c3c20")},
        {360, QByteArray::fromHex("616263646566"), QByteArray::fromHex("3c3c3c3c3c3c")},
        {900, QByteArray::fromHex("f1f2f3f4f5f6f7f8f9fafbfcfdfeff"), QByteArray(15, char(60))},
    };
    for (const Row& r : rows) {
        QCOMPARE(HidReport::PacketCount(r.size), r.packetBytes.size());
        for (int k = 1; k <= r.packetBytes.size(); ++k) {
            const HidReport report = HidReport::Packet(21, data, r.size, k);
            // Index 3 is the packet byte and index 4 the data count, since index 0 holds the
            // report number.
            QCOMPARE(int(report.bytes[3]), int(uint8_t(r.packetBytes[k - 1])));
            QCOMPARE(int(report.bytes[4]), int(uint8_t(r.counts[k - 1])));
        }
    }
}

void tst_hidreport::feed_data()
{
    QTest::addColumn<QVector<QByteArray>>("reports");
    QTest::addColumn<QStringList>("steps");
    using R = QVector<QByteArray>;
    const QByteArray a(60, 'A');
    QByteArray wrongMarker = Read(20, 0x11, "w");
    // Only the marker byte differs from a valid single-packet read, so it alone causes the ignore.
    wrongMarker[0] = 0x01;
    // The header claims 30 data bytes, but only 16 of them remain after the cut to 20 bytes.
    QByteArray shortRead = Read(20, 0x22, QByteArray(30, 'S')).left(20);
    // Sixteen 60-byte packets. The first fifteen reach 900 bytes, and the sixteenth would pass
    // that bound, so it is dropped. The repeated 0xF2 still counts as a continuation.
    R tooLong{Read(20, 0xF1, a)};
    for (int i = 0; i < 15; ++i)
        tooLong.append(Read(20, 0xF2, a));
    QStringList tooLongSteps{"partial more"};
    for (int i = 0; i < 14; ++i)
        tooLongSteps << "partial more";
    tooLongSteps << "dropped: message too long";

    QTest::newRow("one packet") << R{Read(20, 0x11, "abc")} << QStringList{"delivered 20:616263"};
    QTest::newRow("empty message") << R{Read(81, 0x11, {})} << QStringList{"delivered 81:"};
    QTest::newRow("two packets") << R{Read(20, 0x21, a), Read(20, 0x22, "b")}
                                 << QStringList{"partial more", "delivered 20:" + a.toHex() + "62"};
    QTest::newRow("bare acknowledge") << R{Read(20, 0x00, {})} << QStringList{"acknowledge 20"};
    QTest::newRow("acknowledge amid a message adds nothing")
        << R{Read(20, 0x21, a), Read(20, 0x00, "xyz"), Read(20, 0x22, "b")}
        << QStringList{"partial more", "acknowledge 20", "delivered 20:" + a.toHex() + "62"};
    QTest::newRow("acknowledge with a data count above 60 adds nothing")
        << R{Read(20, 0x21, a), Read(20, 0x00, {}, 200), Read(20, 0x22, "b")}
        << QStringList{"partial more", "acknowledge 20", "delivered 20:" + a.toHex() + "62"};
    QTest::newRow("nothing read") << R{QByteArray()} << QStringList{"ignored"};
    QTest::newRow("wrong marker") << R{wrongMarker} << QStringList{"ignored"};
    // Commands 0 and 1 are ignored whatever packet byte they carry.
    QTest::newRow("commands 0 and 1") << R{Read(0, 0x11, "x"), Read(1, 0x00, {})} << QStringList{"ignored", "ignored"};
    QTest::newRow("lone last packet") << R{Read(20, 0x22, "de")} << QStringList{"dropped: no message under way"};
    QTest::newRow("continuation after delivery") << R{Read(20, 0x11, "ab"), Read(20, 0x22, "de")}
                                                 << QStringList{"delivered 20:6162", "dropped: no message under way"};
    QTest::newRow("packet count 1 is a message under its own command")
        << R{Read(20, 0x11, "ab"), Read(30, 0x15, "cd")} << QStringList{"delivered 20:6162", "delivered 30:6364"};
    // The delivered message keeps the command of its first packet (20), not the continuation's 99.
    QTest::newRow("continuation taken whatever its command")
        << R{Read(20, 0x21, a), Read(99, 0x22, "z")} << QStringList{"partial more", "delivered 20:" + a.toHex() + "7a"};
    QTest::newRow("new packet 1 discards the message under way")
        << R{Read(20, 0x31, a), Read(23, 0x11, "q")} << QStringList{"partial more", "delivered 23:71"};
    QTest::newRow("data count 61") << R{Read(20, 0x21, a), Read(20, 0x22, a, 61)}
                                   << QStringList{"partial more", "dropped: data count out of range"};
    QTest::newRow("data count above the bytes read")
        << R{Read(20, 0x21, a), shortRead} << QStringList{"partial more", "dropped: data count out of range"};
    QTest::newRow("shorter than its header") << R{Read(20, 0x21, a), Read(20, 0x22, {}).left(3)}
                                             << QStringList{"partial more", "dropped: data count out of range"};
    QTest::newRow("past 900 bytes") << tooLong << tooLongSteps;
    // After a drop, no message is under way, so its remaining packets are dropped until a new
    // packet 1 arrives.
    QTest::newRow("the rest of a dropped message is dropped too")
        << R{Read(20, 0x31, a), Read(20, 0x32, a, 99), Read(20, 0x33, "z"), Read(30, 0x11, "n")}
        << QStringList{"partial more", "dropped: data count out of range", "dropped: no message under way",
                       "delivered 30:6e"};
    QTest::newRow("packet number past its count")
        << R{Read(20, 0x21, a), Read(20, 0x25, "z")} << QStringList{"partial more", "partial"};
}

void tst_hidreport::feed()
{
    QFETCH(QVector<QByteArray>, reports);
    QFETCH(QStringList, steps);
    // One Reassembly serves the whole row, so each read sees the state the earlier reads left.
    HidReport::Reassembly reassembly;
    QStringList got;
    for (const QByteArray& r : reports) {
        const HidReport::Step step = reassembly.Feed(reinterpret_cast<const uint8_t*>(r.constData()), int(r.size()));
        QString text = QString::fromLatin1(OutcomeName(step.outcome));
        switch (step.outcome) {
        case HidReport::Outcome::Delivered:
            // The delivered bytes come from Message() and Length(), not from the step, and are
            // rendered in hex after the command.
            text +=
                QStringLiteral(" %1:%2")
                    .arg(step.command)
                    .arg(QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char*>(reassembly.Message()), reassembly.Length()).toHex()));
            break;
        case HidReport::Outcome::Dropped:
            text += QStringLiteral(": ") + QString::fromLatin1(HidReport::DropReasonText(step.reason));
            break;
        case HidReport::Outcome::Acknowledge:
            text += QStringLiteral(" %1").arg(step.command);
            break;
        case HidReport::Outcome::Partial:
            // "more" is appended only while the reassembly expects further packets.
            if (step.moreExpected)
                text += QStringLiteral(" more");
            break;
        case HidReport::Outcome::Ignored:
            break;
        }
        got << text;
    }
    QCOMPARE(got, steps);
}

void tst_hidreport::deliveredMessageStaysUntilTheNextReport()
{
    HidReport::Reassembly reassembly;
    const QByteArray one = Read(20, 0x11, "abc");
    // A single-packet read completes the message at once, so nothing is left under way afterwards.
    QCOMPARE(reassembly.Feed(reinterpret_cast<const uint8_t*>(one.constData()), one.size()).outcome,
             HidReport::Outcome::Delivered);
    QVERIFY(!reassembly.UnderWay());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(reassembly.Message()), reassembly.Length()), QByteArray("abc"));
    const QByteArray ack = Read(20, 0x00, {});
    reassembly.Feed(reinterpret_cast<const uint8_t*>(ack.constData()), ack.size());
    // The acknowledge adds nothing, and the delivered message keeps its length of 3.
    QCOMPARE(reassembly.Length(), 3);
}

// The codec needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(tst_hidreport)
#include "tst_hidreport.moc"
