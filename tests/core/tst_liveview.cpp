/*
 * These tests cover MakeLiveView, which turns a raw LiveData record into the texts and styles
 * shown for three level displays, a VU bar and an error state. Live builds one baseline record.
 * Each test changes a few fields, builds the view and compares its fields with LiveStyle constants
 * and expected strings. The second argument of MakeLiveView selects service mode, which the error
 * tests show affects the delete-samples group.
 */
#include <cstring>

#include <QtTest>

#include "link/LiveView.h"

namespace {

// The record is zeroed first, so padding and every field not set below, such as the error flag and
// code, start at zero. The third brace value, 70 + i, is what the tests later read back as level
// texts "70", "71" and "72", so each display's text identifies the record it came from.
LiveData Live()
{
    LiveData live;
    std::memset(&live, 0, sizeof live);
    for (int i = 0; i < 3; ++i)
        live.display[i] = {1, 0, uint8_t(70 + i), uint8_t(60 + i), {0, 0}, 0, 0};
    // The baseline VU value 90 lies inside the 50..130 range, so only the rows that move it test
    // clamping.
    live.vuColour = 1;
    live.vuMinimum = 50;
    live.vuMaximum = 130;
    live.vuValue = 90;
    return live;
}

} // namespace

class tst_liveview : public QObject {
    Q_OBJECT

private slots:
    void display_data();
    void display();
    void vuBar_data();
    void vuBar();
    void errorView_data();
    void errorView();
};

void tst_liveview::display_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("weighting");
    QTest::addColumn<int>("leqState");
    QTest::addColumn<QString>("levelStyle");
    QTest::addColumn<QString>("weightingText");
    QTest::addColumn<QString>("leqLabel");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("leqStyle");
    QTest::addColumn<int>("leqValue");
    QTest::addColumn<bool>("leqControls");

    // The constants are copied into QStrings so the rows can stream them into QString columns.
    const QString red = LiveStyle::Red, orange = LiveStyle::Orange, green = LiveStyle::Green;
    const QString gold = LiveStyle::Gold, grey = LiveStyle::Grey;
    const QString running = LiveStyle::LeqRunning, idle = LiveStyle::LeqIdle;
    // Across these rows, colour 0 gives red, 2 gives orange and the other values tried (1 and 3)
    // give green. Weighting 0 gives dBA, 1 gives dBC and others give plain dB. Leq states 0 and
    // 253 leave the Leq labels grey and idle, with the value 0 and the controls off.
    QTest::newRow("red dBA, no Leq") << 0 << 0 << 0 << red << "dBA" << grey << grey << grey << idle << 0 << false;
    QTest::newRow("orange dBC") << 2 << 1 << 253 << orange << "dBC" << grey << grey << grey << idle << 0 << false;
    QTest::newRow("colour 1 is green, weighting 2 plain dB")
        << 1 << 2 << 0 << green << "dB" << grey << grey << grey << idle << 0 << false;
    QTest::newRow("colour 3 green, weighting 255 dB")
        << 3 << 255 << 0 << green << "dB" << grey << grey << grey << idle << 0 << false;
    // State 254 lights the Leq label and the seconds label gold; state 255 (next row) lights the
    // minutes label instead. Both show the stored value 65 and enable the controls.
    QTest::newRow("Leq in seconds") << 1 << 0 << 254 << green << "dBA" << gold << gold << grey << running << 65 << true;
    QTest::newRow("Leq in minutes") << 1 << 0 << 255 << green << "dBA" << gold << grey << gold << running << 65 << true;
}

void tst_liveview::display()
{
    QFETCH(int, colour);
    QFETCH(int, weighting);
    QFETCH(int, leqState);
    LiveData live = Live();
    live.display[1].colour = uint8_t(colour);
    live.display[1].weighting = uint8_t(weighting);
    live.display[1].leqState = uint8_t(leqState);
    // 65 is set on every row, yet the idle rows expect 0, so the view shows the value only while
    // Leq runs.
    live.display[1].leqValue = 65;
    const LiveView view = MakeLiveView(live, false);
    QVERIFY(!view.error);
    const LiveDisplayView& d = view.display[1];
    // The level text stays "71" whatever the colour and weighting.
    QCOMPARE(d.levelText, QString("71"));
    QTEST(d.levelStyle, "levelStyle");
    QTEST(d.weightingText, "weightingText");
    // The weighting label is gold in every non-error row, unlike the error view, where it turns
    // black.
    QCOMPARE(d.weightingStyle, QString(LiveStyle::Gold));
    QTEST(d.leqLabelStyle, "leqLabel");
    QTEST(d.secondsLabelStyle, "seconds");
    QTEST(d.minutesLabelStyle, "minutes");
    QTEST(d.leqStyle, "leqStyle");
    QTEST(d.leqValue, "leqValue");
    QTEST(d.leqControlsEnabled, "leqControls");
    // The other displays follow their own records only.
    QCOMPARE(view.display[0].levelText, QString("70"));
    QCOMPARE(view.display[2].levelText, QString("72"));
    QCOMPARE(view.display[0].leqControlsEnabled, false);
}

