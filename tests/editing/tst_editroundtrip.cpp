/*
 * Drives the main window against a simulated second-generation USB device and checks that edits
 * reach the device's records through the window's own write-back. The slider test finds the
 * parameter write, and the read that follows it, in the device's list of received messages, then
 * checks the timing, the written bytes and both window copies of the record. The data-driven test
 * commits one control per row, by value, by typed text or by focus-out, optionally presses a
 * button, and then polls the row's check function on the device model. Check functions travel as
 * plain function pointers, registered as a metatype so a QTest data column can hold them.
 */
#include <cstring>

#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "link/Bcd.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/SimUsbDevice.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/cTcpLineEdit.h"

namespace {

using Check = bool (*)(const Gen2ApplicationModel&);

// Compares the whole 16-byte field with the text padded with zero bytes, so stale bytes after the
// text fail the check; the text must be at most 16 characters long.
bool Text(const char (&field)[16], const char* text)
{
    char expected[16] = {};
    std::memcpy(expected, text, std::strlen(text));
    return std::memcmp(field, expected, 16) == 0;
}

// Index of the first message from `from` on with this command, -1 if none.
int IndexOf(const DeviceModel& model, uint8_t cmd, int from)
{
    // Searching from a start index lets a caller skip messages already there, such as those of the
    // connect sequence.
    const QVector<SimMessage>& all = model.Received();
    for (int i = from; i < all.size(); ++i)
        if (all[i].cmd == cmd)
            return i;
    return -1;
}

} // namespace

// Registration lets a QTest column hold a Check and QFETCH read it back.
Q_DECLARE_METATYPE(Check)

// Edits reach a simulated second-generation device on USB through the
// window's own write-back: a slider release is written and read back within
// about a second, and an edit on every page ends up in the device's records.
class tst_editroundtrip : public QObject {
    Q_OBJECT

private slots:
    void sliderReleaseIsWrittenAndReadBack();
    void editOnEveryPage_data();
    void editOnEveryPage();
};

void tst_editroundtrip::sliderReleaseIsWrittenAndReadBack()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2ApplicationModel> device;
    QVERIFY(Gen2Settled(probe, device.model));
    QVERIFY(WidgetDriver::ShowActive(run.window.get()));
    auto* slider = run.Find<ThresholdSlider>("horizontalSliderGrYe_1");
    ShowPagesOf(slider);
    QCOMPARE(slider->value(), 85);
    // Messages received before the drag are skipped by every later search, so the connect
    // sequence's own reads and writes cannot satisfy the test.
    const int from = device.model.Received().size();

    // The drag passes through three positions before release; only the value at release matters
    // for the write.
    WidgetDriver::Drag(slider, {83, 81, 80});
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    // Where a pixel lands depends on the slider's width; what counts is that
    // the value let go of is the one written.
    const int released = slider->value();
    QVERIFY2(released >= 75 && released <= 82, qPrintable(QString::number(released)));
    // The window's working record takes the released value at once, before any write-back.
    QCOMPARE(int(probe.Param().display[0].thresholdGrYe), released);

    int write = -1;
    int reread = -1;
    // The assignments keep both indices for the checks below, and the read is searched from the
    // write's index on, so only a read that follows the write counts.
    KV_TRY_VERIFY_WITH_TIMEOUT((write = IndexOf(device.model, CmdSetParameters, from)) >= 0
                                   && (reread = IndexOf(device.model, CmdGetParameters, write)) >= 0,
                               1500);
    // The timer started at release, so this bounds the whole write-and-read cycle, not just the
    // wait.
    QVERIFY2(sinceRelease.elapsed() <= 1500, qPrintable(QString::number(sinceRelease.elapsed())));

    // The expected record is the simulated default with only this one threshold changed, so any
    // other byte altered by the write fails the comparison.
    typeParamData expected = SimRecords::Parameters();
    expected.display[0].thresholdGrYe = uint8_t(released);
    // The payload is checked as the device received it, as well as in the record it stored.
    QCOMPARE(device.model.Received()[write].payload, RecordBytes(expected));
    QCOMPARE(RecordBytes(device.model.parameters), RecordBytes(expected));

    // The re-read brings the device's record back into both copies, so
    // nothing more is written.
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid(), 5000);
    QCOMPARE(RecordBytes(probe.Param()), RecordBytes(expected));
    QCOMPARE(RecordBytes(probe.ParamShadow()), RecordBytes(expected));
    // The slider keeps the released value after the re-read, since the device holds the same
    // value.
    QCOMPARE(slider->value(), released);
    QCOMPARE(device.model.ReceivedCount(CmdSetParameters), 1);
}

