#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

#include "firmware/FirmwareInfoBlock.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LiveLevels.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

const QString Gen1Text = QStringLiteral("Kavrin: connected [USB - Application]");
const QString Gen2Text = QStringLiteral("Kavrin mkII: connected [USB - Application]");
const QString NotTaken = QStringLiteral("ProcessMsg-> cmd 80 from a link other than the connected device's, not taken");

// The device the window does not talk to reports a fault in every live
// record, so a record of it taken in shows at once.
constexpr int ForeignError = 5;

void EditSanctionDelay(const WindowFixture& run, int seconds)
{
    EditBench::Commit(run.Find<QWidget>("spinBoxSanctionDelay"), seconds);
}

// The commands a device got from message `from` on.
QString Since(const DeviceModel& model, int from)
{
    return Commands(model, from);
}

QString FirmwareText(const FirmwareInfoBlock& block)
{
    return FormatFirmwareInfo(reinterpret_cast<const uint8_t*>(&block), unsigned(sizeof block));
}

// Live records keep coming from `streaming` for a while (the window's own
// device, or the one beside it): none the window showed all that time was
// the other device's, and the live page shows the last one.
bool ShowsOnlyItsOwnLevels(const WindowFixture& run, MainWindowProbe& probe, const ApplicationModel& streaming)
{
    const auto ownShown = [&] { return probe.Live().errorFlag == 0 && ShowsLiveLevels(run, probe); };
    if (!EventWait::For(ownShown, 15000))
        return false;
    const int until = streaming.LiveRecordsSent() + 8;
    bool foreign = false;
    const bool streamed = EventWait::For(
        [&] {
            foreign = foreign || probe.Live().errorFlag != 0;
            return streaming.LiveRecordsSent() >= until;
        },
        15000);
    return streamed && !foreign && EventWait::For(ownShown, 5000);
}

} // namespace

// Two devices at once, with the window's own ticks running: the window names
// one of them, and that one alone gets the connect sequence, the polls and
// the user's edits; the serial number, firmware and live page are its own.
class tst_onedevice : public QObject {
    Q_OBJECT

private slots:
    void bothGenerationsOnUsb_data();
    void bothGenerationsOnUsb();
    void mkIIOnTcpBesideUsb_data();
    void mkIIOnTcpBesideUsb();
    void recordOfTheDeviceLeftIsNotTaken();
};

void tst_onedevice::bothGenerationsOnUsb_data()
{
    QTest::addColumn<bool>("mkIIFirst");
    QTest::newRow("mkII plugged in first") << true;
    QTest::newRow("first generation plugged in first") << false;
}

// The connection kind ranks the first generation's application above the
// second's, so the window talks to the first generation.
void tst_onedevice::bothGenerationsOnUsb()
{
    QFETCH(bool, mkIIFirst);
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen1ApplicationModel> gen1(false);
    SimUsbDevice<Gen2ApplicationModel> gen2(false);
    gen1.model.SetLivePeriod(40);
    gen2.model.liveError = ForeignError;
    auto* text = run.Find<QLabel>("labelConnectText");

    if (mkIIFirst) {
        gen2.frontEnd.Plug();
        QVERIFY(Gen2Settled(probe, gen2.model));
        QCOMPARE(text->text(), Gen2Text);
    }
    const int gen1From = gen1.model.Received().size();
    gen1.frontEnd.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(
        gen1.model.ReceivedCount(CmdGetMacAddress) > 0 && probe.ParamValid() && probe.InfoValid(), 15000);
    if (!mkIIFirst) {
        gen2.frontEnd.Plug();
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 2, 15000);
        KV_TRY_VERIFY_WITH_TIMEOUT(gen1.model.ReceivedCount(CmdGetMacAddress) > 1 && probe.ParamValid(), 15000);
    }
    QCOMPARE(text->text(), Gen1Text);
    const int gen2From = gen2.model.Received().size();

    EditSanctionDelay(run, 90);
    KV_TRY_COMPARE_WITH_TIMEOUT(int(gen1.model.parameters.sanctionDelay), 90 * 16, 15000);
    QVERIFY(ShowsOnlyItsOwnLevels(run, probe, gen1.model));

    QCOMPARE(Since(gen2.model, gen2From), QString());
    QCOMPARE(int(gen2.model.parameters.sanctionDelay), 10 * 16);
    QVERIFY(WithoutTicks(gen1.model, gen1From).startsWith(QStringLiteral("20 23 242 241 50 53 81 51")));
    QCOMPARE(gen1.model.ReceivedCount(CmdGetLiveValues), 0);
    QCOMPARE(Text(run, "lineEditSerialNumber"), QStringLiteral("240017"));
    QCOMPARE(Text(run, "lineEditAppValue"), FirmwareText(gen1.model.applicationInfo));
    QCOMPARE(text->text(), Gen1Text);
}

