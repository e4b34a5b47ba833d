/*
 * Drives a cApplication link against one simulated device on the reset SimHidBus. init attaches a
 * UsbTestDevice, records each delivered message as "cmd:hex payload", and opens the device with
 * one service tick. Each test then does one of two things: it queues messages with
 * UsbStoreMsgInTxBuff and reads back the 65-byte reports the device saw through Written(), or it
 * injects reports with Send and compares what was delivered and what LogCapture caught. The link
 * acts only inside TimeOut, so every read and write happens at a Tick, and the number of ticks
 * bounds what can have happened.
 */
#include <memory>

#include <QtTest>

#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UsbTestDevice.h"

// The report protocol of the USB link, tick by tick: what goes out, what
// releases the report in flight, how replies are reassembled and what is
// refused. The service tick is called directly; no timer runs.
class tst_usbtransport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void packetising_data();
    void packetising();
    void release_data();
    void release();
    void reassembly_data();
    void reassembly();
    void malformedReportsAreDroppedAndResetTheMessage_data();
    void malformedReportsAreDroppedAndResetTheMessage();
    void messageAbove900BytesIsRefused();
    void negativeSizeQueuesNothing();
    void fullRingRefusesWholeMessages();

private:
    // Each call is one service tick; the tests that inject reports tick once per report so that
    // all of them are read before anything is compared.
    void Tick(int times = 1);
    QByteArray Payload(int size) const;

    std::unique_ptr<cApplication> link;
    std::unique_ptr<UsbTestDevice> device;
    QStringList delivered; // "cmd:hex payload"
};

void tst_usbtransport::init()
{
    // Reset first so that devices or counts left on the shared bus by an earlier test do not leak
    // into this one.
    SimHidBus::Instance().Reset();
    device = std::make_unique<UsbTestDevice>();
    link = std::make_unique<cApplication>();
    delivered.clear();
    // The payload is copied into the record inside the slot; a size of 0 gives "cmd:" with nothing
    // after the colon, which is what the empty-message row expects.
    connect(link.get(), &cApplication::MsgReceived, this, [this](uint cmd, uint8_t* data, uint size) {
        delivered.append(QString::number(cmd) + ":"
                         + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), int(size)).toHex()));
    });
    link->TimeOut(); // no device open yet: this tick opens it
    QVERIFY(link->Connected());
}

void tst_usbtransport::cleanup()
{
    link.reset();
    device.reset();
}

void tst_usbtransport::Tick(int times)
{
    for (int i = 0; i < times; ++i)
        link->TimeOut();
}

QByteArray tst_usbtransport::Payload(int size) const
{
    QByteArray p(size, '\0');
    for (int i = 0; i < size; ++i)
        p[i] = char(1 + (i * 7) % 251); // never 0, so padding cannot pass for data
    return p;
}

void tst_usbtransport::packetising_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("wait");
    // packetBytes holds the expected packet byte of each report, with the packet count in the high
    // nibble and the packet number in the low one; dataCounts holds how many payload bytes that
    // report carries, at most 60.
    QTest::addColumn<QByteArray>("packetBytes");
    QTest::addColumn<QByteArray>("dataCounts");
    struct Row {
        const char* name;
        int size;
        QByteArray packetBytes;
        QByteArray counts;
    };
    QByteArray p900, c900, p360, c360;
    // 900 bytes split into 15 full reports, packet bytes 0xF1 to 0xFF.
    for (int k = 1; k <= 15; ++k) {
        p900.append(char(0xF0 | k));
        c900.append(char(60));
    }
    // 360 bytes split into 6 full reports, packet bytes 0x61 to 0x66.
    for (int k = 1; k <= 6; ++k) {
        p360.append(char(0x60 | k));
        c360.append(char(60));
    }
    // The sizes sit around the 60-byte limit. 0 still sends one report with count 0, 61 needs a
    // second report carrying 1 byte, and 152 splits as 60, 60 and 32 (0x3c, 0x3c, 0x20).
    const Row rows[] = {
        {"empty", 0, QByteArray("\x11"), QByteArray(1, '\0')},
        {"1 byte", 1, QByteArray("\x11"), QByteArray("\x01")},
        {"60 bytes", 60, QByteArray("\x11"), QByteArray(1, char(60))},
        {"61 bytes", 61, QByteArray("\x21\x22"), QByteArray("\x3c\x01")},
        {"information record", 152, QByteArray("\x31\x32\x33"), QByteArray("\x3c\x3c\x20")},
        {"parameter record", 360, p360, c360},
        {"900 bytes", 900, p900, c900},
    };
    // Each size runs with and without the wait flag; the reports are the same and only the release
    // after the last one differs.
    for (const Row& r : rows) {
        QTest::newRow(QByteArray(r.name).append(", wait").constData()) << r.size << true << r.packetBytes << r.counts;
        QTest::newRow(QByteArray(r.name).append(", no wait").constData())
            << r.size << false << r.packetBytes << r.counts;
    }
}

