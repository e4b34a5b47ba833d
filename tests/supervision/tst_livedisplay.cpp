/*
 * Drives the real main window's live page through a probe and checks what its widgets show. Each
 * data row gives a parameter record, a mode and a list of live records. display() replies the
 * parameter record first and then the live records in order. It then compares widget properties
 * against the row's expectations and fails on any log line containing "Could not parse". Live()
 * and Responses() build the records, so a row states only what differs from the defaults. A
 * separate slot checks that a live record arriving before any parameter record changes nothing.
 */
#include <cstring>
#include <functional>

#include <QLCDNumber>
#include <QProgressBar>
#include <QtTest>

#include "link/LiveView.h"
#include "sim/SimRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WidgetExpect.h"
#include "tests/support/WindowFixture.h"

namespace {

using LiveEdit = std::function<void(LiveData&)>;

// Three displays at 70 dB, green, A-weighted, no Leq; the VU bar 50..130 at 70.
QByteArray Live(const LiveEdit& edit)
{
    LiveData live;
    // Zeroing first leaves every field the defaults do not set at 0: errorFlag 0 is no error, and
    // leqState 0 is the idle Leq that the "Leq idle" row expects.
    std::memset(&live, 0, sizeof live);
    for (LiveDisplay& d : live.display) {
        d.colour = 1;
        d.level = 70;
    }
    live.vuColour = 1;
    live.vuMinimum = 50;
    live.vuMaximum = 130;
    live.vuValue = 70;
    // The edit runs after the defaults, so it can override any of them, including the VU range.
    edit(live);
    return RecordBytes(live);
}

// Starts from the simulator's parameter record and sets only the three displays' Leq responses;
// the rows show 254 giving seconds, 255 minutes and 16 minutes.
QByteArray Responses(uint8_t a, uint8_t b, uint8_t c)
{
    typeParamData p = SimRecords::Parameters();
    p.display[0].response = a;
    p.display[1].response = b;
    p.display[2].response = c;
    return RecordBytes(p);
}

// Short aliases so the expectation lists read as colour names.
const QString Red = LiveStyle::Red;
const QString Orange = LiveStyle::Orange;
const QString Green = LiveStyle::Green;
const QString Black = LiveStyle::Black;
const QString Gold = LiveStyle::Gold;
const QString Grey = LiveStyle::Grey;
const QString Running = LiveStyle::LeqRunning;
const QString Idle = LiveStyle::LeqIdle;

} // namespace

// The live page as the window draws it from live records: each row replies
// a parameter record, then the live records in order, and lists what the
// widgets must show afterwards.
class tst_livedisplay : public QObject {
    Q_OBJECT

private slots:
    void display_data();
    void display();
    void nothingBeforeTheParameterRecord();
};

