/*
 * Drives the main window with device replies and checks what its controls, its stored records and
 * its log show afterwards. Each data function builds rows from the simulated factory records,
 * edits them with a lambda and turns them into bytes with RecordBytes. The matching test function
 * feeds those bytes through MainWindowProbe::Reply and checks three things: widget properties
 * through Is and Unmet, the probe's stored copies, and the lines a LogCapture gathered. Where the
 * log is checked, the LogCapture starts only after setup, so only lines from the replies under
 * test are compared. Parameter rows may carry several records, applied in order, so the effect of
 * a later record on state left by an earlier one can be checked.
 */
#include <cstring>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "graph/QSoundPressureGraph.h"
#include "link/Bcd.h"
#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WidgetExpect.h"
#include "tests/support/WindowFixture.h"

namespace {

using ParamEdit = std::function<void(typeParamData&)>;

// Starts from the simulated factory parameter record and applies only the row's edit, so every row
// differs from the defaults in just the fields it names.
QByteArray Params(const ParamEdit& edit)
{
    typeParamData p = SimRecords::Parameters();
    edit(p);
    return RecordBytes(p);
}

// Same scheme as Params for the network record: factory defaults, the row's edit, then the
// record's bytes.
QByteArray Network(const std::function<void(typeNetconfData&)>& edit)
{
    typeNetconfData n = SimRecords::Network();
    edit(n);
    return RecordBytes(n);
}

// Keeps the log lines that begin with prefix, in their logged order, so a comparison also checks
// the order of the lines.
QStringList Matching(const LogCapture& log, const QString& prefix)
{
    QStringList lines;
    for (const QString& line : log.Lines())
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

// Encodes a time as BCD and returns it as a decimal string, because the time editors' stamp
// properties are compared as text.
QString Stamp(int h, int m, int s)
{
    return QString::number(Bcd::FromTime(h, m, s));
}

enum class Link { None, Gen1, Gen2 };

} // namespace

// Needed so Link can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Link)

// The controls as the device's records leave them: the parameter record
// (every group, in its order), the network record of both generations, the
// clock, the serial numbers and the MAC address, and the time-slot view with
// its minute arithmetic.
class tst_refresh : public QObject {
    Q_OBJECT

private slots:
    void parameters_data();
    void parameters();
    void network_data();
    void network();
    void firstGenerationNetwork();
    void clock();
    void identity_data();
    void identity();
    void correctTimeStamp_data();
    void correctTimeStamp();
};

void tst_refresh::parameters_data()
{
    QTest::addColumn<int>("slot"); // the time slot selected before the record arrives
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("expect");

    // Each edit becomes its own complete record, sent in list order. The slot argument defaults to
    // 0 and is placed first in the row to match the column order.
    const auto row = [](const char* name, std::initializer_list<ParamEdit> edits, const QStringList& expect,
                        int slot = 0) {
        QList<QByteArray> records;
        for (const ParamEdit& e : edits)
            records << Params(e);
        QTest::newRow(name) << slot << records << expect;
    };

    // The expectations map response values to combo indexes by the value an item carries, not by
    // position: 16 gives index 0, 254 gives 2 and 255 gives 3. Displays left at the default filter
    // show index 0.
    row("weightings and responses", {[](typeParamData& p) {
            p.display[0].filter = 2;
            p.display[1].filter = 1;
            p.display[0].response = 16;
            p.display[1].response = 254;
            p.display[2].response = 255;
        }},
        {Is("comboFilter_1", "currentIndex", 2), Is("comboFilter_2", "currentIndex", 1),
         Is("comboFilter_3", "currentIndex", 0), Is("comboBoxResponse_1", "currentIndex", 0),
         Is("comboBoxResponse_2", "currentIndex", 2), Is("comboBoxResponse_3", "currentIndex", 3)});
    // A value that matches no item leaves the combo with no current item (-1). The Leq spin box of
    // that display then stays enabled with the "sec" suffix.
    row("a response no item carries", {[](typeParamData& p) { p.display[0].response = 77; }},
        {Is("comboBoxResponse_1", "currentIndex", -1), Is("spinBoxLeq_1", "enabled", "true"),
         Is("spinBoxLeq_1", "suffix", "sec")});
    // Response 16 disables the Leq controls of its display. Response 255 switches the unit to
    // minutes, so its suffix and its minimum label read "min" while the other displays keep "sec"
    // with a 60sec maximum.
    row("Leq periods", {[](typeParamData& p) {
            p.display[0].response = 16;
            p.display[0].leqTime = 5;
            p.display[1].response = 254;
            p.display[1].leqTime = 45;
            p.display[2].response = 255;
            p.display[2].leqTime = 60;
        }},
        {Is("spinBoxLeq_1", "value", 5), Is("spinBoxLeq_1", "enabled", "false"),
         Is("horizontalSliderLeq_1", "enabled", "false"), Is("spinBoxLeq_1", "suffix", "sec"),
         Is("labelMaxLeq_1", "text", "60sec"), Is("spinBoxLeq_2", "value", 45),
         Is("horizontalSliderLeq_2", "value", 45), Is("spinBoxLeq_2", "enabled", "true"),
         Is("horizontalSliderLeq_2", "enabled", "true"), Is("spinBoxLeq_2", "suffix", "sec"),
         Is("labelMaxLeq_2", "text", "60sec"), Is("labelMinLeq_2", "text", "1sec"), Is("spinBoxLeq_3", "value", 60),
         Is("spinBoxLeq_3", "suffix", "min"), Is("labelMinLeq_3", "text", "1min"),
         Is("spinBoxLeq_3", "enabled", "true")});
    // Each slider's Limit is one step short of the other threshold, so the two cannot cross: the
    // YeRd limit is GrYe + 1 (60 gives 61) and the GrYe limit is YeRd - 1 (85 gives 84). The VU
    // row follows the same rule: 55 and 125 give 56 and 124.
    row("thresholds 60/85 and a VU row", {[](typeParamData& p) {
            p.display[0].thresholdGrYe = 60;
            p.display[0].thresholdYeRd = 85;
            p.vuThresholdGrYe = 55;
            p.vuThresholdYeRd = 125;
        }},
        {Is("horizontalSliderYeRd_1", "value", 85), Is("horizontalSliderYeRd_1", "Limit", 61),
         Is("horizontalSliderGrYe_1", "value", 60), Is("horizontalSliderGrYe_1", "Limit", 84),
         Is("spinBoxYeRd_1", "value", 85), Is("spinBoxGrYe_1", "value", 60), Is("horizontalSliderYeRd_4", "value", 125),
         Is("horizontalSliderYeRd_4", "Limit", 56), Is("horizontalSliderGrYe_4", "value", 55),
         Is("horizontalSliderGrYe_4", "Limit", 124)});
    // The limits move with every record, also where a threshold stays.
    row("thresholds move apart, then together",
        {[](typeParamData& p) {
             // After this first record the limits are 71 and 119. The second record keeps GrYe at
             // 70 but must still pull the GrYe limit down to 74.
             p.display[1].thresholdGrYe = 70;
             p.display[1].thresholdYeRd = 120;
         },
         [](typeParamData& p) {
             p.display[1].thresholdGrYe = 70;
             p.display[1].thresholdYeRd = 75;
         }},
        {Is("horizontalSliderYeRd_2", "value", 75), Is("horizontalSliderYeRd_2", "Limit", 71),
         Is("horizontalSliderGrYe_2", "value", 70), Is("horizontalSliderGrYe_2", "Limit", 74)});
    // A linked VU meter disables all four of its own threshold controls.
    row("linked VU", {[](typeParamData& p) { p.vuLinked = 1; }},
        {Is("checkBoxVuMeterLinked", "checked", "true"), Is("horizontalSliderGrYe_4", "enabled", "false"),
         Is("spinBoxGrYe_4", "enabled", "false"), Is("horizontalSliderYeRd_4", "enabled", "false"),
         Is("spinBoxYeRd_4", "enabled", "false")});
    // The second, unedited record carries the factory link setting, and the expectations show it
    // unchecks the box and enables the controls again.
    row("linked VU, then its own thresholds", {[](typeParamData& p) { p.vuLinked = 1; }, [](typeParamData&) {}},
        {Is("checkBoxVuMeterLinked", "checked", "false"), Is("horizontalSliderGrYe_4", "enabled", "true"),
         Is("spinBoxYeRd_4", "enabled", "true")});
    // The controls show the record's value divided by 16 and truncated, as the sixteen-per-second
    // scaling in the other supervision test implies: 160 gives 10 and 175 gives 10 as well.
    row("sanction 160 and 175", {[](typeParamData& p) {
            p.sanctionTime = 160;
            p.sanctionDelay = 175;
            p.sanctionDisplay = 1;
        }},
        {Is("spinBoxSanctionTime", "value", 10), Is("horizontalSliderSanctionTime", "value", 10),
         Is("spinBoxSanctionDelay", "value", 10), Is("comboBoxSanction", "currentIndex", 1)});
    // The correction is truncated toward zero, so -3.7 shows -3. The next row checks that 3.9
    // gives 3, not 4.
    row("microphone -3.7 and 3.9", {[](typeParamData& p) { p.micCorrection = -3.7f; }},
        {Is("spinBoxMicrophoneCorrection", "value", -3), Is("horizontalSliderMicrophoneCorrection", "value", -3)});
    row("microphone 3.9", {[](typeParamData& p) { p.micCorrection = 3.9f; }},
        {Is("spinBoxMicrophoneCorrection", "value", 3)});
    // All bits set makes the float a NaN, and the controls fall back to 0.
    row("microphone not a number", {[](typeParamData& p) { std::memset(&p.micCorrection, 0xFF, 4); }},
        {Is("spinBoxMicrophoneCorrection", "value", 0)});
    // 255 selects automatic ambient light, and the slider then sits at its top value of 100.
    row("illumination 255", {[](typeParamData& p) { p.displayIllumination = 255; }},
        {Is("checkBoxAutoAmbientLight", "checked", "true"), Is("horizontalSliderDisplayIllumination", "value", 100)});
    // A later ordinary value clears the automatic box and moves both the slider and the spin box
    // to it.
    row("illumination 255, then 40",
        {[](typeParamData& p) { p.displayIllumination = 255; }, [](typeParamData& p) { p.displayIllumination = 40; }},
        {Is("checkBoxAutoAmbientLight", "checked", "false"), Is("horizontalSliderDisplayIllumination", "value", 40),
         Is("spinBoxDisplayIllumination", "value", 40)});
    // The DST combo is inverted relative to the flag: 0 selects index 1 and 1 selects index 0 in
    // the next row.
    row("theatre mode and daylight saving", {[](typeParamData& p) {
            p.theatreMode = 2;
            p.daylightSaving = 0;
        }},
        {Is("comboBoxTheaterMode", "currentIndex", 2), Is("comboBoxDST", "currentIndex", 1)});
    row("daylight saving on", {[](typeParamData& p) { p.daylightSaving = 1; }}, {Is("comboBoxDST", "currentIndex", 0)});
    // Each slider shows its band value minus 12, so 0, 12 and 24 give -12, 0 and 12. EqSlider_N
    // reads eqBand[N - 1].
    row("equaliser", {[](typeParamData& p) {
            p.eqBand[0] = 0;
            p.eqBand[16] = 12;
            p.eqBand[30] = 24;
        }},
        {Is("EqSlider_1", "value", -12), Is("EqSlider_17", "value", 0), Is("EqSlider_31", "value", 12),
         Is("labelEqValue_31", "text", "12")});

    // Monday's slots start at 06:00, 08:30 and 18:00, the other days' at
    // 00:00, 08:30 and 18:00 as in the factory record.
    const auto slotTable = [](typeParamData& p) {
        // The expectations show that spinBoxReduction_N reads slotCorrection[i][j][slot] with N =
        // 3 * j + i + 1, where slot is the selected time slot. For example, [0][0][1] maps to box
        // 1 and [2][6][1] to box 21 when slot 1 is selected, and [1][2][2] maps to box 8 for the
        // last slot.
        p.slotStart[0][0] = Bcd::FromTime(6, 0, 0);
        p.slotCorrection[0][0][1] = -12;
        p.slotCorrection[2][6][1] = -30;
        p.slotCorrection[1][2][2] = -5;
    };
    // The editor shows the selected slot's start. Its range runs from one minute after the
    // previous start (06:00 gives 06:01) to one minute before the next (18:00 gives 17:59).
    row("time slot 1 selected", {slotTable},
        {Is("timeEditor_1", "TimeStamp", Stamp(8, 30, 0)), Is("timeEditor_1", "MinTimeStamp", Stamp(6, 1, 0)),
         Is("timeEditor_1", "MaxTimeStamp", Stamp(17, 59, 0)), Is("spinBoxReduction_1", "value", -12),
         Is("spinBoxReduction_21", "value", -30)},
        1);
    // Slot 0 has no previous start, so its minimum is 00:01, one minute after midnight. Its
    // maximum of 08:29 comes from the next slot's start.
    row("time slot 0 selected", {slotTable},
        {Is("timeEditor_1", "TimeStamp", Stamp(6, 0, 0)), Is("timeEditor_1", "MinTimeStamp", Stamp(0, 1, 0)),
         Is("timeEditor_1", "MaxTimeStamp", Stamp(8, 29, 0))},
        0);
    // No current item counts as the last slot.
    row("no time slot selected", {slotTable},
        {Is("timeEditor_3", "TimeStamp", Stamp(18, 0, 0)), Is("timeEditor_3", "MinTimeStamp", Stamp(8, 31, 0)),
         Is("timeEditor_3", "MaxTimeStamp", Stamp(23, 59, 0)), Is("spinBoxReduction_8", "value", -5)},
        -1);
}

void tst_refresh::parameters()
{
    QFETCH(int, slot);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, expect);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    // As after an application's connect: the groups are usable, so each
    // control's own enabled state shows.
    QVERIFY(run.Call("ControlsSetDisabled", Q_ARG(bool, false)));
    // The slot is chosen before any record arrives, so the refresh has to honour the current
    // selection rather than reset it.
    run.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(slot);
    LogCapture log;