// Every report as written, and the wait flag on the last one only: each
// acknowledge releases the next report, except after the last packet of a
// message sent with the wait flag, which only the reply releases.
void tst_usbtransport::packetising()
{
    QFETCH(int, size);
    QFETCH(bool, wait);
    QFETCH(QByteArray, packetBytes);
    QFETCH(QByteArray, dataCounts);
    const QByteArray payload = Payload(size);
    const int count = packetBytes.size();

    link->UsbStoreMsgInTxBuff(21, reinterpret_cast<const uint8_t*>(payload.constData()), size, wait);
    link->UsbStoreMsgInTxBuff(23, nullptr, 0, false); // shows when the message has been released
    // Only the first report goes out without an acknowledge; every later report needs one and a
    // further tick.
    Tick();
    int offset = 0;
    for (int k = 0; k < count; ++k) {
        const QVector<QByteArray> written = device->Written();
        QCOMPARE(written.size(), k + 1);
        const QByteArray& r = written[k];
        // The layout checked here: byte 0 is 0, byte 1 the 0x02 marker, byte 2 the command, byte 3
        // the packet byte, byte 4 the data count, then the data and zero padding up to 65 bytes.
        QCOMPARE(r.size(), 65);
        QCOMPARE(int(r[0]), 0);
        QCOMPARE(int(uint8_t(r[1])), 0x02);
        QCOMPARE(int(uint8_t(r[2])), 21);
        QCOMPARE(int(uint8_t(r[3])), int(uint8_t(packetBytes[k])));
        const int n = uint8_t(dataCounts[k]);
        QCOMPARE(int(uint8_t(r[4])), n);
        QCOMPARE(r.mid(5, n), payload.mid(offset, n));
        QCOMPARE(r.mid(5 + n), QByteArray(60 - n, '\0'));
        offset += n;
        // On the last pass, this tick writes command 23 only if the message was queued without the
        // wait flag.
        device->Acknowledge(21);
        Tick();
    }
    QCOMPARE(offset, size);
    if (wait) {
        QCOMPARE(device->Written().size(), count);
        // A one-packet reply under command 21 ends the wait; its single zero byte is delivered as
        // a message but is not checked here.
        device->Send(21, 0x11, QByteArray(1, '\0'));
        Tick();
    }
    // Exactly one report beyond the message shows both that it was released and that nothing was
    // sent twice.
    QCOMPARE(device->Written().size(), count + 1);
    QCOMPARE(int(uint8_t(device->Written().last()[2])), 23);
}

