/*
 * Checks how ThresholdSlider holds a threshold against its limit when the value comes from the
 * spin box, a drag, arrow keys or a device report, for both grYe rows and the other kind.
 * ThresholdRow builds one slider and one st_spinbox, couples them through UIControls, and records
 * three signals: ThresholdChanged into accepted, the slider's MouseEventUp into commits, and the
 * spin box's MouseUpEvent into spinCommits. Report stands in for a device update through
 * setValueAndLimit and clears accepted afterwards, so each test sees only its own edits. The data
 * tables give, for each case, the shown value, the slider's current() and the accepted list the
 * bound should produce.
 */
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/UIControls.h"
#include "widgets/st_spinbox.h"

using namespace WidgetDriver;

// One threshold row of the configuration page: slider and spin box as the
// form builds them, coupled as the window couples them at start.
struct ThresholdRow {
    // Before the window: closing it commits once more.
    QList<int> accepted;    // ThresholdChanged
    QList<int> commits;     // the slider's MouseEventUp
    QList<int> spinCommits; // the spin box's MouseUpEvent
    QWidget window;
    ThresholdSlider* slider = new ThresholdSlider(&window);
    st_spinbox* spin = new st_spinbox(&window);
    QLabel* maxLabel = new QLabel(&window);
    QLabel* minLabel = new QLabel(&window);
    QLineEdit* other = new QLineEdit(&window);
    UIControls controls;

    // grYe selects range 30..110 starting at 82, or range 70..130 starting at 85. When coupled is
    // false, the slider only gets setGrYeLimit and no UIControls coupling, so the spin box does
    // not follow it.
    ThresholdRow(bool grYe, bool coupled = true)
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(slider), static_cast<QWidget*>(spin), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        window.resize(400, 140);
        slider->setOrientation(Qt::Horizontal);
        if (grYe) {
            slider->setRange(30, 110);
            slider->setValue(82);
        } else {
            slider->setRange(70, 130);
            slider->setValue(85);
        }
        // The max and min given to the coupling calls equal the slider range set just above.
        if (coupled && grYe)
            controls.CoupleGrYeSliderSpinBox(slider, spin, maxLabel, minLabel, 110, 30, "+", "dB");
        else if (coupled)
            controls.CoupleYeRdSliderSpinBox(slider, spin, maxLabel, minLabel, 130, 70, "+", "dB");
        else
            slider->setGrYeLimit(grYe);
        // Connected after the coupling and the initial setValue, so the setup's own changes are
        // not recorded.
        QObject::connect(slider, &ThresholdSlider::ThresholdChanged, [this](int v) { accepted << v; });
        QObject::connect(slider, &ThresholdSlider::MouseEventUp, [this](int v) { commits << v; });
        QObject::connect(spin, &st_spinbox::MouseUpEvent, [this](int v) { spinCommits << v; });
    }

    // A device report, as the parameter refresh gives it; forgets what it did.
    void Report(int value, int limit)
    {
        // A negative value marks "no report yet" in the tables. The slider then keeps its starting
        // limit, which limitIsAProperty reads as 0.
        if (value < 0)
            return;
        // The uint8_t casts keep only the low 8 bits; every table value fits in a byte.
        slider->setValueAndLimit(uint8_t(value), uint8_t(limit));
        accepted.clear();
    }
};

class tst_thresholdslider : public WidgetTestCase {
    Q_OBJECT

private slots:
    void boundOfSpinBoxValues_data();
    void boundOfSpinBoxValues();
    void boundOfDraggedValues_data();
    void boundOfDraggedValues();
    void keysToTheBoundThenFocusMoves();
    void setValueAndLimit_data();
    void setValueAndLimit();
    void limitIsAProperty();
};

