#include <QtTest>

#include "sim/Gen2ApplicationModel.h"
#include "tests/history/HistoryBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"

// A mkII's logged day over TCP, with the real timers and sockets: the same
// requests in the same order as over USB, each one answered before the next
// goes out, and the day on the graph.
class tst_loggeddaytcp : public QObject {
    Q_OBJECT

private slots:
    void secondGenerationDay_data();
    void secondGenerationDay();
    void silentDeviceLeavesThePartialDay();
};

namespace {

// The window has taken in everything the device sent up to now: the answer
// to a debug request sent after it has been logged (the link keeps one
// message in flight, so that answer comes after every earlier one).
bool Quiet(NetWindow& net)
{
    const QString line = QStringLiteral("ProcessMsg-> CmdDebug: pData[0]: 0x01");
    const int before = net.log.Count(line);
    net.probe->Send(CmdDebug, QByteArray(), true);
    return EventWait::For([&] { return net.log.Count(line) > before; }, Patience);
}

} // namespace

void tst_loggeddaytcp::secondGenerationDay_data()
{
    QTest::addColumn<bool>("samplesEnd");
    QTest::newRow("ends by a block not marked valid") << false;
    QTest::newRow("ends by 122") << true;
}

void tst_loggeddaytcp::secondGenerationDay()
{
    QFETCH(bool, samplesEnd);
    NetWindow net;
    SimNetDevice& device = net.Add();
    device.Application()->loggedDays.endWithSamplesEnd = samplesEnd;
    net.Open();
    QVERIFY(net.Settled(device));
    device.Model().ClearReceived();

    Click(*net.run, "pushButtonHistory");
    QVERIFY(EventWait::For([&] { return device.Model().ReceivedCount(CmdGraphSamples) == 25; }, Patience));
    QVERIFY(EventWait::For([&] { return ExportEnabled(*net.run); }, Patience));
    QVERIFY(Quiet(net));
    QCOMPARE(LoggedDayCommands(device.Model()), Then(QStringLiteral("210 207 120"), QStringLiteral("121"), 25));
    for (const SimMessage& m : device.Model().Received())
        if (m.cmd == CmdGetSampleDay)
            QCOMPARE(m.payload, QByteArray::fromHex("10032407"));
    QCOMPARE(ComboTexts(*net.run), (QStringList{"10 March, 2024", "09 March, 2024", "08 March, 2024"}));
    CheckThirdMarchDay(*net.run);
}

void tst_loggeddaytcp::silentDeviceLeavesThePartialDay()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    QVERIFY(net.Settled(device));

    // The fourth block request goes unanswered: the link gives the device
    // up after its watchdog, nothing is asked again, and the graph keeps the
    // three hours it got.
    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    int asked = 0;
    QObject::connect(&device.Tcp(), &SimTcpServer::MessageReceived, &device, [&](int cmd, QByteArray) {
        if (cmd == CmdGraphSamples && ++asked == 4)
            device.Model().SetFault(CmdGraphSamples, silent);
    });
    Click(*net.run, "pushButtonHistory");
    QVERIFY(EventWait::For([&] { return device.Model().ReceivedCount(CmdGraphSamples) == 4; }, Patience));
    QVERIFY(EventWait::For([&] { return Graph(*net.run)->Values(0).value(2 * 60 + 59) != 0.0; }, Patience));
    QSoundPressureGraph* graph = Graph(*net.run);
    QCOMPARE(graph->Values(0).value(0), 50.0);
    QCOMPARE(graph->Values(0).value(3 * 60), 0.0);
    QVERIFY(ExportEnabled(*net.run));
    QVERIFY(EventWait::For([&] { return !net.Tcp().Connected(); }, Patience));
    QCOMPARE(device.Model().ReceivedCount(CmdGraphSamples), 4);
    QCOMPARE(graph->Values(0).value(2 * 60 + 59), 51.0);
    QCOMPARE(graph->Values(0).value(3 * 60), 0.0);
}

QTEST_MAIN(tst_loggeddaytcp)
#include "tst_loggeddaytcp.moc"
