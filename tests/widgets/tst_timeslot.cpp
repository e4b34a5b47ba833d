/*
 * Checks TimeSlotTimeEdit, which shows a start time held as a BCD word together with a day, and
 * TimeSlotSpinBox, which holds a correction for a day and a display. SlotDay builds both as the
 * form does, plus a line edit to take the focus. It records the editor's MouseUpEvent in
 * stampCommits, and the spin box's CorrectionChanged and MouseUpEvent in corrections and
 * correctionCommits. Times go in through setTimeStamp and the min and max setters, usually
 * converted with Bcd::FromTime. The tests then drive keys, the wheel, arrow clicks, paste and
 * focus changes. Most tests check both what is shown and what is committed: stepping by key alone
 * is expected to commit nothing until a click, a wheel turn or the focus leaving.
 */
#include <tuple>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "link/Bcd.h"
#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/TimeSlotSpinBox.h"
#include "widgets/TimeSlotTimeEdit.h"

using namespace WidgetDriver;

using Correction = std::tuple<int, int, int>; // correction, day, display
using Stamp = std::pair<uint32_t, int>;       // BCD word, day

// One day of the time-slot grid: its start-time editor and one correction
// spin box, with a field to move the focus to.
struct SlotDay {
    // Before the window: closing it commits once more.
    QList<Stamp> stampCommits;
    QList<Correction> corrections;
    QList<Correction> correctionCommits;
    QWidget window;
    // Created in this order after window, which also gives the default focus chain editor,
    // correction, other.
    TimeSlotTimeEdit* editor = new TimeSlotTimeEdit(&window);
    TimeSlotSpinBox* correction = new TimeSlotSpinBox(&window);
    QLineEdit* other = new QLineEdit(&window);

    SlotDay()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(correction);
        layout->addWidget(other);
        window.resize(200, 120);
        // As the form builds it.
        editor->setTime(QTime(0, 0));
        editor->setTimeRange(QTime(0, 0), QTime(23, 59, 59));
        editor->setCurrentSectionIndex(1);
        editor->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The day arrives as uint8_t and is stored widened in Stamp, so expected stamps use plain
        // ints such as 0 or 4.
        QObject::connect(editor, &TimeSlotTimeEdit::MouseUpEvent,
                         [this](uint32_t ts, uint8_t day) { stampCommits << Stamp(ts, day); });
        QObject::connect(
            correction, &TimeSlotSpinBox::CorrectionChanged,
            [this](int8_t c, uint8_t day, uint8_t display) { corrections << Correction(c, day, display); });
        QObject::connect(correction, &TimeSlotSpinBox::MouseUpEvent, [this](int8_t c, uint8_t day, uint8_t display) {
            correctionCommits << Correction(c, day, display);
        });
    }

    // The section is set only after the focus has arrived, so the keys that follow act on that
    // section.
    void FocusEditor(QDateTimeEdit::Section section)
    {
        editor->setFocus();
        KV_TRY_VERIFY(editor->hasFocus());
        editor->setCurrentSection(section);
    }
};

class tst_timeslot : public WidgetTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void stepping_data();
    void stepping();
    void arrowClickStepsAndCommitsOnce();
    void bitsOutsideTheDigitsSurviveAnEdit_data();
    void bitsOutsideTheDigitsSurviveAnEdit();
    void settersCommitNothing();
    void startOutsideTheLimitsIsShownAsItIs_data();
    void startOutsideTheLimitsIsShownAsItIs();
    void pasteIsBoundedByTheLimits_data();
    void pasteIsBoundedByTheLimits();
    void invalidWordsChangeNothingShown_data();
    void invalidWordsChangeNothingShown();
    void correctionHeldDownCommitsOnceAtRelease();
    void correctionSingleClicksCommitEach();
    void correctionStaysInItsRange();
};

void tst_timeslot::initTestCase()
{
    // Runs once before any test function and registers QDateTimeEdit::Section with the meta-type
    // system.
    qRegisterMetaType<QDateTimeEdit::Section>();
}

// Stored in an int column. -1, which is outside this enum, is used further down to mean "type a
// digit".
enum Input { KeyUp, KeyDown, KeyPageUp, WheelUp, WheelDown };

