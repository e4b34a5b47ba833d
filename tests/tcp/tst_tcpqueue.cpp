#include <QtTest>

#include "link/Commands.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/tcp/TcpFixture.h"

// What the TCP link tells its sender: whether it took a message, and whether
// a command waits in its queue or is in flight, so that polls are never
// queued twice and a refused set can be sent again.
class tst_tcpqueue : public QObject {
    Q_OBJECT

private slots:
    void fullQueueRefusesAndSaysSo();
    void fullQueueSaysSoOncePerFilling();
    void pendingWhileQueuedAndInFlight();
};

void tst_tcpqueue::fullQueueRefusesAndSaysSo()
{
    TcpLink t;
    QVERIFY(t.Start());
    for (int k = 0; k < cTcpClient::MaxQueuedFrames; ++k)
        QVERIFY(t.client.TcpStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false));
    QByteArray record(360, '\x5A');
    QVERIFY(!t.client.TcpStoreMsgInTxBuff(CmdSetParameters, reinterpret_cast<uint8_t*>(record.data()), 360, false));
    // Taken again once the queue has room.
    QVERIFY(t.TickUntil([&] { return t.delivered.size() >= 1; }));
    QVERIFY(t.client.TcpStoreMsgInTxBuff(CmdSetParameters, reinterpret_cast<uint8_t*>(record.data()), 360, false));

    t.client.disconnectFromHost(0);
    KV_TRY_VERIFY(!t.client.Connected());
    QVERIFY(!t.client.TcpStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false));
}

// A sender that keeps the queue full gets one line, not one per message;
// once the queue has emptied, the next filling is told again.
void tst_tcpqueue::fullQueueSaysSoOncePerFilling()
{
    TcpLink t;
    QVERIFY(t.Start());
    LogCapture log;
    const QString full = QStringLiteral(" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full");
    for (int filling = 1; filling <= 2; ++filling) {
        for (int k = 0; k < cTcpClient::MaxQueuedFrames + 5; ++k)
            t.client.TcpStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false);
        // Room for one, taken, and full again: the same filling.
        QVERIFY(t.TickUntil([&] { return t.delivered.size() >= (filling - 1) * cTcpClient::MaxQueuedFrames + 1; }));
        QVERIFY(t.client.TcpStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false));
        QVERIFY(!t.client.TcpStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false));
        QCOMPARE(log.Count(full), filling);
        QVERIFY(t.TickUntil([&] { return t.delivered.size() == filling * (cTcpClient::MaxQueuedFrames + 1); }, 30000));
    }
}

void tst_tcpqueue::pendingWhileQueuedAndInFlight()
{
    TcpLink t;
    QVERIFY(t.Start());
    QVERIFY(!t.client.Pending(CmdGetLiveValues));
    t.Queue(CmdGetLiveValues);
    t.Queue(CmdGetTimeDate);
    QVERIFY(t.client.Pending(CmdGetLiveValues));
    QVERIFY(t.client.Pending(CmdGetTimeDate));
    QVERIFY(!t.client.Pending(CmdGetParameters));

    // Written and waiting for the device: still pending.
    t.client.TimeOut();
    QVERIFY(t.client.Pending(CmdGetLiveValues));
    QVERIFY(t.TickUntil([&] { return t.delivered.size() >= 2; }));
    QVERIFY(!t.client.Pending(CmdGetLiveValues));
    QVERIFY(!t.client.Pending(CmdGetTimeDate));
}

QTEST_GUILESS_MAIN(tst_tcpqueue)
#include "tst_tcpqueue.moc"
