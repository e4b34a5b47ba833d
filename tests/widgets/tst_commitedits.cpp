/*
 * Tests when st_spinbox, st_slider and clsEqSlider commit a value through MouseUpEvent or
 * NewLevel. A commit comes once editing ends, at a release or a focus loss, and not at each value
 * passed on the way; on the spin box each wheel turn commits as well. Row<W> puts a widget beside
 * a QLineEdit in one window and, after WatchCommits, records each committed value. EqBand wires a
 * clsEqSlider for band 3 to labels for bands 3 and 5 and logs LevelChanged and NewLevel in one
 * list, so their order is checked. Other cases cover a lowered MaxLimit committing the clamped
 * value and clsEqLabel ignoring other bands.
 */
#include <memory>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/clsEqLabel.h"
#include "widgets/clsEqSlider.h"
#include "widgets/st_slider.h"
#include "widgets/st_spinbox.h"

using namespace WidgetDriver;

// An active window with the widget under test and a field to move the focus
// to, as on the form.
template <typename W> struct Row {
    // Before the window: closing it commits once more.
    QList<int> commits;
    QWidget window;
    // Children of window and deleted with it; the lambdas from WatchCommits capture this and stay
    // connected until then.
    W* widget = new W(&window);
    QLineEdit* other = new QLineEdit(&window);

    Row()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(widget);
        layout->addWidget(other);
        window.resize(320, 120);
    }

    // Kept apart from the constructor so a test can give the focus and starting value first;
    // commits made before this call are not recorded.
    void WatchCommits()
    {
        QObject::connect(widget, &W::MouseUpEvent, [this](int v) { commits << v; });
    }
};

class tst_commitedits : public WidgetTestCase {
    Q_OBJECT

private slots:
    void spinBoxCommitsOnReleaseOrFocusOut_data();
    void spinBoxCommitsOnReleaseOrFocusOut();
    void sliderDragCommitsOnceAtRelease();
    void sliderFocusOutCommitsLastValue();
    void maxLimit_data();
    void maxLimit();
    void eqSliderDragShowsLevelsAndCommitsAtRelease();
    void eqSliderFocusOutCommits();
    void eqLabelShowsOnlyItsBand_data();
    void eqLabelShowsOnlyItsBand();
};

// Stored in the int data columns and switched on in the test.
enum Change { NoChange, ArrowKeys, Wheel, Typed };
enum Finish { FocusMoves, ClickIntoText, ClickUpArrow };

void tst_commitedits::spinBoxCommitsOnReleaseOrFocusOut_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("finish");
    QTest::addColumn<QList<int>>("expected");
    // Three Up presses go from 0 to 3 but send only 3, when the focus leaves.
    QTest::newRow("arrow keys, then focus moves") << int(ArrowKeys) << int(FocusMoves) << QList<int>{3};
    // Each turn of the wheel commits like a release.
    QTest::newRow("wheel, then focus moves") << int(Wheel) << int(FocusMoves) << QList<int>{1, 2, 2};
    QTest::newRow("typed, then focus moves") << int(Typed) << int(FocusMoves) << QList<int>{42};
    QTest::newRow("arrow keys, then click into text") << int(ArrowKeys) << int(ClickIntoText) << QList<int>{3};
    // A click into the text commits even when the value did not change.
    QTest::newRow("click into text without change") << int(NoChange) << int(ClickIntoText) << QList<int>{0};
    QTest::newRow("focus moves without change") << int(NoChange) << int(FocusMoves) << QList<int>{0};
    // The press and release on the arrow step 0 to 1 and commit it once.
    QTest::newRow("one click on the up arrow") << int(NoChange) << int(ClickUpArrow) << QList<int>{1};
    // Typing 42 sends nothing; the arrow click steps to 43 and commits only that.
    QTest::newRow("typed, then up arrow") << int(Typed) << int(ClickUpArrow) << QList<int>{43};
}