void tst_timeslot::stepping_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("minimum");
    QTest::addColumn<QTime>("maximum");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("input");
    QTest::addColumn<QTime>("expected");

    const QTime dayStart(0, 0), dayEnd(23, 59, 59);
    const int minutes = QDateTimeEdit::MinuteSection, seconds = QDateTimeEdit::SecondSection,
              hours = QDateTimeEdit::HourSection;
    // Steps carry across units: 07:59 up becomes 08:00, PageUp from 07:55 adds ten minutes to
    // 08:05, and a seconds step down from 00:00:00 wraps to 23:59:59.
    QTest::newRow("minute up crosses the hour")
        << QTime(7, 59) << dayStart << dayEnd << minutes << int(KeyUp) << QTime(8, 0);
    QTest::newRow("minute down crosses the hour")
        << QTime(8, 0) << dayStart << dayEnd << minutes << int(KeyDown) << QTime(7, 59);
    QTest::newRow("page up is ten minutes")
        << QTime(7, 55) << dayStart << dayEnd << minutes << int(KeyPageUp) << QTime(8, 5);
    QTest::newRow("wheel in the minutes")
        << QTime(7, 30) << dayStart << dayEnd << minutes << int(WheelUp) << QTime(7, 31);
    QTest::newRow("second up crosses the minute")
        << QTime(7, 59, 59) << dayStart << dayEnd << seconds << int(KeyUp) << QTime(8, 0);
    QTest::newRow("second down at midnight")
        << QTime(0, 0) << dayStart << dayEnd << seconds << int(KeyDown) << QTime(23, 59, 59);
    // Within narrowed limits the step wraps to the other end: 07:59 up lands on the minimum 00:01,
    // and 00:01 down lands on the maximum 07:59.
    QTest::newRow("minute up past the maximum lands on the minimum")
        << QTime(7, 59) << QTime(0, 1) << QTime(7, 59) << minutes << int(KeyUp) << QTime(0, 1);
    QTest::newRow("minute down past the minimum lands on the maximum")
        << QTime(0, 1) << QTime(0, 1) << QTime(7, 59) << minutes << int(KeyDown) << QTime(7, 59);
    // The hour section is expected not to step by key or wheel.
    QTest::newRow("hours do not step by key")
        << QTime(7, 30) << dayStart << dayEnd << hours << int(KeyUp) << QTime(7, 30);
    QTest::newRow("hours do not step by wheel")
        << QTime(7, 30) << dayStart << dayEnd << hours << int(WheelDown) << QTime(7, 30);
}