void tst_thresholdslider::boundOfSpinBoxValues_data()
{
    QTest::addColumn<bool>("grYe");
    QTest::addColumn<int>("reportValue"); // -1: no report yet
    QTest::addColumn<int>("reportLimit");
    QTest::addColumn<QString>("typed"); // empty: handed to the slot instead
    QTest::addColumn<int>("slotValue");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("accepted");

    // For grYe the limit is an upper bound. After a report of 84 with limit 84, the typed 90 is
    // held at 84, so nothing changes and accepted stays empty. For the other kind the limit is a
    // lower bound: a typed 75 against limit 81 becomes 81.
    QTest::newRow("gy typed above the bound") << true << 84 << 84 << "90" << 0 << 84 << 84 << QList<int>();
    QTest::newRow("gy typed below the bound") << true << 80 << 84 << "70" << 0 << 70 << 70 << QList<int>{70};
    QTest::newRow("gy typed equal to the bound") << true << 80 << 84 << "84" << 0 << 84 << 84 << QList<int>{84};
    QTest::newRow("yr typed below the bound") << false << 85 << 81 << "75" << 0 << 81 << 81 << QList<int>{81};
    QTest::newRow("yr typed equal to the bound") << false << 85 << 81 << "81" << 0 << 81 << 81 << QList<int>{81};
    QTest::newRow("yr typed above the bound") << false << 85 << 81 << "120" << 0 << 120 << 120 << QList<int>{120};
    // No report yet: the limit is 0, so a green/yellow value is pushed back
    // to 0, shown as the minimum; a yellow/red value always passes.
    QTest::newRow("gy before any limit") << true << -1 << 0 << "90" << 0 << 30 << 0 << QList<int>();
    QTest::newRow("yr before any limit") << false << -1 << 0 << "100" << 0 << 100 << 100 << QList<int>{100};
    // The slot is given 300 directly. Its low 8 bits are 300 - 256 = 44. For grYe, 44 is under
    // limit 84 and is taken. For the other kind, 44 is below limit 81 and is raised to 81.
    QTest::newRow("gy 300 is its low 8 bits") << true << 80 << 84 << "" << 300 << 44 << 44 << QList<int>{44};
    QTest::newRow("yr 300 is its low 8 bits") << false << 85 << 81 << "" << 300 << 81 << 81 << QList<int>{81};
}

