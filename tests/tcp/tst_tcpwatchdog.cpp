#include <QElapsedTimer>
#include <QtTest>

#include "link/Commands.h"
#include "link/TcpFrame.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/tcp/TcpFixture.h"

// The reply watchdog with its real 5 s, on the real service tick.
class tst_tcpwatchdog : public QObject {
    Q_OBJECT

private slots:
    void silentDeviceLosesConnection_data();
    void silentDeviceLosesConnection();
    void lateReplyKeepsConnection();
};

void tst_tcpwatchdog::silentDeviceLosesConnection_data()
{
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("no data at all") << QByteArray();
    QTest::newRow("three bytes of a header") << QByteArray::fromHex("140068");
    QTest::newRow("header and part of the payload") << TcpFrame::Build(CmdGetParameters, Pattern(360)).left(200);
}

// Neither silence nor a frame that never completes may hold the link for good.
void tst_tcpwatchdog::silentDeviceLosesConnection()
{
    QFETCH(QByteArray, answer);

    TcpLink link;
    QVERIFY(link.Start(false));
    LogCapture log;
    link.AnswerRaw(CmdGetParameters, answer);
    QElapsedTimer sinceAnswer;
    QObject::connect(&link.server, &SimTcpServer::MessageReceived, [&] { sinceAnswer.start(); });
    link.Queue(CmdGetParameters);
    link.Queue(CmdGetInformation);

    KV_TRY_VERIFY_WITH_TIMEOUT(!link.client.Connected(), 15000);
    // The watchdog started when the request left, a little before the
    // device saw it; a quarter of its 5 s is room enough for a busy machine.
    QVERIFY2(sinceAnswer.elapsed() >= 3750, qPrintable(QString::number(sinceAnswer.elapsed())));
    QCOMPARE(log.Count(QStringLiteral("cTcpClient::HeatBeatTimeOut()")), 1);
    QCOMPARE(link.disconnects.count(), 1);
    QVERIFY(link.delivered.isEmpty());
    QCOMPARE(link.device.Received().size(), 1);
}

// Data that arrives stops the watchdog: a reply 1 s late is taken and the
// link is still up well after the 5 s of the write have passed.
void tst_tcpwatchdog::lateReplyKeepsConnection()
{
    TcpLink link;
    QVERIFY(link.Start(false));
    LogCapture log;
    SimFault late;
    late.delayMs = 1000;
    late.times = 1;
    link.device.SetFault(CmdGetParameters, late);
    QElapsedTimer clock;
    clock.start();
    link.Queue(CmdGetParameters);

    KV_TRY_VERIFY_WITH_TIMEOUT(link.delivered.size() == 1, 5000);
    (void)EventWait::For([&] { return !link.client.Connected(); }, int(6500 - clock.elapsed()));
    QVERIFY(link.client.Connected());
    QCOMPARE(log.Count(QStringLiteral("cTcpClient::HeatBeatTimeOut()")), 0);
}

QTEST_GUILESS_MAIN(tst_tcpwatchdog)
#include "tst_tcpwatchdog.moc"
