#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "link/Bcd.h"
#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/DatePicker.h"
#include "widgets/FocusedWheel.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/TimeSlotSpinBox.h"
#include "widgets/TimeSlotTimeEdit.h"
#include "widgets/clsEqSlider.h"
#include "widgets/st_slider.h"
#include "widgets/st_spinbox.h"

using namespace WidgetDriver;

namespace {

// Builds one value control in a mid-range value under the parent and counts
// every commit (or, for the combo and date boxes, every stored change) in
// commits.
using MakeControl = std::function<QWidget*(QWidget* parent, int* commits)>;

// A page of the form in small: the control at the top of a scroll area whose
// content is taller than the view, and a field that holds the focus.
struct ScrollingPage {
    explicit ScrollingPage(const MakeControl& make)
    {
        auto* layout = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        layout->addWidget(area);
        layout->addWidget(other);
        auto* content = new QWidget;
        content->setMinimumHeight(1000);
        auto* column = new QVBoxLayout(content);
        control = make(content, &commits);
        column->addWidget(control);
        column->addStretch();
        area->setWidget(content);
        area->setWidgetResizable(true);
        window.resize(300, 200);
    }

    QVariant Value() const { return control->metaObject()->userProperty().read(control); }
    int Scrolled() const { return area->verticalScrollBar()->value(); }

    int commits = 0;
    QWidget window;
    QScrollArea* area = nullptr;
    QLineEdit* other = new QLineEdit(&window);
    QWidget* control = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(MakeControl)

// A turn of the wheel over a value control that has no keyboard focus
// scrolls the page under it and leaves the value alone; with the focus, one
// turn changes the value and commits it once.
class tst_focusedwheel : public WidgetTestCase {
    Q_OBJECT

private slots:
    void withoutFocusThePageScrolls_data() { Controls(); }
    void withoutFocusThePageScrolls();
    void withFocusOneTurnCommitsOnce_data() { Controls(); }
    void withFocusOneTurnCommitsOnce();

private:
    static void Controls();
};

void tst_focusedwheel::Controls()
{
    QTest::addColumn<MakeControl>("make");
    QTest::newRow("st_spinbox") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new st_spinbox(parent);
        w->setRange(0, 99);
        w->setValue(50);
        QObject::connect(w, &st_spinbox::MouseUpEvent, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("st_slider") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new st_slider(parent);
        w->setOrientation(Qt::Horizontal);
        w->setRange(0, 99);
        w->setValue(50);
        QObject::connect(w, &st_slider::MouseUpEvent, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("ThresholdSlider") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new ThresholdSlider(parent);
        w->setOrientation(Qt::Horizontal);
        w->setRange(30, 110);
        w->setValueAndLimit(82, 30);
        QObject::connect(w, &ThresholdSlider::MouseEventUp, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("clsEqSlider") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new clsEqSlider(parent);
        w->setOrientation(Qt::Vertical);
        w->setRange(-12, 12);
        w->setFixedHeight(100);
        QObject::connect(w, &clsEqSlider::NewLevel, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("TimeSlotSpinBox") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new TimeSlotSpinBox(parent);
        w->setValue(-10);
        QObject::connect(w, &TimeSlotSpinBox::MouseUpEvent, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("TimeSlotTimeEdit") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new TimeSlotTimeEdit(parent);
        w->setTimeStamp(Bcd::FromTime(7, 30, 0));
        w->setCurrentSection(QDateTimeEdit::MinuteSection);
        QObject::connect(w, &TimeSlotTimeEdit::MouseUpEvent, [commits] { ++*commits; });
        return w;
    });
    QTest::newRow("DatePicker") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new DatePicker(parent);
        w->setDate(QDate::currentDate().addDays(-10));
        QObject::connect(w, &QDateEdit::userDateChanged, [commits] { ++*commits; });
        return w;
    });
    // The form's plain combo boxes, guarded by the window.
    QTest::newRow("QComboBox") << MakeControl([](QWidget* parent, int* commits) {
        auto* w = new QComboBox(parent);
        w->addItems({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Z")});
        w->setCurrentIndex(1);
        FocusedWheel::GuardAll(parent);
        QObject::connect(w, qOverload<int>(&QComboBox::currentIndexChanged), [commits] { ++*commits; });
        return w;
    });
}

void tst_focusedwheel::withoutFocusThePageScrolls()
{
    QFETCH(MakeControl, make);
    ScrollingPage page(make);
    QVERIFY(ShowActive(&page.window));
    page.other->setFocus();
    KV_TRY_VERIFY(page.other->hasFocus());
    const QVariant before = page.Value();

    QVERIFY(TurnWheel(page.control, -1));

    QVERIFY(page.Scrolled() > 0);
    QCOMPARE(page.Value(), before);
    QCOMPARE(page.commits, 0);
    // Nor did the turn hand the control the focus.
    QVERIFY(page.other->hasFocus());
}

void tst_focusedwheel::withFocusOneTurnCommitsOnce()
{
    QFETCH(MakeControl, make);
    ScrollingPage page(make);
    QVERIFY(ShowActive(&page.window));
    page.control->setFocus();
    KV_TRY_VERIFY(page.control->hasFocus());
    // The focus put the cursor on the hours, which do not step.
    if (auto* time = qobject_cast<TimeSlotTimeEdit*>(page.control))
        time->setCurrentSection(QDateTimeEdit::MinuteSection);
    const QVariant before = page.Value();

    QVERIFY(TurnWheel(page.control, 1));

    QVERIFY(page.Value() != before);
    QCOMPARE(page.commits, 1);
    QCOMPARE(page.Scrolled(), 0);
}

QTEST_MAIN(tst_focusedwheel)
#include "tst_focusedwheel.moc"
