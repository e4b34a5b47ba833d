#include <cstring>
#include <memory>

#include <QElapsedTimer>
#include <QtTest>

#include "link/Commands.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"

// cApplication against the device models over the simulated bus, with real
// timers: the connect sequences get their replies, records travel whole in
// both directions, and the device's faults show as an installer would meet them.
class tst_usbexchange : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gen2ConnectSequenceIsAnswered();
    void gen1ConnectSequenceThenLiveRecordsByThemselves();
    void parameterRecordGoesAsSixAcknowledgedReports();
    void replyFaultsReachTheToolAsSent_data();
    void replyFaultsReachTheToolAsSent();
    void lateReplyHoldsBackTheNextMessage();
    void repliesAheadOfTheirAcknowledges();
    void replySplitAcrossReadsArrivesWhole();
    void joinedRepliesAreBothDelivered();
    void unreleasedReportDropsAndReopensTheDevice_data();
    void unreleasedReportDropsAndReopensTheDevice();
    void lostStatusOfASetHoldsNothing();
    void bootloaderLinkGivesUpAfterItsOwnBound();
    void missingAcknowledgeStopsAMultiPacketMessage();
    void unplugInTheMiddleOfAReply();

private:
    struct Got {
        int cmd;
        QByteArray payload;
    };
    void Start(ApplicationModel& m, unsigned short pid);
    void Queue(uint8_t cmd, bool wait, const QByteArray& payload = QByteArray());
    QVector<Got> Without(int cmd) const;

    std::unique_ptr<Gen2ApplicationModel> gen2;
    std::unique_ptr<Gen1ApplicationModel> gen1;
    std::unique_ptr<HidFrontEnd> frontEnd;
    std::unique_ptr<cApplication> link;
    QVector<Got> got;
    int connects = 0;
    int losses = 0;
};

void tst_usbexchange::init()
{
    SimHidBus::Instance().Reset();
    gen2 = std::make_unique<Gen2ApplicationModel>();
    gen1 = std::make_unique<Gen1ApplicationModel>();
    link = std::make_unique<cApplication>();
    got.clear();
    connects = losses = 0;
    connect(link.get(), &cApplication::MsgReceived, this, [this](uint cmd, uint8_t* data, uint size) {
        got.append(Got{int(cmd), QByteArray(reinterpret_cast<const char*>(data), int(size))});
    });
    connect(link.get(), &cApplication::IsConnected, this, [this] { ++connects; });
    connect(link.get(), &cApplication::IsDisConnected, this, [this] { ++losses; });
}

void tst_usbexchange::cleanup()
{
    link.reset();
    frontEnd.reset();
    gen1.reset();
    gen2.reset();
}

void tst_usbexchange::Start(ApplicationModel& m, unsigned short pid)
{
    frontEnd = std::make_unique<HidFrontEnd>(m);
    frontEnd->Plug();
    link->setPID(pid);
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(connects, 1, 5000);
}

void tst_usbexchange::Queue(uint8_t cmd, bool wait, const QByteArray& payload)
{
    link->UsbStoreMsgInTxBuff(cmd, reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(), wait);
}

QVector<tst_usbexchange::Got> tst_usbexchange::Without(int cmd) const
{
    QVector<Got> out;
    for (const Got& g : got)
        if (g.cmd != cmd)
            out.append(g);
    return out;
}

void tst_usbexchange::gen2ConnectSequenceIsAnswered()
{
    Start(*gen2, 3);
    const QVector<QPair<int, bool>> sequence{{20, true},  {23, true},  {242, true}, {241, true},
                                             {181, true}, {182, true}, {180, true}, {253, true},
                                             {70, false}, {50, false}, {53, false}};
    for (const auto& s : sequence)
        Queue(uint8_t(s.first), s.second);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), sequence.size(), 5000);
    const int sizes[] = {360, 152, 40, 40, 40, 40, 4, 104, 112, 8, 6};
    QVector<int> sent;
    for (int i = 0; i < sequence.size(); ++i) {
        QCOMPARE(got[i].cmd, sequence[i].first);
        QCOMPARE(got[i].payload.size(), sizes[i]);
        sent.append(sequence[i].first);
    }
    QCOMPARE(gen2->ReceivedCommands(), sent);
    QCOMPARE(got[0].payload, RecordBytes(gen2->parameters));
    QCOMPARE(got[8].payload, RecordBytes(gen2->network));
    QCOMPARE(got[9].payload, QByteArray("24000042"));
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
    QCOMPARE(frontEnd->AcknowledgesSent(), sequence.size());
}