void tst_liveview::vuBar_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("shownMinimum");
    QTest::addColumn<int>("shownMaximum");
    QTest::addColumn<int>("shownValue");
    QTest::addColumn<QString>("style");
    // A value equal to the minimum is shown one above it (50 becomes 51). A value below the
    // minimum is also shown as 51.
    QTest::newRow("inside") << 50 << 130 << 90 << 1 << 50 << 130 << 90 << QString(LiveStyle::VuGreen);
    QTest::newRow("at the minimum shows one above")
        << 50 << 130 << 50 << 1 << 50 << 130 << 51 << QString(LiveStyle::VuGreen);
    // The VU colour byte picks the style: 0 is VuRed, 1 is VuGreen and 2 is VuOrange.
    QTest::newRow("below the minimum") << 50 << 130 << 20 << 0 << 50 << 130 << 51 << QString(LiveStyle::VuRed);
    QTest::newRow("above the maximum is passed on for the bar to ignore")
        << 50 << 130 << 140 << 2 << 50 << 130 << 140 << QString(LiveStyle::VuOrange);
    // A maximum of 80 below a minimum of 100 pulls the shown minimum down to 80, so the range is
    // never inverted.
    QTest::newRow("maximum below minimum pulls the minimum down")
        << 100 << 80 << 90 << 1 << 80 << 80 << 90 << QString(LiveStyle::VuGreen);
}

void tst_liveview::vuBar()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, colour);
    LiveData live = Live();
    live.vuMinimum = uint8_t(minimum);
    live.vuMaximum = uint8_t(maximum);
    live.vuValue = uint8_t(value);
    live.vuColour = uint8_t(colour);
    const LiveView view = MakeLiveView(live, false);
    QTEST(view.vuMinimum, "shownMinimum");
    QTEST(view.vuMaximum, "shownMaximum");
    QTEST(view.vuValue, "shownValue");
    QTEST(view.vuStyle, "style");
}

void tst_liveview::errorView_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("topText");
    QTest::addColumn<bool>("deleteVisible");
    // With error flag 1, display 0 shows "E" followed by the code in decimal (123 gives "E123").
    // Flags 0 and 2 are not errors, and display 0 keeps "70". Outside service mode the delete
    // group shows only in the error-2 row. In service mode it shows even without an error.
    QTest::newRow("error 3") << 1 << 3 << false << true << "E3" << false;
    QTest::newRow("error 2 shows the delete group") << 1 << 2 << false << true << "E2" << true;
    QTest::newRow("error 3 in service mode") << 1 << 3 << true << true << "E3" << true;
    QTest::newRow("error 123") << 1 << 123 << false << true << "E123" << false;
    QTest::newRow("flag 2 is no error") << 2 << 3 << false << false << "70" << false;
    QTest::newRow("flag 0, service mode") << 0 << 2 << true << false << "70" << true;
}

void tst_liveview::errorView()
{
    QFETCH(int, flag);
    QFETCH(int, code);
    QFETCH(bool, service);
    LiveData live = Live();
    live.errorFlag = uint8_t(flag);
    live.errorCode = uint8_t(code);
    const LiveView view = MakeLiveView(live, service);
    QTEST(view.error, "error");
    QTEST(view.display[0].levelText, "topText");
    QTEST(view.deleteSamplesVisible, "deleteVisible");
    // The rest checks the error look, so non-error rows stop here.
    if (!view.error)
        return;
    // An error turns display 0 red, switches the VU bar off and gives it the value -1.
    QCOMPARE(view.display[0].levelStyle, QString(LiveStyle::Red));
    QCOMPARE(view.vuStyle, QString(LiveStyle::VuOff));
    QCOMPARE(view.vuValue, -1);
    for (int i = 0; i < 3; ++i) {
        const LiveDisplayView& d = view.display[i];
        // Display 0 is skipped here because it carries the "E" code text checked above; the others
        // show "0" in black.
        if (i > 0) {
            QCOMPARE(d.levelText, QString("0"));
            QCOMPARE(d.levelStyle, QString(LiveStyle::Black));
        }
        // Every display, the error one included, shows plain dB with black labels and a Leq value
        // of 0.
        QCOMPARE(d.weightingText, QString("dB"));
        for (const QString& style :
             {d.weightingStyle, d.leqLabelStyle, d.secondsLabelStyle, d.minutesLabelStyle, d.leqStyle})
            QCOMPARE(style, QString(LiveStyle::Black));
        QCOMPARE(d.leqValue, 0);
    }
}

QTEST_GUILESS_MAIN(tst_liveview)
#include "tst_liveview.moc"