void tst_timeslot::stepping()
{
    QFETCH(QTime, start);
    QFETCH(QTime, minimum);
    QFETCH(QTime, maximum);
    QFETCH(int, section);
    QFETCH(int, input);
    QFETCH(QTime, expected);

    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    // Limits are set before the start time, so the start lies inside them.
    day.editor->setMinTimeStamp(Bcd::FromTime(minimum));
    day.editor->setMaxTimeStamp(Bcd::FromTime(maximum));
    day.editor->setTimeStamp(Bcd::FromTime(start));
    day.FocusEditor(QDateTimeEdit::Section(section));

    switch (input) {
    case KeyUp:
        QTest::keyClick(day.editor, Qt::Key_Up);
        break;
    case KeyDown:
        QTest::keyClick(day.editor, Qt::Key_Down);
        break;
    case KeyPageUp:
        QTest::keyClick(day.editor, Qt::Key_PageUp);
        break;
    default: {
        const QPoint at = day.editor->rect().center();
        // An angle delta of 120 is one wheel notch in Qt. The event is sent straight to the editor
        // with no real pointer movement.
        QWheelEvent wheel(at, day.editor->mapToGlobal(at), QPoint(), QPoint(0, input == WheelUp ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(day.editor, &wheel);
    }
    }

    QCOMPARE(day.editor->time(), expected);
    QCOMPARE(day.editor->text(), expected.toString(QStringLiteral("HH:mm:ss")));
    // The BCD word must follow the displayed time, not only the QTime.
    QCOMPARE(day.editor->timeStamp(), Bcd::FromTime(expected));
    // Stepping by key is no commit, a turn of the wheel is; leaving the field is too.
    const bool wheel = input == WheelUp || input == WheelDown;
    QList<Stamp> commits;
    // Only a wheel turn commits at once. Leaving the field then adds one more commit of the same
    // word, with day 0 because setDay is never called.
    if (wheel)
        commits << Stamp(Bcd::FromTime(expected), 0);
    QCOMPARE(day.stampCommits, commits);
    day.other->setFocus();
    KV_TRY_VERIFY(day.other->hasFocus());
    commits << Stamp(Bcd::FromTime(expected), 0);
    QCOMPARE(day.stampCommits, commits);
}

void tst_timeslot::arrowClickStepsAndCommitsOnce()
{
    SlotDay day;
    // setDay before showing; every commit in this test carries day 4.
    day.editor->setDay(4);
    QVERIFY(ShowActive(&day.window));
    day.editor->setMaxTimeStamp(0x075900);
    day.editor->setTimeStamp(0x063000);
    day.FocusEditor(QDateTimeEdit::MinuteSection);

    // A release without a change commits what is shown.
    QTest::mouseClick(day.editor->findChild<QLineEdit*>(), Qt::LeftButton, Qt::NoModifier,
                      day.editor->findChild<QLineEdit*>()->rect().center());
    // The click places the cursor and can change the current section, so minutes are selected
    // again before the arrow click.
    day.editor->setCurrentSection(QDateTimeEdit::MinuteSection);
    QCOMPARE(day.stampCommits, QList<Stamp>{Stamp(0x063000, 4)});

    // The up arrow steps 06:30 to 06:31 and commits exactly once more, on release.
    QTest::mouseClick(day.editor, Qt::LeftButton, Qt::NoModifier, ArrowCentre(day.editor, QStyle::SC_SpinBoxUp));
    QCOMPARE(day.editor->time(), QTime(6, 31));
    QCOMPARE(day.stampCommits, (QList<Stamp>{Stamp(0x063000, 4), Stamp(0x063100, 4)}));
}

void tst_timeslot::bitsOutsideTheDigitsSurviveAnEdit_data()
{
    // Each row sets bits that hold no BCD digit of a valid time. The last row is the union of all
    // the others. The edit must keep them in every reported and committed word.
    QTest::addColumn<uint32_t>("extra");
    QTest::newRow("none") << uint32_t(0);
    QTest::newRow("bit 7 of the seconds") << uint32_t(0x00000080);
    QTest::newRow("bit 7 of the minutes") << uint32_t(0x00008000);
    QTest::newRow("bits 6 and 7 of the hours") << uint32_t(0x00C00000);
    QTest::newRow("the top byte") << uint32_t(0x5A000000);
    QTest::newRow("all of them") << uint32_t(0xFFC08080);
}

void tst_timeslot::bitsOutsideTheDigitsSurviveAnEdit()
{
    QFETCH(uint32_t, extra);

    QList<Stamp> changes;
    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    connect(day.editor, &TimeSlotTimeEdit::TimeStampChanged, [&](uint32_t ts, uint8_t d) { changes << Stamp(ts, d); });
    // The display ignores the extra bits (07:30 shown), while timeStamp() returns them unchanged.
    day.editor->setTimeStamp(extra | 0x073000);
    QCOMPARE(day.editor->time(), QTime(7, 30));
    QCOMPARE(day.editor->timeStamp(), extra | 0x073000);

    day.FocusEditor(QDateTimeEdit::MinuteSection);
    QTest::keyClick(day.editor, Qt::Key_Down);
    QTest::keyClick(day.editor, Qt::Key_Down);
    day.other->setFocus();
    KV_TRY_VERIFY(day.other->hasFocus());

    QCOMPARE(day.editor->time(), QTime(7, 28));
    // Two Down steps give 07:28; the last TimeStampChanged and the single commit both keep the
    // extra bits.
    QCOMPARE(changes.last(), Stamp(extra | 0x072800, 0));
    QCOMPARE(day.stampCommits, QList<Stamp>{Stamp(extra | 0x072800, 0)});
}

void tst_timeslot::settersCommitNothing()
{
    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    // The view switch of slot 0 when slot 1 starts at 08:00.
    day.editor->setMinTimeStamp(0x000100);
    day.editor->setMaxTimeStamp(0x075900);
    day.editor->setTimeStamp(0x063000);
    // setValue on the correction is also a setter and must not commit.
    day.correction->setValue(-10);

    QCOMPARE(day.editor->minimumTime(), QTime(0, 1));
    QCOMPARE(day.editor->maximumTime(), QTime(7, 59));
    QCOMPARE(day.editor->time(), QTime(6, 30));
    QCOMPARE(day.editor->property("MinTimeStamp").toUInt(), 0x000100u);
    QCOMPARE(day.editor->property("MaxTimeStamp").toUInt(), 0x075900u);
    QCOMPARE(day.editor->property("TimeStamp").toUInt(), 0x063000u);
    QCOMPARE(day.stampCommits, QList<Stamp>());
    QCOMPARE(day.correctionCommits, QList<Correction>());

    // A later, wider range is taken whole, not merged with the old one.
    day.editor->setMaxTimeStamp(0x235900);
    day.editor->setMinTimeStamp(0x080100);
    QCOMPARE(day.editor->minimumTime(), QTime(8, 1));
    QCOMPARE(day.editor->maximumTime(), QTime(23, 59));
}

void tst_timeslot::startOutsideTheLimitsIsShownAsItIs_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<int>("input");

    // Slot 0 at midnight while its editor starts at 00:01, and one past
    // 08:29, where slot 1 begins at 08:30.
    QTest::newRow("midnight, minute up") << 0x000000u << int(KeyUp);
    QTest::newRow("midnight, minute down") << 0x000000u << int(KeyDown);
    QTest::newRow("past the maximum, minute down") << 0x120000u << int(KeyDown);
    // -1 types the digit 5 into the minute section instead of stepping.
    QTest::newRow("midnight, a digit typed") << 0x000000u << -1;
}

// The device's start shows as it is and a click commits it unchanged; the
// limits hold again once the user steps the time.
void tst_timeslot::startOutsideTheLimitsIsShownAsItIs()
{
    QFETCH(uint, start);
    QFETCH(int, input);

    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    day.editor->setMinTimeStamp(0x000100);
    day.editor->setMaxTimeStamp(0x082900);
    // The limits are 00:01..08:29, and the start may lie outside them.
    day.editor->setTimeStamp(start);
    QCOMPARE(day.editor->time(), Bcd::ToTime(start));
    QCOMPARE(day.editor->timeStamp(), uint32_t(start));

    QWidget* text = day.editor->findChild<QLineEdit*>();
    // A click without any edit commits the start word unchanged, even when it is outside the
    // limits.
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    QCOMPARE(day.stampCommits, QList<Stamp>{Stamp(start, 0)});

    day.FocusEditor(QDateTimeEdit::MinuteSection);
    QTest::keyClick(day.editor, input == KeyUp ? Qt::Key_Up : input == KeyDown ? Qt::Key_Down : Qt::Key_5);
    // The step lands inside the limits.
    QVERIFY(day.editor->time() != Bcd::ToTime(start));
    QVERIFY(day.editor->time() >= QTime(0, 1) && day.editor->time() <= QTime(8, 29));
    QCOMPARE(day.editor->timeStamp(), Bcd::FromTime(day.editor->time()));
    // After the step, the read-back range is again the plain limits, not a range stretched to show
    // the start.
    QCOMPARE(day.editor->minimumTime(), QTime(0, 1));
    QCOMPARE(day.editor->maximumTime(), QTime(8, 29));
}

enum Paste { PasteKey, PasteFromMenu };

void tst_timeslot::pasteIsBoundedByTheLimits_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<uint>("committed");

    // The limits are 00:01..08:29; a start outside them stretches the range
    // to show it, and a paste inside the stretch but outside the limits is
    // still the user's entry.
    QTest::newRow("Ctrl+V past the maximum") << 0x120000u << int(PasteKey) << "10:00:00" << 0x120000u;
    QTest::newRow("menu paste past the maximum") << 0x120000u << int(PasteFromMenu) << "10:00:00" << 0x120000u;
    QTest::newRow("menu paste below the minimum") << 0x000000u << int(PasteFromMenu) << "00:00:30" << 0x000000u;
    QTest::newRow("Ctrl+V inside the limits") << 0x120000u << int(PasteKey) << "07:00:00" << 0x070000u;
    QTest::newRow("menu paste inside the limits") << 0x000000u << int(PasteFromMenu) << "00:05:00" << 0x000500u;
    QTest::newRow("the start itself pasted again") << 0x120000u << int(PasteKey) << "12:00:00" << 0x120000u;
}