void tst_usbexchange::gen1ConnectSequenceThenLiveRecordsByThemselves()
{
    gen1->SetLivePeriod(40);
    Start(*gen1, 2);
    const QVector<QPair<int, bool>> sequence{{20, true}, {23, true},  {242, true}, {241, true},
                                             {50, true}, {53, false}, {81, true},  {51, true}};
    for (const auto& s : sequence)
        Queue(uint8_t(s.first), s.second);
    KV_TRY_COMPARE_WITH_TIMEOUT(Without(CmdGetLiveValues).size(), sequence.size(), 5000);
    const QVector<Got> replies = Without(CmdGetLiveValues);
    const int sizes[] = {360, 152, 40, 40, 6, 6, 1, 18};
    for (int i = 0; i < sequence.size(); ++i) {
        QCOMPARE(replies[i].cmd, sequence[i].first);
        QCOMPARE(replies[i].payload.size(), sizes[i]);
    }
    KV_TRY_VERIFY_WITH_TIMEOUT(got.size() - replies.size() >= 3, 5000);
    QVector<QByteArray> live;
    for (const Got& g : got)
        if (g.cmd == CmdGetLiveValues)
            live.append(g.payload);
    for (const QByteArray& l : live)
        QCOMPARE(l.size(), 48);
    QVERIFY(live[0] != live[1]);
    QCOMPARE(gen1->ReceivedCount(CmdGetLiveValues), 0);
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
}

// What the write-back tick does with a changed record: the set without wait,
// then the read-back. The set goes as six reports, each acknowledged before
// the next leaves, and the device stores exactly what was sent.
void tst_usbexchange::parameterRecordGoesAsSixAcknowledgedReports()
{
    Start(*gen2, 3);
    typeParamData edited = gen2->parameters;
    edited.display[0].thresholdGrYe = 70;
    edited.eqBand[30] = 24;
    Queue(CmdSetParameters, false, RecordBytes(edited));
    Queue(CmdGetParameters, false);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 5000);
    QCOMPARE(got[0].cmd, int(CmdSetParameters));
    QCOMPARE(got[0].payload, QByteArray(1, '\0'));
    QCOMPARE(got[1].cmd, int(CmdGetParameters));
    QCOMPARE(got[1].payload, RecordBytes(edited));
    QVERIFY(SameRecord(gen2->parameters, edited));

    QByteArray packetBytes;
    for (const QByteArray& r : SimHidBus::Instance().Written(frontEnd->BusId()))
        if (uint8_t(r[2]) == CmdSetParameters)
            packetBytes.append(r[3]);
    QCOMPARE(packetBytes, QByteArray::fromHex("616263646566"));
    QCOMPARE(frontEnd->AcknowledgesSent(), 7);
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
}

void tst_usbexchange::replyFaultsReachTheToolAsSent_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("expectedFirst");
    QTest::newRow("parameter record one byte short") << 20 << 359 << -1 << 359 << -1;
    QTest::newRow("parameter record one byte long") << 20 << 361 << -1 << 361 << -1;
    QTest::newRow("empty information record") << 23 << 0 << -1 << 0 << -1;
    QTest::newRow("set refused with status 5") << 24 << -1 << 5 << 1 << 5;
    QTest::newRow("status reply of two bytes") << 24 << 2 << -1 << 2 << 0;
}

