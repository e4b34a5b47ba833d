/*
 * Qt Test cases for the UIControls combo-box fillers, their class-level retranslate twins, the
 * range-label setters and the slider/spin-box couplings. Each combo kind is one row of the Kinds
 * table, and the data-driven tests fetch a row by its index. MarkingTranslator is installed around
 * a fill or retranslate, so the resulting texts show which source strings were looked up and where
 * plain text was joined on afterwards. The coupling tests build real sliders and spin boxes, drive
 * them with keys, focus changes or device reports, and check their values, ranges and commits.
 */
#include <QComboBox>
#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/UIControls.h"
#include "widgets/st_slider.h"
#include "widgets/st_spinbox.h"

using namespace WidgetDriver;

// Marks every text it is asked for in the context "UIControls", so a test
// sees which pieces were looked up, one by one, and in which context.
class MarkingTranslator : public QTranslator {
public:
    // Reports itself as having content, so this translator, which has no messages loaded, is not
    // treated as an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // Any other context gets a null QString, so the lookup falls through to other translators
        // or to the source text.
        if (qstrcmp(context, "UIControls") != 0)
            return QString();
        // Only a looked-up piece gets brackets: "Leq sec" built from the pieces "Leq " and "sec"
        // reads "<Leq ><sec>", while a number appended after lookup stays outside, as in "<Time
        // Slot> 1".
        return QLatin1Char('<') + QString::fromLatin1(source) + QLatin1Char('>');
    }
};

using Filler = void (UIControls::*)(QComboBox*);
using Twin = void (*)(QComboBox*);

// Describes one combo kind. It holds its filler, a member pointer that needs a UIControls
// instance, and its static twin. It also holds whether a second fill clears the box first, and the
// expected untranslated texts, marked texts and int item data, all in item order.
struct ComboKind {
    const char* name;
    Filler fill;
    Twin retranslate;
    bool clearsFirst;
    QStringList english;
    QStringList marked;
    QList<int> data;
};

// A row's position is the index fetched as "kind"; english, marked and data of one row must have
// the same length, since retranslateTwins slices all three with one count.
const ComboKind Kinds[] = {
    {"enable",
     &UIControls::FillEnableCombo,
     &UIControls::RetranslateEnableCombo,
     true,
     {"Enabled", "Disabled"},
     {"<Enabled>", "<Disabled>"},
     {1, 0}},
    {"weighting",
     &UIControls::FillWeightingCombo,
     &UIControls::RetranslateWeightingCombo,
     true,
     {"A-weighted", "C-weighted", "Unweighted"},
     {"<A-weighted>", "<C-weighted>", "<Unweighted>"},
     {0, 1, 2}},
    {"time weighting",
     &UIControls::FillTimeWeightingCombo,
     &UIControls::RetranslateTimeWeightingCombo,
     true,
     {"Slow", "Fast", "Leq sec", "Leq min"},
     {"<Slow>", "<Fast>", "<Leq ><sec>", "<Leq ><min>"},
     {16, 10, 254, 255}},
    {"time slot",
     &UIControls::FillTimeSlotCombo,
     &UIControls::RetranslateTimeSlotCombo,
     false,
     {"Time Slot 1", "Time Slot 2", "Time Slot 3"},
     {"<Time Slot> 1", "<Time Slot> 2", "<Time Slot> 3"},
     {0, 1, 2}},
    {"display colour",
     &UIControls::FillDisplayColourCombo,
     &UIControls::RetranslateDisplayColourCombo,
     true,
     {"Disabled", "Orange Display", "Red Display"},
     {"<Disabled>", "<Orange> <Display>", "<Red> <Display>"},
     {0, 1, 2}},
    {"display select",
     &UIControls::FillDisplaySelectCombo,
     &UIControls::RetranslateDisplaySelectCombo,
     false,
     {"Display 1", "Display 2", "Display 3", "Disabled"},
     {"<Display> 1", "<Display> 2", "<Display> 3", "<Disabled>"},
     {0, 1, 2, 3}},
};

QStringList Texts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

QList<int> Data(const QComboBox& combo)
{
    QList<int> data;
    for (int i = 0; i < combo.count(); ++i) {
        // An item whose user data is missing or not an Int reads as -1000, which no expected list
        // holds, so the comparison fails on it.
        const QVariant d = combo.itemData(i, Qt::UserRole);
        data << (d.type() == QVariant::Int ? d.toInt() : -1000);
    }
    return data;
}

class tst_uicontrols : public WidgetTestCase {
    Q_OBJECT

private slots:
    void fillers_data();
    void fillers();
    void fillersTranslateEachPiece_data();
    void fillersTranslateEachPiece();
    void retranslateTwins_data();
    void retranslateTwins();
    void rangeLabels_data();
    void rangeLabels();
    void coupledSliderAndSpinBoxFollowEachOther();
    void thresholdCoupling_data();
    void thresholdCoupling();

private:
    // Adds the shared data column: one row per Kinds entry, named after the kind and carrying its
    // index.
    static void AddKindRows();
};

