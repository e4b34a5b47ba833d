/*
 * Drives the device side of the report protocol from the host end. Each test builds a
 * Gen2ApplicationModel, puts a HidFrontEnd in front of it, plugs that onto the freshly reset bus,
 * and opens the device by serial in non-blocking mode. Host reports go in with hid_write.
 * Everything the front end has queued is drained with ReadAll, so tests compare whole lists of
 * acknowledges and reply reports. Per-command faults set on the model change how replies are
 * delivered. The front end's counters and protocol-error list show what it sent and what it
 * rejected. cleanup deletes the front end before the model it was built on.
 */
#include <QtTest>

#include <hidapi.h>

#include "link/Commands.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"

// The device side of the report protocol, seen from the host through hidapi:
// acknowledges, reassembly into the model's messages, replies as reports,
// the delivery faults, and what it notes about malformed reports.
class tst_simhidfrontend : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identityComesFromTheModel();
    void everyPacketIsAcknowledgedAndTheMessageReachesTheModel();
    void replyLeavesAsReports();
    void malformedHostReportsAreNoted_data();
    void malformedHostReportsAreNoted();
    void replyInPiecesArrivesOverTime();
    void replyBeforeItsAcknowledge();
    void lostReplyTakesTheLastAcknowledgeWithIt();
    void cutReplyUnplugsTheDevice();
    void plugPowersTheModelUp();

private:
    QByteArray HostReport(uint8_t cmd, uint8_t packetByte, const QByteArray& data) const;
    QVector<QByteArray> ReadAll();

    Gen2ApplicationModel* model = nullptr;
    HidFrontEnd* frontEnd = nullptr;
    hid_device* dev = nullptr;
};

void tst_simhidfrontend::init()
{
    SimHidBus::Instance().Reset();
    model = new Gen2ApplicationModel;
    frontEnd = new HidFrontEnd(*model);
    frontEnd->Plug();
    dev = hid_open(0x0483, 0x0003, L"KM24000042");
    QVERIFY(dev != nullptr);
    hid_set_nonblocking(dev, 1);
}

void tst_simhidfrontend::cleanup()
{
    hid_close(dev);
    delete frontEnd;
    delete model;
}

// Prepends the report-id byte 0 to the 64-byte report from HidFrontEnd::Report. The resulting 65
// bytes are the full length hid_write returns.
QByteArray tst_simhidfrontend::HostReport(uint8_t cmd, uint8_t packetByte, const QByteArray& data) const
{
    return QByteArray(1, '\0') + HidFrontEnd::Report(cmd, packetByte, data);
}

// Reads until hid_read gives 0 (queue empty on the non-blocking handle) or -1. The result is every
// report queued so far, and nothing that is delivered later.
QVector<QByteArray> tst_simhidfrontend::ReadAll()
{
    QVector<QByteArray> out;
    unsigned char buffer[65];
    int n;
    while ((n = hid_read(dev, buffer, sizeof buffer)) > 0)
        out.append(QByteArray(reinterpret_cast<const char*>(buffer), n));
    return out;
}

static int Write(hid_device* dev, const QByteArray& r)
{
    return hid_write(dev, reinterpret_cast<const unsigned char*>(r.constData()), size_t(r.size()));
}

void tst_simhidfrontend::identityComesFromTheModel()
{
    hid_device_info* list = hid_enumerate(0x0483, 0x0003);
    QVERIFY(list != nullptr);
    QCOMPARE(QString::fromWCharArray(list->serial_number), QString("KM24000042"));
    QCOMPARE(QString::fromWCharArray(list->product_string), QString("Kavrin mkII"));
    QVERIFY(QByteArray(list->path).startsWith("/dev/hidraw"));
    hid_free_enumeration(list);
}

void tst_simhidfrontend::everyPacketIsAcknowledgedAndTheMessageReachesTheModel()
{
    // The 360-byte parameter record goes out as six 60-byte packets with packet bytes 0x61 to
    // 0x66.
    const QByteArray record(reinterpret_cast<const char*>(&model->parameters), 360);
    QByteArray edited = record;
    // Byte 40 is set to 60; the check on vuThresholdGrYe below relies on that byte reaching the
    // model's record.
    edited[40] = char(60);
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(Write(dev, HostReport(CmdSetParameters, uint8_t(0x60 | k), edited.mid(60 * (k - 1), 60))), 65);
        const QVector<QByteArray> in = ReadAll();
        QCOMPARE(in.first(), HidFrontEnd::Report(CmdSetParameters, 0x00, QByteArray()));
        // Each packet gets one acknowledge, and only after the sixth is a second report, the
        // reply, queued.
        QCOMPARE(in.size(), k < 6 ? 1 : 2);
    }
    QCOMPARE(model->ReceivedCommands(), QVector<int>{CmdSetParameters});
    QCOMPARE(model->Received()[0].payload, edited);
    QCOMPARE(int(model->parameters.vuThresholdGrYe), 60);
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
    QCOMPARE(frontEnd->AcknowledgesSent(), 6);
}