// The transport does not judge sizes or status: it delivers what came, and
// the next message still goes out.
void tst_usbexchange::replyFaultsReachTheToolAsSent()
{
    QFETCH(int, cmd);
    QFETCH(int, replySize);
    QFETCH(int, status);
    QFETCH(int, expectedSize);
    QFETCH(int, expectedFirst);
    Start(*gen2, 3);
    SimFault fault;
    fault.replySize = replySize;
    fault.status = status;
    fault.times = 1;
    gen2->SetFault(uint8_t(cmd), fault);
    const QByteArray info = RecordBytes(gen2->information);
    Queue(uint8_t(cmd), true, cmd == 24 ? info : QByteArray());
    Queue(30, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 5000);
    QCOMPARE(got[0].cmd, cmd);
    QCOMPARE(got[0].payload.size(), expectedSize);
    if (expectedFirst >= 0)
        QCOMPARE(int(uint8_t(got[0].payload[0])), expectedFirst);
    QCOMPARE(got[1].cmd, 30);
    QCOMPARE(got[1].payload.size(), 8);
}

void tst_usbexchange::lateReplyHoldsBackTheNextMessage()
{
    Start(*gen2, 3);
    SimFault late;
    late.delayMs = 300;
    gen2->SetFault(CmdGetParameters, late);
    int seenWhenReplyCame = -1;
    connect(link.get(), &cApplication::MsgReceived, this, [&](uint cmd, uint8_t*, uint) {
        if (cmd == CmdGetParameters)
            seenWhenReplyCame = gen2->ReceivedCount(CmdGetInformation);
    });
    Queue(CmdGetParameters, true);
    Queue(CmdGetInformation, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 5000);
    QCOMPARE(seenWhenReplyCame, 0);
    QCOMPARE(got[0].payload.size(), 360);
    QCOMPARE(got[1].cmd, int(CmdGetInformation));
}

// Each reply is read before the acknowledge of the packet it answers; that
// acknowledge then finds the next report in flight. Nothing is lost or
// reordered on either side, and the device never sees a broken message.
void tst_usbexchange::repliesAheadOfTheirAcknowledges()
{
    Start(*gen2, 3);
    SimFault early;
    early.replyBeforeAcknowledge = true;
    for (uint8_t cmd : {CmdGetParameters, CmdSetParameters, CmdGetInformation, CmdGetTimeDate, CmdSetInforMation})
        gen2->SetFault(cmd, early);
    typeParamData edited = gen2->parameters;
    edited.vuThresholdGrYe = 66;
    const QByteArray info = RecordBytes(gen2->information);
    Queue(CmdGetParameters, true);
    Queue(CmdSetParameters, false, RecordBytes(edited));
    Queue(CmdGetParameters, false);
    Queue(CmdSetInforMation, false, info);
    Queue(CmdGetInformation, true);
    Queue(CmdGetTimeDate, false);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 6, 5000);
    QStringList replies;
    for (const Got& g : got)
        replies << QStringLiteral("%1:%2").arg(g.cmd).arg(g.payload.size());
    QCOMPARE(replies, (QStringList{"20:360", "21:1", "20:360", "24:1", "23:152", "30:8"}));
    QCOMPARE(got[2].payload, RecordBytes(edited));
    QCOMPARE(gen2->ReceivedCommands(), (QVector<int>{20, 21, 20, 24, 23, 30}));
    QCOMPARE(frontEnd->ProtocolErrors(), QStringList());
}

void tst_usbexchange::replySplitAcrossReadsArrivesWhole()
{
    Start(*gen2, 3);
    SimFault split;
    split.delivery.pieceGapMs = 5;
    gen2->SetFault(CmdGetParameters, split);
    gen2->SetFault(CmdGetEthParameters, split);
    Queue(CmdGetParameters, true);
    Queue(CmdGetEthParameters, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 5000);
    QCOMPARE(got[0].payload, RecordBytes(gen2->parameters));
    QCOMPARE(got[1].payload, RecordBytes(gen2->network));
}

// The status of the set is held back and leaves with the reply to the read,
// so both wait in the device's queue at once.
void tst_usbexchange::joinedRepliesAreBothDelivered()
{
    Start(*gen2, 3);
    SimFault joined;
    joined.delivery.joinWithNext = true;
    gen2->SetFault(CmdSetInforMation, joined);
    Queue(CmdSetInforMation, false, RecordBytes(gen2->information));
    Queue(CmdGetInformation, true);
    Queue(CmdGetTimeDate, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 5000);
    QCOMPARE(got[0].cmd, int(CmdSetInforMation));
    QCOMPARE(got[1].cmd, int(CmdGetInformation));
    QCOMPARE(got[1].payload, RecordBytes(gen2->information));
    QCOMPARE(got[2].cmd, int(CmdGetTimeDate));
}