    // Each record must be taken in whole: the valid flag is set, and the shadow copy holds exactly
    // the bytes sent.
    for (const QByteArray& record : records) {
        probe.Reply(CmdGetParameters, record);
        QVERIFY(probe.ParamValid());
        QCOMPARE(RecordBytes(probe.ParamShadow()), record);
    }
    // Unmet lists every expectation that fails, so a single run reports all wrong controls at
    // once.
    const QStringList unmet = Unmet(*run.window, expect);
    QVERIFY2(unmet.isEmpty(), qPrintable(unmet.join(QLatin1String("; "))));
    // One receive line per record, so a record is never processed twice or skipped.
    QCOMPARE(log.Count(QStringLiteral("ProcessMsg-> CmdGetParameters: received size of Kvparam: 360")), records.size());
}

void tst_refresh::network_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expect");
    QTest::addColumn<QStringList>("lines");

    // These last three log lines are shared by the fixed-address row, whose log has no DNS line.
    const QStringList tail = {"ProcessMsg-> CmdGetEthParameters MAC: 00-1E-C0-4A-21-07",
                              "ProcessMsg-> CmdGetEthParameters NAME: KAVRIN-000042",
                              "ProcessMsg-> CmdGetEthParameters PORT: 20108"};
    // Addresses are shown with every octet padded to three digits, while the log keeps the plain
    // form.
    QTest::newRow("fixed addresses")
        << Network([](typeNetconfData&) {})
        << QStringList{Is("checkBoxDHCP", "checked", "false"), Is("lineEditIpAddress", "text", "192.168.001.050"),
                       Is("lineEditGatewayAddress", "text", "192.168.001.001"),
                       Is("lineEditSubnet", "text", "255.255.255.000"),
                       // The DNS server follows the gateway, not the record's own entry.
                       Is("lineEditDNS", "text", "192.168.001.001"), Is("lineEditIpAddress", "enabled", "true"),
                       Is("lineEditGatewayAddress", "enabled", "true"), Is("lineEditSubnet", "enabled", "true"),
                       Is("lineEditDNS", "enabled", "false"), Is("lineEditMacAddress", "text", "00-1E-C0-4A-21-07"),
                       Is("lineEditDnsName", "text", "KAVRIN-000042"), Is("lineEditPort", "text", "20108")}
        << QStringList{"ProcessMsg-> CmdGetEthParameters DHCP: 0", "ProcessMsg-> CmdGetEthParameters IP: 192.168.1.50",
                       "ProcessMsg-> CmdGetEthParameters GW: 192.168.1.1",
                       "ProcessMsg-> CmdGetEthParameters MASK: 255.255.255.0"}
            + tail;
    // Over USB the address shown is the host of the last TCP connection: none.
    QTest::newRow("DHCP") << Network([](typeNetconfData& n) {
        // The log then gains a DNS line, and every address field is disabled.
        n.dhcp = 1;
        n.port = 1500;
    })
                          << QStringList{Is("checkBoxDHCP", "checked", "true"),
                                         Is("lineEditIpAddress", "text", "000.000.000.000"),
                                         Is("lineEditGatewayAddress", "text", "000.000.000.000"),
                                         Is("lineEditSubnet", "text", "255.255.255.255"),
                                         Is("lineEditDNS", "text", "000.000.000.000"),
                                         Is("lineEditIpAddress", "enabled", "false"),
                                         Is("lineEditGatewayAddress", "enabled", "false"),
                                         Is("lineEditSubnet", "enabled", "false"),
                                         Is("lineEditDNS", "enabled", "false"),
                                         Is("lineEditPort", "text", "1500")}
                          << QStringList{"ProcessMsg-> CmdGetEthParameters DHCP: 1",
                                         "ProcessMsg-> CmdGetEthParameters IP: 0.0.0.0",
                                         "ProcessMsg-> CmdGetEthParameters GW: 0.0.0.0",
                                         "ProcessMsg-> CmdGetEthParameters MASK: 255.255.255.255",
                                         "ProcessMsg-> CmdGetEthParameters DNS: 0.0.0.0",
                                         "ProcessMsg-> CmdGetEthParameters MAC: 00-1E-C0-4A-21-07",
                                         "ProcessMsg-> CmdGetEthParameters NAME: KAVRIN-000042",
                                         "ProcessMsg-> CmdGetEthParameters PORT: 1500"};
    QTest::newRow("texts full, with stray NULs and a line break")
        << Network([](typeNetconfData& n) {
               // The stray NUL is dropped rather than ending the text, so the address reads as if
               // it were not there.
               SimRecords::SetText(n.ipAddress, sizeof n.ipAddress, QByteArray("10.1\0.2.3", 9));
               // A field filled to its last byte is still read whole, without running into the
               // next field.
               std::memcpy(n.gateway, "10.100.200.254.1", 16); // all 16 bytes used, no NUL
               // The line break is escaped in the log, so the name cannot start a new log line.
               SimRecords::SetText(n.deviceName, sizeof n.deviceName, QByteArray("KV\nFAKE"));
           })
        << QStringList{Is("lineEditIpAddress", "text", "010.001.002.003")}
        << QStringList{"ProcessMsg-> CmdGetEthParameters DHCP: 0",
                       "ProcessMsg-> CmdGetEthParameters IP: 10.1.2.3",
                       "ProcessMsg-> CmdGetEthParameters GW: 10.100.200.254.1",
                       "ProcessMsg-> CmdGetEthParameters MASK: 255.255.255.0",
                       "ProcessMsg-> CmdGetEthParameters MAC: 00-1E-C0-4A-21-07",
                       "ProcessMsg-> CmdGetEthParameters NAME: KV\\nFAKE",
                       "ProcessMsg-> CmdGetEthParameters PORT: 20108"};
}

