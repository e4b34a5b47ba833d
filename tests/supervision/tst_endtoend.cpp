/*
 * Runs the window against simulated USB devices on the links' own timers, so polling and saving
 * ticks come by themselves and every wait allows Patience. Each test builds the window, then the
 * simulated device, and waits for the connection text and a field filled during connect. It then
 * compares the connect commands with tick commands stripped, the filled fields and the records.
 * Later it lets a few SavingInterval or PollingInterval ticks pass, counted with a QSignalSpy, and
 * checks which set commands reached the device.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"
#include "tests/support/LiveLevels.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

constexpr int Patience = 20000; // ms; the links run on their own timers

} // namespace

// The whole road with real timers: a simulated device is plugged in, the
// window connects, reads its records, shows them and the live levels, and
// writes back what was changed and nothing else.
class tst_endtoend : public QObject {
    Q_OBJECT

private slots:
    void secondGenerationApplication();
    void firstGenerationApplication();
    void secondGenerationBootloader();
};

void tst_endtoend::secondGenerationApplication()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2ApplicationModel> device;
    Gen2ApplicationModel& model = device.model;

    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin mkII: connected [USB - Application]"), Patience);
    // The connect commands are compared only after this field, filled during the connect, shows
    // its value.
    KV_TRY_COMPARE_WITH_TIMEOUT(Text(run, "lineEditSerialNumberMic"), QStringLiteral("M24117"), Patience);
    // WithoutTicks leaves out commands added by the running timers, which can arrive at any
    // moment.
    QCOMPARE(WithoutTicks(model), QStringLiteral("20 23 242 241 181 182 180 253 70 50 53"));

    // Its records fill the window.
    QCOMPARE(Text(run, "lineEditSerialNumber"), QStringLiteral("24000042"));
    QCOMPARE(Text(run, "lineEditAppValue"), QStringLiteral("2.03 build at: 14/05/2024"));
    QCOMPARE(Text(run, "lineEditBlValue"), QStringLiteral("2.01 build at: 19/06/2023"));
    QCOMPARE(Text(run, "lineEditIpAddress"), QStringLiteral("192.168.001.050"));
    QCOMPARE(Text(run, "lineEditDnsName"), QStringLiteral("KAVRIN-000042"));
    QCOMPARE(run.Find<QComboBox>("comboBoxResponse_2")->currentIndex(), 3);
    QCOMPARE(run.Find<QSpinBox>("spinBoxLeq_3")->value(), 30);
    // The window's records must equal the device's byte for byte.
    QCOMPARE(RecordBytes(probe.Param()), RecordBytes(model.parameters));
    QCOMPARE(RecordBytes(probe.Info()), RecordBytes(model.information));
    // The clock arrives with the write-back ticks, the levels with the polling ticks.
    KV_TRY_VERIFY_WITH_TIMEOUT(!Text(run, "lineEditTimeValue").isEmpty(), Patience);
    // At least three live records must have arrived and the window must show their levels.
    KV_TRY_VERIFY_WITH_TIMEOUT(model.LiveRecordsSent() >= 3 && ShowsLiveLevels(run, probe), Patience);

    // Ticks go by; nothing that came from the device goes back.
    QSignalSpy ticks(probe.UsbAppGen2(), &cUsbHidLink::SavingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, Patience);
    for (uint8_t set : {CmdSetParameters, CmdSetInforMation, CmdSetEthParameters})
        QCOMPARE(model.ReceivedCount(set), 0);

    // An edit goes out once, and the device's record comes back.
    probe.Param().display[2].thresholdYeRd = 111;
    const QByteArray edited = RecordBytes(probe.Param());
    KV_TRY_COMPARE_WITH_TIMEOUT(RecordBytes(model.parameters), edited, Patience);
    // The flag turns valid again once the device's record has been read back.
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid(), Patience);
    // display[2] is shown in spinBoxYeRd_3.
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QSpinBox>("spinBoxYeRd_3")->value(), 111, Patience);
    ticks.clear();
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, Patience);
    // After three more ticks the edit has gone out exactly once.
    QCOMPARE(model.ReceivedCount(CmdSetParameters), 1);
    const int set = model.ReceivedCommands().indexOf(CmdSetParameters);
    // The write is followed straight away by a parameter read-back.
    QCOMPARE(model.ReceivedCommands().at(set + 1), int(CmdGetParameters));

    device.frontEnd.Unplug();
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(), QStringLiteral("Kavrin disconnected"),
                                Patience);
}

void tst_endtoend::firstGenerationApplication()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen1ApplicationModel> device;
    Gen1ApplicationModel& model = device.model;

    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin: connected [USB - Application]"), Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(Text(run, "lineEditMacAddress"), QStringLiteral("00-1E-C0-12-9A-3F"), Patience);
    QCOMPARE(WithoutTicks(model), QStringLiteral("20 23 242 241 50 53 81 51"));
    // Live mode must be on once the gen-1 connect finishes.
    QVERIFY(model.LiveMode());

    QCOMPARE(Text(run, "lineEditSerialNumber"), QStringLiteral("240017"));
    QCOMPARE(Text(run, "lineEditSerialNumberMic"), QStringLiteral("M24117"));
    QCOMPARE(Text(run, "lineEditAppValue"), QStringLiteral("3.12 build at: 02/10/2023"));
    QCOMPARE(RecordBytes(probe.Param()), RecordBytes(model.parameters));
    QCOMPARE(run.Find<QComboBox>("comboFilter_2")->currentIndex(), 1);

    // It streams by itself: the window never asks.
    KV_TRY_VERIFY_WITH_TIMEOUT(model.LiveRecordsSent() >= 3 && ShowsLiveLevels(run, probe), Patience);
    QSignalSpy ticks(probe.UsbAppGen1(), &cUsbHidLink::SavingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, Patience);
    // Zero live-value requests although live records kept arriving.
    QCOMPARE(model.ReceivedCount(CmdGetLiveValues), 0);
    for (uint8_t set : {CmdSetParameters, CmdSetInforMation, CmdSetEthParameters})
        QCOMPARE(model.ReceivedCount(set), 0);

    // sanctionDelay holds 16 times the spin box value: 672 is shown as 42.
    probe.Param().sanctionDelay = 42 * 16;
    KV_TRY_COMPARE_WITH_TIMEOUT(model.parameters.sanctionDelay, uint16_t(42 * 16), Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QSpinBox>("spinBoxSanctionDelay")->value(), 42, Patience);
    ticks.clear();
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, Patience);
    QCOMPARE(model.ReceivedCount(CmdSetParameters), 1);
}

void tst_endtoend::secondGenerationBootloader()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2BootloaderModel> device;
    Gen2BootloaderModel& model = device.model;

    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin mkII: connected [USB - Bootloader]"), Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(Text(run, "lineEditDnsName"), QStringLiteral("KAVRIN-000042"), Patience);
    QCOMPARE(Text(run, "lineEditSerialNumber"), QStringLiteral("Bootloader"));
    QCOMPARE(Text(run, "lineEditBlValue"), QStringLiteral("2.01 build at: 19/06/2023"));
    QCOMPARE(Text(run, "lineEditAppValue"), QStringLiteral("2.03 build at: 14/05/2024"));

    // A bootloader is neither polled nor written to, however long it stays.
    QSignalSpy ticks(probe.UsbBootGen2(), &cUsbHidLink::PollingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, Patience);
    // Commands() is unfiltered here, so the device received exactly the connect sequence and
    // nothing else.
    QCOMPARE(Commands(model), QStringLiteral("242 241 181 182 180 253 70"));
}

QTEST_MAIN(tst_endtoend)
#include "tst_endtoend.moc"