namespace {

// The application link's time-out for a report in flight, and the bound the
// device must be back within: a quarter of it spare for a loaded machine.
constexpr int ReleaseTimeout = 5000;
constexpr int BackWithin = ReleaseTimeout + ReleaseTimeout / 4;

} // namespace

void tst_usbexchange::unreleasedReportDropsAndReopensTheDevice_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("wait");
    QTest::addColumn<bool>("acknowledged"); // the lost reply's last packet was acknowledged
    QTest::newRow("live values, reply lost") << int(CmdGetLiveValues) << true << true;
    QTest::newRow("parameter read, reply lost") << int(CmdGetParameters) << true << true;
    QTest::newRow("parameter read without wait, answer lost") << int(CmdGetParameters) << false << false;
    QTest::newRow("information set, answer lost") << int(CmdSetInforMation) << false << false;
}

// A report in flight that nothing releases: after 5 s the application link
// drops its device as a failed read does, names the unanswered command once,
// and opens the device again, and what is sent then goes through.
void tst_usbexchange::unreleasedReportDropsAndReopensTheDevice()
{
    QFETCH(int, cmd);
    QFETCH(bool, wait);
    QFETCH(bool, acknowledged);
    Start(*gen2, 3);
    SimFault lost;
    (acknowledged ? lost.noReply : lost.lostReply) = true;
    lost.times = 1;
    gen2->SetFault(uint8_t(cmd), lost);
    QElapsedTimer clock;
    qint64 lostAt = -1;
    qint64 backAt = -1;
    connect(link.get(), &cApplication::IsDisConnected, this, [&] { lostAt = clock.elapsed(); });
    connect(link.get(), &cApplication::IsConnected, this, [&] { backAt = clock.elapsed(); });
    LogCapture log;

    clock.start();
    Queue(uint8_t(cmd), wait, cmd == CmdSetInforMation ? RecordBytes(gen2->information) : QByteArray());
    Queue(CmdGetTimeDate, true);
    KV_TRY_VERIFY_WITH_TIMEOUT(backAt >= 0, BackWithin + 5000);
    QVERIFY2(lostAt >= ReleaseTimeout, qPrintable(QString::number(lostAt)));
    QVERIFY2(backAt <= BackWithin, qPrintable(QString::number(backAt)));
    QCOMPARE(losses, 1);
    QCOMPARE(connects, 2);
    // The message behind it was dropped with the device, never sent.
    QCOMPARE(gen2->ReceivedCommands(), QVector<int>{cmd});
    QVERIFY(got.isEmpty());
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbReleaseTimeOut-> ")), 1);
    QCOMPARE(log.Count(QStringLiteral("UsbReleaseTimeOut-> application device: no answer to cmd %1 within 5000 ms, "
                                      "device dropped")
                           .arg(cmd)),
             1);

    Queue(CmdGetParameters, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got[0].payload, RecordBytes(gen2->parameters));
    QVERIFY(link->Connected());
}

// A set sent without the wait flag is released by its acknowledge: its lost
// status holds nothing back, and nothing is dropped for it.
void tst_usbexchange::lostStatusOfASetHoldsNothing()
{
    Start(*gen2, 3);
    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    gen2->SetFault(CmdSetInforMation, silent);
    Queue(CmdSetInforMation, false, RecordBytes(gen2->information));
    Queue(CmdGetInformation, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got[0].cmd, int(CmdGetInformation));
    QCOMPARE(gen2->ReceivedCommands(), (QVector<int>{CmdSetInforMation, CmdGetInformation}));
    QCOMPARE(losses, 0);
}