void tst_refresh::network()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expect);
    QFETCH(QStringList, lines);

    // A gen-2 link decides how the record is read.
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    const WindowFixture& run = c.run;
    MainWindowProbe& probe = c.probe;
    // Cleared first so that the check after the reply proves this reply set the flag.
    probe.NetconfValid() = false;
    LogCapture log;

    probe.Reply(CmdGetEthParameters, record);

    QVERIFY(probe.NetconfValid());
    // Both the record and its shadow copy must hold the bytes exactly as received.
    QCOMPARE(RecordBytes(probe.Netconf()), record);
    QCOMPARE(RecordBytes(probe.NetconfShadow()), record);
    QCOMPARE(Matching(log, QStringLiteral("ProcessMsg-> CmdGetEthParameters")), lines);
    const QStringList unmet = Unmet(*run.window, expect);
    QVERIFY2(unmet.isEmpty(), qPrintable(unmet.join(QLatin1String("; "))));
}

void tst_refresh::firstGenerationNetwork()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    // Snapshot of the gen-2 network record, so it can be shown unchanged after a first-generation
    // reply.
    const QByteArray before = RecordBytes(probe.Netconf());
    LogCapture log;

    // With no connection made, the reply is read as the first-generation record, and its addresses
    // only reach the line edits.
    probe.ReplyRecord(CmdGetEthParameters, SimRecords::LegacyNetwork());

    QCOMPARE(run.Find<QLineEdit>("lineEditIpAddress")->text(), QStringLiteral("192.168.001.051"));
    QCOMPARE(run.Find<QLineEdit>("lineEditGatewayAddress")->text(), QStringLiteral("192.168.001.001"));
    QCOMPARE(run.Find<QLineEdit>("lineEditSubnet")->text(), QStringLiteral("255.255.255.000"));
    QCOMPARE(run.Find<QLineEdit>("lineEditDNS")->text(), QStringLiteral("192.168.001.001"));
    // Only shown: no log line, no valid flag, the gen-2 record untouched.
    QVERIFY(log.Lines().isEmpty());
    QVERIFY(!probe.NetconfValid());
    QCOMPARE(RecordBytes(probe.Netconf()), before);

    // A reply of this size is rejected, and a single log line reports the length that was
    // received.
    probe.Reply(CmdGetEthParameters, QByteArray(112, '\0'));
    QCOMPARE(log.Lines(), QStringList{"ProcessMsg-> CmdGetEthParameters: invalid length received: 112"});
}