void tst_commitedits::spinBoxCommitsOnReleaseOrFocusOut()
{
    QFETCH(int, change);
    QFETCH(int, finish);
    QFETCH(QList<int>, expected);

    Row<st_spinbox> row;
    QVERIFY(ShowActive(&row.window));
    st_spinbox* box = row.widget;
    box->setFocus();
    KV_TRY_VERIFY(box->hasFocus());
    // Connected after the focus is given, so a commit on gaining the focus would not be counted.
    row.WatchCommits();

    switch (change) {
    case ArrowKeys:
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box, Qt::Key_Up);
        break;
    case Wheel:
        for (int i = 0; i < 2; ++i) {
            const QPoint at = box->rect().center();
            // An angle delta of 120 is one notch upward, sent straight to the box that holds the
            // focus.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        break;
    case Typed:
        // Selecting all first makes 42 replace the 0 instead of adding to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("42"));
        break;
    default:
        break;
    }
    if (change != NoChange)
        QVERIFY(box->value() != 0);
    // Before the finishing step only the wheel has committed, once per turn: 1 then 2.
    QCOMPARE(row.commits, change == Wheel ? (QList<int>{1, 2}) : QList<int>());

    switch (finish) {
    case FocusMoves:
        row.other->setFocus();
        KV_TRY_VERIFY(row.other->hasFocus());
        break;
    case ClickIntoText: {
        QWidget* text = box->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        break;
    }
    case ClickUpArrow:
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, ArrowCentre(box, QStyle::SC_SpinBoxUp));
        break;
    }
    QCOMPARE(row.commits, expected);
    // Whatever the path, the last commit carries the value the box shows.
    QCOMPARE(row.commits.last(), box->value());
}

void tst_commitedits::sliderDragCommitsOnceAtRelease()
{
    Row<st_slider> row;
    row.widget->setOrientation(Qt::Horizontal);
    QVERIFY(ShowActive(&row.window));
    st_slider* slider = row.widget;
    slider->setValue(10);
    QList<int> seen;
    // seen records every value passed; each sliderMoved during the drag notes how many commits
    // there were so far.
    connect(slider, &QSlider::valueChanged, [&](int v) { seen << v; });
    QList<int> commitsWhileDragging;
    connect(slider, &QSlider::sliderMoved, [&] { commitsWhileDragging << row.commits.size(); });
    row.WatchCommits();

    QList<int> path;
    for (int v = 11; v <= 40; ++v)
        path << v;
    Drag(slider, path);

    QCOMPARE(slider->value(), 40);
    QVERIFY2(seen.size() > 10, "the drag should pass many values");
    // Every noted count is 0, so nothing was committed while dragging.
    QCOMPARE(commitsWhileDragging.count(0), commitsWhileDragging.size());
    // One commit, at the release, carrying the final value.
    QCOMPARE(row.commits, QList<int>{40});
}

void tst_commitedits::sliderFocusOutCommitsLastValue()
{
    Row<st_slider> row;
    row.widget->setOrientation(Qt::Horizontal);
    QVERIFY(ShowActive(&row.window));
    row.widget->setFocus();
    KV_TRY_VERIFY(row.widget->hasFocus());
    row.WatchCommits();

    QTest::keyClick(row.widget, Qt::Key_Right);
    QTest::keyClick(row.widget, Qt::Key_PageUp);
    // Two key steps, ending at 11, commit nothing while the slider keeps the focus.
    QCOMPARE(row.commits, QList<int>());
    row.other->setFocus();
    KV_TRY_VERIFY(row.other->hasFocus());
    QCOMPARE(row.commits, QList<int>{11});
}

void tst_commitedits::maxLimit_data()
{
    QTest::addColumn<bool>("slider");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("commits");
    QTest::addColumn<int>("endValue");
    for (bool slider : {false, true}) {
        const char* kind = slider ? "slider" : "spin box";
        // From 60 under a limit of 99: lowering to 50 pulls the value down and commits 50 once,
        // while lowering to exactly 60 or raising to 70 leaves the value and commits nothing.
        QTest::addRow("%s: lowered below the value", kind) << slider << 50 << QList<int>{50} << 50;
        QTest::addRow("%s: lowered to the value", kind) << slider << 60 << QList<int>() << 60;
        QTest::addRow("%s: raised", kind) << slider << 70 << QList<int>() << 60;
    }
}

template <typename W> void CheckMaxLimit(int limit, const QList<int>& commits, int endValue)
{
    QList<int> valueAtCommit;
    Row<W> row;
    // The limit starts at 99 for both widget kinds.
    QCOMPARE(row.widget->maxLimit(), 99);
    row.widget->setValue(60);
    // Reads the widget's value at the moment MouseUpEvent fires.
    QObject::connect(row.widget, &W::MouseUpEvent, [&] { valueAtCommit << row.widget->value(); });
    row.WatchCommits();

    QVERIFY(row.widget->setProperty("MaxLimit", limit));

    QCOMPARE(row.commits, commits);
    // The limit goes out while the widget still shows the old value.
    for (int v : valueAtCommit)
        QCOMPARE(v, 60);
    QCOMPARE(row.widget->maxLimit(), limit);
    QCOMPARE(row.widget->maximum(), limit);
    QCOMPARE(row.widget->value(), endValue);

    // The value pulled down by the limit is what the next commit carries.
    row.commits.clear();
    SendFocusOut(row.widget);
    QCOMPARE(row.commits, QList<int>{endValue});
}