// The second-generation bootloader link keeps a report in flight three times
// as long as an application link (an update's answers may take that long):
// an application link beside it meets the same silence and is back before the
// bootloader link has given up anything. Then the bootloader link drops its
// device as a failed read does, names the command once, and opens it again.
void tst_usbexchange::bootloaderLinkGivesUpAfterItsOwnBound()
{
    constexpr int BootloaderTimeout = 3 * ReleaseTimeout;
    Start(*gen2, 3);
    Gen2BootloaderModel bootModel;
    HidFrontEnd bootFront(bootModel);
    bootFront.Plug();
    cBootloaderMKII boot;
    QSignalSpy bootUp(&boot, &cBootloaderMKII::IsConnected);
    QElapsedTimer clock;
    qint64 bootLostAt = -1;
    connect(&boot, &cBootloaderMKII::IsDisConnected, this, [&] { bootLostAt = clock.elapsed(); });
    boot.setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(bootUp.count(), 1, 5000);
    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    bootModel.SetFault(cmdINFO_BOOT, silent);
    gen2->SetFault(cmdINFO_BOOT, silent);
    LogCapture log;

    clock.start();
    boot.UsbStoreMsgInTxBuff(cmdINFO_BOOT, nullptr, 0, true);
    boot.UsbStoreMsgInTxBuff(cmdINFO_APP, nullptr, 0, true);
    Queue(cmdINFO_BOOT, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(connects, 2, BackWithin + 5000);
    QVERIFY(boot.Connected());
    QCOMPARE(bootLostAt, -1);
    QCOMPARE(bootModel.ReceivedCommands(), QVector<int>{cmdINFO_BOOT});
    QVERIFY(boot.Pending(cmdINFO_APP));
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbReleaseTimeOut-> bootloader")), 0);

    KV_TRY_COMPARE_WITH_TIMEOUT(bootUp.count(), 2, BootloaderTimeout + BootloaderTimeout / 4 + 5000);
    const qint64 backAt = clock.elapsed();
    QVERIFY2(bootLostAt >= BootloaderTimeout, qPrintable(QString::number(bootLostAt)));
    QVERIFY2(backAt <= BootloaderTimeout + BootloaderTimeout / 4, qPrintable(QString::number(backAt)));
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbReleaseTimeOut-> ")), 2);
    QCOMPARE(log.Count(QStringLiteral("UsbReleaseTimeOut-> bootloader device: no answer to cmd %1 within %2 ms, "
                                      "device dropped")
                           .arg(cmdINFO_BOOT)
                           .arg(BootloaderTimeout)),
             1);
    // The message behind it went with the device; what is sent now goes through.
    QVERIFY(!boot.Pending(cmdINFO_APP));
    QVector<int> answered;
    connect(&boot, &cBootloaderMKII::MsgReceived, this, [&](uint cmd, uint8_t*, uint) { answered << int(cmd); });
    boot.UsbStoreMsgInTxBuff(cmdINFO_APP, nullptr, 0, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(answered, QVector<int>{cmdINFO_APP}, 5000);
}

void tst_usbexchange::missingAcknowledgeStopsAMultiPacketMessage()
{
    Start(*gen2, 3);
    SimFault deaf;
    deaf.noAcknowledge = true;
    gen2->SetFault(CmdSetParameters, deaf);
    QSignalSpy poll(link.get(), &cApplication::PollingInterval);
    Queue(CmdSetParameters, false, RecordBytes(gen2->parameters));
    KV_TRY_VERIFY_WITH_TIMEOUT(poll.count() >= 3, 5000);
    int reports = 0;
    for (const QByteArray& r : SimHidBus::Instance().Written(frontEnd->BusId()))
        reports += uint8_t(r[2]) == CmdSetParameters ? 1 : 0;
    QCOMPARE(reports, 1);
    QCOMPARE(gen2->ReceivedCount(CmdSetParameters), 0);
}

void tst_usbexchange::unplugInTheMiddleOfAReply()
{
    Start(*gen2, 3);
    SimFault cut;
    cut.delivery.cutAfter = 3;
    cut.times = 1;
    gen2->SetFault(CmdGetParameters, cut);
    Queue(CmdGetParameters, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(losses, 1, 5000);
    QVERIFY(got.isEmpty());
    QVERIFY(!frontEnd->Plugged());
    QVERIFY(!link->Connected());

    frontEnd->Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(connects, 2, 5000);
    Queue(CmdGetParameters, true);
    KV_TRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got[0].payload, RecordBytes(gen2->parameters));
}

QTEST_GUILESS_MAIN(tst_usbexchange)
#include "tst_usbexchange.moc"