void tst_usbtransport::release_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QVector<QByteArray>>("answer");
    QTest::addColumn<bool>("released");
    using R = QVector<QByteArray>;
    // Byte 0 of a built report is its marker and byte 3 its data count, as the rows below
    // overwrite them; the markers set here are values the link does not accept.
    const auto rep = [](uint8_t cmd, uint8_t pb, const QByteArray& d) { return HidFrontEnd::Report(cmd, pb, d); };
    QByteArray wrongMarker = rep(20, 0x00, QByteArray());
    wrongMarker[0] = 0x03;
    QByteArray wrongMarkerReply = rep(20, 0x11, "x");
    wrongMarkerReply[0] = 0x01;
    const QByteArray sixty(60, 'a');

    // Packet byte 0x00 is an acknowledge. Without wait, an acknowledge under any command except 0
    // or 1 releases, and so does a reply under the same command; a reply under another command
    // does not.
    QTest::newRow("no wait, bare acknowledge") << false << R{rep(20, 0x00, {})} << true;
    QTest::newRow("no wait, reply with the same command") << false << R{rep(20, 0x11, "x")} << true;
    QTest::newRow("no wait, reply with another command") << false << R{rep(23, 0x11, "x")} << false;
    QTest::newRow("no wait, acknowledge with command 0") << false << R{rep(0, 0x00, {})} << false;
    QTest::newRow("no wait, acknowledge with command 1") << false << R{rep(1, 0x00, {})} << false;
    QTest::newRow("no wait, acknowledge with the wrong marker") << false << R{wrongMarker} << false;
    QTest::newRow("no wait, acknowledge carrying another command") << false << R{rep(99, 0x00, {})} << true;
    // With wait, acknowledges never release. Only a complete reply under command 20 does, even one
    // with no data; the first of two packets is not enough.
    QTest::newRow("wait, bare acknowledge") << true << R{rep(20, 0x00, {})} << false;
    QTest::newRow("wait, two bare acknowledges") << true << R{rep(20, 0x00, {}), rep(20, 0x00, {})} << false;
    QTest::newRow("wait, reply with the same command") << true << R{rep(20, 0x11, "x")} << true;
    QTest::newRow("wait, empty reply with the same command") << true << R{rep(20, 0x11, {})} << true;
    QTest::newRow("wait, reply with another command") << true << R{rep(23, 0x11, "x")} << false;
    QTest::newRow("wait, first packet of the reply only") << true << R{rep(20, 0x21, sixty)} << false;
    QTest::newRow("wait, reply in two packets") << true << R{rep(20, 0x21, sixty), rep(20, 0x22, "b")} << true;
    QTest::newRow("wait, reply with the wrong marker") << true << R{wrongMarkerReply} << false;
}

void tst_usbtransport::release()
{
    QFETCH(bool, wait);
    QFETCH(QVector<QByteArray>, answer);
    QFETCH(bool, released);
    link->UsbStoreMsgInTxBuff(20, nullptr, 0, wait);
    // Command 30 waits behind 20, so its write shows whether 20 was released.
    link->UsbStoreMsgInTxBuff(30, nullptr, 0, false);
    Tick();
    QCOMPARE(device->Written().size(), 1);
    for (const QByteArray& r : answer)
        device->Send(r);
    Tick(answer.size());
    QCOMPARE(device->Written().size(), released ? 2 : 1);
    if (released)
        QCOMPARE(int(uint8_t(device->Written()[1][2])), 30);
}

void tst_usbtransport::reassembly_data()
{
    QTest::addColumn<QVector<QByteArray>>("reports");
    QTest::addColumn<QStringList>("messages");
    using R = QVector<QByteArray>;
    const auto rep = [](uint8_t cmd, uint8_t pb, const QByteArray& d) { return HidFrontEnd::Report(cmd, pb, d); };
    const QByteArray a(60, 'A'), b(60, 'B');
    const auto hex = [](const QByteArray& d) { return QString::fromLatin1(d.toHex()); };
    QByteArray wrongMarker = rep(20, 0x11, "w");
    wrongMarker[0] = 0x00;
    R nine;
    QByteArray whole;
    // 15 parts of 60 bytes with a different fill each, 900 in total, so a wrong order or a lost
    // part changes the hex.
    for (int k = 1; k <= 15; ++k) {
        const QByteArray part(60, char('a' + k));
        nine.append(rep(20, uint8_t(0xF0 | k), part));
        whole += part;
    }

    QTest::newRow("two packets") << R{rep(20, 0x21, a), rep(20, 0x22, "bcd")} << QStringList{"20:" + hex(a + "bcd")};
    QTest::newRow("empty message") << R{rep(81, 0x11, {})} << QStringList{"81:"};
    QTest::newRow("900 bytes") << nine << QStringList{"20:" + hex(whole)};
    // 0x31 starts a three-packet message. The later 0x21 starts a new one under command 23, and
    // the first is never delivered.
    QTest::newRow("new packet 1 discards the incomplete message")
        << R{rep(20, 0x31, a), rep(23, 0x21, b), rep(23, 0x22, "cd")} << QStringList{"23:" + hex(b + "cd")};
    QTest::newRow("continuation appended whatever its command")
        << R{rep(20, 0x21, a), rep(99, 0x22, "z")} << QStringList{"20:" + hex(a + "z")};
    // 0x15 has a packet count of 1, so it is a whole message under command 30 even though its
    // number is 5.
    QTest::newRow("packet count 1 completes whatever the packet number, under its own command")
        << R{rep(20, 0x11, "ab"), rep(30, 0x15, "cd")} << QStringList{"20:" + hex("ab"), "30:" + hex("cd")};
    QTest::newRow("stray continuation after delivery is dropped")
        << R{rep(20, 0x11, "abc"), rep(20, 0x22, "de")} << QStringList{"20:" + hex("abc")};
    QTest::newRow("lone last packet on a fresh link is dropped") << R{rep(20, 0x22, "de")} << QStringList{};
    // The acknowledge carries "xyz", but none of it is appended; the message ends with "q" from
    // 0x22.
    QTest::newRow("acknowledge amid a message adds no data")
        << R{rep(20, 0x21, a), rep(20, 0x00, "xyz"), rep(20, 0x22, "q")} << QStringList{"20:" + hex(a + "q")};
    QTest::newRow("commands 0 and 1 ignored")
        << R{rep(0, 0x11, "x"), rep(1, 0x11, "y"), rep(20, 0x11, "z")} << QStringList{"20:" + hex("z")};
    QTest::newRow("command 1 packet does not disturb the message")
        << R{rep(20, 0x21, a), rep(1, 0x22, "y"), rep(20, 0x22, "q")} << QStringList{"20:" + hex(a + "q")};
    QTest::newRow("wrong marker ignored") << R{wrongMarker} << QStringList{};
    QTest::newRow("bare acknowledge completes nothing") << R{rep(20, 0x00, {})} << QStringList{};
}

