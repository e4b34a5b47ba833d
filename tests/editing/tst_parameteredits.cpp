/*
 * Checks, on an EditBench window, which bytes of the working parameter record a commit on each
 * control changes. Each test builds the expected record from the current one, puts the row's bytes
 * in at the row's offset and compares every byte. Further tests follow the side effects of a
 * commit: the partner threshold's limit, the sanction level text with the controls it enables, and
 * the brightness slider. The last tests feed values that no combo box offers, clear combo
 * selections, and give widgets days, displays or bands outside the record; the record must stay
 * byte for byte as it was.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include "tests/support/EditBench.h"
#include "tests/support/LogCapture.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/TimeSlotSpinBox.h"
#include "widgets/TimeSlotTimeEdit.h"
#include "widgets/clsEqSlider.h"

namespace {

// Where a field sits in the 360-byte parameter record.
constexpr int Display(int d)
{
    // Each of the three displays has an 8-byte block from byte 16: display 0 at 16, 1 at 24 and 2
    // at 32. The constants below are offsets inside a block, so Display(1) + GrYe is 27.
    return 16 + 8 * d;
}
constexpr int Filter = 0, LeqTime = 1, Response = 2, GrYe = 3, YeRd = 4;
constexpr int SlotStart(int day, int slot)
{
    // Each day holds four 4-byte start words from byte 48, so SlotStart(2, 1) is 48 + 4 × 9 = 84
    // and SlotStart(6, 2) is 152.
    return 48 + 4 * (4 * day + slot);
}
constexpr int SlotCorrection(int display, int day, int slot)
{
    // Each display has eight groups of 4 bytes, one per day, from byte 176, with one byte per
    // slot, so SlotCorrection(2, 6, 2) is 176 + 4 × 22 + 2 = 266.
    return 176 + 4 * (8 * display + day) + slot;
}
constexpr int EqBand(int band)
{
    // Bands start at byte 327, so band index 30, the 31st band, is byte 357 of the 360.
    return 327 + band;
}

QByteArray Byte(int value)
{
    // char keeps the low 8 bits, so Byte(-10) holds 0xF6.
    return QByteArray(1, char(value));
}

} // namespace

// What a commit on each control of the configuration, time-slot and
// circuit-breaker pages writes into the working parameter record: exactly its
// field, converted, and nothing else. Then the couplings a commit brings (the
// partner threshold's bound, the sanction text, the brightness slider), and
// the values no control can deliver.
class tst_parameteredits : public QObject {
    Q_OBJECT

private slots:
    void commitWritesItsField_data();
    void commitWritesItsField();
    void thresholdBoundsItsPartner_data();
    void thresholdBoundsItsPartner();
    void sanctionText_data();
    void sanctionText();
    void thresholdCommitRewritesTheSanctionText();
    void automaticIllumination();
    void refreshWithoutMatchingItemsWritesNothing();
    void comboWithoutItemStoresNothing_data();
    void comboWithoutItemStoresNothing();
    void identitiesOutsideTheRecordWriteNothing();
};

void tst_parameteredits::commitWritesItsField_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("timeSlot"); // selected first; -1 leaves the selection
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("green/yellow 1, spin box") << "spinBoxGrYe_1" << -1 << 84 << Display(0) + GrYe << Byte(84);
    QTest::newRow("green/yellow 2, slider") << "horizontalSliderGrYe_2" << -1 << 70 << Display(1) + GrYe << Byte(70);
    QTest::newRow("yellow/red 3, spin box") << "spinBoxYeRd_3" << -1 << 110 << Display(2) + YeRd << Byte(110);
    QTest::newRow("yellow/red 1, slider") << "horizontalSliderYeRd_1" << -1 << 120 << Display(0) + YeRd << Byte(120);
    // Offsets without a helper are literal: 40 and 41 hold the VU thresholds, 12 the microphone
    // float, 2 the 16-bit brightness, 304 and 306 the sanction delay and time, 308 the sanction
    // display, 320 daylight saving, 321 theatre mode and 322 the VU link.
    QTest::newRow("VU green/yellow") << "spinBoxGrYe_4" << -1 << 60 << 40 << Byte(60);
    QTest::newRow("VU yellow/red") << "horizontalSliderYeRd_4" << -1 << 125 << 41 << Byte(125);
    QTest::newRow("Leq 2, spin box") << "spinBoxLeq_2" << -1 << 45 << Display(1) + LeqTime << Byte(45);
    QTest::newRow("Leq 3, slider") << "horizontalSliderLeq_3" << -1 << 60 << Display(2) + LeqTime << Byte(60);
    QTest::newRow("filter 3") << "comboFilter_3" << -1 << 2 << Display(2) + Filter << Byte(2);
    QTest::newRow("response 1, Leq sec") << "comboBoxResponse_1" << -1 << 254 << Display(0) + Response << Byte(254);
    QTest::newRow("response 2, slow") << "comboBoxResponse_2" << -1 << 16 << Display(1) + Response << Byte(16);
    QTest::newRow("theatre mode red") << "comboBoxTheaterMode" << -1 << 2 << 321 << Byte(2);
    QTest::newRow("daylight saving off") << "comboBoxDST" << -1 << 0 << 320 << Byte(0);
    QTest::newRow("sanction on display 3") << "comboBoxSanction" << -1 << 2 << 308 << Byte(2);
    // The check box commits Qt::Checked, which is 2, and the record gets 1.
    QTest::newRow("VU linked") << "checkBoxVuMeterLinked" << -1 << int(Qt::Checked) << 322 << Byte(1);
    QTest::newRow("microphone -12") << "spinBoxMicrophoneCorrection" << -1 << -12 << 12 << EditBench::Le(-12.0f);
    QTest::newRow("microphone +12, slider")
        << "horizontalSliderMicrophoneCorrection" << -1 << 12 << 12 << EditBench::Le(12.0f);
    QTest::newRow("brightness 40") << "spinBoxDisplayIllumination" << -1 << 40 << 2 << EditBench::Le(uint16_t(40));
    QTest::newRow("brightness 100, slider")
        << "horizontalSliderDisplayIllumination" << -1 << 100 << 2 << EditBench::Le(uint16_t(100));
    // Sanction seconds are stored multiplied by 16: 90 s is 1440, 1 s is 16, 360 s is 5760 and 45
    // s is 720.
    QTest::newRow("sanction delay 90 s") << "spinBoxSanctionDelay" << -1 << 90 << 304 << EditBench::Le(uint16_t(1440));
    QTest::newRow("sanction delay 1 s, slider")
        << "horizontalSliderSanctionDelay" << -1 << 1 << 304 << EditBench::Le(uint16_t(16));
    QTest::newRow("sanction time 360 s") << "spinBoxSanctionTime" << -1 << 360 << 306 << EditBench::Le(uint16_t(5760));
    QTest::newRow("sanction time 45 s, slider")
        << "horizontalSliderSanctionTime" << -1 << 45 << 306 << EditBench::Le(uint16_t(720));
    // An equaliser byte is the slider value plus 12: -12 gives 0, 0 gives 12 and +12 gives 24.
    QTest::newRow("equaliser band 31 at -12") << "EqSlider_31" << -1 << -12 << EqBand(30) << Byte(0);
    QTest::newRow("equaliser band 31 at +12") << "EqSlider_31" << -1 << 12 << EqBand(30) << Byte(24);
    QTest::newRow("equaliser band 1 at 0") << "EqSlider_1" << -1 << 0 << EqBand(0) << Byte(12);
    // A time editor's value is hours × 100 + minutes, and its start word carries the same digits
    // in hex, so 730 becomes 0x073000. timeEditor_N edits day N − 1, with Monday as day 0.
    QTest::newRow("07:30, slot 1, Wednesday")
        << "timeEditor_3" << 1 << 730 << SlotStart(2, 1) << EditBench::Le(uint32_t(0x073000));
    QTest::newRow("00:05, slot 0, Monday")
        << "timeEditor_1" << 0 << 5 << SlotStart(0, 0) << EditBench::Le(uint32_t(0x000500));
    QTest::newRow("20:15, slot 2, Sunday")
        << "timeEditor_7" << 2 << 2015 << SlotStart(6, 2) << EditBench::Le(uint32_t(0x201500));
    // In these rows spinBoxReduction_N edits day d of display k, where N = 3d + k + 1; 8 = 3 × 2 +
    // 1 + 1 is display 2 on Wednesday. The slot comes from the selection made first.
    QTest::newRow("-10, slot 1, Wednesday, display 2")
        << "spinBoxReduction_8" << 1 << -10 << SlotCorrection(1, 2, 1) << Byte(-10);
    QTest::newRow("-30, slot 2, Sunday, display 3")
        << "spinBoxReduction_21" << 2 << -30 << SlotCorrection(2, 6, 2) << Byte(-30);
    QTest::newRow("0, slot 0, Monday, display 1")
        << "spinBoxReduction_1" << 0 << 0 << SlotCorrection(0, 0, 0) << Byte(0);
}

void tst_parameteredits::commitWritesItsField()
{
    QFETCH(QString, control);
    QFETCH(int, timeSlot);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);

    EditBench bench;
    // The slot is selected before the expected record is copied, so any write the selection makes
    // is not counted against the commit.
    if (timeSlot >= 0)
        bench.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(timeSlot);
    QByteArray expected = bench.Param();
    // Replacing bytes.size() bytes keeps expected the same length as the record.
    expected.replace(offset, bytes.size(), bytes);

    bench.Commit(control.toLatin1().constData(), value);

    const QByteArray record = bench.Param();
    // The byte-by-byte comparison makes a failure name the wrong offset and both values in hex,
    // instead of showing two 360-byte arrays.
    for (int i = 0; i < record.size(); ++i)
        QVERIFY2(record[i] == expected[i],
                 qPrintable(QStringLiteral("byte %1 is 0x%2, expected 0x%3")
                                .arg(i)
                                .arg(uchar(record[i]), 2, 16, QLatin1Char('0'))
                                .arg(uchar(expected[i]), 2, 16, QLatin1Char('0'))));
}

void tst_parameteredits::thresholdBoundsItsPartner_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<int>("limit");

    // A green/yellow commit of v sets its yellow/red partner's limit to v + 1, and a yellow/red
    // commit of v sets the green/yellow limit to v − 1, so 84 gives 85 and 100 gives 99.
    QTest::newRow("green/yellow 1 slider") << "horizontalSliderGrYe_1" << 84 << "horizontalSliderYeRd_1" << 85;
    QTest::newRow("green/yellow 3 spin box") << "spinBoxGrYe_3" << 90 << "horizontalSliderYeRd_3" << 91;
    QTest::newRow("VU green/yellow") << "spinBoxGrYe_4" << 50 << "horizontalSliderYeRd_4" << 51;
    QTest::newRow("yellow/red 1 spin box") << "spinBoxYeRd_1" << 100 << "horizontalSliderGrYe_1" << 99;
    QTest::newRow("yellow/red 2 slider") << "horizontalSliderYeRd_2" << 130 << "horizontalSliderGrYe_2" << 129;
    QTest::newRow("VU yellow/red") << "horizontalSliderYeRd_4" << 110 << "horizontalSliderGrYe_4" << 109;
}

void tst_parameteredits::thresholdBoundsItsPartner()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, partner);
    QFETCH(int, limit);

    EditBench bench;
    bench.Commit(control.toLatin1().constData(), value);
    QCOMPARE(int(bench.Find<ThresholdSlider>(partner.toLatin1().constData())->limit()), limit);
}

void tst_parameteredits::sanctionText_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("response");
    QTest::addColumn<int>("leqTime");
    QTest::addColumn<int>("yellowRed");
    QTest::addColumn<QString>("text");

    // The text is the yellow/red threshold, then the filter's unit (0 dBA, 1 dBC, 2 plain dB). For
    // response 255 it adds Leq in minutes and for 254 Leq in seconds, after two spaces; the other
    // responses add nothing.
    QTest::newRow("A-weighted, Leq minutes") << 1 << 0 << 255 << 15 << 95 << "95 dBA  Leq(15 min)";
    QTest::newRow("unweighted, slow") << 0 << 2 << 16 << 1 << 100 << "100 dB";
    QTest::newRow("C-weighted, Leq seconds") << 2 << 1 << 254 << 30 << 99 << "99 dBC  Leq(30 sec)";
    QTest::newRow("C-weighted, fast") << 0 << 1 << 10 << 60 << 130 << "130 dBC";
}

void tst_parameteredits::sanctionText()
{
    QFETCH(int, display);
    QFETCH(int, filter);
    QFETCH(int, response);
    QFETCH(int, leqTime);
    QFETCH(int, yellowRed);
    QFETCH(QString, text);

    EditBench bench;
    typeParamData record = SimRecords::Parameters();
    DisplaySettings& d = record.display[display];
    d.filter = uint8_t(filter);
    d.response = uint8_t(response);
    d.leqTime = uint8_t(leqTime);
    d.thresholdYeRd = uint8_t(yellowRed);
    // Green/yellow is set ten below yellow/red, so the pair stays in order.
    d.thresholdGrYe = uint8_t(yellowRed - 10);
    // Sanction display 3, the combo index after the three displays, is taken as no sanction: the
    // level reads "not applicable" and the four time controls are disabled.
    record.sanctionDisplay = 3;
    bench.probe.ReplyRecord(CmdGetParameters, record);

    auto* sanction = bench.Find<QComboBox>("comboBoxSanction");
    auto* level = bench.Find<QLineEdit>("lineEditSanctionLevel");
    const char* const controls[] = {"horizontalSliderSanctionTime", "horizontalSliderSanctionDelay",
                                    "spinBoxSanctionTime", "spinBoxSanctionDelay"};
    QCOMPARE(level->text(), QStringLiteral("not applicable"));
    for (const char* name : controls)
        QVERIFY2(!bench.Find<QWidget>(name)->isEnabled(), name);

    // Choosing the display rewrites the text from that display's fields, enables the controls and
    // stores the choice in the record.
    sanction->setCurrentIndex(display);
    QCOMPARE(level->text(), text);
    for (const char* name : controls)
        QVERIFY2(bench.Find<QWidget>(name)->isEnabled(), name);
    QCOMPARE(int(bench.probe.Param().sanctionDisplay), display);

    sanction->setCurrentIndex(3);
    QCOMPARE(level->text(), QStringLiteral("not applicable"));
    for (const char* name : controls)
        QVERIFY2(!bench.Find<QWidget>(name)->isEnabled(), name);
}

void tst_parameteredits::thresholdCommitRewritesTheSanctionText()
{
    EditBench bench;
    auto* level = bench.Find<QLineEdit>("lineEditSanctionLevel");
    // The device's record shows its sanction on display 1: A-weighted, fast.
    QCOMPARE(level->text(), QStringLiteral("95 dBA"));

    // Display 1 carries the sanction, so a commit of its yellow/red threshold rewrites the number.
    bench.Commit("spinBoxYeRd_1", 105);
    QCOMPARE(level->text(), QStringLiteral("105 dBA"));
    // Another display's or the VU bar's yellow/red leaves it.
    bench.Commit("spinBoxYeRd_2", 111);
    bench.Commit("spinBoxYeRd_4", 120);
    QCOMPARE(level->text(), QStringLiteral("105 dBA"));
    // The filter and the response of the shown display rewrite it too.
    bench.Commit("comboFilter_1", 1);
    QCOMPARE(level->text(), QStringLiteral("105 dBC"));
    bench.Commit("comboBoxResponse_1", 255);
    QCOMPARE(level->text(), QStringLiteral("105 dBC  Leq(1 min)"));
    bench.Commit("spinBoxLeq_1", 20);
    QCOMPARE(level->text(), QStringLiteral("105 dBC  Leq(20 min)"));
}

void tst_parameteredits::automaticIllumination()
{
    EditBench bench;
    auto* automatic = bench.Find<QCheckBox>("checkBoxAutoAmbientLight");
    auto* slider = bench.Find<QSlider>("horizontalSliderDisplayIllumination");
    auto* spin = bench.Find<QSpinBox>("spinBoxDisplayIllumination");
    // The factory brightness is 80.
    QCOMPARE(slider->value(), 80);

    // Ticking the automatic box stores 255 and disables the slider but not the spin box.
    automatic->setCheckState(Qt::Checked);
    QCOMPARE(int(bench.probe.Param().displayIllumination), 255);
    QVERIFY(!slider->isEnabled());
    QVERIFY(spin->isEnabled());

    // The spin box stays usable and its commit counts although the box is ticked.
    bench.Commit(spin, 40);
    QCOMPARE(int(bench.probe.Param().displayIllumination), 40);
    QCOMPARE(slider->value(), 40);

    // After these two calls the box ends unticked, and the record must keep 40 rather than return
    // to 80 or 255; the slider must be enabled again.
    automatic->setCheckState(Qt::Checked);
    automatic->setCheckState(Qt::Unchecked);
    QCOMPARE(int(bench.probe.Param().displayIllumination), 40);
    QVERIFY(slider->isEnabled());
}

// A record whose values no combo box offers leaves those boxes without a
// current item; the refresh then must not write back anything in their place.
void tst_parameteredits::refreshWithoutMatchingItemsWritesNothing()
{
    EditBench bench;
    typeParamData record = SimRecords::Parameters();
    // Filter 7, response 99, theatre mode 9, daylight saving 5 and sanction display 6 are values
    // the combos have no item for, as the index check below shows for response 2.
    record.display[0].filter = 7;
    record.display[1].response = 99;
    record.theatreMode = 9;
    record.daylightSaving = 5;
    record.sanctionDisplay = 6;
    bench.probe.ReplyRecord(CmdGetParameters, record);

    QCOMPARE(bench.Find<QComboBox>("comboBoxResponse_2")->currentIndex(), -1);
    // The refresh takes the record unchanged, and the working record must match its shadow.
    QCOMPARE(bench.Param(), RecordBytes(record));
    QCOMPARE(bench.Param(), bench.ParamShadow());
}

void tst_parameteredits::comboWithoutItemStoresNothing_data()
{
    QTest::addColumn<QString>("combo");
    // All nine combo boxes that are bound to record fields.
    for (const char* name :
         {"comboFilter_1", "comboFilter_2", "comboFilter_3", "comboBoxResponse_1", "comboBoxResponse_2",
          "comboBoxResponse_3", "comboBoxTheaterMode", "comboBoxDST", "comboBoxSanction"})
        QTest::newRow(name) << name;
}

void tst_parameteredits::comboWithoutItemStoresNothing()
{
    QFETCH(QString, combo);
    EditBench bench;
    const QByteArray before = bench.Param();
    const QString level = bench.Find<QLineEdit>("lineEditSanctionLevel")->text();
    // An index of -1 leaves the box with no item; neither the record nor the sanction text may
    // change.
    bench.Find<QComboBox>(combo.toLatin1().constData())->setCurrentIndex(-1);
    QCOMPARE(bench.Param(), before);
    QCOMPARE(bench.Find<QLineEdit>("lineEditSanctionLevel")->text(), level);
}

// Day, display, band and slot come from the widgets' identities and the slot
// selection; none of them may lead outside the record.
void tst_parameteredits::identitiesOutsideTheRecordWriteNothing()
{
    EditBench bench;
    const QByteArray before = bench.Param();
    // The capture starts before the commits, so it catches the display-number message.
    LogCapture log;

    auto* correction = bench.Find<TimeSlotSpinBox>("spinBoxReduction_1");
    // Display 3 lies past the three displays, 0 to 2.
    correction->setDisplayNr(3);
    bench.Commit(correction, -5);
    QVERIFY(log.Contains(QStringLiteral("TimeSlotCorrectionChanged:: unknown display nr: 3")));
    correction->setDisplayNr(0);
    // Day 7 lies past the seven days, 0 to 6.
    correction->setDay(7);
    bench.Commit(correction, -6);

    auto* start = bench.Find<TimeSlotTimeEdit>("timeEditor_2");
    // Day 200 lies far past the last day.
    start->setDay(200);
    bench.Commit(start, 700);

    auto* band = bench.Find<clsEqSlider>("EqSlider_5");
    // Band 31 is one past the last of the 31 bands, and -1 lies before the first.
    band->setIndex(31);
    bench.Commit(band, 3);
    band->setIndex(-1);
    bench.Commit(band, 4);

    // No slot selected: the editors keep what they show, and commits go nowhere.
    bench.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(-1);
    bench.Commit("timeEditor_4", 1000);
    bench.Commit("spinBoxReduction_5", -7);

    // None of the commits above may change any byte of the record.
    QCOMPARE(bench.Param(), before);
}

QTEST_MAIN(tst_parameteredits)
#include "tst_parameteredits.moc"
