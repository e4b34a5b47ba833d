#include <QTimer>
#include <QtTest>

#include "link/Commands.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/SimFault.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

// A device that answers slower than the window polls: the polls of the live
// values and the clock never pile up in a link's queue, and an edit made
// after a long time of polling still reaches the device. A set command that a
// full queue refuses stays pending and goes out on a later tick.
class tst_slowdevice : public QObject {
    Q_OBJECT

private slots:
    void editReachesASlowDeviceAfterLongPolling();
    void setRefusedByAFullRingGoesOutLater();
    void livePollsDoNotPileUpOverUsb();
};

void tst_slowdevice::editReachesASlowDeviceAfterLongPolling()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    QVERIFY(net.Settled(device));
    MainWindowProbe& probe = *net.probe;
    probe.TakeOverTicks();
    SimFault slow;
    slow.delayMs = 150;
    for (const uint8_t cmd : {CmdGetLiveValues, CmdGetTimeDate, CmdSetParameters, CmdGetParameters})
        device.Model().SetFault(cmd, slow);

    // Two minutes of ticks, faster than the device can answer a single one.
    for (int tick = 0; tick < 1200; ++tick) {
        probe.PollingTickTcp();
        if (tick % 5 == 0)
            probe.SavingTickTcp();
    }
    // And the polling goes on, at ten times its own pace, while the edit travels.
    QTimer polling;
    connect(&polling, &QTimer::timeout, [&probe] {
        probe.PollingTickTcp();
        probe.SavingTickTcp();
    });
    polling.start(10);

    const uint8_t edited = uint8_t(probe.Param().vuThresholdYeRd + 3);
    probe.Param().vuThresholdYeRd = edited;
    probe.SavingTickTcp();
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Application()->parameters.vuThresholdYeRd == edited, Patience);
    QVERIFY(!net.log.Contains(QStringLiteral(" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full")));
}

void tst_slowdevice::setRefusedByAFullRingGoesOutLater()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    // Six reports of a parameter record no longer fit behind these.
    for (int k = 0; k < 95; ++k)
        c.probe.Send(CmdGetTimeDate);
    const uint8_t edited = uint8_t(c.probe.Param().vuThresholdYeRd + 3);
    c.probe.Param().vuThresholdYeRd = edited;
    c.probe.SavingTickUsb();
    QVERIFY(Drain(c.probe, *c.device));
    QCOMPARE(c.device->model.ReceivedCount(CmdSetParameters), 0);

    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(c.device->model.parameters.vuThresholdYeRd, edited);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

void tst_slowdevice::livePollsDoNotPileUpOverUsb()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    SimFault slow;
    slow.delayMs = 150;
    c.device->model.SetFault(CmdGetLiveValues, slow);
    c.device->model.ClearReceived();
    for (int tick = 0; tick < 1200; ++tick)
        c.probe.PollingTickUsb();
    QVERIFY(Drain(c.probe, *c.device));
    QCOMPARE(c.device->model.ReceivedCount(CmdGetLiveValues), 1);

    const uint8_t edited = uint8_t(c.probe.Param().vuThresholdYeRd + 3);
    c.probe.Param().vuThresholdYeRd = edited;
    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(c.device->model.parameters.vuThresholdYeRd, edited);
}

QTEST_MAIN(tst_slowdevice)
#include "tst_slowdevice.moc"
