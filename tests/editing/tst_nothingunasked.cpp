/*
 * Drives the real main window against a simulated USB device and checks that showing, clicking
 * through and wheeling over controls sends no set command unless the user edits. The five
 * parameter slots share one body: each data row gives a setter that changes one field of the
 * factory parameter record, the values to walk and the controls to pass over. For every value the
 * record is refreshed in, the controls are clicked and left, and the working record must still
 * match the incoming bytes. A saving tick follows each value, the sends are drained every sixteen
 * values, and at the end the simulated device must have counted no set-parameters or
 * set-information command. The network walk repeats these steps on the network record, and the
 * other tests cover serial fields, wheel turns with and without focus, and a refused gateway
 * address.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QWheelEvent>
#include <QtTest>

#include "link/Bcd.h"
#include "sim/SimRecords.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WidgetDriver.h"
#include "widgets/TimeSlotTimeEdit.h"

namespace {

using ParamSet = std::function<void(typeParamData&, int)>;
using NetSet = std::function<void(typeNetconfData&, int)>;
using FieldRead = std::function<int(const typeParamData&)>;

// Returns from, from + step and so on up to the last value not above to; the list is empty when
// from is above to, and step must be positive for the loop to end. Range(401, 65535, 251) gives
// 260 values, 401 to 65410, so it does not reach 65535.
QList<int> Range(int from, int to, int step = 1)
{
    QList<int> values;
    for (int v = from; v <= to; v += step)
        values << v;
    return values;
}

// Every word a 16-bit field can hold would take long; the ends, the steps
// around each control's range and a spread over the rest.
QList<int> Wide16()
{
    // Gives the 401 words 0 to 400, 260 stepped words up to 65410 and four appended ones, 665 in
    // all. 5760 is 360 × 16, the word a 360 s sanction-time commit stores in the parameter-edit
    // tests, and 65535 is the top that the stepped range misses.
    QList<int> values = Range(0, 400) + Range(401, 65535, 251);
    values << 5759 << 5760 << 5761 << 65535;
    return values;
}

// Start words: every seventh minute of the day, the seconds, the limits'
// neighbours, words that are no time, and device bits outside the digits.
QList<int> StartWords()
{
    QList<int> values;
    // Steps of seven minutes give 206 times from 00:00 to 23:55; minute 455, for example, becomes
    // Bcd::FromTime(7, 35, 0) through minute / 60 and minute % 60.
    for (int minute = 0; minute < 24 * 60; minute += 7)
        values << int(Bcd::FromTime(minute / 60, minute % 60, 0));
    // These words come after the stepped ones, so some, such as midnight, appear twice. Words with
    // the top bit set become negative ints here, and the time-slot setters turn them back with
    // uint32_t, which gives the same bits again.
    for (const uint32_t w :
         {Bcd::FromTime(0, 0, 0), Bcd::FromTime(0, 0, 30), Bcd::FromTime(0, 1, 0), Bcd::FromTime(8, 29, 0),
          Bcd::FromTime(8, 29, 59), Bcd::FromTime(8, 30, 0), Bcd::FromTime(8, 31, 0), Bcd::FromTime(17, 59, 0),
          Bcd::FromTime(18, 0, 0), Bcd::FromTime(23, 59, 0), Bcd::FromTime(23, 59, 59), 0x240000u, 0x006000u, 0x000060u,
          0x00FFFFu, 0x80000080u | Bcd::FromTime(12, 0, 0), 0x7FFFFFFFu})
        values << int(w);
    return values;
}

// The microphone row walks the indices 0 to 14 of this array rather than the floats, since every
// row's values are ints. The list holds ±12 and their neighbours, fractions, far-out values, NaN
// and both infinities.
const float MicValues[] = {-30.0f,
                           -12.5f,
                           -12.0f,
                           -11.9f,
                           -3.7f,
                           -0.5f,
                           0.0f,
                           0.4f,
                           3.9f,
                           12.0f,
                           12.1f,
                           99.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};

// Presses and releases the mouse where it changes nothing (a slider's handle,
// a spin box's or time editor's text), then moves the focus on: what a user
// does who clicks into a control and tabs away.
void ClickAndLeave(QWidget* widget)
{
    ShowPagesOf(widget);
    if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // Pressing and releasing on the handle's own centre does not move a QSlider, so its value
        // stays as the refresh set it.
        const QPoint handle = WidgetDriver::HandleCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        // QAbstractSpinBox also matches QTimeEdit. The click goes to the inner line edit, which
        // then gets its own focus-out before the widget gets one below.
        QLineEdit* text = spin->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        WidgetDriver::SendFocusOut(text);
    } else if (qobject_cast<QLineEdit*>(widget) != nullptr) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    // Check and combo boxes only get and lose the focus: a click on one is a change.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // The focus-in with the tab reason, followed by a focus-out, goes to every kind of widget,
    // including the sliders and spin boxes handled above. Each control thus sees the focus arrive
    // and leave as it would after a tab.
    QApplication::sendEvent(widget, &in);
    WidgetDriver::SendFocusOut(widget);
}

void Wheel(QWidget* widget, int notches)
{
    // Builds a wheel event at the widget's centre with an angle delta of 120 per notch, the usual
    // unit for one wheel step. A positive count turns away from the user and a negative one
    // towards. The pixel delta stays empty. The event goes straight to the widget whatever holds
    // the focus, so the test sees what the control does with a turn it gets without focus.
    const QPoint at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// What the control shows, in the units of the record's field.
int Shown(QWidget* widget)
{
    // Combo boxes report their index, the time editor its timeStamp() word, and other controls
    // their "value" property. The wheel test compares these with its field readers: a sanction
    // spin box showing 2, for example, matches a stored word of 32 divided by 16.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    if (auto* time = qobject_cast<TimeSlotTimeEdit*>(widget))
        return int(time->timeStamp());
    return widget->property("value").toInt();
}

} // namespace

// Registering the three std::function aliases lets QTest data columns hold them and lets QFETCH
// return them.
Q_DECLARE_METATYPE(ParamSet)
Q_DECLARE_METATYPE(NetSet)
Q_DECLARE_METATYPE(FieldRead)

// The window writes only what the user edits: every value a field of the
// device's records can hold is refreshed into the real window, passed through
// with clicks and the focus, and ticked, and the device gets no set command.
// Every way of changing a value stores it, and a refused address goes back to
// the one held.
class tst_nothingunasked : public QObject {
    Q_OBJECT

private slots:
    // One function per page (the configuration page in two), so that they run
    // side by side: each walks every value its fields can hold.
    void refreshedDisplayRowsAreNeverWritten_data();
    // Each of the five parameter slots runs the shared body. QFETCH inside it reads the current
    // row of whichever slot is running, so every matching _data function must declare its columns
    // through ParameterColumns.
    void refreshedDisplayRowsAreNeverWritten() { RefreshedParametersAreNeverWritten(); }
    void refreshedVuMicrophoneAndIlluminationAreNeverWritten_data();
    void refreshedVuMicrophoneAndIlluminationAreNeverWritten() { RefreshedParametersAreNeverWritten(); }
    void refreshedTimeSlotsAreNeverWritten_data();
    void refreshedTimeSlotsAreNeverWritten() { RefreshedParametersAreNeverWritten(); }
    void refreshedSanctionIsNeverWritten_data();
    void refreshedSanctionIsNeverWritten() { RefreshedParametersAreNeverWritten(); }
    void refreshedEqualiserIsNeverWritten_data();
    void refreshedEqualiserIsNeverWritten() { RefreshedParametersAreNeverWritten(); }
    void refreshedNetworkIsNeverWritten_data();
    void refreshedNetworkIsNeverWritten();
    void serialFieldsLeftUnchangedWriteNothing();
    void wheelTurnIsStoredOnlyWithFocus_data();
    void wheelTurnIsStoredOnlyWithFocus();
    void refusedAddressShowsTheHeldOne();

private:
    // This shared body fetches the slot, set, values and controls columns of the current row.
    void RefreshedParametersAreNeverWritten();
};

namespace {

// The columns are declared in the order in which Row streams its values: slot, setter, value list,
// control names.
void ParameterColumns()
{
    QTest::addColumn<int>("slot"); // the time slot the page shows
    QTest::addColumn<ParamSet>("set");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("controls");
}

// slot defaults to 0, the first entry of the time-slot selection; only the time-slot rows pass
// another one.
void Row(const char* name, ParamSet set, const QList<int>& values, const QStringList& controls, int slot = 0)
{
    QTest::newRow(name) << slot << set << values << controls;
}

// All 256 values of an unsigned 8-bit field; every uint8_t row walks this list.
const QList<int> Bytes = Range(0, 255);

} // namespace

void tst_nothingunasked::refreshedDisplayRowsAreNeverWritten_data()
{
    ParameterColumns();
    // k runs from 0 to 2 in the record and n from 1 to 3 in the control names. Each field lists
    // the controls it feeds: the response also reaches the Leq spin box and slider, and a
    // threshold reaches both threshold pairs of its row, since each one bounds the other.
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        Row(qPrintable("filter " + n), [k](typeParamData& p, int v) { p.display[k].filter = uint8_t(v); }, Bytes,
            {"comboFilter_" + n});
        Row(qPrintable("response " + n), [k](typeParamData& p, int v) { p.display[k].response = uint8_t(v); }, Bytes,
            {"comboBoxResponse_" + n, "spinBoxLeq_" + n, "horizontalSliderLeq_" + n});
        Row(qPrintable("Leq period " + n), [k](typeParamData& p, int v) { p.display[k].leqTime = uint8_t(v); }, Bytes,
            {"spinBoxLeq_" + n, "horizontalSliderLeq_" + n});
        Row(qPrintable("green/yellow " + n), [k](typeParamData& p, int v) { p.display[k].thresholdGrYe = uint8_t(v); },
            Bytes, {"horizontalSliderGrYe_" + n, "spinBoxGrYe_" + n, "horizontalSliderYeRd_" + n, "spinBoxYeRd_" + n});
        Row(qPrintable("yellow/red " + n), [k](typeParamData& p, int v) { p.display[k].thresholdYeRd = uint8_t(v); },
            Bytes, {"horizontalSliderGrYe_" + n, "spinBoxGrYe_" + n, "horizontalSliderYeRd_" + n, "spinBoxYeRd_" + n});
    }
    // Both thresholds of a row at once, also crossed over.
    Row("thresholds crossed",
        [](typeParamData& p, int v) {
            // For v = 0 the pair is 0 and 255, and for v = 200 it is 200 and 55. From v = 128 on,
            // the green/yellow threshold lies above the yellow/red one.
            p.display[0].thresholdGrYe = uint8_t(v);
            p.display[0].thresholdYeRd = uint8_t(255 - v);
        },
        Bytes, {"horizontalSliderGrYe_1", "spinBoxGrYe_1", "horizontalSliderYeRd_1", "spinBoxYeRd_1"});
}

void tst_nothingunasked::refreshedVuMicrophoneAndIlluminationAreNeverWritten_data()
{
    ParameterColumns();
    // The VU bar's controls carry index 4 in their names, and the linked check box is passed over
    // for each of the three VU fields.
    const QStringList vu = {"horizontalSliderGrYe_4", "spinBoxGrYe_4", "horizontalSliderYeRd_4", "spinBoxYeRd_4",
                            "checkBoxVuMeterLinked"};
    Row(
        "VU green/yellow", [](typeParamData& p, int v) { p.vuThresholdGrYe = uint8_t(v); }, Bytes, vu);
    Row(
        "VU yellow/red", [](typeParamData& p, int v) { p.vuThresholdYeRd = uint8_t(v); }, Bytes, vu);
    Row(
        "VU linked", [](typeParamData& p, int v) { p.vuLinked = uint8_t(v); }, Bytes, vu);
    // Brightness is a 16-bit field, so it walks Wide16. It also passes over the automatic-light
    // check box, which in the edit tests stores 255 and disables the slider.
    Row("brightness", [](typeParamData& p, int v) { p.displayIllumination = uint16_t(v); }, Wide16(),
        {"horizontalSliderDisplayIllumination", "spinBoxDisplayIllumination", "checkBoxAutoAmbientLight"});
    // The setter reads MicValues[v], so the values are the indices 0 to 14, counted from the
    // array's size.
    Row("microphone correction", [](typeParamData& p, int v) { p.micCorrection = MicValues[v]; },
        Range(0, int(sizeof MicValues / sizeof MicValues[0]) - 1),
        {"horizontalSliderMicrophoneCorrection", "spinBoxMicrophoneCorrection"});
    Row("theatre mode", [](typeParamData& p, int v) { p.theatreMode = uint8_t(v); }, Bytes, {"comboBoxTheaterMode"});
}

void tst_nothingunasked::refreshedTimeSlotsAreNeverWritten_data()
{
    ParameterColumns();
    Row("daylight saving", [](typeParamData& p, int v) { p.daylightSaving = uint8_t(v); }, Bytes, {"comboBoxDST"});
    // For each selected slot the rows change that slot's Monday start and the next slot's start
    // (slot 2 wraps to 0), both shown through timeEditor_1. They also walk all 256 signed byte
    // values of the Sunday correction of display 3, shown through spinBoxReduction_21.
    for (int slot = 0; slot < 3; ++slot) {
        const QString n = QString::number(slot + 1);
        Row(
            qPrintable("Monday's start, slot " + n),
            [slot](typeParamData& p, int v) { p.slotStart[0][slot] = uint32_t(v); }, StartWords(), {"timeEditor_1"},
            slot);
        Row(
            qPrintable("Monday's next start, slot " + n),
            [slot](typeParamData& p, int v) { p.slotStart[0][(slot + 1) % 3] = uint32_t(v); }, StartWords(),
            {"timeEditor_1"}, slot);
        Row(
            qPrintable("Sunday's correction, display 3, slot " + n),
            [slot](typeParamData& p, int v) { p.slotCorrection[2][6][slot] = int8_t(v); }, Range(-128, 127),
            {"spinBoxReduction_21"}, slot);
    }
}

void tst_nothingunasked::refreshedSanctionIsNeverWritten_data()
{
    ParameterColumns();
    // The sanction words are 16-bit, so they walk Wide16. The sanction-display row also passes
    // over the time spin box and the delay slider, which the sanction choice enables or disables.
    Row("sanction time", [](typeParamData& p, int v) { p.sanctionTime = uint16_t(v); }, Wide16(),
        {"horizontalSliderSanctionTime", "spinBoxSanctionTime"});
    Row("sanction delay", [](typeParamData& p, int v) { p.sanctionDelay = uint16_t(v); }, Wide16(),
        {"horizontalSliderSanctionDelay", "spinBoxSanctionDelay"});
    Row("sanction display", [](typeParamData& p, int v) { p.sanctionDisplay = uint8_t(v); }, Bytes,
        {"comboBoxSanction", "spinBoxSanctionTime", "horizontalSliderSanctionDelay"});
}

void tst_nothingunasked::refreshedEqualiserIsNeverWritten_data()
{
    ParameterColumns();
    // Only the first and the last of the 31 bands are walked.
    Row("equaliser band 1", [](typeParamData& p, int v) { p.eqBand[0] = uint8_t(v); }, Bytes, {"EqSlider_1"});
    Row("equaliser band 31", [](typeParamData& p, int v) { p.eqBand[30] = uint8_t(v); }, Bytes, {"EqSlider_31"});
}

void tst_nothingunasked::RefreshedParametersAreNeverWritten()
{
    QFETCH(int, slot);
    QFETCH(ParamSet, set);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, controls);

    // Each row builds its own connected window and simulated device, so no row sees another row's
    // traffic.
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(WidgetDriver::ShowActive(c.run.window.get()));
    // The slot is selected before any refresh, so the time-slot editors show the slot whose words
    // the row changes.
    c.run.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(slot);
    // Forgets what the device received while connecting, so the counts at the end only see
    // commands sent during the walk.
    c.device->model.ClearReceived();

    int ticked = 0;
    for (const int value : values) {
        // Each value starts from the factory record, so only one field differs: for "filter 2"
        // with value 7, only display[1].filter becomes 7.
        typeParamData p = SimRecords::Parameters();
        set(p, value);
        const QByteArray record = RecordBytes(p);
        // Each value arrives after the factory record, as from a device
        // connected next: the controls change from what that one showed.
        c.probe.ReplyRecord(CmdGetParameters, SimRecords::Parameters());
        c.probe.ReplyRecord(CmdGetParameters, p);
        // The refresh must take the incoming bytes unchanged into the working record, and the
        // message names the value that failed.
        QVERIFY2(RecordBytes(c.probe.Param()) == record, qPrintable(QStringLiteral("refresh with %1").arg(value)));
        for (const QString& name : controls)
            ClickAndLeave(c.run.Find<QWidget>(qPrintable(name)));
        QVERIFY2(RecordBytes(c.probe.Param()) == record, qPrintable(QStringLiteral("pass over %1").arg(value)));
        // One saving tick per value gives the window a chance to send a set command for anything
        // it took as changed.
        c.probe.SavingTickUsb();
        // Drained now and then, so that ticks never fill the send ring.
        if (++ticked % 16 == 0)
            QVERIFY(Drain(c.probe, *c.device));
    }
    QVERIFY(Drain(c.probe, *c.device));
    // Both set commands are counted, so neither the parameter record nor the information record
    // may have been written for any of the values.
    QCOMPARE(c.device->model.ReceivedCount(CmdSetParameters), 0);
    QCOMPARE(c.device->model.ReceivedCount(CmdSetInforMation), 0);
}

void tst_nothingunasked::refreshedNetworkIsNeverWritten_data()
{
    QTest::addColumn<NetSet>("set");
    QTest::addColumn<QList<int>>("values");

    // Each row holds a setter on the network record and the ints it is called with.
    QTest::newRow("DHCP") << NetSet([](typeNetconfData& n, int v) { n.dhcp = uint8_t(v); }) << Range(0, 255);
    QTest::newRow("port") << NetSet([](typeNetconfData& n, int v) { n.port = uint16_t(v); }) << Wide16();
    // Twelve texts for the address fields: empty, too few and too many groups, leading zeros,
    // groups above 255, an empty group, letters, and ordinary addresses. The last one takes 16
    // bytes of a 16-character literal, so it fills the field with no closing zero.
    const QList<QByteArray> texts = {"",        "1.2.3",     "1.2.3.4.5",       "01.002.3.004",
                                     "0.0.0.0", "300.1.1.1", "999.999.999.999", "1..2.3",
                                     "a.b.c.d", "10.0.0.1",  "192.168.100.200", QByteArray("192.168.100.2001", 16)};
    // Builds a setter for the 16-byte text at offset: it zeroes those 16 bytes, then copies the
    // chosen text without its terminator. An empty text leaves all zeros, a shorter one is padded
    // with zeros, and the row's values are indices into texts.
    const auto field = [texts](size_t offset) {
        return NetSet([offset, texts](typeNetconfData& n, int v) {
            char* at = reinterpret_cast<char*>(&n) + offset;
            std::memset(at, 0, 16);
            std::memcpy(at, texts[v].constData(), size_t(texts[v].size()));
        });
    };
    QTest::newRow("address") << field(offsetof(typeNetconfData, ipAddress)) << Range(0, int(texts.size()) - 1);
    QTest::newRow("gateway") << field(offsetof(typeNetconfData, gateway)) << Range(0, int(texts.size()) - 1);
    QTest::newRow("mask") << field(offsetof(typeNetconfData, subnetMask)) << Range(0, int(texts.size()) - 1);
    QTest::newRow("DNS") << field(offsetof(typeNetconfData, dns)) << Range(0, int(texts.size()) - 1);
}

void tst_nothingunasked::refreshedNetworkIsNeverWritten()
{
    QFETCH(NetSet, set);
    QFETCH(QList<int>, values);

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(WidgetDriver::ShowActive(c.run.window.get()));
    c.device->model.ClearReceived();
    // All five network controls are passed over in every row, whichever field the row changes.
    const QStringList controls = {"checkBoxDHCP", "lineEditIpAddress", "lineEditGatewayAddress", "lineEditSubnet",
                                  "lineEditDNS"};
    int ticked = 0;
    for (const int value : values) {
        typeNetconfData n = SimRecords::Network();
        set(n, value);
        const QByteArray record = RecordBytes(n);
        // As in the parameter walk, the factory network record arrives first, so each value is a
        // change from what the controls showed.
        c.probe.ReplyRecord(CmdGetEthParameters, SimRecords::Network());
        c.probe.ReplyRecord(CmdGetEthParameters, n);
        QVERIFY2(RecordBytes(c.probe.Netconf()) == record, qPrintable(QStringLiteral("refresh with %1").arg(value)));
        for (const QString& name : controls)
            ClickAndLeave(c.run.Find<QWidget>(qPrintable(name)));
        QVERIFY2(RecordBytes(c.probe.Netconf()) == record, qPrintable(QStringLiteral("pass over %1").arg(value)));
        c.probe.SavingTickUsb();
        if (++ticked % 16 == 0)
            QVERIFY(Drain(c.probe, *c.device));
    }
    QVERIFY(Drain(c.probe, *c.device));
    QCOMPARE(c.device->model.ReceivedCount(CmdSetEthParameters), 0);
}

// Leaving a serial field whose text nobody changed neither stores the number
// nor re-dates the information record.
void tst_nothingunasked::serialFieldsLeftUnchangedWriteNothing()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(WidgetDriver::ShowActive(c.run.window.get()));
    // Snapshots the information record and both 8-byte serial numbers before the fields are
    // touched.
    const QByteArray info = RecordBytes(c.probe.Info());
    const QByteArray serial(reinterpret_cast<const char*>(c.probe.DeviceSerial()), 8);
    const QByteArray mic(reinterpret_cast<const char*>(c.probe.MicSerial()), 8);
    for (const char* name : {"lineEditSetSerialNumber", "lineEditSetSerialNumberMic"}) {
        auto* edit = c.run.Find<QLineEdit>(name);
        ShowPagesOf(edit);
        edit->setFocus();
        // The fields get the focus and a click, then the click-and-leave pass; no text is ever
        // typed.
        QTest::mouseClick(edit, Qt::LeftButton);
        ClickAndLeave(edit);
        // Emitting editingFinished by hand runs whatever is connected to it, even if the focus
        // changes above did not emit it.
        QVERIFY(QMetaObject::invokeMethod(edit, "editingFinished"));
    }
    QCOMPARE(RecordBytes(c.probe.Info()), info);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.probe.DeviceSerial()), 8), serial);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.probe.MicSerial()), 8), mic);
    // The tick's report must equal the one the wheel test gets when nothing has been edited.
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

void tst_nothingunasked::wheelTurnIsStoredOnlyWithFocus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("notches");
    QTest::addColumn<FieldRead>("field");

    // Each row names a control, a signed number of notches and a reader that turns the record into
    // the control's shown units. Sanction words are divided by 16, and an equaliser byte has 12
    // taken off, so a stored 12 reads as 0.
    QTest::newRow("Leq slider") << "horizontalSliderLeq_2" << 2
                                << FieldRead([](const typeParamData& p) { return int(p.display[1].leqTime); });
    QTest::newRow("Leq spin box") << "spinBoxLeq_3" << -3
                                  << FieldRead([](const typeParamData& p) { return int(p.display[2].leqTime); });
    QTest::newRow("green/yellow slider") << "horizontalSliderGrYe_1" << -2 << FieldRead([](const typeParamData& p) {
        return int(p.display[0].thresholdGrYe);
    });
    QTest::newRow("yellow/red spin box") << "spinBoxYeRd_2" << 1 << FieldRead([](const typeParamData& p) {
        return int(p.display[1].thresholdYeRd);
    });
    QTest::newRow("microphone slider") << "horizontalSliderMicrophoneCorrection" << 1
                                       << FieldRead([](const typeParamData& p) { return int(p.micCorrection); });
    QTest::newRow("brightness slider") << "horizontalSliderDisplayIllumination" << -1
                                       << FieldRead([](const typeParamData& p) { return int(p.displayIllumination); });
    QTest::newRow("sanction time spin box")
        << "spinBoxSanctionTime" << 2 << FieldRead([](const typeParamData& p) { return int(p.sanctionTime / 16); });
    QTest::newRow("sanction delay slider")
        << "horizontalSliderSanctionDelay" << 2
        << FieldRead([](const typeParamData& p) { return int(p.sanctionDelay / 16); });
    QTest::newRow("equaliser band 5") << "EqSlider_5" << 1
                                      << FieldRead([](const typeParamData& p) { return int(p.eqBand[4]) - 12; });
    QTest::newRow("time-slot correction")
        << "spinBoxReduction_4" << -2
        << FieldRead([](const typeParamData& p) { return int(p.slotCorrection[0][1][0]); });
    // One notch towards the user is the next item.
    QTest::newRow("filter combo box") << "comboFilter_1" << -1
                                      << FieldRead([](const typeParamData& p) { return int(p.display[0].filter); });
    QTest::newRow("theatre mode combo box")
        << "comboBoxTheaterMode" << -1 << FieldRead([](const typeParamData& p) { return int(p.theatreMode); });
    // The time editor's row reads the first start word of day 1, which Shown compares with
    // timeStamp().
    QTest::newRow("time-slot start") << "timeEditor_2" << 1
                                     << FieldRead([](const typeParamData& p) { return int(p.slotStart[1][0]); });
}

// Without the keyboard focus, a turn of the wheel is the page's: the control
// and the record keep their values and the tick sends nothing. With the
// focus, the turn changes the control; what it shows is what the record
// then holds, and the tick sends it once.
void tst_nothingunasked::wheelTurnIsStoredOnlyWithFocus()
{
    QFETCH(QString, control);
    QFETCH(int, notches);
    QFETCH(FieldRead, field);

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(WidgetDriver::ShowActive(c.run.window.get()));
    auto* widget = c.run.Find<QWidget>(qPrintable(control));
    ShowPagesOf(widget);
    // The control must start without the focus, or the first turn would already be the focused
    // case.
    QVERIFY(!widget->hasFocus());
    const int before = field(c.probe.Param());
    // The control must already show what the record holds, so any later difference can only come
    // from a turn.
    QCOMPARE(Shown(widget), before);
    const QByteArray record = RecordBytes(c.probe.Param());

    Wheel(widget, notches);
    QCOMPARE(Shown(widget), before);
    QVERIFY(!widget->hasFocus());
    QCOMPARE(RecordBytes(c.probe.Param()), record);
    QCOMPARE(c.Tick(), QStringLiteral("30"));

    widget->setFocus();
    KV_TRY_VERIFY(widget->hasFocus());
    // The focus put the cursor on the hours, which do not step.
    if (auto* time = qobject_cast<QTimeEdit*>(widget))
        time->setCurrentSection(QDateTimeEdit::MinuteSection);
    Wheel(widget, notches);
    const int shown = Shown(widget);
    // The focused turn must move the control, and the record must then hold the same value in the
    // reader's units.
    QVERIFY(shown != before);
    QCOMPARE(field(c.probe.Param()), shown);
    // This tick's report differs from the idle one, and the simulated device's own parameter
    // record then carries the shown value, so the tick delivered it.
    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(field(c.device->model.parameters), shown);
    // Leaving the control commits what was sent already.
    WidgetDriver::SendFocusOut(widget);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// An address with a group above 255 is refused; the field shows the address
// the record holds again, and leaving it once more sends nothing.
void tst_nothingunasked::refusedAddressShowsTheHeldOne()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(WidgetDriver::ShowActive(c.run.window.get()));
    auto* edit = c.run.Find<QLineEdit>("lineEditGatewayAddress");
    ShowPagesOf(edit);
    // Keeps the text the field shows for the record's gateway before the invalid one is set.
    const QString held = edit->text();
    // The first group is 300, above 255.
    edit->setText(QStringLiteral("300.168.001.001"));
    WidgetDriver::SendFocusOut(edit);
    QCOMPARE(edit->text(), held);
    // The working network record must still match its shadow, so the refused text changed neither
    // of them.
    QCOMPARE(RecordBytes(c.probe.Netconf()), RecordBytes(c.probe.NetconfShadow()));
    ClickAndLeave(edit);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

QTEST_MAIN(tst_nothingunasked)
#include "tst_nothingunasked.moc"