void tst_usbtransport::reassembly()
{
    QFETCH(QVector<QByteArray>, reports);
    QFETCH(QStringList, messages);
    for (const QByteArray& r : reports)
        device->Send(r);
    Tick(reports.size());
    QCOMPARE(delivered, messages);
}

void tst_usbtransport::malformedReportsAreDroppedAndResetTheMessage_data()
{
    QTest::addColumn<QVector<QByteArray>>("reports");
    QTest::addColumn<QString>("reason");
    using R = QVector<QByteArray>;
    const auto rep = [](uint8_t cmd, uint8_t pb, const QByteArray& d) { return HidFrontEnd::Report(cmd, pb, d); };
    const QByteArray a(60, 'A');
    // Byte 3 is the data count; 61 and 255 both exceed the 60 bytes a report can carry.
    QByteArray count61 = rep(20, 0x22, a);
    count61[3] = char(61);
    QByteArray count255 = rep(20, 0x22, a);
    count255[3] = char(255);
    // Claims 30 data bytes, but only the first 20 bytes of the report arrive, which is 16 bytes of
    // data after the 4 header bytes.
    QByteArray shortRead = rep(20, 0x22, QByteArray(30, 'S')).left(20);
    // Only the marker, command and packet byte arrive, with no data count at all; this is logged
    // as out of range.
    const QByteArray header = rep(20, 0x22, {}).left(3);
    // None of the 0xF2 reports ends the message, since nothing is delivered; the message only
    // grows until the length check drops it.
    R tooLong{rep(20, 0xF1, a)};
    for (int i = 0; i < 15; ++i)
        tooLong.append(rep(20, 0xF2, a)); // the 16th packet would carry it to 960 bytes
    const QString range = QStringLiteral("data count out of range");

    QTest::newRow("data count 61") << R{rep(20, 0x21, a), count61} << range;
    QTest::newRow("data count 255") << R{rep(20, 0x21, a), count255} << range;
    QTest::newRow("data count above the bytes read") << R{rep(20, 0x21, a), shortRead} << range;
    QTest::newRow("report shorter than its header") << R{rep(20, 0x21, a), header} << range;
    QTest::newRow("message past 900 bytes") << tooLong << QStringLiteral("message too long");
    QTest::newRow("continuation whose packet 1 was lost")
        << R{rep(20, 0x23, a)} << QStringLiteral("no message under way");
}

// The report is dropped with one log line naming the reason, and the message
// being reassembled is gone with it: its last packet is dropped as well, and
// the next message arrives whole under its own command.
void tst_usbtransport::malformedReportsAreDroppedAndResetTheMessage()
{
    QFETCH(QVector<QByteArray>, reports);
    QFETCH(QString, reason);
    LogCapture log;
    for (const QByteArray& r : reports)
        device->Send(r);
    Tick(reports.size());
    // In every row a valid packet 1 (or none) comes first, so the drop also throws away the
    // message under way.
    QCOMPARE(delivered, QStringList());
    QCOMPARE(log.lines.size(), 1);
    QVERIFY2(
        log.lines[0].startsWith(QStringLiteral("UsbReadReport-> application report dropped, ") + reason + ": cmd: 20"),
        qPrintable(log.lines[0]));

    // 0xFF would be the last packet of a 15-packet message, but that message was discarded, so
    // this report is dropped too and writes the second log line.
    device->Send(20, 0xFF, "end");
    device->Send(30, 0x11, "next");
    Tick(2);
    QCOMPARE(delivered, QStringList{"30:" + QString::fromLatin1(QByteArray("next").toHex())});
    QCOMPARE(log.lines.size(), 2);
    QVERIFY2(
        log.lines[1].startsWith(QStringLiteral("UsbReadReport-> application report dropped, no message under way")),
        qPrintable(log.lines[1]));
}

