#include <algorithm>
#include <cstring>

#include <QtTest>

#include "link/NetworkView.h"
#include "link/ParameterEdit.h"
#include "link/ParameterView.h"
#include "link/WriteBackPlan.h"
#include "sim/SimRecords.h"

namespace {

// Every commit a pass over the controls brings, each with the value its
// control shows for the record: a click into and out of every spin box,
// slider and time editor, and the combo and check boxes set to what they
// show. The count of commits that changed the record.
int PassOverControls(typeParamData& w)
{
    const ParameterView v = MakeParameterView(w);
    int changed = 0;
    for (int k = 0; k < 3; ++k) {
        changed += ParameterEdit::Filter(w, k, v.filterIndex[k]);
        changed += ParameterEdit::Response(w, k, v.responseIndex[k]);
        changed += ParameterEdit::Leq(w, k, v.leq[k].value);
    }
    for (int row = 0; row < ThresholdRows; ++row) {
        const ThresholdRowView& t = v.thresholds[row];
        // What a fresh slider shows: the threshold bounded by its partner, in its range.
        const int green = t.grYeSpan.Clamp(std::min(t.grYe, t.grYeLimit));
        const int red = t.yeRdSpan.Clamp(std::max(t.yeRd, t.yeRdLimit));
        changed += ParameterEdit::GrYe(w, row, green);
        changed += ParameterEdit::YeRd(w, row, red);
        // And the threshold itself in the range, which a slider that kept its value shows.
        changed += ParameterEdit::GrYe(w, row, t.grYeSpan.Clamp(t.grYe));
        changed += ParameterEdit::YeRd(w, row, t.yeRdSpan.Clamp(t.yeRd));
    }
    changed += ParameterEdit::VuLinked(w, v.vuLinked);
    changed += ParameterEdit::SanctionTime(w, v.sanctionTime);
    changed += ParameterEdit::SanctionDelay(w, v.sanctionDelay);
    changed += ParameterEdit::SanctionDisplay(w, v.sanctionIndex);
    changed += ParameterEdit::Microphone(w, v.microphone);
    changed += ParameterEdit::Illumination(w, v.illumination);
    changed += ParameterEdit::AutomaticIllumination(w, v.automaticIllumination, v.illumination);
    changed += ParameterEdit::Theatre(w, v.theatreIndex);
    changed += ParameterEdit::Daylight(w, v.daylightIndex);
    for (int band = 0; band < EqBands; ++band)
        changed += ParameterEdit::Equaliser(w, band, v.eq[band]);
    for (int slot = 0; slot < ShownSlots; ++slot) {
        const TimeSlotView shown = MakeTimeSlotView(w, slot);
        for (int day = 0; day < SlotDays; ++day) {
            changed += ParameterEdit::SlotStart(w, day, slot, shown.days[day].start);
            for (int display = 0; display < 3; ++display)
                changed += ParameterEdit::SlotCorrection(
                    w, display, day, slot, ControlRange::Correction.Clamp(shown.days[day].corrections[display]));
        }
    }
    return changed;
}

WriteBackPlan PlanAfterRefresh(const typeParamData& working, const typeParamData& shadow)
{
    WriteBackInput in;
    in.clockPending = true;
    in.paramValid = true;
    in.param = &working;
    in.paramShadow = &shadow;
    return PlanWriteBack(in);
}

} // namespace

// A refreshed record is never written back: for every value every field of
// the records can hold, the controls' commits of what they show change
// nothing, and the write-back tick plans no set command.
class tst_nothingwritten : public QObject {
    Q_OBJECT

private slots:
    void everyByteOfTheParameterRecord();
    void everyWordOfTheWideParameterFields_data();
    void everyWordOfTheWideParameterFields();
    void everyByteOfTheNetworkRecord();
};

void tst_nothingwritten::everyByteOfTheParameterRecord()
{
    const typeParamData base = SimRecords::Parameters();
    for (size_t offset = 0; offset < sizeof(typeParamData); ++offset) {
        for (int value = 0; value < 256; ++value) {
            typeParamData device = base;
            reinterpret_cast<uint8_t*>(&device)[offset] = uint8_t(value);
            typeParamData working = device;
            const int changed = PassOverControls(working);
            if (changed != 0 || !SameRecord(working, device))
                QFAIL(qPrintable(
                    QStringLiteral("byte %1 = %2: %3 commits changed the record").arg(offset).arg(value).arg(changed)));
            QVERIFY(!PlanAfterRefresh(working, device).parameters);
        }
    }
}

void tst_nothingwritten::everyWordOfTheWideParameterFields_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("brightness") << int(offsetof(typeParamData, displayIllumination));
    QTest::newRow("sanction delay") << int(offsetof(typeParamData, sanctionDelay));
    QTest::newRow("sanction time") << int(offsetof(typeParamData, sanctionTime));
}

void tst_nothingwritten::everyWordOfTheWideParameterFields()
{
    QFETCH(int, offset);
    const typeParamData base = SimRecords::Parameters();
    for (int value = 0; value < 65536; ++value) {
        typeParamData device = base;
        const auto word = uint16_t(value);
        std::memcpy(reinterpret_cast<uint8_t*>(&device) + offset, &word, sizeof word);
        typeParamData working = device;
        if (PassOverControls(working) != 0 || !SameRecord(working, device))
            QFAIL(qPrintable(QStringLiteral("word %1").arg(value)));
    }
}

void tst_nothingwritten::everyByteOfTheNetworkRecord()
{
    const typeNetconfData base = SimRecords::Network();
    for (size_t offset = 0; offset < sizeof(typeNetconfData); ++offset) {
        for (int value = 0; value < 256; ++value) {
            typeNetconfData device = base;
            reinterpret_cast<uint8_t*>(&device)[offset] = uint8_t(value);
            typeNetconfData working = device;
            const NetworkView v = MakeNetworkView(working, QStringLiteral("10.77.0.2"));
            // The address fields commit only a text the user changed; the
            // check box is set to what it shows.
            const bool changed = NetworkEdit::Dhcp(working, v.dhcp) || !SameRecord(working, device);
            if (changed)
                QFAIL(qPrintable(QStringLiteral("byte %1 = %2").arg(offset).arg(value)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_nothingwritten)
#include "tst_nothingwritten.moc"
