#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "link/Commands.h"
#include "sim/SimFault.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

const QString Lost = QStringLiteral("Connection lost, changes not stored.");

// A report in flight that nothing releases drops the USB link after 5 s,
// a frame that gets nothing back the TCP link; a quarter more for a loaded
// machine.
constexpr int DropWithin = 5000 + 5000 / 4;

constexpr int DeviceSeconds = 10; // the simulator's sanction delay
constexpr int EditedSeconds = 90;

void EditSanctionDelay(const WindowFixture& run, int seconds)
{
    EditBench::Commit(run.Find<QWidget>("spinBoxSanctionDelay"), seconds);
}

// The sanction delay the controls show, and the one the device holds, in seconds.
QString Shown(const WindowFixture& run)
{
    return QStringLiteral("%1 %2")
        .arg(run.Find<QSpinBox>("spinBoxSanctionDelay")->value())
        .arg(run.Find<QSlider>("horizontalSliderSanctionDelay")->value());
}
QString Held(const typeParamData& device)
{
    const int seconds = device.sanctionDelay / 16;
    return QStringLiteral("%1 %1").arg(seconds);
}

QLabel* Result(const WindowFixture& run)
{
    return run.Find<QLabel>("labelResultText");
}

} // namespace

// A link dropped while the device has not confirmed an edit of the user's
// (its set command queued or in flight, or the edit not sent yet) takes the
// edit with it: the window says so, and once the link is back the controls
// show what the device holds. A drop with nothing of the user's on its way
// says nothing of the kind.
class tst_lostedit : public QObject {
    Q_OBJECT

private slots:
    void usbLinkDropped_data();
    void usbLinkDropped();
    void tcpLinkAborted_data();
    void tcpLinkAborted();
};

enum class Drop { LostClockReply, LostSetReply, LostPollReply, WriteFails, ReadFails };
Q_DECLARE_METATYPE(Drop)
// What of the user's is on its way when the link drops.
enum class Edit { None, Pending, Confirmed };
Q_DECLARE_METATYPE(Edit)

void tst_lostedit::usbLinkDropped_data()
{
    QTest::addColumn<Drop>("drop");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("held"); // the sanction delay the device holds afterwards

    QTest::newRow("lost clock reply, edit queued behind it") << Drop::LostClockReply << Edit::Pending << DeviceSeconds;
    // The device took the set before its answer was lost.
    QTest::newRow("lost set reply, edit in flight") << Drop::LostSetReply << Edit::Pending << EditedSeconds;
    QTest::newRow("lost poll reply, edit not sent yet") << Drop::LostPollReply << Edit::Pending << DeviceSeconds;
    QTest::newRow("write failure, edit queued") << Drop::WriteFails << Edit::Pending << DeviceSeconds;
    QTest::newRow("read failure, edit queued") << Drop::ReadFails << Edit::Pending << DeviceSeconds;
    QTest::newRow("lost clock reply, nothing edited") << Drop::LostClockReply << Edit::None << DeviceSeconds;
    QTest::newRow("write failure, nothing edited") << Drop::WriteFails << Edit::None << DeviceSeconds;
    QTest::newRow("lost clock reply, edit stored before") << Drop::LostClockReply << Edit::Confirmed << EditedSeconds;
}

// A mkII on USB whose ticks are the test's, so that what is on its way when
// the link drops is what the test put there.
void tst_lostedit::usbLinkDropped()
{
    QFETCH(Drop, drop);
    QFETCH(Edit, edit);
    QFETCH(int, held);
    const bool said = edit == Edit::Pending;

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    const WindowFixture& run = c.run;
    Gen2ApplicationModel& device = c.device->model;
    if (edit == Edit::Confirmed) {
        EditSanctionDelay(run, EditedSeconds);
        QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    }
    const int bus = c.device->frontEnd.BusId();
    QSignalSpy dropped(c.probe.UsbAppGen2(), &cUsbHidLink::IsDisConnected);
    SimFault lost;
    lost.lostReply = true;
    lost.times = 1;

    switch (drop) {
    case Drop::LostClockReply:
        device.SetFault(CmdGetTimeDate, lost);
        break;
    case Drop::LostSetReply:
        device.SetFault(CmdSetParameters, lost);
        break;
    case Drop::LostPollReply:
        device.SetFault(CmdGetLiveValues, lost);
        c.probe.PollingTickUsb();
        KV_TRY_VERIFY_WITH_TIMEOUT(device.ReceivedCount(CmdGetLiveValues) > 0, 5000);
        break;
    case Drop::WriteFails:
    case Drop::ReadFails:
        break;
    }
    if (edit == Edit::Pending)
        EditSanctionDelay(run, EditedSeconds);
    if (drop == Drop::WriteFails)
        SimHidBus::Instance().FailWrite(bus);
    if (drop != Drop::LostPollReply)
        c.probe.SavingTickUsb();
    // Before the link's next service tick reads.
    if (drop == Drop::ReadFails)
        SimHidBus::Instance().FailRead(bus);

    KV_TRY_VERIFY_WITH_TIMEOUT(dropped.count() > 0, DropWithin);
    if (said) {
        KV_TRY_COMPARE(Result(run)->text(), Lost);
        QVERIFY(!Result(run)->isHidden());
    }
    QVERIFY(c.Ready());
    QCOMPARE(int(device.parameters.sanctionDelay), held * 16);
    QCOMPARE(Shown(run), Held(device.parameters));
    QVERIFY(c.probe.ParamValid());
    QCOMPARE(RecordBytes(c.probe.Param()), RecordBytes(device.parameters));
    if (!said)
        QVERIFY(Result(run)->text() != Lost);
    QCOMPARE(dropped.count(), 1);
}

void tst_lostedit::tcpLinkAborted_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("edit queued behind an unanswered frame") << true;
    QTest::newRow("nothing edited") << false;
}

// A mkII on the network with the window's own ticks: a clock request that
// gets nothing back holds the link until its 5 s bound aborts the
// connection, and the search finds the device again.
void tst_lostedit::tcpLinkAborted()
{
    QFETCH(bool, edit);
    NetWindow net;
    SimNetDevice& device = net.Add();
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    net.Open();
    QVERIFY(net.Settled(device));
    const WindowFixture& run = *net.run;
    DeviceModel& model = device.Model();
    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    model.SetFault(CmdGetTimeDate, silent);
    KV_TRY_VERIFY_WITH_TIMEOUT(!model.FaultPending(CmdGetTimeDate), Patience);
    model.ClearReceived();

    if (edit)
        EditSanctionDelay(run, EditedSeconds);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin disconnected"), DropWithin);
    QVERIFY(net.log.Contains(QStringLiteral("cTcpClient::HeatBeatTimeOut()")));
    if (edit) {
        KV_TRY_COMPARE(Result(run)->text(), Lost);
        QVERIFY(!Result(run)->isHidden());
    }

    KV_TRY_COMPARE_WITH_TIMEOUT(reached.count(), 2, Patience);
    QVERIFY(net.Settled(device));
    // Nothing of the edit left before the link dropped.
    QCOMPARE(model.ReceivedCount(CmdSetParameters), 0);
    QCOMPARE(int(device.Application()->parameters.sanctionDelay), DeviceSeconds * 16);
    QCOMPARE(Shown(run), Held(device.Application()->parameters));
    if (!edit)
        QVERIFY(Result(run)->text() != Lost);
}

QTEST_MAIN(tst_lostedit)
#include "tst_lostedit.moc"