void tst_livedisplay::display_data()
{
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QString>("mode"); // "", "service" (code accepted) or "-cal"
    QTest::addColumn<QList<QByteArray>>("lives");
    QTest::addColumn<QStringList>("expect");

    // The simulator's parameter record unchanged, for rows that do not depend on the Leq
    // responses.
    const QByteArray factory = RecordBytes(SimRecords::Parameters());

    QTest::newRow("levels, colours and weightings")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
               // By the expectations below, a colour of 0 shows Red, 2 Orange and 7 Green, and a
               // filter of 0 reads dBA, 1 dBC and 9 plain dB.
               l.display[0] = LiveDisplay{0, 0, 101, 0, {}, 0, 0};
               l.display[1] = LiveDisplay{2, 1, 88, 0, {}, 0, 0};
               l.display[2] = LiveDisplay{7, 9, 64, 0, {}, 0, 0};
           })}
        << QStringList{Is("lcdNumberTopDisplay", "intValue", "101"),
                       Is("lcdNumberTopDisplay", "styleSheet", Red),
                       Is("lcdNumberBottomLeftDisplay", "intValue", "88"),
                       Is("lcdNumberBottomLeftDisplay", "styleSheet", Orange),
                       Is("lcdNumberBottomRightDisplay", "intValue", "64"),
                       Is("lcdNumberBottomRightDisplay", "styleSheet", Green),
                       Is("labelTopDisplayFilter", "text", "dBA"),
                       Is("labelBottomLeftDisplayFilter", "text", "dBC"),
                       Is("labelBottomRightDisplayFilter", "text", "dB"),
                       Is("labelTopDisplayFilter", "styleSheet", Gold),
                       Is("labelBottomRightDisplayFilter", "styleSheet", Gold),
                       Is("groupBoxDeleteSamples", "shown", "false")};

    // Display 1 is idle, so its lcd shows 0 even though leqValue is 99, and its period controls
    // are disabled. Display 2 runs in seconds and display 3 in minutes, each lighting only its own
    // unit label.
    QTest::newRow("Leq idle, in seconds, in minutes")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
               l.display[0].leqState = 0;
               l.display[0].leqValue = 99;
               l.display[1].leqState = 254;
               l.display[1].leqValue = 77;
               l.display[2].leqState = 255;
               l.display[2].leqValue = 81;
           })}
        << QStringList{Is("labelTopLeq", "styleSheet", Grey),
                       Is("labelTopLeqSec", "styleSheet", Grey),
                       Is("labelTopLeqMin", "styleSheet", Grey),
                       Is("lcdDisplayTopLeq", "styleSheet", Idle),
                       Is("lcdDisplayTopLeq", "intValue", "0"),
                       Is("spinBoxLeq_1", "enabled", "false"),
                       Is("horizontalSliderLeq_1", "enabled", "false"),
                       Is("labelBottomLeftLeq", "styleSheet", Gold),
                       Is("labelBottomLeftLeqSec", "styleSheet", Gold),
                       Is("labelBottomLeftLeqMin", "styleSheet", Grey),
                       Is("lcdDisplayBottomLeftLeq", "styleSheet", Running),
                       Is("lcdDisplayBottomLeftLeq", "intValue", "77"),
                       Is("spinBoxLeq_2", "enabled", "true"),
                       Is("horizontalSliderLeq_2", "enabled", "true"),
                       Is("labelBottomRightLeqSec", "styleSheet", Grey),
                       Is("labelBottomRightLeqMin", "styleSheet", Gold),
                       Is("lcdDisplayBottomRightLeq", "intValue", "81"),
                       Is("spinBoxLeq_3", "enabled", "true")};

    // The device runs no Leq on a display whose record says it should: the
    // live record decides, the parameter record's Leq response notwithstanding.
    QTest::newRow("Leq stopped disables its period")
        << Responses(255, 255, 255) << "" << QList<QByteArray>{Live([](LiveData& l) { l.display[1].leqState = 253; })}
        << QStringList{Is("spinBoxLeq_1", "enabled", "false"), Is("spinBoxLeq_2", "enabled", "false"),
                       Is("lcdDisplayBottomLeftLeq", "intValue", "0")};

    // Display 1 (254) gets a 1..60 sec range, display 2 (255) a 60min maximum, and display 3 (16)
    // a minutes suffix.
    QTest::newRow("Leq units from the parameter record")
        << Responses(254, 255, 16) << "" << QList<QByteArray>{Live([](LiveData&) {})}
        << QStringList{Is("spinBoxLeq_1", "suffix", "sec"), Is("labelMaxLeq_1", "text", "60sec"),
                       Is("labelMinLeq_1", "text", "1sec"), Is("spinBoxLeq_2", "suffix", "min"),
                       Is("labelMaxLeq_2", "text", "60min"),
                       // Slow counts as minutes here (as seconds in the refresh): the last to run wins.
                       Is("spinBoxLeq_3", "suffix", "min"), Is("labelMinLeq_3", "text", "1min")};

    // The bar takes its range and value straight from the record, and colour 2 selects the orange
    // VU style.
    QTest::newRow("VU bar range, value and colour")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
               l.vuMinimum = 40;
               l.vuMaximum = 120;
               l.vuValue = 97;
               l.vuColour = 2;
           })}
        << QStringList{Is("progressBarVu", "minimum", "40"), Is("progressBarVu", "maximum", "120"),
                       Is("progressBarVu", "value", "97"), Is("progressBarVu", "styleSheet", LiveStyle::VuOrange)};
    // A value equal to the minimum (50) is drawn as 51. Colour 0 gives the red VU style.
    QTest::newRow("VU value at the minimum shows one above")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
               l.vuValue = 50;
               l.vuColour = 0;
           })}
        << QStringList{Is("progressBarVu", "value", "51"), Is("progressBarVu", "styleSheet", LiveStyle::VuRed)};
    // Value 3 is below the minimum of 50 and is also drawn as 51; the default colour 1 stays
    // green.
    QTest::newRow("VU value below the minimum shows one above")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) { l.vuValue = 3; })}
        << QStringList{Is("progressBarVu", "value", "51"), Is("progressBarVu", "styleSheet", LiveStyle::VuGreen)};
    // The second record's 140 is above the maximum of 130, so the bar keeps the 90 set by the
    // first record.
    QTest::newRow("VU value above the maximum leaves the bar")
        << factory << ""
        << QList<QByteArray>{Live([](LiveData& l) { l.vuValue = 90; }), Live([](LiveData& l) { l.vuValue = 140; })}
        << QStringList{Is("progressBarVu", "value", "90")};

    // The first record starts display 2's Leq so the error record can show that the Leq controls
    // keep that state. The error record's level of 99 is then blanked to 0.
    const QList<QByteArray> leqThenError = {
        Live([](LiveData& l) { l.display[1].leqState = 254; }),
        Live([](LiveData& l) {
            l.errorFlag = 1;
            l.errorCode = 3;
            l.display[1].leqState = 0;
            l.display[2].level = 99;
        }),
    };
    // With an error, the top lcd shows "E3" in red, the other displays and labels turn black, and
    // the VU bar jumps to its maximum of 130 in the off style. Normal mode still hides the
    // deletion group for code 3.
    QTest::newRow("error 3")
        << Responses(10, 16, 16) << "" << leqThenError
        << QStringList{Is("lcdNumberTopDisplay", "styleSheet", Red), Is("lcdNumberTopDisplay", "lcd", "E3"),
                       Is("labelTopDisplayFilter", "text", "dB"), Is("labelTopDisplayFilter", "styleSheet", Black),
                       Is("lcdDisplayTopLeq", "styleSheet", Black), Is("labelTopLeqSec", "styleSheet", Black),
                       Is("lcdNumberBottomRightDisplay", "intValue", "0"),
                       Is("lcdNumberBottomRightDisplay", "styleSheet", Black),
                       Is("labelBottomLeftDisplayFilter", "styleSheet", Black),
                       Is("labelBottomLeftLeqMin", "styleSheet", Black), Is("lcdDisplayBottomLeftLeq", "intValue", "0"),
                       Is("progressBarVu", "value", "130"), Is("progressBarVu", "styleSheet", LiveStyle::VuOff),
                       Is("groupBoxDeleteSamples", "shown", "false"),
                       // The Leq controls and units stay as they were.
                       Is("spinBoxLeq_2", "enabled", "true"), Is("spinBoxLeq_3", "suffix", "min")};
    // Code 2 shows the deletion group even in normal mode.
    QTest::newRow("error 2 shows the deletion of logged data")
        << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
               l.errorFlag = 1;
               l.errorCode = 2;
           })}
        << QStringList{Is("lcdNumberTopDisplay", "lcd", "E2"), Is("groupBoxDeleteSamples", "shown", "true")};
    // In service mode the deletion group is shown for error code 3 as well.
    QTest::newRow("error 3 in service mode") << factory << "service" << QList<QByteArray>{Live([](LiveData& l) {
        l.errorFlag = 1;
        l.errorCode = 3;
    })} << QStringList{Is("groupBoxDeleteSamples", "shown", "true")};
    // Only errorFlag 1 counts as an error; with flag 2 the top display keeps its level of 70 in
    // green.
    QTest::newRow("error flag 2 is no error") << factory << "" << QList<QByteArray>{Live([](LiveData& l) {
        l.errorFlag = 2;
        l.errorCode = 3;
    })} << QStringList{Is("lcdNumberTopDisplay", "intValue", "70"), Is("lcdNumberTopDisplay", "styleSheet", Green)};
    QTest::newRow("service mode shows the deletion of logged data")
        << factory << "service" << QList<QByteArray>{Live([](LiveData&) {})}
        << QStringList{Is("groupBoxDeleteSamples", "shown", "true")};
    QTest::newRow("calibration mode shows the deletion of logged data")
        << factory << "-cal" << QList<QByteArray>{Live([](LiveData&) {})}
        << QStringList{Is("groupBoxDeleteSamples", "shown", "true")};
    // A normal record after an error restores the level, filter text and VU bar, so the error
    // state does not stick.
    QTest::newRow("error, then levels again")
        << factory << ""
        << QList<QByteArray>{Live([](LiveData& l) {
                                 l.errorFlag = 1;
                                 l.errorCode = 5;
                             }),
                             Live([](LiveData& l) { l.display[0].level = 93; })}
        << QStringList{Is("lcdNumberTopDisplay", "intValue", "93"), Is("lcdNumberTopDisplay", "styleSheet", Green),
                       Is("labelTopDisplayFilter", "text", "dBA"), Is("progressBarVu", "value", "70"),
                       Is("progressBarVu", "styleSheet", LiveStyle::VuGreen)};
}

