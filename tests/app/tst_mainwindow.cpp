/*
 * Drives a freshly built MainWindow through WindowFixture, which owns the window (optionally built
 * with command-line arguments) and finds form widgets by object name. The tests check the start
 * state, the command-line switches, slider ranges and couplings, legend and graph wiring, the
 * equaliser and time-slot widgets, and the order of shutdown. Each slot builds its own fixture, so
 * no window state carries from one test to the next. The one shared object is the process-wide
 * SimHidBus singleton, whose counters the last test reads. Data-driven slots pair a _data function
 * that adds columns and rows with a body that fetches them by the same names and types.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "graph/QSoundPressureGraph.h"
#include "sim/SimHidBus.h"
#include "tests/support/BracketTranslator.h"
#include "tests/support/EventWait.h"
#include "tests/support/UsbTestDevice.h"
#include "tests/support/WarningCapture.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WindowFixture.h"
#include "widgets/ThresholdSlider.h"
#include "widgets/TimeSlotSpinBox.h"
#include "widgets/TimeSlotTimeEdit.h"
#include "widgets/checkBoxST.h"
#include "widgets/clsEqLabel.h"
#include "widgets/clsEqSlider.h"

// The window as the constructor leaves it: what is shown, which switches
// count, the identities and couplings it gives the form's widgets, and the
// connections it makes, each seen through its effect. Then its end: the
// links close before the HID library is released, once.
class tst_mainwindow : public QObject {
    Q_OBJECT

private slots:
    void constructionWarnsOfNoConnection();
    void startState();
    void titleIsComposedOnce();
    void switches_data();
    void switches();
    void sliderRows_data();
    void sliderRows();
    void comboBoxesFilled();
    void legendBoxesAtStart();
    void legendBoxShowsItsSeries_data();
    void legendBoxShowsItsSeries();
    void graphNamesTheDisplayUnit_data();
    void graphNamesTheDisplayUnit();
    void eqSliderShowsOnlyItsBand_data();
    void eqSliderShowsOnlyItsBand();
    void timeSlotEditorsKnowTheirField();
    void shutDownReleasesHidOnceAfterTheLinks();
};

void tst_mainwindow::constructionWarnsOfNoConnection()
{
    // No exception: every slot named after an object and a signal finds
    // both, and the equaliser's commit, which matches no object, is no slot.
    WarningCapture warnings;
    // The capture exists before the fixture, so every message the window's constructor emits is
    // collected, including any from connecting slots by name.
    WindowFixture run;
    // The joined messages become the failure text, so a failing run shows every captured warning.
    QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.messages.join('\n')));
}

void tst_mainwindow::startState()
{
    WindowFixture run;
    MainWindow* w = run.window.get();
    QVERIFY(w->isVisible());
    // windowState is a set of flags, so the bitwise test accepts a maximised window whatever other
    // state bits are also set.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // The form itself opens on other pages; the window starts on the live page.
    QCOMPARE(run.Find<QStackedWidget>("stackedWidgetMenu")->currentIndex(), 1);
    QCOMPARE(run.Find<QStackedWidget>("stackedWidgetControls")->currentIndex(), 0);
    QVERIFY(run.Find<QLabel>("labelResultText")->isHidden());
    // The display, settings and graph groups are all disabled in a window that has just been
    // built.
    QVERIFY(!run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());
    QVERIFY(!run.Find<QGroupBox>("groupBoxSettings")->isEnabled());
    QVERIFY(!run.Find<QGroupBox>("groupBoxGraph")->isEnabled());
}

void tst_mainwindow::titleIsComposedOnce()
{
    {
        // Without a translator the title is only its parts joined together; the inner scope
        // destroys this window before the translated run.
        WindowFixture run;
        QCOMPARE(run.window->windowTitle(), QStringLiteral("Kavrin configurator - 1.17 @ 30-04-2024"));
    }

    // In the expected title below, exactly two pieces carry brackets: the word after the name and
    // the separator before the last part. Those are the pieces the window passes through
    // translation.
    BracketTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The translator is installed only while the window is built, so the brackets can only come
    // from construction.
    WindowFixture run;
    // Removing the translator right after construction queues a language-change event for the
    // window, which is processed below.
    QCoreApplication::removeTranslator(&translator);
    const QString composed = QStringLiteral("Kavrin [configurator] - 1.17 [@] 30-04-2024");
    QCOMPARE(run.window->windowTitle(), composed);
    // contexts records the translation contexts that were looked up, which shows the lookups used
    // the MainWindow context.
    QVERIFY(translator.contexts.contains("MainWindow"));
    // Removing the catalogue sends the window a language change.
    QCoreApplication::processEvents();
    // After the language change has been processed the title still reads the bracketed form, so
    // the window does not rebuild it on a language change: it is composed once.
    QCOMPARE(run.window->windowTitle(), composed);
}

void tst_mainwindow::switches_data()
{
    // Each row gives the arguments, whether the debug widgets show, and whether the calibration
    // widgets show.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("calibration");
    QTest::newRow("none") << QStringList() << false << false;
    QTest::newRow("-debug") << QStringList{"-debug"} << true << false;
    QTest::newRow("-cal") << QStringList{"-cal"} << false << true;
    // Switches count at any position among other arguments.
    QTest::newRow("both, anywhere") << QStringList{"x", "-cal", "y", "-debug"} << true << true;
    // Only exact, case-sensitive whole arguments count: a double dash, another case or a longer
    // argument turns nothing on.
    QTest::newRow("--debug") << QStringList{"--debug"} << false << false;
    QTest::newRow("-DEBUG") << QStringList{"-DEBUG"} << false << false;
    QTest::newRow("-Cal") << QStringList{"-Cal"} << false << false;
    QTest::newRow("part of an argument") << QStringList{"-debugger", "-cal=1", "x-cal"} << false << false;
}

void tst_mainwindow::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    QFETCH(bool, calibration);
    WindowFixture run(arguments);

    // Each debug-only widget is hidden exactly when -debug is absent; the name becomes the failure
    // text.
    for (const char* name : {"groupBoxLanguage", "groupBox_2"})
        QVERIFY2(run.Find<QGroupBox>(name)->isHidden() == !debug, name);
    for (const char* name : {"pushButtonCmdDebug", "pushButtonDeleteSamples", "pushButtonDeleteSamples_2"})
        QVERIFY2(run.Find<QPushButton>(name)->isHidden() == !debug, name);
    // Without a service code, calibration mode alone shows these groups.
    for (const char* name : {"groupBoxSerialNumber", "groupBoxPreAmp", "groupBoxDeleteSamples"})
        QVERIFY2(run.Find<QGroupBox>(name)->isHidden() == !calibration, name);
    // No first-generation device is connected.
    QVERIFY(run.Find<QGroupBox>("groupBoxMicEq")->isHidden());
}

void tst_mainwindow::sliderRows_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<QString>("maxLabel");
    QTest::addColumn<QString>("minLabel");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    // row derives all four widget names from one suffix and names the row after it. For example,
    // Leq_1 gives horizontalSliderLeq_1, spinBoxLeq_1, labelMaxLeq_1 and labelMinLeq_1.
    const auto row = [](const QString& name, int min, int max, const char* minText, const char* maxText) {
        QTest::newRow(qPrintable(name)) << "horizontalSlider" + name << "spinBox" + name << "labelMax" + name
                                        << "labelMin" + name << min << max << QString(minText) << QString(maxText);
    };
    // The three displays share the same ranges; the fourth has only the two thresholds, both
    // starting at 50.
    for (const char* n : {"_1", "_2", "_3"}) {
        row(QStringLiteral("Leq") + n, 1, 60, "1min", "60min");
        row(QStringLiteral("GrYe") + n, 30, 110, "+30dB", "+110dB");
        row(QStringLiteral("YeRd") + n, 70, 130, "+70dB", "+130dB");
    }
    row(QStringLiteral("GrYe_4"), 50, 110, "+50dB", "+110dB");
    row(QStringLiteral("YeRd_4"), 50, 130, "+50dB", "+130dB");
    row(QStringLiteral("SanctionTime"), 1, 360, "1sec", "360sec");
    row(QStringLiteral("SanctionDelay"), 1, 360, "1sec", "360sec");
    row(QStringLiteral("MicrophoneCorrection"), -12, 12, "-12dB", "+12dB");
    // Display illumination does not follow the naming pattern (its labels are labelBrightnessMax
    // and labelBrightnessMin), so its row is spelled out.
    QTest::newRow("DisplayIllumination") << "horizontalSliderDisplayIllumination"
                                         << "spinBoxDisplayIllumination"
                                         << "labelBrightnessMax"
                                         << "labelBrightnessMin" << 10 << 100 << "10%"
                                         << "100%";
}

void tst_mainwindow::sliderRows()
{
    QFETCH(QString, slider);
    QFETCH(QString, spinBox);
    QFETCH(QString, maxLabel);
    QFETCH(QString, minLabel);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    WindowFixture run;

    // Find is asked for QSlider, so threshold sliders are checked through the base type and cast
    // below.
    auto* s = run.Find<QSlider>(qPrintable(slider));
    auto* spin = run.Find<QSpinBox>(qPrintable(spinBox));
    QCOMPARE(s->minimum(), min);
    QCOMPARE(s->maximum(), max);
    QCOMPARE(spin->minimum(), min);
    QCOMPARE(spin->maximum(), max);
    QCOMPARE(run.Find<QLabel>(qPrintable(minLabel))->text(), minText);
    QCOMPARE(run.Find<QLabel>(qPrintable(maxLabel))->text(), maxText);
    // qobject_cast gives null for a plain slider, so only threshold sliders get the limit check.
    if (auto* threshold = qobject_cast<ThresholdSlider*>(s)) {
        // A green/yellow threshold is bounded from above, a yellow/red one from below.
        QCOMPARE(threshold->grYeLimit(), slider.contains(QLatin1String("GrYe")));
        threshold->setLimit(uint8_t(max));
    }
    // Coupled with its own spin box, not a neighbour's.
    s->setValue(max);
    // The spin box must already show the value when setValue returns, with no event processing in
    // between.
    QCOMPARE(spin->value(), max);
}

void tst_mainwindow::comboBoxesFilled()
{
    WindowFixture run;
    for (const char* name : {"comboBoxResponse_1", "comboBoxResponse_2", "comboBoxResponse_3"}) {
        auto* combo = run.Find<QComboBox>(name);
        QCOMPARE(combo->count(), 4);
        // Only the first and last item data are pinned, at 16 and 255.
        QCOMPARE(combo->itemData(0).toInt(), 16);
        QCOMPARE(combo->itemData(3).toInt(), 255);
    }
    for (const char* name : {"comboFilter_1", "comboFilter_2", "comboFilter_3"})
        QCOMPARE(run.Find<QComboBox>(name)->count(), 3);
    QCOMPARE(run.Find<QComboBox>("comboBoxTheaterMode")->count(), 3);
    auto* dst = run.Find<QComboBox>("comboBoxDST");
    QCOMPARE(dst->count(), 2);
    QCOMPARE(dst->itemData(0).toInt(), 1);
    auto* timeSlots = run.Find<QComboBox>("comboBoxSelectTimeSlot");
    QCOMPARE(timeSlots->count(), 3);
    QCOMPARE(timeSlots->currentIndex(), 0);
    // The sanction reads "not applicable" until the device's parameters arrive.
    auto* sanction = run.Find<QComboBox>("comboBoxSanction");
    QCOMPARE(sanction->count(), 4);
    QCOMPARE(sanction->currentIndex(), 3);
}

void tst_mainwindow::legendBoxesAtStart()
{
    WindowFixture run;
    // Box pairs each legend check box with its expected label and its style sheet, one colour per
    // series group.
    struct Box {
        const char* name;
        const char* text;
        const char* style;
    };
    const Box boxes[] = {
        {"checkBoxGraphDisplay1", "Display 1 - dB", "QCheckBox {color:#bd0202}"},
        {"checkBoxGraphDisplay2", "Display 2 - dB", "QCheckBox {color:#089e00}"},
        {"checkBoxGraphDisplay3", "Display 3 - dB", "QCheckBox {color:#00089e}"},
        {"checkBoxGraphAvgAweighted", "Average A-weighted - dB(A)", "QCheckBox {color:#ffaaaa}"},
        {"checkBoxGraphAvgCweighted", "Average C-weighted - dB(C)", "QCheckBox {color:#bb00bb}"},
    };
    for (const Box& b : boxes) {
        auto* box = run.Find<checkBoxST>(b.name);
        QVERIFY2(box->isChecked(), b.name);
        QCOMPARE(box->text(), QString::fromLatin1(b.text));
        // The style sheet is compared as exact text, so any change of spelling or spacing fails
        // the test.
        QCOMPARE(box->styleSheet(), QString::fromLatin1(b.style));
    }
    auto* plot = run.Find<QSoundPressureGraph>("customPlot");
    // The plot holds exactly SeriesCount graphs, and each one starts visible while every legend
    // box is checked.
    QCOMPARE(plot->graphCount(), QSoundPressureGraph::SeriesCount);
    for (int k = 0; k < plot->graphCount(); ++k)
        QVERIFY2(plot->graph(k)->visible(), qPrintable(QString::number(k)));
}

void tst_mainwindow::legendBoxShowsItsSeries_data()
{
    QTest::addColumn<QString>("box");
    // series lists the graph indices a box governs. Each display owns two consecutive graphs, its
    // level and its limit, and each average owns one, so each of indices 0 to 7 belongs to exactly
    // one box.
    QTest::addColumn<QList<int>>("series");
    QTest::newRow("display 1 and its limit") << "checkBoxGraphDisplay1" << QList<int>{0, 1};
    QTest::newRow("display 2 and its limit") << "checkBoxGraphDisplay2" << QList<int>{2, 3};
    QTest::newRow("display 3 and its limit") << "checkBoxGraphDisplay3" << QList<int>{4, 5};
    QTest::newRow("A-weighted average") << "checkBoxGraphAvgAweighted" << QList<int>{6};
    QTest::newRow("C-weighted average") << "checkBoxGraphAvgCweighted" << QList<int>{7};
}

void tst_mainwindow::legendBoxShowsItsSeries()
{
    QFETCH(QString, box);
    QFETCH(QList<int>, series);
    WindowFixture run;
    auto* check = run.Find<checkBoxST>(qPrintable(box));
    auto* plot = run.Find<QSoundPressureGraph>("customPlot");

    // Unchecking hides exactly the box's own series; every other graph stays visible.
    check->setChecked(false);
    for (int k = 0; k < plot->graphCount(); ++k)
        QVERIFY2(plot->graph(k)->visible() == !series.contains(k), qPrintable(QString::number(k)));
    // Checking the box again makes every graph visible, so the box switches its series both ways.
    check->setChecked(true);
    for (int k = 0; k < plot->graphCount(); ++k)
        QVERIFY2(plot->graph(k)->visible(), qPrintable(QString::number(k)));
}

void tst_mainwindow::graphNamesTheDisplayUnit_data()
{
    QTest::addColumn<int>("display");
    QTest::newRow("display 1") << 1;
    QTest::newRow("display 2") << 2;
    QTest::newRow("display 3") << 3;
}

void tst_mainwindow::graphNamesTheDisplayUnit()
{
    QFETCH(int, display);
    WindowFixture run;
    auto* plot = run.Find<QSoundPressureGraph>("customPlot");
    const QString unit = QStringLiteral("dB(C)");
    // The signal is emitted from outside the plot, so only the window's connection from the plot
    // to the legend boxes is tested.
    if (display == 1)
        emit plot->Graph_1_NewLegendTitle(unit);
    else if (display == 2)
        emit plot->Graph_2_NewLegendTitle(unit);
    else
        emit plot->Graph_3_NewLegendTitle(unit);

    for (int k = 1; k <= 3; ++k) {
        auto* box = run.Find<checkBoxST>(qPrintable(QStringLiteral("checkBoxGraphDisplay%1").arg(k)));
        // Only the chosen display's box takes the new unit. For example, with display 2 it reads
        // Display 2 - dB(C) while the other boxes keep dB.
        QCOMPARE(box->text(), QStringLiteral("Display %1 - %2").arg(k).arg(k == display ? unit : "dB"));
    }
}

void tst_mainwindow::eqSliderShowsOnlyItsBand_data()
{
    QTest::addColumn<int>("slider");
    QTest::newRow("first band") << 1;
    // Slider 17 is band 16 because index() counts from zero: it is the slider number less one.
    QTest::newRow("band 16") << 17;
    QTest::newRow("last band") << 31;
}

void tst_mainwindow::eqSliderShowsOnlyItsBand()
{
    QFETCH(int, slider);
    WindowFixture run;
    const QString untouched = QStringLiteral("untouched");
    // Every value label is first overwritten with a marker, so a label the slider should not reach
    // keeps the marker where the test can see it.
    for (int k = 1; k <= 31; ++k)
        run.Find<clsEqLabel>(qPrintable(QStringLiteral("labelEqValue_%1").arg(k)))->setText(untouched);

    auto* eq = run.Find<clsEqSlider>(qPrintable(QStringLiteral("EqSlider_%1").arg(slider)));
    QCOMPARE(eq->index(), slider - 1);
    // The new value is whichever end the slider is not at, so setValue changes the value whenever
    // the range is wider than a single point.
    const int value = eq->value() == eq->maximum() ? eq->minimum() : eq->maximum();
    eq->setValue(value);

    for (int k = 1; k <= 31; ++k) {
        auto* label = run.Find<clsEqLabel>(qPrintable(QStringLiteral("labelEqValue_%1").arg(k)));
        QCOMPARE(label->index(), k - 1);
        // Only the label with the matching index shows the new value, as plain number text.
        QCOMPARE(label->text(), k == slider ? QString::number(value) : untouched);
    }
}

void tst_mainwindow::timeSlotEditorsKnowTheirField()
{
    WindowFixture run;
    for (int day = 0; day < 7; ++day) {
        for (int display = 0; display < 3; ++display) {
            // Spin boxes are numbered day by day from 1, three per day: n = 3 * day + display + 1.
            // For example, day 2, display 1 gives 8.
            const int n = 3 * day + display + 1;
            auto* spin = run.Find<TimeSlotSpinBox>(qPrintable(QStringLiteral("spinBoxReduction_%1").arg(n)));
            QVERIFY2(spin->day() == day && spin->displayNr() == display, qPrintable(spin->objectName()));
        }
        // There is one time editor per day, numbered from 1.
        auto* edit = run.Find<TimeSlotTimeEdit>(qPrintable(QStringLiteral("timeEditor_%1").arg(day + 1)));
        QCOMPARE(int(edit->day()), day);
    }

    // What a commit of one field carries.
    auto* spin = run.Find<TimeSlotSpinBox>("spinBoxReduction_8");
    // commits records the day and display of each MouseUpEvent; the first argument, an int8_t, is
    // ignored.
    QList<QPair<int, int>> commits;
    QObject::connect(spin, &TimeSlotSpinBox::MouseUpEvent, [&commits](int8_t, uint8_t day, uint8_t display) {
        commits.append({day, display});
    });
    // Losing focus counts as a commit: one focus-out gives exactly one emission, carrying day 2
    // and display 1 for spinBoxReduction_8.
    WidgetDriver::SendFocusOut(spin);
    QCOMPARE(commits, (QList<QPair<int, int>>{{2, 1}}));
}

void tst_mainwindow::shutDownReleasesHidOnceAfterTheLinks()
{
    // The bus is a process-wide singleton, so its counts outlive the fixture and can still be
    // checked after the scope ends.
    SimHidBus& bus = SimHidBus::Instance();
    {
        WindowFixture run;
        // One device of each generation, differing only in product id and name, is attached so
        // that the window opens two handles.
        UsbTestDevice gen1(0x0483, 0x0002, QStringLiteral("KV-GEN1"));
        UsbTestDevice gen2(0x0483, 0x0003, QStringLiteral("KV-GEN2"));
        // The wait allows up to 10 s for both handles to open; no exit call may have happened by
        // then.
        KV_TRY_COMPARE_WITH_TIMEOUT(bus.OpenHandles(), 2, 10000);
        QCOMPARE(bus.ExitCalls(), 0);
        // Only the window is destroyed, while the fixture and both devices still exist, so the
        // counts that follow reflect its destructor alone.
        run.window.reset();
        QCOMPARE(bus.ExitCalls(), 1);
        // HandlesOpenAtLastExit holds the count at the moment of the exit call, which shows the
        // links had closed before the library was released, not merely at some later point.
        QCOMPARE(bus.HandlesOpenAtLastExit(), 0);
        QCOMPARE(bus.OpenHandles(), 0);
    }
    // Leaving the scope destroys the fixture and the devices without another exit call, so the
    // release happens exactly once.
    QCOMPARE(bus.ExitCalls(), 1);
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