void tst_commitedits::maxLimit()
{
    QFETCH(bool, slider);
    QFETCH(int, limit);
    QFETCH(QList<int>, commits);
    QFETCH(int, endValue);
    // The widget type is a template argument, so the bool picks which instantiation runs.
    if (slider)
        CheckMaxLimit<st_slider>(limit, commits, endValue);
    else
        CheckMaxLimit<st_spinbox>(limit, commits, endValue);
}

struct EqBand {
    QStringList log;
    QWidget window;
    clsEqSlider* slider = new clsEqSlider(&window);
    clsEqLabel* label = new clsEqLabel(&window);
    clsEqLabel* otherBand = new clsEqLabel(&window);

    EqBand()
    {
        slider->setOrientation(Qt::Vertical);
        slider->setRange(-12, 12);
        slider->setGeometry(10, 10, 30, 260);
        // The slider is band 3, as is label; otherBand is band 5, and both labels receive every
        // LevelChanged.
        slider->setIndex(3);
        label->setIndex(3);
        label->setText(QStringLiteral("0"));
        otherBand->setIndex(5);
        otherBand->setText(QStringLiteral("0"));
        QObject::connect(slider, &clsEqSlider::LevelChanged, label, &clsEqLabel::setEqValue);
        QObject::connect(slider, &clsEqSlider::LevelChanged, otherBand, &clsEqLabel::setEqValue);
        // Both signals log into one list, so the test sees their order as well as their values.
        QObject::connect(slider, &clsEqSlider::LevelChanged,
                         [this](int v, int band) { log << QStringLiteral("level %1 band %2").arg(v).arg(band); });
        QObject::connect(slider, &clsEqSlider::NewLevel,
                         [this](int v, int band) { log << QStringLiteral("commit %1 band %2").arg(v).arg(band); });
        window.resize(100, 300);
    }
};

void tst_commitedits::eqSliderDragShowsLevelsAndCommitsAtRelease()
{
    EqBand band;
    QVERIFY(ShowActive(&band.window));

    Drag(band.slider, {-1, -2, -3, -4});

    // Each dragged value shows as a level; the release repeats the last level and then commits it
    // once.
    QCOMPARE(band.log,
             (QStringList{"level -1 band 3", "level -2 band 3", "level -3 band 3", "level -4 band 3", "level -4 band 3",
                          "commit -4 band 3"}));
    QCOMPARE(band.label->text(), QStringLiteral("-4"));
    // The band 5 label ignores band 3 levels.
    QCOMPARE(band.otherBand->text(), QStringLiteral("0"));
}

void tst_commitedits::eqSliderFocusOutCommits()
{
    EqBand band;
    auto* other = new QLineEdit(&band.window);
    other->setGeometry(50, 10, 40, 20);
    QVERIFY(ShowActive(&band.window));
    band.slider->setFocus();
    KV_TRY_VERIFY(band.slider->hasFocus());

    QTest::keyClick(band.slider, Qt::Key_Up);
    QTest::keyClick(band.slider, Qt::Key_Up);
    other->setFocus();
    KV_TRY_VERIFY(other->hasFocus());

    // Two Up presses show 1 and 2; losing the focus repeats level 2 and then commits it.
    QCOMPARE(band.log, (QStringList{"level 1 band 3", "level 2 band 3", "level 2 band 3", "commit 2 band 3"}));
    QCOMPARE(band.label->text(), QStringLiteral("2"));
}

void tst_commitedits::eqLabelShowsOnlyItsBand_data()
{
    QTest::addColumn<int>("labelBand");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own band, negative") << 4 << -12 << 4 << "-12";
    QTest::newRow("own band, positive has no sign") << 4 << 12 << 4 << "12";
    QTest::newRow("own band, zero") << 0 << 0 << 0 << "0";
    // A band other than the label's Index leaves the text as it was.
    QTest::newRow("another band") << 5 << 7 << 4 << "keep";
}

void tst_commitedits::eqLabelShowsOnlyItsBand()
{
    QFETCH(int, labelBand);
    QFETCH(int, value);
    QFETCH(int, band);
    QFETCH(QString, expected);

    clsEqLabel label(nullptr);
    label.setText(QStringLiteral("keep"));
    // Index is set through the property system, and setProperty must accept it.
    QVERIFY(label.setProperty("Index", labelBand));
    label.setEqValue(value, band);
    QCOMPARE(label.text(), expected);
}

QTEST_MAIN(tst_commitedits)
#include "tst_commitedits.moc"