void tst_editroundtrip::editOnEveryPage_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("timeSlot");   // selected first; -1 leaves the selection
    QTest::addColumn<int>("value");      // for the widgets EditBench::Commit knows
    QTest::addColumn<QString>("text");   // typed into a line edit instead, then left
    QTest::addColumn<QString>("button"); // pressed afterwards, if any
    QTest::addColumn<Check>("check");

    // The widget suffix counts from 1 and the record's display array from 0: filter 2 lands in
    // display[1].
    QTest::newRow("displays: filter 2") << "comboFilter_2" << -1 << 2 << ""
                                        << "" << Check([](const Gen2ApplicationModel& m) {
                                               return m.parameters.display[1].filter == 2;
                                           });
    QTest::newRow("displays: yellow/red 3")
        << "spinBoxYeRd_3" << -1 << 121 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.display[2].thresholdYeRd == 121; });
    // Check boxes get Qt::Checked as their value through EditBench::Commit.
    QTest::newRow("displays: VU linked") << "checkBoxVuMeterLinked" << -1 << int(Qt::Checked) << ""
                                         << "" << Check([](const Gen2ApplicationModel& m) {
                                                return m.parameters.vuLinked == 1;
                                            });
    QTest::newRow("displays: microphone -12")
        << "spinBoxMicrophoneCorrection" << -1 << -12 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.micCorrection == -12.0f; });
    QTest::newRow("displays: automatic brightness")
        << "checkBoxAutoAmbientLight" << -1 << int(Qt::Checked) << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.displayIllumination == 255; });
    // Time editor 3 writes to first index 2 of slotStart, and the selected slot 1 to the second
    // index.
    QTest::newRow("time slots: 07:30 in slot 1 on Wednesday")
        << "timeEditor_3" << 1 << 730 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.slotStart[2][1] == 0x073000; });
    QTest::newRow("time slots: correction")
        << "spinBoxReduction_8" << 1 << -10 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.slotCorrection[1][2][1] == -10; });
    QTest::newRow("time slots: daylight saving off")
        << "comboBoxDST" << -1 << 0 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.daylightSaving == 0; });
    // The record holds sixteen times the spin box value: 90 × 16 = 1440.
    QTest::newRow("circuit breaker: delay 90 s")
        << "spinBoxSanctionDelay" << -1 << 90 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.sanctionDelay == 1440; });
    QTest::newRow("circuit breaker: display 3")
        << "comboBoxSanction" << -1 << 2 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.sanctionDisplay == 2; });
    QTest::newRow("circuit breaker: theatre mode")
        << "comboBoxTheaterMode" << -1 << 1 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.theatreMode == 1; });
    QTest::newRow("calibration: equaliser band 31")
        << "EqSlider_31" << -1 << -12 << ""
        << "" << Check([](const Gen2ApplicationModel& m) { return m.parameters.eqBand[30] == 0; });
    // A saved device serial is stored in eight bytes padded with zeros and also re-dates the
    // information record with today's date in Bcd form.
    QTest::newRow("calibration: serial number")
        << "lineEditSetSerialNumber" << -1 << 0 << "123456"
        << "pushButtonSaveSerialNumber" << Check([](const Gen2ApplicationModel& m) {
               return m.deviceSerial == QByteArray("123456\0\0", 8)
                   && m.information.serialDate == Bcd::FromDate(QDate::currentDate());
           });
    QTest::newRow("calibration: microphone serial number")
        << "lineEditSetSerialNumberMic" << -1 << 0 << "M777"
        << "pushButtonSaveSerialNumberMic"
        << Check([](const Gen2ApplicationModel& m) { return m.micSerial == QByteArray("M777\0\0", 6); });
    // The address field shows three digits per group; the record keeps the address with leading
    // zeros dropped.
    QTest::newRow("system: IP address") << "lineEditIpAddress" << -1 << 0 << "010.077.000.009"
                                        << "" << Check([](const Gen2ApplicationModel& m) {
                                               return Text(m.network.ipAddress, "10.77.0.9");
                                           });
    // The gateway is also copied into the DNS field.
    QTest::newRow("system: gateway") << "lineEditGatewayAddress" << -1 << 0 << "010.077.000.001"
                                     << "" << Check([](const Gen2ApplicationModel& m) {
                                            return Text(m.network.gateway, "10.77.0.1")
                                                && Text(m.network.dns, "10.77.0.1");
                                        });
    QTest::newRow("system: subnet") << "lineEditSubnet" << -1 << 0 << "255.000.000.000"
                                    << "" << Check([](const Gen2ApplicationModel& m) {
                                           return Text(m.network.subnetMask, "255.0.0.0");
                                       });
    QTest::newRow("system: DHCP") << "checkBoxDHCP" << -1 << int(Qt::Checked) << ""
                                  << "" << Check([](const Gen2ApplicationModel& m) { return m.network.dhcp == 1; });
}

void tst_editroundtrip::editOnEveryPage()
{
    QFETCH(QString, control);
    QFETCH(int, timeSlot);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(Check, check);

    WindowFixture run({"-cal"});
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2ApplicationModel> device;
    QVERIFY(Gen2Settled(probe, device.model));
    // Each row must change something: if the device already satisfied the check, the row would
    // prove nothing.
    QVERIFY(!check(device.model));

    // The control's name picks its page, which ShowPagesOf makes visible so input reaches it.
    auto* widget = run.Find<QWidget>(control.toLatin1().constData());
    ShowPagesOf(widget);
    // The slot is chosen before the edit so the committed value lands in that slot.
    if (timeSlot >= 0)
        run.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(timeSlot);
    // Address fields are tried first: they take their text directly and commit when focus leaves,
    // not on Return.
    if (auto* address = qobject_cast<cTcpLineEdit*>(widget)) {
        address->setText(text);
        WidgetDriver::SendFocusOut(address);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        EditBench::Commit(widget, value);
    }
    // The button comes after the edit, as a user saves a serial number once it is typed.
    if (!button.isEmpty())
        QTest::mouseClick(run.Find<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);

    // Five seconds gives the window's write-back time to send the record and the device time to
    // store it.
    KV_TRY_VERIFY_WITH_TIMEOUT(check(device.model), 5000);
}

QTEST_MAIN(tst_editroundtrip)
#include "tst_editroundtrip.moc"
