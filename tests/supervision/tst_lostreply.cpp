#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// The USB application link gives a report in flight 5 s; the device must be
// back within a quarter more, so a loaded machine still passes.
constexpr int ReleaseTimeout = 5000;
constexpr int BackWithin = ReleaseTimeout + ReleaseTimeout / 4;

const QString Connected = QStringLiteral("Kavrin mkII: connected [USB - Application]");

// An edit of the sanction delay as the user makes it, in seconds.
void EditSanctionDelay(const WindowFixture& run, int seconds)
{
    EditBench::Commit(run.Find<QWidget>("spinBoxSanctionDelay"), seconds);
}

} // namespace

// One reply that never comes, through the real window to a mkII on USB: the
// window drops the device and opens it again within the bound, reads its
// records anew, and an edit made afterwards reaches the device. The ticks
// are the test's, so what reaches the device is what the test caused.
class tst_lostreply : public QObject {
    Q_OBJECT

private slots:
    void linkComesBack_data();
    void linkComesBack();
};

void tst_lostreply::linkComesBack_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("byEdit"); // false: a live poll asks for it
    QTest::newRow("live poll (80)") << int(CmdGetLiveValues) << false;
    QTest::newRow("parameter re-read (20)") << int(CmdGetParameters) << true;
    QTest::newRow("parameter set (21)") << int(CmdSetParameters) << true;
}

void tst_lostreply::linkComesBack()
{
    QFETCH(int, cmd);
    QFETCH(bool, byEdit);
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    const WindowFixture& run = c.run;
    Gen2ApplicationModel& device = c.device->model;
    SimFault lost;
    lost.lostReply = true;
    lost.times = 1;
    device.SetFault(uint8_t(cmd), lost);
    QElapsedTimer clock;
    qint64 lostAt = -1;
    qint64 backAt = -1;
    QObject::connect(c.probe.UsbAppGen2(), &cUsbHidLink::IsDisConnected, [&] { lostAt = clock.elapsed(); });
    QObject::connect(c.probe.UsbAppGen2(), &cUsbHidLink::IsConnected, [&] { backAt = clock.elapsed(); });
    LogCapture log;

    clock.start();
    if (byEdit) {
        EditSanctionDelay(run, 90);
        c.probe.SavingTickUsb();
    } else {
        c.probe.PollingTickUsb();
    }
    KV_TRY_VERIFY_WITH_TIMEOUT(device.ReceivedCount(uint8_t(cmd)) > 0, 5000);
    // Until the time-out the window still shows the device it waits for.
    QCOMPARE(run.Find<QLabel>("labelConnectText")->text(), Connected);
    KV_TRY_VERIFY_WITH_TIMEOUT(backAt >= 0, BackWithin + 5000);
    QVERIFY2(lostAt >= ReleaseTimeout, qPrintable(QString::number(lostAt)));
    QVERIFY2(backAt <= BackWithin, qPrintable(QString::number(backAt)));
    QCOMPARE(log.Count(QStringLiteral("UsbReleaseTimeOut-> application device: no answer to cmd %1 within 5000 ms, "
                                      "device dropped")
                           .arg(cmd)),
             1);
    QVERIFY(log.Contains(QStringLiteral("MainWindow::ConnectionChange() -> USB app  mkII:  false")));

    // The records are read again: the whole connect sequence once more.
    QVERIFY(c.Ready());
    QCOMPARE(run.Find<QLabel>("labelConnectText")->text(), Connected);
    QVERIFY(Commands(device).endsWith(QStringLiteral("20 23 242 241 181 182 180 253 70 50 53")));
    // A set the device took before its answer was lost is what it holds now.
    if (cmd != CmdGetLiveValues)
        QCOMPARE(int(device.parameters.sanctionDelay), 90 * 16);

    EditSanctionDelay(run, 120);
    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(int(device.parameters.sanctionDelay), 120 * 16);
    QCOMPARE(RecordBytes(c.probe.ParamShadow()), RecordBytes(device.parameters));
}

QTEST_MAIN(tst_lostreply)
#include "tst_lostreply.moc"