// A paste is bounded as typing is: a time outside the limits is not taken,
// and the device's start stays shown and held; one inside them is taken.
void tst_timeslot::pasteIsBoundedByTheLimits()
{
    QFETCH(uint, start);
    QFETCH(int, how);
    QFETCH(QString, pasted);
    QFETCH(uint, committed);

    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    day.editor->setMinTimeStamp(0x000100);
    day.editor->setMaxTimeStamp(0x082900);
    day.editor->setTimeStamp(start);
    day.FocusEditor(QDateTimeEdit::MinuteSection);
    auto* text = day.editor->findChild<QLineEdit*>();
    // Select everything so the paste replaces the whole text, not just one section.
    text->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    if (how == PasteKey)
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    else
        text->paste(); // what the context menu's Paste does
    day.other->setFocus();
    KV_TRY_VERIFY(day.other->hasFocus());

    // Exactly one commit, made when the focus leaves, carrying either the start or the pasted
    // time.
    QCOMPARE(day.stampCommits, QList<Stamp>{Stamp(committed, 0)});
    QCOMPARE(day.editor->timeStamp(), uint32_t(committed));
    QCOMPARE(day.editor->time(), Bcd::ToTime(committed));
}

void tst_timeslot::invalidWordsChangeNothingShown_data()
{
    QTest::addColumn<uint32_t>("word");
    // Each word has a BCD field out of range for a time of day.
    QTest::newRow("hour 24") << uint32_t(0x240000);
    QTest::newRow("minute 60") << uint32_t(0x076000);
    QTest::newRow("second 60") << uint32_t(0x070060);
    QTest::newRow("hour 30") << uint32_t(0x300000);
}