void tst_livedisplay::display()
{
    QFETCH(QByteArray, params);
    QFETCH(QString, mode);
    QFETCH(QList<QByteArray>, lives);
    QFETCH(QStringList, expect);

    // Only calibration mode reaches the window as a command-line argument; service mode is set
    // through the probe once the parameter record has been taken.
    WindowFixture run(mode == QLatin1String("-cal") ? QStringList{mode} : QStringList());
    MainWindowProbe probe(*run.window);
    const bool shownAnyway = !mode.isEmpty();
    // As after an application's connect: the groups are usable.
    QVERIFY(run.Call("ControlsSetDisabled", Q_ARG(bool, false)));
    // The parameter record must come first: live records before it are ignored, as the last slot
    // checks.
    probe.Reply(CmdGetParameters, params);
    QVERIFY(probe.ParamValid());
    // The live records alone decide the deletion group from here on.
    probe.ServiceMode() = mode == QLatin1String("service");
    // The group starts in the opposite state to the one each mode expects. That way a passing
    // check proves the live records set its visibility.
    run.Find<QWidget>("groupBoxDeleteSamples")->setVisible(!shownAnyway);
    // Capture starts after setup, so only messages from live record handling are checked below.
    LogCapture log;
    for (const QByteArray& live : lives)
        probe.Reply(CmdGetLiveValues, live);
    // The probe must hold the last record byte for byte.
    QCOMPARE(RecordBytes(probe.Live()), lives.last());

    // Unmet lists each expectation the widgets fail, and the list becomes the failure message.
    const QStringList unmet = Unmet(*run.window, expect);
    QVERIFY2(unmet.isEmpty(), qPrintable(unmet.join(QLatin1String("; "))));
    for (const QString& line : log.Lines())
        QVERIFY2(!line.contains(QLatin1String("Could not parse")), qPrintable(line));
}

// A live record before any parameter record is dropped without a log line. It leaves the lcd at 0,
// its style unchanged and the probe's stored level at 0.
void tst_livedisplay::nothingBeforeTheParameterRecord()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    auto* top = run.Find<QLCDNumber>("lcdNumberTopDisplay");
    // Taken before the reply, so the comparison shows the record did not restyle the display.
    const QString style = top->styleSheet();
    LogCapture log;

    probe.Reply(CmdGetLiveValues, Live([](LiveData& l) { l.display[0].level = 99; }));

    QVERIFY(log.Lines().isEmpty());
    QCOMPARE(top->intValue(), 0);
    QCOMPARE(top->styleSheet(), style);
    QCOMPARE(probe.Live().display[0].level, uint8_t(0));
}

QTEST_MAIN(tst_livedisplay)
#include "tst_livedisplay.moc"