void tst_usbtransport::messageAbove900BytesIsRefused()
{
    LogCapture log;
    // 901 is one byte past the 900 the link accepts. The message is refused when it is queued, so
    // no tick writes anything.
    const QByteArray big = Payload(901);
    link->UsbStoreMsgInTxBuff(21, reinterpret_cast<const uint8_t*>(big.constData()), 901, false);
    QCOMPARE(log.lines, QStringList{"UsbStoreMsgInTxBuff-> application message too long, dropped: cmd: 21, size: 901"});
    Tick(3);
    QCOMPARE(device->Written().size(), 0);
}

void tst_usbtransport::negativeSizeQueuesNothing()
{
    const uint8_t byte = 1;
    // A negative size queues nothing, so three ticks write no report.
    link->UsbStoreMsgInTxBuff(21, &byte, -1, false);
    Tick(3);
    QCOMPARE(device->Written().size(), 0);
}

// 100 slots hold 99 waiting reports. A message that does not fit whole is
// refused whole, and the ring still carries everything it took, in order,
// across its wrap.
void tst_usbtransport::fullRingRefusesWholeMessages()
{
    LogCapture log;
    const QByteArray two = Payload(61);
    // 98 single-report messages leave one free place. The 61 bytes need two reports, so that
    // message is refused whole and logged.
    for (int i = 0; i < 98; ++i)
        link->UsbStoreMsgInTxBuff(uint8_t(100 + i % 50), nullptr, 0, false);
    link->UsbStoreMsgInTxBuff(21, reinterpret_cast<const uint8_t*>(two.constData()), 61, false);
    QCOMPARE(log.lines, QStringList{"UsbStoreMsgInTxBuff-> application send buffer full, dropped: cmd: 21, size: 61"});
    // 23 takes the last place; 24 then finds the ring full and adds the second log line.
    link->UsbStoreMsgInTxBuff(23, nullptr, 0, false);
    link->UsbStoreMsgInTxBuff(24, nullptr, 0, false);
    QCOMPARE(log.lines.size(), 2);

    // Acknowledging each new report with its own command releases the next one; 300 ticks is more
    // than twice the reports waiting in either drain.
    const auto drain = [this] {
        for (int i = 0; i < 300; ++i) {
            const int before = device->Written().size();
            Tick();
            if (device->Written().size() > before)
                device->Acknowledge(uint8_t(device->Written().last()[2]));
        }
    };
    drain();
    QVector<QByteArray> written = device->Written();
    QCOMPARE(written.size(), 99);
    // Commands 100 to 149 and then 100 to 147 come out in order, followed by 23; the refused 21
    // and 24 never appear.
    for (int i = 0; i < 98; ++i)
        QCOMPARE(int(uint8_t(written[i][2])), 100 + i % 50);
    QCOMPARE(int(uint8_t(written[98][2])), 23);

    // With the ring empty again, 40 single reports plus the two-report message fit, 42 in all, and
    // they run past the end of the 100 slots.
    for (int i = 0; i < 40; ++i)
        link->UsbStoreMsgInTxBuff(uint8_t(30 + i), nullptr, 0, false);
    link->UsbStoreMsgInTxBuff(21, reinterpret_cast<const uint8_t*>(two.constData()), 61, false);
    drain();
    written = device->Written();
    QCOMPARE(written.size(), 99 + 42);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(int(uint8_t(written[99 + i][2])), 30 + i);
    // The last two reports are the 61-byte message: packet 0x21, then a report whose data is the
    // final payload byte.
    QCOMPARE(int(uint8_t(written[139][3])), 0x21);
    QCOMPARE(written[140].mid(5, 1), two.right(1));
    QCOMPARE(log.lines.size(), 2);
}

QTEST_GUILESS_MAIN(tst_usbtransport)
#include "tst_usbtransport.moc"
