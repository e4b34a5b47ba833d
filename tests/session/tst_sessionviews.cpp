/*
 * Drives the link layer's view builders, edit commits, BCD time arithmetic and write-back planner
 * through table-driven Qt tests. Each row starts from the simulator's parameter, information or
 * network record, changes a few fields through a lambda, then checks what the view shows, what a
 * commit stores and whether it reports a change, or which commands a tick plans. The lambdas
 * travel through QTest data columns as std::function values, so their types are declared as
 * metatypes. Every slot builds its own copies of the records, so rows share no state and can run
 * in any order.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <QtTest>

#include "link/Bcd.h"
#include "link/NetworkView.h"
#include "link/ParameterEdit.h"
#include "link/ParameterView.h"
#include "link/WriteBackPlan.h"
#include "sim/SimRecords.h"

namespace {

using ParamEdit = std::function<void(typeParamData&)>;
using ViewCheck = std::function<bool(const ParameterView&)>;
using Commit = std::function<bool(typeParamData&)>;
using FieldRead = std::function<int(const typeParamData&)>;

// Returns a copy of the simulator's parameter record with the row's edit applied, so every row
// starts from the same base and differs only in the fields it names.
typeParamData Params(const ParamEdit& edit)
{
    typeParamData p = SimRecords::Parameters();
    edit(p);
    return p;
}

} // namespace

// QTest::addColumn and QFETCH can carry a type only once it is declared as a metatype; without
// these the std::function columns would not compile.
Q_DECLARE_METATYPE(ParamEdit)
Q_DECLARE_METATYPE(ViewCheck)
Q_DECLARE_METATYPE(Commit)
Q_DECLARE_METATYPE(FieldRead)

// What the parameter and network controls show for a record, how a commit
// goes into the working record, and which commands a write-back tick plans.
class tst_sessionviews : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row with
    // that row's values fetched.
    void parameterView_data();
    void parameterView();
    void commit_data();
    void commit();
    void sanctionText_data();
    void sanctionText();
    void timeSlotLimits();
    void shiftMinutes_data();
    void shiftMinutes();
    void networkView();
    void addressEdit_data();
    void addressEdit();
    void writeBackPlan_data();
    void writeBackPlan();
};

void tst_sessionviews::parameterView_data()
{
    QTest::addColumn<ParamEdit>("edit");
    QTest::addColumn<ViewCheck>("check");

    // Keeps each row to a name, an edit and a predicate over the whole view, so one row can check
    // several controls at once.
    const auto row = [](const char* name, ParamEdit edit, ViewCheck check) { QTest::newRow(name) << edit << check; };
    row(
        "weightings and responses",
        [](typeParamData& p) {
            // Filter 2 shows as index 2, response 254 as index 2 and 255 as index 3; only 255
            // makes the Leq period read in minutes, and 254 still leaves the period control
            // enabled.
            p.display[0].filter = 2;
            p.display[1].response = 254;
            p.display[2].response = 255;
        },
        [](const ParameterView& v) {
            return v.filterIndex[0] == 2 && v.responseIndex[1] == 2 && v.responseIndex[2] == 3 && !v.leq[1].minutes
                && v.leq[2].minutes && v.leq[1].enabled;
        });
    row(
        "values no item carries",
        [](typeParamData& p) {
            // None of these device values has a combo item, so each shows as index -1, no
            // selection; the Leq period stays enabled for a response with no item.
            p.display[0].filter = 3;
            p.display[0].response = 77;
            p.theatreMode = 3;
            p.daylightSaving = 2;
            p.sanctionDisplay = 4;
        },
        [](const ParameterView& v) {
            return v.filterIndex[0] == -1 && v.responseIndex[0] == -1 && v.leq[0].enabled && v.theatreIndex == -1
                && v.daylightIndex == -1 && v.sanctionIndex == -1;
        });
    row(
        "slow response has no period", [](typeParamData& p) { p.display[0].response = 16; },
        [](const ParameterView& v) { return !v.leq[0].enabled && !v.leq[0].minutes; });
    row(
        "periods outside the range",
        [](typeParamData& p) {
            // Periods outside the control's range show at its ends: 0 as 1, 200 as 60.
            p.display[0].leqTime = 0;
            p.display[1].leqTime = 200;
        },
        [](const ParameterView& v) { return v.leq[0].value == 1 && v.leq[1].value == 60; });
    row(
        "thresholds 60/85",
        [](typeParamData& p) {
            // Each slider is bounded by its partner one step inward: with 60 and 85, the
            // yellow/red slider can go down to 61 and the green/yellow slider up to 84.
            p.display[0].thresholdGrYe = 60;
            p.display[0].thresholdYeRd = 85;
        },
        [](const ParameterView& v) {
            const ThresholdRowView& t = v.thresholds[0];
            return t.yeRd == 85 && t.yeRdLimit == 61 && t.grYe == 60 && t.grYeLimit == 84;
        });
    row(
        "limits modulo 256",
        [](typeParamData& p) {
            // The one-step bound is taken on a byte: 255 plus one wraps to 0 for the yellow/red
            // limit, and 0 minus one wraps to 255 for the green/yellow limit; row 3 reads the VU
            // thresholds.
            p.vuThresholdGrYe = 255;
            p.vuThresholdYeRd = 0;
        },
        [](const ParameterView& v) { return v.thresholds[3].yeRdLimit == 0 && v.thresholds[3].grYeLimit == 255; });
    row(
        "VU linked by any value but 0", [](typeParamData& p) { p.vuLinked = 2; },
        [](const ParameterView& v) { return v.vuLinked && !v.vuThresholdsEnabled; });
    row(
        "sanction 175 and 16000",
        [](typeParamData& p) {
            // Device values and shown values differ in scale: here 175 shows as 10 and 16000 as
            // 360, and the commit rows store 1440 for a shown delay of 90.
            p.sanctionTime = 175;
            p.sanctionDelay = 16000;
        },
        [](const ParameterView& v) { return v.sanctionTime == 10 && v.sanctionDelay == 360; });
    row(
        "microphone -3.7", [](typeParamData& p) { p.micCorrection = -3.7f; },
        [](const ParameterView& v) { return v.microphone == -3; });
    row(
        "microphone not a number", [](typeParamData& p) { p.micCorrection = std::numeric_limits<float>::quiet_NaN(); },
        [](const ParameterView& v) { return v.microphone == 0; });
    row(
        "microphone beyond the range", [](typeParamData& p) { p.micCorrection = 40.0f; },
        [](const ParameterView& v) { return v.microphone == 12; });
    row(
        "brightness 150 is automatic", [](typeParamData& p) { p.displayIllumination = 150; },
        [](const ParameterView& v) { return v.automaticIllumination && v.illumination == 100; });
    row(
        "brightness 100 is not", [](typeParamData& p) { p.displayIllumination = 100; },
        [](const ParameterView& v) { return !v.automaticIllumination && v.illumination == 100; });
    row(
        "brightness 3", [](typeParamData& p) { p.displayIllumination = 3; },
        [](const ParameterView& v) { return !v.automaticIllumination && v.illumination == 10; });
    row(
        "equaliser",
        [](typeParamData& p) {
            // Raw 0 shows as -12, 12 as 0, and 200 is held at 12; the commit row storing 0 for a
            // shown -12 matches the same offset.
            p.eqBand[0] = 0;
            p.eqBand[16] = 12;
            p.eqBand[30] = 200;
        },
        [](const ParameterView& v) { return v.eq[0] == -12 && v.eq[16] == 0 && v.eq[30] == 12; });
}

void tst_sessionviews::parameterView()
{
    QFETCH(ParamEdit, edit);
    QFETCH(ViewCheck, check);
    // A failing predicate reports only false, so a row that checks several terms does not say
    // which one failed.
    QVERIFY(check(MakeParameterView(Params(edit))));
}

void tst_sessionviews::commit_data()
{
    // Columns: the device record's edit, the commit to run, whether it must report a change, a
    // reader for the touched field, and the value that field must hold afterwards.
    QTest::addColumn<ParamEdit>("device");
    QTest::addColumn<Commit>("commit");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<FieldRead>("field");
    QTest::addColumn<int>("stored");

    // Rows with this edit commit onto the simulator record as it stands.
    const auto none = [](typeParamData&) {};
    const auto row = [](const char* name, ParamEdit device, Commit commit, bool changes, FieldRead field, int stored) {
        QTest::newRow(name) << device << commit << changes << field << stored;
    };
    const FieldRead leq2 = [](const typeParamData& p) { return int(p.display[1].leqTime); };
    row(
        "Leq period", none, [](typeParamData& p) { return ParameterEdit::Leq(p, 1, 40); }, true, leq2, 40);
    // The device holds 0 but the control shows 1; committing the shown 1 must keep 0 and report no
    // change, so a refresh followed by a commit writes nothing back.
    row(
        "the period shown for 0", [](typeParamData& p) { p.display[1].leqTime = 0; },
        [](typeParamData& p) { return ParameterEdit::Leq(p, 1, 1); }, false, leq2, 0);
    const FieldRead green1 = [](const typeParamData& p) { return int(p.display[0].thresholdGrYe); };
    row(
        "green/yellow", none, [](typeParamData& p) { return ParameterEdit::GrYe(p, 0, 84); }, true, green1, 84);
    // A stored 200 shows as 110 at the top of the slider, and committing 110 keeps 200.
    row(
        "green/yellow shown for 200", [](typeParamData& p) { p.display[0].thresholdGrYe = 200; },
        [](typeParamData& p) { return ParameterEdit::GrYe(p, 0, 110); }, false, green1, 200);
    // A stored 99 is shown bounded by its partner as 94, and committing that 94 keeps 99.
    row(
        "green/yellow shown bounded", [](typeParamData& p) { p.display[0].thresholdGrYe = 99; },
        [](typeParamData& p) { return ParameterEdit::GrYe(p, 0, 94); }, false, green1, 99);
    const FieldRead vu = [](const typeParamData& p) { return int(p.vuLinked); };
    // Ticking from 0 stores 1; a stored 2 already counts as linked, so ticking keeps 2, while
    // unticking stores 0.
    row(
        "VU linked from 0", none, [](typeParamData& p) { return ParameterEdit::VuLinked(p, true); }, true, vu, 1);
    row(
        "VU linked as 2 stays", [](typeParamData& p) { p.vuLinked = 2; },
        [](typeParamData& p) { return ParameterEdit::VuLinked(p, true); }, false, vu, 2);
    row(
        "VU unlinked from 2", [](typeParamData& p) { p.vuLinked = 2; },
        [](typeParamData& p) { return ParameterEdit::VuLinked(p, false); }, true, vu, 0);
    const FieldRead light = [](const typeParamData& p) { return int(p.displayIllumination); };
    // Ticking automatic stores 255 whatever brightness is passed; a stored 150 already counts as
    // automatic and is kept, and unticking stores the slider's 40.
    row(
        "automatic ticked", none, [](typeParamData& p) { return ParameterEdit::AutomaticIllumination(p, true, 80); },
        true, light, 255);
    row(
        "automatic as 150 stays", [](typeParamData& p) { p.displayIllumination = 150; },
        [](typeParamData& p) { return ParameterEdit::AutomaticIllumination(p, true, 100); }, false, light, 150);
    row(
        "automatic unticked", [](typeParamData& p) { p.displayIllumination = 150; },
        [](typeParamData& p) { return ParameterEdit::AutomaticIllumination(p, false, 40); }, true, light, 40);
    row(
        "brightness shown for 150", [](typeParamData& p) { p.displayIllumination = 150; },
        [](typeParamData& p) { return ParameterEdit::Illumination(p, 100); }, false, light, 150);
    const FieldRead delay = [](const typeParamData& p) { return int(p.sanctionDelay); };
    row(
        "sanction delay 90 s", none, [](typeParamData& p) { return ParameterEdit::SanctionDelay(p, 90); }, true, delay,
        1440);
    row(
        "sanction delay shown for 175", [](typeParamData& p) { p.sanctionDelay = 175; },
        [](typeParamData& p) { return ParameterEdit::SanctionDelay(p, 10); }, false, delay, 175);
    // Reads the float in tenths, rounded, so -3.7f compares as exactly -37.
    const FieldRead mic = [](const typeParamData& p) { return int(std::lround(p.micCorrection * 10)); };
    row(
        "microphone -12", none, [](typeParamData& p) { return ParameterEdit::Microphone(p, -12); }, true, mic, -120);
    row(
        "microphone shown for -3.7", [](typeParamData& p) { p.micCorrection = -3.7f; },
        [](typeParamData& p) { return ParameterEdit::Microphone(p, -3); }, false, mic, -37);
    const FieldRead band31 = [](const typeParamData& p) { return int(p.eqBand[30]); };
    row(
        "equaliser -12", none, [](typeParamData& p) { return ParameterEdit::Equaliser(p, 30, -12); }, true, band31, 0);
    // Band index 31 lies past the bands, so the commit reports no change and band 30 keeps the
    // simulator's own value.
    row(
        "equaliser band outside", none, [](typeParamData& p) { return ParameterEdit::Equaliser(p, 31, 1); }, false,
        band31, int(SimRecords::Parameters().eqBand[30]));
    const FieldRead response1 = [](const typeParamData& p) { return int(p.display[0].response); };
    row(
        "response Leq minutes", none, [](typeParamData& p) { return ParameterEdit::Response(p, 0, 3); }, true,
        response1, 255);
    // Index -1, no selection, stores nothing, and the response keeps the simulator's 10.
    row(
        "response without item", none, [](typeParamData& p) { return ParameterEdit::Response(p, 0, -1); }, false,
        response1, 10);
    const FieldRead dst = [](const typeParamData& p) { return int(p.daylightSaving); };
    row(
        "daylight saving off", none, [](typeParamData& p) { return ParameterEdit::Daylight(p, 1); }, true, dst, 0);
    // The slotStart indexes follow SlotStart's day and slot arguments, so [2][1] is day 2, slot 1.
    const FieldRead start = [](const typeParamData& p) { return int(p.slotStart[2][1]); };
    row(
        "start of slot 2 on Wednesday", none,
        [](typeParamData& p) { return ParameterEdit::SlotStart(p, 2, 1, Bcd::FromTime(7, 30, 0)); }, true, start,
        int(Bcd::FromTime(7, 30, 0)));
    // Day 7 is past the days, so nothing is stored and the field keeps the simulator's 08:30:00.
    row(
        "start of day 8", none,
        [](typeParamData& p) { return ParameterEdit::SlotStart(p, 7, 1, Bcd::FromTime(7, 30, 0)); }, false, start,
        int(Bcd::FromTime(8, 30, 0)));
    // The slotCorrection indexes follow SlotCorrection's display, day and slot arguments.
    const FieldRead correction = [](const typeParamData& p) { return int(p.slotCorrection[1][2][1]); };
    row(
        "correction -10", none, [](typeParamData& p) { return ParameterEdit::SlotCorrection(p, 1, 2, 1, -10); }, true,
        correction, -10);
    row(
        "correction shown for -50", [](typeParamData& p) { p.slotCorrection[1][2][1] = -50; },
        [](typeParamData& p) { return ParameterEdit::SlotCorrection(p, 1, 2, 1, -30); }, false, correction, -50);
}

void tst_sessionviews::commit()
{
    QFETCH(ParamEdit, device);
    QFETCH(Commit, commit);
    QFETCH(bool, changes);
    QFETCH(FieldRead, field);
    QFETCH(int, stored);

    typeParamData p = Params(device);
    // Kept to check that the record differs from its copy exactly when the commit reports a
    // change, so the returned flag always matches what happened.
    const typeParamData before = p;
    QCOMPARE(commit(p), changes);
    QCOMPARE(field(p), stored);
    QCOMPARE(!SameRecord(p, before), changes);
}

void tst_sessionviews::sanctionText_data()
{
    // Columns: the record edit, the sanction combo index, whether the text is rewritten, whether
    // it shows as not applicable, the expected text, and whether the controls stay enabled.
    QTest::addColumn<ParamEdit>("edit");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("textChanges");
    QTest::addColumn<bool>("notApplicable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    // Index 1 takes its text from display 2: filter 0 reads as dBA, response 255 with period 15 as
    // Leq in minutes, and the level is that display's yellow/red threshold.
    QTest::newRow("display 2, Leq minutes") << ParamEdit([](typeParamData& p) {
        p.display[1].filter = 0;
        p.display[1].response = 255;
        p.display[1].leqTime = 15;
        p.display[1].thresholdYeRd = 95;
    }) << 1 << true << false << "95 dBA  Leq(15 min)"
                                            << true;
    // Filter 2 gives plain dB, and the slow response 16 adds no Leq part.
    QTest::newRow("slow, unweighted") << ParamEdit([](typeParamData& p) {
        p.display[0].filter = 2;
        p.display[0].response = 16;
        p.display[0].thresholdYeRd = 100;
    }) << 0 << true << false << "100 dB"
                                      << true;
    // Filter 1 reads as dBC and 254 as Leq in seconds; 99 is the simulator's own threshold for
    // display 3.
    QTest::newRow("Leq seconds, C-weighted") << ParamEdit([](typeParamData& p) {
        p.display[2].filter = 1;
        p.display[2].response = 254;
        p.display[2].leqTime = 30;
    }) << 2 << true << false << "99 dBC  Leq(30 sec)"
                                             << true;
    // Index 3 and any index past the items show not applicable with empty text and the controls
    // disabled; index -1 leaves the text as it is and the controls enabled.
    QTest::newRow("disabled") << ParamEdit([](typeParamData&) {}) << 3 << true << true << "" << false;
    QTest::newRow("a device value past the items")
        << ParamEdit([](typeParamData&) {}) << 9 << true << true << "" << false;
    QTest::newRow("no item") << ParamEdit([](typeParamData&) {}) << -1 << false << false << "" << true;
}

void tst_sessionviews::sanctionText()
{
    QFETCH(ParamEdit, edit);
    QFETCH(int, index);
    QFETCH(bool, textChanges);
    QFETCH(bool, notApplicable);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    const SanctionView v = MakeSanctionView(Params(edit), index);
    QCOMPARE(v.textChanges, textChanges);
    QCOMPARE(v.notApplicable, notApplicable);
    QCOMPARE(v.text, text);
    QCOMPARE(v.controlsEnabled, enabled);
}

void tst_sessionviews::timeSlotLimits()
{
    typeParamData p = SimRecords::Parameters();
    // Moving slot 0's start on day 0 to 06:00 shows in slot 1's limits, which begin one minute
    // later, at 06:01.
    p.slotStart[0][0] = Bcd::FromTime(6, 0, 0);
    // The correction for display 2, day 6, slot 1 must come back through slot 1's view of day 6.
    p.slotCorrection[2][6][1] = -30;

    const TimeSlotView first = MakeTimeSlotView(p, 0);
    QVERIFY(first.known);
    QCOMPARE(first.days[0].minimum, Bcd::FromTime(0, 1, 0));
    // Slot 0 may start no later than one minute before slot 1's 08:30 start.
    QCOMPARE(first.days[0].maximum, Bcd::FromTime(8, 29, 0));
    QCOMPARE(first.days[0].start, Bcd::FromTime(6, 0, 0));
    QVERIFY(!first.days[0].maximumFirst);

    const TimeSlotView second = MakeTimeSlotView(p, 1);
    QCOMPARE(second.days[0].minimum, Bcd::FromTime(6, 1, 0));
    QCOMPARE(second.days[0].maximum, Bcd::FromTime(17, 59, 0));
    QCOMPARE(int(second.days[6].corrections[2]), -30);

    const TimeSlotView third = MakeTimeSlotView(p, 2);
    QVERIFY(third.days[3].maximumFirst);
    QCOMPARE(third.days[3].maximum, Bcd::FromTime(23, 59, 0));
    QCOMPARE(third.days[3].minimum, Bcd::FromTime(8, 31, 0));

    // The fourth slot is in the record but no item shows it: its limits stay.
    const TimeSlotView fourth = MakeTimeSlotView(p, 3);
    QVERIFY(fourth.known && !fourth.days[0].limitsChange);
    QCOMPARE(fourth.days[0].start, Bcd::FromTime(23, 45, 0));
    // Slots 4 and -1 lie outside the record, so their views are not known.
    QVERIFY(!MakeTimeSlotView(p, 4).known);
    QVERIFY(!MakeTimeSlotView(p, -1).known);
}

void tst_sessionviews::shiftMinutes_data()
{
    // Times are BCD words; the shift moves hours and minutes modulo a day and keeps the seconds.
    QTest::addColumn<uint>("time");
    QTest::addColumn<int>("correction");
    QTest::addColumn<uint>("result");

    QTest::newRow("08:00:00 + 1") << Bcd::FromTime(8, 0, 0) << 1 << Bcd::FromTime(8, 1, 0);
    QTest::newRow("00:01:00 - 1") << Bcd::FromTime(0, 1, 0) << -1 << Bcd::FromTime(0, 0, 0);
    QTest::newRow("00:00:00 - 1 wraps back") << Bcd::FromTime(0, 0, 0) << -1 << Bcd::FromTime(23, 59, 0);
    QTest::newRow("23:59:30 + 1 wraps on") << Bcd::FromTime(23, 59, 30) << 1 << Bcd::FromTime(0, 0, 30);
    QTest::newRow("09:59:00 + 1 carries the hour") << Bcd::FromTime(9, 59, 0) << 1 << Bcd::FromTime(10, 0, 0);
    QTest::newRow("a whole day round") << Bcd::FromTime(12, 34, 56) << -1440 << Bcd::FromTime(12, 34, 56);
    // 2000 minutes is 1440 plus 560, so 12:00 moves on 9 h 20 min to 21:20.
    QTest::newRow("more than a day") << Bcd::FromTime(12, 0, 0) << 2000 << Bcd::FromTime(21, 20, 0);
    // 2147483647 leaves 127 after dividing by 1440, so the shift is -127 minutes and 00:00 lands
    // on 21:53, with no overflow on the most negative int this row uses.
    QTest::newRow("far back") << Bcd::FromTime(0, 0, 0) << -2147483647 << Bcd::FromTime(21, 53, 0);
    // Bits outside the digit fields belong to the device.
    QTest::newRow("bit 7 and the top byte pass")
        << (0xA5000080u | Bcd::FromTime(8, 0, 0)) << 1 << (0xA5000080u | Bcd::FromTime(8, 1, 0));
    // 23:59 plus 2 wraps past midnight to 00:01, and the device's bits outside the digits come
    // through unchanged.
    QTest::newRow("bits 15 and 22, 23 pass")
        << (0x00C08000u | Bcd::FromTime(23, 59, 0)) << 2 << (0x00C08000u | Bcd::FromTime(0, 1, 0));
}

void tst_sessionviews::shiftMinutes()
{
    QFETCH(uint, time);
    QFETCH(int, correction);
    QFETCH(uint, result);
    // The result is compared as uint32_t, since QFETCH yields uint and QCOMPARE needs matching
    // types.
    QCOMPARE(ShiftMinutes(time, correction), uint32_t(result));
}

void tst_sessionviews::networkView()
{
    typeNetconfData n = SimRecords::Network();
    NetworkView v = MakeNetworkView(n, QStringLiteral("10.77.0.2"));
    // With DHCP off the address fields are enabled and show the record, while the DNS field is
    // disabled.
    QVERIFY(!v.dhcp && v.addressesEnabled && !v.dnsEnabled);
    QCOMPARE(v.ipAddress, QStringLiteral("192.168.1.50"));
    // The DNS server follows the gateway, not the record's own entry.
    QCOMPARE(v.dns, v.gateway);
    QCOMPARE(v.port, QStringLiteral("20108"));

    // Any nonzero dhcp counts as on; the address shown is then the live one passed in, and the
    // other fields show fixed placeholders.
    n.dhcp = 7;
    v = MakeNetworkView(n, QStringLiteral("10.77.0.2"));
    QVERIFY(v.dhcp && !v.addressesEnabled);
    QCOMPARE(v.ipAddress, QStringLiteral("10.77.0.2"));
    QCOMPARE(v.gateway, QStringLiteral("0.0.0.0"));
    QCOMPARE(v.subnetMask, QStringLiteral("255.255.255.255"));
    QCOMPARE(v.dns, QStringLiteral("0.0.0.0"));

    // Stray NULs inside a text are left out; a full field has no NUL at all.
    SimRecords::SetText(n.ipAddress, sizeof n.ipAddress, QByteArray("10.1\0.2.3", 9));
    // The gateway is filled to its end with no NUL, and the view must still read all 16
    // characters.
    std::memcpy(n.gateway, "10.100.200.254.1", 16);
    n.dhcp = 0;
    v = MakeNetworkView(n, QString());
    QCOMPARE(v.ipAddress, QStringLiteral("10.1.2.3"));
    QCOMPARE(v.gateway, QStringLiteral("10.100.200.254.1"));
}

void tst_sessionviews::addressEdit_data()
{
    QTest::addColumn<QString>("text");
    // Holds NetworkEdit::Result as an int so the column needs no metatype of its own.
    QTest::addColumn<int>("result"); // NetworkEdit::Result
    QTest::addColumn<QByteArray>("gateway");
    QTest::addColumn<QByteArray>("dns");

    const QByteArray held("192.168.1.1");
    const QByteArray heldDns("192.168.1.1");
    // A stored gateway is copied into the DNS too, because the DNS follows the gateway.
    QTest::newRow("a new gateway, also the DNS")
        << "10.0.0.1" << int(NetworkEdit::Result::Stored) << QByteArray("10.0.0.1") << QByteArray("10.0.0.1");
    QTest::newRow("the held one") << "192.168.1.1" << int(NetworkEdit::Result::Unchanged) << held << heldDns;
    // Refused texts leave both fields as they were: a group above 255, or 16 characters.
    QTest::newRow("a group above 255") << "300.1.1.1" << int(NetworkEdit::Result::Refused) << held << heldDns;
    QTest::newRow("16 bytes") << "100.100.100.1000" << int(NetworkEdit::Result::Refused) << held << heldDns;
    // An empty gateway is stored, but the DNS keeps its own entry instead of becoming empty.
    QTest::newRow("empty: the DNS keeps its own") << "" << int(NetworkEdit::Result::Stored) << QByteArray() << heldDns;
}

void tst_sessionviews::addressEdit()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QByteArray, gateway);
    QFETCH(QByteArray, dns);

    typeNetconfData n = SimRecords::Network();
    // Makes the DNS equal the gateway first, as the view shows it, so both held values start out
    // the same.
    std::memcpy(n.dns, n.gateway, sizeof n.dns);
    QCOMPARE(int(NetworkEdit::Gateway(n, text)), result);
    QCOMPARE(QByteArray(n.gateway), gateway);
    QCOMPARE(QByteArray(n.dns), dns);
}

void tst_sessionviews::writeBackPlan_data()
{
    // Each row sets the planner's inputs: an update running, a clock command pending, the records
    // known, whether every record differs from its shadow, and whether the network record may be
    // written.
    QTest::addColumn<bool>("updateRunning");
    QTest::addColumn<bool>("clockPending");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("networkWritable");
    QTest::addColumn<QString>("plan"); // c(lock) p(arameters) i(nformation) n(etwork)

    // The clock is planned unless one is pending or an update runs; a record is planned only when
    // it is known and differs from its shadow, and the network only when writable.
    QTest::newRow("nothing changed") << false << false << true << false << true << "c";
    QTest::newRow("everything changed") << false << false << true << true << true << "cpin";
    QTest::newRow("clock already on its way") << false << true << true << true << true << "pin";
    QTest::newRow("during an update") << true << false << true << true << true << "pin";
    QTest::newRow("records not known yet") << false << false << false << true << true << "c";
    QTest::newRow("first-generation network") << false << false << true << true << false << "cpi";
}

void tst_sessionviews::writeBackPlan()
{
    QFETCH(bool, updateRunning);
    QFETCH(bool, clockPending);
    QFETCH(bool, valid);
    QFETCH(bool, changed);
    QFETCH(bool, networkWritable);
    QFETCH(QString, plan);

    const typeParamData paramShadow = SimRecords::Parameters();
    typeParamData param = paramShadow;
    const typeInfoData infoShadow = SimRecords::Information();
    typeInfoData info = infoShadow;
    const typeNetconfData netShadow = SimRecords::Network();
    typeNetconfData net = netShadow;
    if (changed) {
        // Flips one bit in a field no control shows, so the record differs from its shadow without
        // changing any view.
        param.reserved309[0] ^= 1;
        info.reserved8[0] ^= 1;
        net.port ^= 1;
    }
    WriteBackInput in;
    in.updateRunning = updateRunning;
    in.clockPending = clockPending;
    in.paramValid = in.infoValid = in.netconfValid = valid;
    in.networkWritable = networkWritable;
    in.param = &param;
    in.paramShadow = &paramShadow;
    in.info = &info;
    in.infoShadow = &infoShadow;
    in.netconf = &net;
    in.netconfShadow = &netShadow;
    const WriteBackPlan p = PlanWriteBack(in);
    QString got;
    if (p.clock)
        got += QLatin1Char('c');
    if (p.parameters)
        got += QLatin1Char('p');
    if (p.information)
        got += QLatin1Char('i');
    if (p.network)
        got += QLatin1Char('n');
    QCOMPARE(got, plan);

    // Of the three flag pairs checked, only (true, false) plans a live poll.
    QVERIFY(PlanLivePoll(true, false));
    QVERIFY(!PlanLivePoll(true, true));
    QVERIFY(!PlanLivePoll(false, false));
}

QTEST_GUILESS_MAIN(tst_sessionviews)
#include "tst_sessionviews.moc"