void tst_simhidfrontend::replyLeavesAsReports()
{
    // Packet byte 0x11 makes the request a single packet with no data.
    Write(dev, HostReport(CmdGetInformation, 0x11, QByteArray()));
    const QVector<QByteArray> in = ReadAll();
    QCOMPARE(in.size(), 4);
    // Written out byte by byte: the acknowledge, and the head of the first
    // report as read (marker, command 23, packet 1 of 3, 60 data bytes).
    QCOMPARE(in[0], QByteArray::fromHex("02170000") + QByteArray(60, '\0'));
    // 152 information bytes split into 60, 60 and 32. The last report has count 32 followed by 28
    // zero bytes of padding.
    const QByteArray info(reinterpret_cast<const char*>(&model->information), 152);
    QCOMPARE(in[1].left(4), QByteArray::fromHex("0217313c"));
    QCOMPARE(in[3].left(4), QByteArray::fromHex("02173320"));
    QCOMPARE(in[1], HidFrontEnd::Report(CmdGetInformation, 0x31, info.left(60)));
    QCOMPARE(in[2], HidFrontEnd::Report(CmdGetInformation, 0x32, info.mid(60, 60)));
    QCOMPARE(in[3], HidFrontEnd::Report(CmdGetInformation, 0x33, info.mid(120)));
    QCOMPARE(int(uint8_t(in[3][3])), 32);
    QCOMPARE(in[3].mid(4 + 32), QByteArray(28, '\0'));
    QCOMPARE(frontEnd->ReportsSent(), 3);
}

void tst_simhidfrontend::malformedHostReportsAreNoted_data()
{
    QTest::addColumn<QVector<QByteArray>>("reports");
    QTest::addColumn<int>("delivered");
    using R = QVector<QByteArray>;
    const auto rep = [](uint8_t cmd, uint8_t pb, const QByteArray& d) {
        return QByteArray(1, '\0') + HidFrontEnd::Report(cmd, pb, d);
    };
    // Valid apart from a non-zero padding byte; it is noted, yet the message still reaches the
    // model.
    QByteArray dirty = rep(20, 0x11, "a");
    dirty[40] = 'x';
    QByteArray count61 = rep(20, 0x11, QByteArray(60, 'c'));
    // After the report-id byte, byte 4 holds the data count, and 61 exceeds the 60 data bytes a
    // report can carry.
    count61[4] = char(61);
    const QByteArray sixty(60, 's');
    QTest::newRow("padding not zero") << R{dirty} << 1;
    QTest::newRow("data count 61") << R{count61} << 0;
    QTest::newRow("second packet missing") << R{rep(21, 0x31, sixty), rep(21, 0x33, "z")} << 0;
    // delivered counts messages that still reach the model. A short middle packet is noted, but
    // one message is passed on anyway.
    QTest::newRow("middle packet not full") << R{rep(21, 0x21, "short"), rep(21, 0x22, "z")} << 1;
    QTest::newRow("new message before the last ended") << R{rep(21, 0x21, sixty), rep(20, 0x11, {})} << 1;
    QTest::newRow("command changes inside a message") << R{rep(21, 0x21, sixty), rep(24, 0x22, "z")} << 0;
    QTest::newRow("packet count 0") << R{rep(21, 0x01, "a")} << 0;
    // A 64-byte host write is one byte short of the full 65.
    QTest::newRow("short write") << R{rep(20, 0x11, {}).left(64)} << 0;
}

void tst_simhidfrontend::malformedHostReportsAreNoted()
{
    QFETCH(QVector<QByteArray>, reports);
    QFETCH(int, delivered);
    for (const QByteArray& r : reports)
        Write(dev, r);
    // Every row, whatever its number of reports, must note exactly one error.
    QCOMPARE(frontEnd->ProtocolErrors().size(), 1);
    QCOMPARE(model->Received().size(), delivered);
}