void tst_uicontrols::AddKindRows()
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < int(std::size(Kinds)); ++i)
        QTest::newRow(Kinds[i].name) << i;
}

void tst_uicontrols::fillers_data()
{
    AddKindRows();
}

// Fills an empty box twice. It checks texts, data, the first item's icon and the index signals
// after the first fill, and after the second it checks whether the list was replaced or extended.
void tst_uicontrols::fillers()
{
    QFETCH(int, kind);
    const ComboKind& k = Kinds[kind];
    UIControls controls;
    QComboBox combo;
    QList<int> indexChanges;
    // Connected before the first fill so that every currentIndexChanged from the fillers is
    // recorded.
    connect(&combo, qOverload<int>(&QComboBox::currentIndexChanged), [&](int i) { indexChanges << i; });

    (controls.*k.fill)(&combo);
    QCOMPARE(Texts(combo), k.english);
    QCOMPARE(Data(combo), k.data);
    QVERIFY(combo.itemIcon(0).isNull());
    // Only the first item into an empty box changes the current index.
    QCOMPARE(indexChanges, QList<int>{0});

    (controls.*k.fill)(&combo);
    // "time slot" does not clear first, so it expects six texts, "Time Slot 1" to "Time Slot 3"
    // twice; "enable" clears first and expects just its two.
    const QStringList twice = k.clearsFirst ? k.english : k.english + k.english;
    QCOMPARE(Texts(combo), twice);
    QCOMPARE(Data(combo), k.clearsFirst ? k.data : k.data + k.data);
}

void tst_uicontrols::fillersTranslateEachPiece_data()
{
    AddKindRows();
}

void tst_uicontrols::fillersTranslateEachPiece()
{
    QFETCH(int, kind);
    const ComboKind& k = Kinds[kind];
    MarkingTranslator translator;
    // Installed before the fill so every lookup the filler makes passes through it, and removed
    // right after so only the fill is marked.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    UIControls controls;
    QComboBox combo;
    (controls.*k.fill)(&combo);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(Texts(combo), k.marked);
    QCOMPARE(Data(combo), k.data);
}

void tst_uicontrols::retranslateTwins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("items"); // how many items the box holds
    for (int i = 0; i < int(std::size(Kinds)); ++i) {
        const int count = Kinds[i].english.size();
        // Three sizes per kind: an empty box, a single item, and the full list as the filler
        // leaves it.
        QTest::addRow("%s, empty box", Kinds[i].name) << i << 0;
        QTest::addRow("%s, one item", Kinds[i].name) << i << 1;
        QTest::addRow("%s, filled box", Kinds[i].name) << i << count;
    }
}

// Cuts a filled box down to the row's item count and selects the last item. It then calls the
// static twin under the marking translator. The twin is expected to rewrite the existing items in
// place, keeping count, data and current index and emitting no currentIndexChanged.
void tst_uicontrols::retranslateTwins()
{
    QFETCH(int, kind);
    QFETCH(int, items);
    const ComboKind& k = Kinds[kind];
    UIControls controls;
    QComboBox combo;
    (controls.*k.fill)(&combo);
    while (combo.count() > items)
        combo.removeItem(combo.count() - 1);
    // With zero items this sets index -1, the index an empty box already has, so the final check
    // also expects -1.
    combo.setCurrentIndex(items - 1);
    QList<int> indexChanges;
    // Connected only after trimming and selecting, so only signals caused by the twin are
    // recorded.
    connect(&combo, qOverload<int>(&QComboBox::currentIndexChanged), [&](int i) { indexChanges << i; });

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Class-level: no instance is needed, as when the language is applied
    // before the window has created one.
    k.retranslate(&combo);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(combo.count(), items);
    // Expects the prefix of the full lists: "time weighting" with one item must read "<Slow>" with
    // data 16.
    QCOMPARE(Texts(combo), k.marked.mid(0, items));
    QCOMPARE(Data(combo), k.data.mid(0, items));
    QCOMPARE(combo.currentIndex(), items - 1);
    QCOMPARE(indexChanges, QList<int>());
}

// Picks which UIControls setter or coupler a rangeLabels row calls; rows carry it as an int.
enum LabelOp { SetRange, SetGrYe, SetYeRd, Couple, CoupleGrYe, CoupleYeRd };