void tst_refresh::clock()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    // The fields run seconds, minutes, hours, day, then a value that appears in neither text, then
    // month and year.
    DeviceDateTime t{5, 7, 9, 3, 1, 2, 2025};
    probe.ReplyRecord(CmdGetTimeDate, t);
    QCOMPARE(run.Find<QLineEdit>("lineEditTimeValue")->text(), QStringLiteral("09:07:05"));
    QCOMPARE(run.Find<QLineEdit>("lineEditDateValue")->text(), QStringLiteral("03-02-2025"));
}

void tst_refresh::identity_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("shown");
    // The 0x77 fill lets the check tell bytes the reply wrote from bytes it left alone.
    QTest::addColumn<QByteArray>("stored"); // DeviceSerial or MicSerial afterwards, each starting as 8 x 0x77
    QTest::addColumn<QString>("line");

    const QByteArray untouched(8, '\x77');
    QTest::newRow("serial of 8 bytes") << Link::Gen2 << 50 << QByteArray("24000042") << "24000042"
                                       << QByteArray("24000042") << "ProcessMsg-> CmdGetSerialNumberKv: 24000042";
    // Only as many bytes as the payload holds are copied, so the last two fill bytes remain.
    QTest::newRow("serial of 6 bytes keeps the last two")
        << Link::Gen1 << 50 << QByteArray("240017") << "240017" << QByteArray("240017\x77\x77")
        << "ProcessMsg-> CmdGetSerialNumberKv: 240017";
    // An application's serial is stored at its size, NULs and all; the text
    // shown and used ends at the first NUL.
    QTest::newRow("serial with a NUL inside")
        << Link::Gen2 << 50 << QByteArray("2400\0\0\0\x01", 8) << "2400" << QByteArray("2400\0\0\0\x01", 8)
        << "ProcessMsg-> CmdGetSerialNumberKv: 2400";
    QTest::newRow("saved six-digit serial of a mkII")
        << Link::Gen2 << 50 << QByteArray("123456\0\0", 8) << "123456" << QByteArray("123456\0\0", 8)
        << "ProcessMsg-> CmdGetSerialNumberKv: 123456";
    QTest::newRow("serial with a line break stays one log line")
        << Link::Gen2 << 50 << QByteArray("2400\r\n42") << "2400\r\n42" << QByteArray("2400\r\n42")
        << "ProcessMsg-> CmdGetSerialNumberKv: 2400\\r\\n42";
    // With no application up, the serial is shown and logged but not stored.
    QTest::newRow("serial with no application up") << Link::None << 50 << QByteArray("12\0\0\0\0\0\0", 8) << "12"
                                                   << untouched << "ProcessMsg-> CmdGetSerialNumberKv: 12";
    // Text longer than a serial number is shown but never stored.
    QTest::newRow("bootloader text") << Link::Gen2 << 50 << QByteArray("Kavrin mkII bootloader\0xyz", 26)
                                     << "Kavrin mkII bootloader" << untouched
                                     << "ProcessMsg-> CmdGetSerialNumberKv: Kavrin mkII bootloader";
    // Rows give raw command numbers. The log lines show that 50 is the device serial, 53 the
    // microphone serial and 51 the MAC address, which is checked in the switch's default branch.
    QTest::newRow("microphone serial") << Link::Gen2 << 53 << QByteArray("M24117") << "M24117"
                                       << QByteArray("M24117\x77\x77") << "ProcessMsg-> CmdGetMicSerialNumber: M24117";
    // An 8-byte microphone serial on a first-generation link is treated as text: it is shown up to
    // its NUL and not stored.
    QTest::newRow("microphone serial of 8 bytes is a text")
        << Link::Gen1 << 53 << QByteArray("M2\0\0\0\0\0\0", 8) << "M2" << untouched
        << "ProcessMsg-> CmdGetMicSerialNumber: M2";
    QTest::newRow("microphone serial with no application up")
        << Link::None << 53 << QByteArray("M24117") << "M24117" << untouched
        << "ProcessMsg-> CmdGetMicSerialNumber: M24117";
    // A NUL ends the MAC text, and whatever follows it is neither shown nor logged.
    QTest::newRow("MAC address up to its NUL")
        << Link::Gen1 << 51 << QByteArray("00-1E-C0-12-9A-3F\0junk", 22) << "00-1E-C0-12-9A-3F" << untouched
        << "ProcessMsg-> CmdGetMacAddress: 00-1E-C0-12-9A-3F";
    QTest::newRow("MAC address without a NUL")
        << Link::Gen1 << 51 << QByteArray("00-1E") << "00-1E" << untouched << "ProcessMsg-> CmdGetMacAddress: 00-1E";
}