void tst_thresholdslider::boundOfSpinBoxValues()
{
    QFETCH(bool, grYe);
    QFETCH(int, reportValue);
    QFETCH(int, reportLimit);
    QFETCH(QString, typed);
    QFETCH(int, slotValue);
    QFETCH(int, shown);
    QFETCH(int, current);
    QFETCH(QList<int>, accepted);

    ThresholdRow row(grYe);
    QVERIFY(ShowActive(&row.window));
    row.Report(reportValue, reportLimit);
    row.spin->setFocus();
    KV_TRY_VERIFY(row.spin->hasFocus());
    // The slider held the focus first and committed on losing it.
    row.accepted.clear();
    row.commits.clear();

    // An empty typed value calls the slot with slotValue. Otherwise Ctrl+A selects the whole spin
    // text, so the typed digits replace it.
    if (typed.isEmpty()) {
        row.slider->setValueFromSpinbox(slotValue);
    } else {
        QTest::keyClick(row.spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(row.spin, typed);
    }
    // Moving the focus to other ends the edit; everything is checked only afterwards.
    row.other->setFocus();
    KV_TRY_VERIFY(row.other->hasFocus());

    QCOMPARE(row.slider->value(), shown);
    QCOMPARE(row.spin->value(), shown);
    QCOMPARE(row.spin->text(), QString::number(shown));
    // current() is checked apart from value() because they can differ. In the "gy before any
    // limit" row the slider shows its minimum 30 while current() is 0.
    QCOMPARE(int(row.slider->current()), current);
    QCOMPARE(row.accepted, accepted);
    // The spin box commits what it shows, not what was typed.
    QCOMPARE(row.spinCommits, QList<int>{shown});
    // A spin box edit must never raise the slider's own MouseEventUp; the slider's earlier focus
    // commit was cleared above.
    QCOMPARE(row.commits, QList<int>());
}

// Inclusive at both ends, in either direction: Range(81, 84) gives 81, 82, 83, 84, and Range(79,
// 60) counts down. The end test v != to + step makes from == to yield one value.
static QList<int> Range(int from, int to)
{
    QList<int> values;
    const int step = from <= to ? 1 : -1;
    for (int v = from; v != to + step; v += step)
        values << v;
    return values;
}

void tst_thresholdslider::boundOfDraggedValues_data()
{
    QTest::addColumn<bool>("grYe");
    QTest::addColumn<bool>("coupled");
    QTest::addColumn<int>("reportValue");
    QTest::addColumn<int>("reportLimit");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("accepted");

    // When coupled, every step up to the bound is announced: the drag 81..100 against limit 84
    // announces 81..84. Alone, only the final bounded value is announced. Either way the one
    // commit carries the bounded value.
    QTest::newRow("gy past the bound, coupled") << true << true << 80 << 84 << Range(81, 100) << 84 << Range(81, 84);
    QTest::newRow("gy past the bound, alone") << true << false << 80 << 84 << Range(81, 100) << 84 << QList<int>{84};
    QTest::newRow("gy to the bound, alone") << true << false << 80 << 84 << Range(81, 84) << 84 << QList<int>{84};
    QTest::newRow("gy down, alone") << true << false << 80 << 84 << Range(79, 60) << 60 << QList<int>{60};
    QTest::newRow("yr past the bound, coupled") << false << true << 90 << 81 << Range(89, 70) << 81 << Range(89, 81);
    QTest::newRow("yr past the bound, alone") << false << false << 90 << 81 << Range(89, 70) << 81 << QList<int>{81};
    // The path runs to 140, but the slider stops at its maximum 130, so 91..130 are announced.
    QTest::newRow("yr to the far end, coupled") << false << true << 90 << 81 << Range(91, 140) << 130 << Range(91, 130);
    // An empty path moves nothing, yet the release still commits the unchanged 80 once.
    QTest::newRow("release without a change") << true << true << 80 << 84 << QList<int>() << 80 << QList<int>();
}

void tst_thresholdslider::boundOfDraggedValues()
{
    QFETCH(bool, grYe);
    QFETCH(bool, coupled);
    QFETCH(int, reportValue);
    QFETCH(int, reportLimit);
    QFETCH(QList<int>, path);
    QFETCH(int, shown);
    QFETCH(QList<int>, accepted);

    ThresholdRow row(grYe, coupled);
    QVERIFY(ShowActive(&row.window));
    row.Report(reportValue, reportLimit);
    QList<int> commitsWhileDragging;
    // Each sliderMoved records how many commits exist at that moment. The check below that every
    // entry is 0 proves nothing is committed during the drag.
    connect(row.slider, &QSlider::sliderMoved, [&] { commitsWhileDragging << row.commits.size(); });

    Drag(row.slider, path);

    QCOMPARE(commitsWhileDragging.count(0), commitsWhileDragging.size());
    // One commit, carrying the value after the bound.
    QCOMPARE(row.commits, QList<int>{shown});
    QCOMPARE(row.slider->value(), shown);
    QCOMPARE(int(row.slider->current()), shown);
    QCOMPARE(row.accepted, accepted);
    // Only a coupled spin box follows the slider.
    if (coupled)
        QCOMPARE(row.spin->value(), shown);
}

void tst_thresholdslider::keysToTheBoundThenFocusMoves()
{
    ThresholdRow row(true);
    QVERIFY(ShowActive(&row.window));
    row.Report(82, 84);
    row.slider->setFocus();
    KV_TRY_VERIFY(row.slider->hasFocus());

    // From 82 with limit 84, four Right presses give 83, then 84, then two presses held at 84.
    // That yields accepted {83, 84}, and no commit until the focus leaves.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(row.slider, Qt::Key_Right);
    QCOMPARE(row.commits, QList<int>());
    row.other->setFocus();
    KV_TRY_VERIFY(row.other->hasFocus());

    QCOMPARE(row.commits, QList<int>{84});
    QCOMPARE(row.accepted, (QList<int>{83, 84}));
    QCOMPARE(row.spin->value(), 84);
}

void tst_thresholdslider::setValueAndLimit_data()
{
    QTest::addColumn<bool>("grYe");
    QTest::addColumn<int>("reportValue"); // -1: none before
    QTest::addColumn<int>("reportLimit");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("endLimit");
    QTest::addColumn<int>("endCurrent");

    // endLimit equals limit in every row, and only endCurrent shows the bound. For grYe, 100 under
    // limit 90 becomes 90. For the other kind, 85 against limit 90 becomes 90, while 100 against
    // 90 stays 100.
    QTest::newRow("gy new value under the new limit") << true << 80 << 84 << 85 << 90 << 90 << 85;
    QTest::newRow("yr new value under the new limit") << false << 80 << 75 << 85 << 90 << 90 << 90;
    QTest::newRow("gy value above its limit") << true << 80 << 84 << 100 << 90 << 90 << 90;
    QTest::newRow("yr value above its limit") << false << 90 << 81 << 100 << 90 << 90 << 100;
    QTest::newRow("gy same value, new limit") << true << 80 << 84 << 80 << 95 << 95 << 80;
    QTest::newRow("yr same value, new limit") << false << 90 << 81 << 90 << 85 << 85 << 90;
    QTest::newRow("gy same value, same limit") << true << 80 << 84 << 80 << 84 << 84 << 80;
    // The form shows 82 and 85 before the first report; the spin box still
    // has to follow although the slider does not move.
    QTest::newRow("gy first report at the shown value") << true << -1 << 0 << 82 << 84 << 84 << 82;
    QTest::newRow("yr first report at the shown value") << false << -1 << 0 << 85 << 83 << 83 << 85;
}

void tst_thresholdslider::setValueAndLimit()
{
    QFETCH(bool, grYe);
    QFETCH(int, reportValue);
    QFETCH(int, reportLimit);
    QFETCH(int, value);
    QFETCH(int, limit);
    QFETCH(int, endLimit);
    QFETCH(int, endCurrent);

    ThresholdRow row(grYe);
    // The window is never shown in this test; setValueAndLimit alone has to move the slider and
    // the spin box.
    row.Report(reportValue, reportLimit);

    // Called directly rather than through Report, so accepted is not cleared and the report itself
    // is shown to announce nothing.
    row.slider->setValueAndLimit(uint8_t(value), uint8_t(limit));

    QCOMPARE(int(row.slider->limit()), endLimit);
    QCOMPARE(int(row.slider->current()), endCurrent);
    QCOMPARE(row.slider->value(), endCurrent);
    QCOMPARE(row.spin->value(), endCurrent);
    // A report is no edit: nothing is committed or announced.
    QCOMPARE(row.accepted, QList<int>());
    QCOMPARE(row.commits, QList<int>());
    QCOMPARE(row.spinCommits, QList<int>());

    // The limit now in force bounds the next edit.
    row.slider->setValueFromSpinbox(grYe ? endLimit + 1 : endLimit - 1);
    QCOMPARE(row.spin->value(), qBound(grYe ? 30 : 70, endLimit, grYe ? 110 : 130));
}

void tst_thresholdslider::limitIsAProperty()
{
    ThresholdRow row(false);
    // A freshly built row of the non-grYe kind starts with Limit 0 and GrYeLimit false, even
    // though it was coupled.
    QCOMPARE(row.slider->property("Limit").toInt(), 0);
    QCOMPARE(row.slider->property("GrYeLimit").toBool(), false);
    // The window moves the bound when the partner threshold is committed.
    QVERIFY(row.slider->setProperty("Limit", 85));
    QCOMPARE(int(row.slider->limit()), 85);
    // With limit 85 on a non-grYe row, a spin box value of 80 is raised to 85.
    row.slider->setLimit(uint8_t(84 + 1));
    row.slider->setValueFromSpinbox(80);
    QCOMPARE(row.spin->value(), 85);
}

QTEST_MAIN(tst_thresholdslider)
#include "tst_thresholdslider.moc"