void tst_uicontrols::rangeLabels_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("min");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");

    // Expected text is prefix, number and unit. The plain setter and the microphone coupler drop
    // the prefix for a negative minimum (-12dB) but keep it for zero (+0dB). The threshold setters
    // and couplers keep it even below zero (+-5dB).
    QTest::newRow("negative minimum drops the prefix") << int(SetRange) << 12 << -12 << "+"
                                                       << "dB"
                                                       << "-12dB"
                                                       << "+12dB";
    QTest::newRow("zero minimum keeps the prefix") << int(SetRange) << 12 << 0 << "+"
                                                   << "dB"
                                                   << "+0dB"
                                                   << "+12dB";
    QTest::newRow("no prefix") << int(SetRange) << 60 << 1 << ""
                               << "min"
                               << "1min"
                               << "60min";
    QTest::newRow("percent unit") << int(SetRange) << 100 << 10 << ""
                                  << "%"
                                  << "10%"
                                  << "100%";
    // The unit must come out literally, 360 giving "360%1s", so a "%1" inside it is not filled in
    // as an argument.
    QTest::newRow("placeholder-like unit is plain text") << int(SetRange) << 360 << 1 << ""
                                                         << "%1s"
                                                         << "1%1s"
                                                         << "360%1s";
    QTest::newRow("green/yellow") << int(SetGrYe) << 110 << 30 << "+"
                                  << "dB"
                                  << "+30dB"
                                  << "+110dB";
    QTest::newRow("yellow/red") << int(SetYeRd) << 130 << 50 << "+"
                                << "dB"
                                << "+50dB"
                                << "+130dB";
    QTest::newRow("threshold keeps the prefix below 0") << int(SetGrYe) << 10 << -5 << "+"
                                                        << "dB"
                                                        << "+-5dB"
                                                        << "+10dB";
    QTest::newRow("coupler, microphone row") << int(Couple) << 12 << -12 << "+"
                                             << "dB"
                                             << "-12dB"
                                             << "+12dB";
    QTest::newRow("coupler, green/yellow row") << int(CoupleGrYe) << 110 << 30 << "+"
                                               << "dB"
                                               << "+30dB"
                                               << "+110dB";
    QTest::newRow("coupler, yellow/red row") << int(CoupleYeRd) << 130 << 70 << "+"
                                             << "dB"
                                             << "+70dB"
                                             << "+130dB";
    QTest::newRow("threshold coupler keeps the prefix below 0") << int(CoupleGrYe) << 10 << -5 << "+"
                                                                << "dB"
                                                                << "+-5dB"
                                                                << "+10dB";
}

void tst_uicontrols::rangeLabels()
{
    QFETCH(int, op);
    QFETCH(int, max);
    QFETCH(int, min);
    QFETCH(QString, prefix);
    QFETCH(QString, unit);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);

    UIControls controls;
    QWidget row;
    // Created once and shared by both passes of the loop; only the coupler cases use them.
    st_slider slider(&row);
    ThresholdSlider threshold(&row);
    st_spinbox spin(&row);
    // Twice: two labels, then one label for both, which keeps what is
    // written last: the maximum.
    for (bool oneLabel : {false, true}) {
        QLabel maxLabel, minLabel;
        QLabel* minTarget = oneLabel ? &maxLabel : &minLabel;
        switch (op) {
        case SetRange:
            controls.SetRangeLabels(&maxLabel, minTarget, max, min, prefix, unit);
            break;
        case SetGrYe:
            controls.SetGrYeRangeLabels(&maxLabel, minTarget, max, min, prefix, unit);
            break;
        case SetYeRd:
            controls.SetYeRdRangeLabels(&maxLabel, minTarget, max, min, prefix, unit);
            break;
        case Couple:
            controls.CoupleSliderSpinBox(&slider, &spin, &maxLabel, minTarget, max, min, prefix, unit);
            break;
        case CoupleGrYe:
            controls.CoupleGrYeSliderSpinBox(&threshold, &spin, &maxLabel, minTarget, max, min, prefix, unit);
            break;
        case CoupleYeRd:
            controls.CoupleYeRdSliderSpinBox(&threshold, &spin, &maxLabel, minTarget, max, min, prefix, unit);
            break;
        }
        // In the one-label pass minLabel is never passed in, so only the shared label is checked.
        if (!oneLabel)
            QCOMPARE(minLabel.text(), minText);
        QCOMPARE(maxLabel.text(), maxText);
    }
}