void tst_simhidfrontend::replyInPiecesArrivesOverTime()
{
    SimFault pieces;
    // With a gap set between pieces, the reply reports come out 20 ms apart rather than all at
    // once.
    pieces.delivery.pieceGapMs = 20;
    model->SetFault(CmdGetParameters, pieces);
    Write(dev, HostReport(CmdGetParameters, 0x11, QByteArray()));
    QCOMPARE(ReadAll().size(), 2); // the acknowledge and the first report
    QVector<QByteArray> rest;
    // Drains repeatedly, for up to 5 s, until the other five reply reports arrive. The last has
    // packet byte 0x66, the sixth of six.
    KV_TRY_VERIFY_WITH_TIMEOUT((rest += ReadAll(), rest.size() == 5), 5000);
    QCOMPARE(int(uint8_t(rest.last()[2])), 0x66);
}

void tst_simhidfrontend::replyBeforeItsAcknowledge()
{
    SimFault early;
    early.replyBeforeAcknowledge = true;
    model->SetFault(CmdGetInformation, early);
    Write(dev, HostReport(CmdGetInformation, 0x11, QByteArray()));
    const QVector<QByteArray> in = ReadAll();
    QCOMPARE(in.size(), 4);
    // The three reply reports come first and the acknowledge last, and only one acknowledge is
    // sent.
    QCOMPARE(in[0].left(4), QByteArray::fromHex("0217313c"));
    QCOMPARE(in[2].left(4), QByteArray::fromHex("02173320"));
    QCOMPARE(in[3], QByteArray::fromHex("02170000") + QByteArray(60, '\0'));
    QCOMPARE(frontEnd->AcknowledgesSent(), 1);
}

// The device takes the message but its answer never comes back: every
// packet but the last is acknowledged, then nothing. One message only; the
// next one of the command is acknowledged and answered.
void tst_simhidfrontend::lostReplyTakesTheLastAcknowledgeWithIt()
{
    SimFault lost;
    lost.lostReply = true;
    // times = 1 limits the fault to a single message.
    lost.times = 1;
    model->SetFault(CmdSetInforMation, lost);
    const QByteArray info(reinterpret_cast<const char*>(&model->information), 152);
    const QByteArray acknowledge = HidFrontEnd::Report(CmdSetInforMation, 0x00, QByteArray());
    Write(dev, HostReport(CmdSetInforMation, 0x31, info.left(60)));
    QCOMPARE(ReadAll(), QVector<QByteArray>{acknowledge});
    Write(dev, HostReport(CmdSetInforMation, 0x32, info.mid(60, 60)));
    QCOMPARE(ReadAll(), QVector<QByteArray>{acknowledge});
    Write(dev, HostReport(CmdSetInforMation, 0x33, info.mid(120)));
    QCOMPARE(ReadAll(), QVector<QByteArray>());
    QCOMPARE(model->ReceivedCommands(), QVector<int>{CmdSetInforMation});

    // Resent whole, the message gets all three acknowledges, then a one-report reply with a single
    // zero data byte.
    for (uint8_t k = 1; k <= 3; ++k)
        Write(dev, HostReport(CmdSetInforMation, uint8_t(0x30 | k), info.mid(60 * (k - 1), 60)));
    const QVector<QByteArray> in = ReadAll();
    QCOMPARE(in,
             (QVector<QByteArray>{acknowledge, acknowledge, acknowledge,
                                  HidFrontEnd::Report(CmdSetInforMation, 0x11, QByteArray(1, '\0'))}));
    QCOMPARE(model->ReceivedCount(CmdSetInforMation), 2);
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
}

void tst_simhidfrontend::cutReplyUnplugsTheDevice()
{
    SimFault cut;
    // cutAfter = 2 lets two reply reports out, then unplugs. With the acknowledge that makes three
    // good reads, the last holding packet byte 0x62.
    cut.delivery.cutAfter = 2;
    model->SetFault(CmdGetParameters, cut);
    Write(dev, HostReport(CmdGetParameters, 0x11, QByteArray()));
    unsigned char buffer[65];
    for (int i = 0; i < 3; ++i)
        QCOMPARE(hid_read(dev, buffer, sizeof buffer), 64);
    QCOMPARE(int(buffer[2]), 0x62);
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), -1);
    QVERIFY(!frontEnd->Plugged());
}

void tst_simhidfrontend::plugPowersTheModelUp()
{
    // A Gen1 model: live mode switched on while plugged must be off again after an unplug and a
    // new plug.
    Gen1ApplicationModel gen1;
    HidFrontEnd end(gen1);
    end.Plug();
    gen1.Receive(CmdEnableLiveMode, QByteArray());
    QVERIFY(gen1.LiveMode());
    end.Unplug();
    QVERIFY(!end.Plugged());
    end.Plug();
    QVERIFY(end.Plugged());
    QVERIFY(!gen1.LiveMode());
}

QTEST_GUILESS_MAIN(tst_simhidfrontend)
#include "tst_simhidfrontend.moc"