void tst_timeslot::invalidWordsChangeNothingShown()
{
    QFETCH(uint32_t, word);

    SlotDay day;
    // Not shown; a valid state is set first (06:30 within 00:01..07:59) to compare against.
    day.editor->setMinTimeStamp(0x000100);
    day.editor->setMaxTimeStamp(0x075900);
    day.editor->setTimeStamp(0x063000);

    day.editor->setTimeStamp(word);
    day.editor->setMaxTimeStamp(word);
    day.editor->setMinTimeStamp(word);

    // The invalid words are stored and read back as given, while the displayed time and the time
    // range keep their earlier valid values.
    QCOMPARE(day.editor->timeStamp(), word);
    QCOMPARE(day.editor->maxTimeStamp(), word);
    QCOMPARE(day.editor->minTimeStamp(), word);
    QCOMPARE(day.editor->time(), QTime(6, 30));
    QCOMPARE(day.editor->minimumTime(), QTime(0, 1));
    QCOMPARE(day.editor->maximumTime(), QTime(7, 59));
}

void tst_timeslot::correctionHeldDownCommitsOnceAtRelease()
{
    SlotDay day;
    // Identities as the window gives them, through the properties.
    QVERIFY(day.correction->setProperty("Day", 2));
    QVERIFY(day.correction->setProperty("DisplayNr", 1));
    QVERIFY(ShowActive(&day.window));

    const QPoint down = ArrowCentre(day.correction, QStyle::SC_SpinBoxDown);
    // Pressing and holding the down arrow; auto-repeat should bring the value to -5 or lower
    // within the 10000 ms allowed, with no commit while held.
    QTest::mousePress(day.correction, Qt::LeftButton, Qt::NoModifier, down);
    // The arrow repeats while it is held.
    KV_TRY_VERIFY_WITH_TIMEOUT(day.correction->value() <= -5, 10000);
    QCOMPARE(day.correctionCommits, QList<Correction>());
    QTest::mouseRelease(day.correction, Qt::LeftButton, Qt::NoModifier, down);

    const int end = day.correction->value();
    QList<Correction> expected;
    // Every value from -1 down to the final one is announced once, in order, and the release
    // commits only the final value.
    for (int v = -1; v >= end; --v)
        expected << Correction(v, 2, 1);
    QCOMPARE(day.corrections, expected);
    QCOMPARE(day.correctionCommits, QList<Correction>{Correction(end, 2, 1)});
}

void tst_timeslot::correctionSingleClicksCommitEach()
{
    SlotDay day;
    QVERIFY(ShowActive(&day.window));
    const QPoint down = ArrowCentre(day.correction, QStyle::SC_SpinBoxDown);
    QList<Correction> expected;
    // Five separate clicks each announce and commit one step, down to -5.
    for (int v = -1; v >= -5; --v) {
        QTest::mouseClick(day.correction, Qt::LeftButton, Qt::NoModifier, down);
        expected << Correction(v, 0, 0);
    }
    QCOMPARE(day.corrections, expected);
    QCOMPARE(day.correctionCommits, expected);

    // Focus leaving commits the value once more, unchanged or not.
    day.other->setFocus();
    KV_TRY_VERIFY(day.other->hasFocus());
    // Focus leaving adds a sixth commit, repeating -5.
    QCOMPARE(day.correctionCommits.size(), 6);
    QCOMPARE(day.correctionCommits.last(), Correction(-5, 0, 0));
}

void tst_timeslot::correctionStaysInItsRange()
{
    SlotDay day;
    // The range is -30..0, and setValue from code is clamped into it.
    QCOMPARE(day.correction->minimum(), -30);
    QCOMPARE(day.correction->maximum(), 0);
    day.correction->setValue(5);
    QCOMPARE(day.correction->value(), 0);
    day.correction->setValue(-40);
    QCOMPARE(day.correction->value(), -30);
    // Only the clamp to -30 is announced, and setValue from code does emit CorrectionChanged.
    QCOMPARE(day.corrections, QList<Correction>{Correction(-30, 0, 0)});
}

QTEST_MAIN(tst_timeslot)
#include "tst_timeslot.moc"