void tst_uicontrols::coupledSliderAndSpinBoxFollowEachOther()
{
    QList<int> spinCommits, sliderCommits;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slider = new st_slider(&window);
    auto* spin = new st_spinbox(&window);
    QLabel maxLabel, minLabel;
    layout->addWidget(slider);
    layout->addWidget(spin);
    slider->setOrientation(Qt::Horizontal);
    // As the form builds the sanction-delay row.
    slider->setRange(30, 110);
    slider->setValue(82);
    connect(spin, &st_spinbox::MouseUpEvent, [&](int v) { spinCommits << v; });
    connect(slider, &st_slider::MouseUpEvent, [&](int v) { sliderCommits << v; });

    UIControls controls;
    // Coupling replaces the form's range 30 to 110 and value 82 with 1 to 360, and both controls
    // are expected to start at the minimum 1.
    controls.CoupleSliderSpinBox(slider, spin, &maxLabel, &minLabel, 360, 1, QString(), QStringLiteral("sec"));
    QCOMPARE(spin->value(), 1);
    QCOMPARE(slider->value(), 1);
    QCOMPARE(spin->maximum(), 360);
    QCOMPARE(slider->maximum(), 360);

    // The window is shown and active so that setFocus takes effect; the focus moves below are what
    // produce the commits checked at the end.
    QVERIFY(ShowActive(&window));
    slider->setFocus();
    KV_TRY_VERIFY(slider->hasFocus());
    // Twenty-four right-arrow steps from 1 must show 25 in the spin box, so each single step
    // reaches it, not only a commit.
    for (int i = 0; i < 24; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(spin->value(), 25);

    spin->setFocus();
    KV_TRY_VERIFY(spin->hasFocus());
    // Ctrl+A selects the spin box text so that typing "30" replaces "25" instead of being added to
    // it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("30"));
    // The typed value has to reach the slider while the spin box still has the focus, before it
    // commits.
    QCOMPARE(slider->value(), 30);

    // The coupling carries values, not commits: each control commits once,
    // the slider when it lost the focus, the spin box when it did.
    slider->setFocus();
    KV_TRY_VERIFY(slider->hasFocus());
    QCOMPARE(sliderCommits, QList<int>{25});
    QCOMPARE(spinCommits, QList<int>{30});
}

void tst_uicontrols::thresholdCoupling_data()
{
    QTest::addColumn<bool>("grYe");
    QTest::addColumn<int>("formMin");
    QTest::addColumn<int>("formMax");
    QTest::addColumn<int>("formValue");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sliderValue");

    // grYe picks the green/yellow coupler, otherwise yellow/red. formMin, formMax and formValue
    // are the slider's state as the form built it, max and min the coupled range, and sliderValue
    // the slider value expected after coupling.
    QTest::newRow("green/yellow, display row") << true << 30 << 110 << 82 << 110 << 30 << 82;
    QTest::newRow("yellow/red, display row") << false << 70 << 130 << 85 << 130 << 70 << 85;
    QTest::newRow("yellow/red, VU row") << false << 70 << 130 << 85 << 130 << 50 << 85;
    // The form value 20 lies below the new minimum 30, so the slider is expected at 30.
    QTest::newRow("value outside the new range") << true << 0 << 99 << 20 << 110 << 30 << 30;
}

void tst_uicontrols::thresholdCoupling()
{
    QFETCH(bool, grYe);
    QFETCH(int, formMin);
    QFETCH(int, formMax);
    QFETCH(int, formValue);
    QFETCH(int, max);
    QFETCH(int, min);
    QFETCH(int, sliderValue);

    ThresholdSlider slider(nullptr);
    st_spinbox spin(nullptr);
    QLabel maxLabel, minLabel;
    slider.setRange(formMin, formMax);
    slider.setValue(formValue);
    // Sets the opposite flag first, so the check after coupling shows that the coupler itself sets
    // GrYeLimit.
    slider.setGrYeLimit(!grYe);

    UIControls controls;
    if (grYe)
        controls.CoupleGrYeSliderSpinBox(&slider, &spin, &maxLabel, &minLabel, max, min, "+", "dB");
    else
        controls.CoupleYeRdSliderSpinBox(&slider, &spin, &maxLabel, &minLabel, max, min, "+", "dB");

    QCOMPARE(slider.property("GrYeLimit").toBool(), grYe);
    QCOMPARE(slider.minimum(), min);
    QCOMPARE(slider.maximum(), max);
    QCOMPARE(slider.value(), sliderValue);
    QCOMPARE(spin.minimum(), min);
    QCOMPARE(spin.maximum(), max);
    // The spin box waits at its minimum for the device's parameters.
    QCOMPARE(spin.value(), min);

    // From now on a slider value reaches the spin box, and a spin-box value
    // goes through the slider's bound (yellow/red: none yet).
    slider.setValueAndLimit(uint8_t(min + 10), uint8_t(grYe ? min + 20 : min + 5));
    QCOMPARE(spin.value(), min + 10);
    spin.setValue(min + 30);
    QCOMPARE(slider.value(), grYe ? min + 20 : min + 30);
    QCOMPARE(spin.value(), grYe ? min + 20 : min + 30);
}

QTEST_MAIN(tst_uicontrols)
#include "tst_uicontrols.moc"