void tst_refresh::identity()
{
    QFETCH(Link, link);
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    QFETCH(QString, line);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    UsbBench bench;
    // A link is connected only for rows that need an application up. The test waits up to 15 s for
    // the info record, then drains the device's pending requests.
    if (link != Link::None) {
        const Usb usb = link == Link::Gen1 ? Usb::Gen1 : Usb::Gen2;
        bench.Plug(usb);
        KV_TRY_VERIFY_WITH_TIMEOUT(probe.InfoValid(), 15000);
        QVERIFY(bench.Drain(probe, usb));
    }
    // The MAC rows also point at DeviceSerial, so they check that the serial stays untouched.
    uint8_t* serial = cmd == CmdGetMicSerialNumber ? probe.MicSerial() : probe.DeviceSerial();
    // Fill the target with the sentinel only now, after the connect sequence, because that
    // sequence may already have written a serial.
    std::memset(serial, 0x77, 8);
    LogCapture log;

    probe.Reply(uint8_t(cmd), payload);

    QCOMPARE(QByteArray(reinterpret_cast<const char*>(serial), 8), stored);
    QVERIFY(log.Contains(line));
    switch (cmd) {
    case CmdGetSerialNumberKv:
        // The first log line reports the payload size, before the text line that the rows expect.
        QCOMPARE(log.Lines().first(), QStringLiteral("ProcessMsg-> CmdGetSerialNumberKv size: %1").arg(payload.size()));
        QCOMPARE(run.Find<QLineEdit>("lineEditSerialNumber")->text(), shown);
        // The whole number, eight characters for a mkII; the field holds no
        // more than a serial number has (a bootloader's name is cut there).
        QCOMPARE(run.Find<QLineEdit>("lineEditSetSerialNumber")->text(), shown.left(8));
        QCOMPARE(run.Find<QSoundPressureGraph>("customPlot")->serialNumber, shown);
        break;
    case CmdGetMicSerialNumber:
        QCOMPARE(run.Find<QLineEdit>("lineEditSerialNumberMic")->text(), shown);
        // The editable microphone field takes at most six characters of the shown text.
        QCOMPARE(run.Find<QLineEdit>("lineEditSetSerialNumberMic")->text(), shown.left(6));
        break;
    default:
        QCOMPARE(run.Find<QLineEdit>("lineEditMacAddress")->text(), shown);
        break;
    }
}

void tst_refresh::correctTimeStamp_data()
{
    QTest::addColumn<uint>("time");
    QTest::addColumn<int>("correction");
    QTest::addColumn<uint>("result");

    // The minute arithmetic itself is the session views' (tests/session); the
    // slot hands on to it.
    QTest::newRow("00:00:00 - 1 wraps back") << Bcd::FromTime(0, 0, 0) << -1 << Bcd::FromTime(23, 59, 0);
    // Bits outside the BCD time fields are passed through unchanged, while the minute in the time
    // fields is corrected.
    QTest::newRow("bit 7 and the top byte pass")
        << (0xA5000080u | Bcd::FromTime(8, 0, 0)) << 1 << (0xA5000080u | Bcd::FromTime(8, 1, 0));
}

void tst_refresh::correctTimeStamp()
{
    QFETCH(uint, time);
    QFETCH(int, correction);
    QFETCH(uint, result);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    // The result is compared as uint32_t so that the high bits of the second row are compared
    // exactly.
    QCOMPARE(probe.CorrectTimeStamp(time, correction), uint32_t(result));
}

QTEST_MAIN(tst_refresh)
#include "tst_refresh.moc"