void tst_onedevice::mkIIOnTcpBesideUsb_data()
{
    QTest::addColumn<int>("usbGeneration");
    QTest::newRow("mkII on USB") << 2;
    // It streams its live records by itself once it was connected.
    QTest::newRow("first generation on USB, streaming") << 1;
}

// TCP ranks above every USB link: once the search has found a mkII, the
// window talks to it alone, and a device on USB is no longer heard.
void tst_onedevice::mkIIOnTcpBesideUsb()
{
    QFETCH(int, usbGeneration);
    NetWindow net;
    net.Open();
    MainWindowProbe& probe = *net.probe;
    const WindowFixture& run = *net.run;
    SimUsbDevice<Gen1ApplicationModel> gen1(false);
    SimUsbDevice<Gen2ApplicationModel> gen2(false);
    ApplicationModel& usb = usbGeneration == 1 ? static_cast<ApplicationModel&>(gen1.model) : gen2.model;
    usb.liveError = ForeignError;
    gen1.model.SetLivePeriod(40);
    if (usbGeneration == 1) {
        gen1.frontEnd.Plug();
        KV_TRY_VERIFY_WITH_TIMEOUT(gen1.model.ReceivedCount(CmdGetMacAddress) > 0 && probe.ParamValid(), Patience);
        KV_TRY_VERIFY_WITH_TIMEOUT(gen1.model.LiveMode(), Patience);
    } else {
        gen2.frontEnd.Plug();
        QVERIFY(Gen2Settled(probe, gen2.model));
    }
    QCOMPARE(net.ConnectText(), usbGeneration == 1 ? Gen1Text : Gen2Text);

    SimNetDevice& device = net.Add();
    QVERIFY(net.Settled(device));
    const int usbFrom = usb.Received().size();

    EditSanctionDelay(run, 90);
    KV_TRY_COMPARE_WITH_TIMEOUT(int(device.Application()->parameters.sanctionDelay), 90 * 16, Patience);
    QVERIFY(ShowsOnlyItsOwnLevels(run, probe, usbGeneration == 1 ? usb : *device.Application()));
    if (usbGeneration == 1)
        QVERIFY(net.log.Count(NotTaken) > 0);

    QCOMPARE(Since(usb, usbFrom), QString());
    QCOMPARE(int(usb.parameters.sanctionDelay), 10 * 16);
    QCOMPARE(net.ConnectText(), NetWindow::ApplicationText(device));
    QCOMPARE(Text(run, "lineEditSerialNumber"), QString::fromLatin1(device.Id().serial));
    QCOMPARE(Text(run, "lineEditAppValue"), FirmwareText(device.Application()->applicationInfo));
}

// The mkII's parameter record is on its way when a first generation is
// plugged in beside it and the window switches to that one; when the record
// comes, just after the switch, it is not taken: the records and controls
// are the first generation's.
void tst_onedevice::recordOfTheDeviceLeftIsNotTaken()
{
    LogCapture log;
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen1ApplicationModel> gen1(false);
    SimUsbDevice<Gen2ApplicationModel> gen2(false);
    gen2.model.parameters.sanctionDelay = 33 * 16;
    SimFault late;
    late.delayMs = 6000; // well past the first generation's rescan and connect
    late.times = 1;
    gen2.model.SetFault(CmdGetParameters, late);
    auto* text = run.Find<QLabel>("labelConnectText");

    gen2.frontEnd.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(gen2.model.ReceivedCount(CmdGetParameters) > 0, 15000);
    QCOMPARE(text->text(), Gen2Text);
    gen1.frontEnd.Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(text->text(), Gen1Text, 15000);
    const QString recordNotTaken =
        QStringLiteral("ProcessMsg-> cmd 20 from a link other than the connected device's, not taken");
    QCOMPARE(log.Count(recordNotTaken), 0);

    KV_TRY_COMPARE_WITH_TIMEOUT(log.Count(recordNotTaken), 1, 15000);
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid(), 15000);
    QCOMPARE(RecordBytes(probe.Param()), RecordBytes(gen1.model.parameters));
    QCOMPARE(RecordBytes(probe.ParamShadow()), RecordBytes(gen1.model.parameters));
    QCOMPARE(run.Find<QSpinBox>("spinBoxSanctionDelay")->value(), 10);
    QCOMPARE(text->text(), Gen1Text);
}

QTEST_MAIN(tst_onedevice)
#include "tst_onedevice.moc"
