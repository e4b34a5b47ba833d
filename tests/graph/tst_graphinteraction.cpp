/*
 * Checks what a user does with the graph on screen: dragging and wheel zooming the time axis,
 * clicking a point, toggling series and printing. init shows a fresh 800x600 graph, waits until
 * the window is exposed and clears it, so pixel positions and axis geometry are real before any
 * event is sent. Wheel sends a synthetic wheel event at the centre of the axis rect, and Label
 * returns the graph's single item, the click label. The checks rely on the graph keeping the time
 * axis within 0..1440, counting wheel notches in ZoomStep between 0 and 15, and hiding the label
 * whenever the range changes.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <QImage>
#include <QWheelEvent>
#include <QtTest>

#include "graph/QSoundPressureGraph.h"
#include "tests/graph/GraphFixture.h"
#include "tests/support/EventWait.h"

using namespace GraphFixture;

// What the user does with the graph: drag and zoom the time axis, wheel
// against the zoom limit, click a point, and show or hide series.
class tst_graphinteraction : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rangeClamp_data();
    void rangeClamp();
    void dragStopsAtMidnight();
    void wheelZoomLimit();
    void wheelZoomCounter_data();
    void wheelZoomCounter();
    void clickLabelText_data();
    void clickLabelText();
    void clickOnTheDrawnSeries();
    void visibility_data();
    void visibility();
    void printedLegendCoversNoLevel();

private:
    void Wheel(int deltaY, int deltaX = 0);
    // Item 0 is the click label, the only item the graph creates.
    QCPItemText* Label() const { return qobject_cast<QCPItemText*>(graph->item(0)); }

    std::unique_ptr<QSoundPressureGraph> graph;
};

// The plot zooms by this factor per notch (QCustomPlot's default).
static const double kZoomFactor = 0.85;

void tst_graphinteraction::init()
{
    graph = std::make_unique<QSoundPressureGraph>(nullptr);
    graph->resize(800, 600);
    graph->show();
    QVERIFY(EventWait::ForWindowExposed(graph.get()));
    graph->ClearGraph(); // lays the plot out at its size
}

void tst_graphinteraction::cleanup()
{
    graph.reset();
}

// The printout's legend sits beside the plot, not over it: a level at the
// top of the axis all day long is drawn across the whole plot, and the
// legend (its border) is drawn inside the drawing. The screen keeps its
// layout without the legend.
void tst_graphinteraction::printedLegendCoversNoLevel()
{
    // Display 1 is set to 125 dB in every minute of all 24 hours, so its line runs across the
    // whole plot near the top of the axis.
    graph->SetGraphLegend(Legend({0, 15, 255}, {1, 30, 254}, {2, 1, 16}));
    for (int hour = 0; hour < 24; ++hour) {
        QByteArray bytes = BlankHour(hour);
        for (int minute = 0; minute < 60; ++minute)
            SetLevel(bytes, 0, minute, 125);
        graph->AddGraphSamples(Block(bytes));
    }
    graph->replot();
    // The axis rect on screen is kept, so the screen layout can be compared after printing.
    const QRect screenPlot = graph->axisRect()->rect();

    QRect plot;
    QRect legend;
    double loudest = -1;
    // afterLayout also fires for the screen layout. Only the layout with the legend shown, the
    // printed one, is recorded. The pixel of 125 dB is taken here because the axis geometry
    // returns to the screen layout afterwards.
    const QMetaObject::Connection laidOut = connect(graph.get(), &QCustomPlot::afterLayout, this, [&] {
        if (!graph->legend->visible())
            return;
        plot = graph->axisRect()->rect();
        legend = graph->legend->outerRect();
        loudest = graph->yAxis->coordToPixel(125);
    });
    QImage page(800, 600, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        // The painter lives in its own scope, so it has finished with the page before the pixels
        // are read.
        QCPPainter painter(&page);
        graph->PrintTo(&painter, 800, 600);
    }
    // The connection is dropped so that later replots cannot overwrite the recorded rectangles.
    disconnect(laidOut);
    // loudest is still -1 unless a layout with a visible legend took place during printing.
    QVERIFY(loudest >= 0);
    QVERIFY(QRect(0, 0, 800, 600).contains(legend));
    QVERIFY(!legend.intersects(plot));
    // Its border is there, black on the page.
    const QColor border = page.pixelColor(legend.center().x(), legend.top());
    QVERIFY2(border.lightness() < 100, qPrintable(border.name()));

    // Display 1's red, at 125 dB, in every column of the plot (the line is
    // smoothed over the rows next to it).
    const int y = qRound(loudest);
    QVERIFY(y - 2 > plot.top() && y + 2 < plot.bottom());
    QStringList hidden;
    // The scan stays 2 and 3 pixels inside the plot edges, away from the axis lines.
    for (int x = plot.left() + 2; x < plot.right() - 3; ++x) {
        int reddest = 0;
        for (int row = y - 2; row <= y + 2; ++row) {
            const QColor c = page.pixelColor(x, row);
            // Redness is red minus the mean of green and blue. A column counts as hidden when none
            // of the five rows around the line reaches 50.
            reddest = std::max(reddest, c.red() - (c.green() + c.blue()) / 2);
        }
        if (reddest < 50)
            hidden << QString::number(x);
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(' ')));

    // After printing, the legend is hidden again, out of the layout, and the screen plot keeps its
    // rectangle.
    QVERIFY(!graph->legend->visible());
    QVERIFY(graph->legend->layout() == nullptr);
    QCOMPARE(graph->axisRect()->rect(), screenPlot);
}

void tst_graphinteraction::Wheel(int deltaY, int deltaX)
{
    // The event sits at the axis rect's centre so the zoom happens inside the plot. The angle
    // delta is (deltaX, deltaY), where 120 is one notch.
    const QPointF pos = graph->axisRect()->center();
    QWheelEvent event(pos, graph->mapToGlobal(pos.toPoint()), QPoint(), QPoint(deltaX, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph.get(), &event);
}

void tst_graphinteraction::rangeClamp_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("expectedLower");
    QTest::addColumn<double>("expectedUpper");
    // The rows show the clamp. A range inside the day stays. A range partly outside keeps its
    // width and is shifted back, so -100..200 becomes 0..300 and 1300..1500 becomes 1240..1440. A
    // range a day wide or wider, even short by a rounding error, becomes exactly 0..1440.
    QTest::newRow("inside the day") << 100.0 << 500.0 << 100.0 << 500.0;
    QTest::newRow("the whole day") << 0.0 << 1440.0 << 0.0 << 1440.0;
    QTest::newRow("narrow, at the end") << 1439.5 << 1440.0 << 1439.5 << 1440.0;
    QTest::newRow("left of midnight") << -100.0 << 200.0 << 0.0 << 300.0;
    QTest::newRow("right of midnight") << 1300.0 << 1500.0 << 1240.0 << 1440.0;
    QTest::newRow("wider than a day") << -10.0 << 1500.0 << 0.0 << 1440.0;
    QTest::newRow("wider, all after midnight") << 200.0 << 2000.0 << 0.0 << 1440.0;
    QTest::newRow("a day wide, shifted left") << -5.0 << 1435.0 << 0.0 << 1440.0;
    QTest::newRow("a day wide, shifted right") << 30.25 << 1470.25 << 0.0 << 1440.0;
    QTest::newRow("a day wide within rounding") << 100.1 << 100.1 + 1440.0 * (1 - 1e-13) << 0.0 << 1440.0;
    QTest::newRow("narrower than a day, shifted") << -1.0 << 1438.5 << 0.0 << 1439.5;
    QTest::newRow("narrower than a day, in place") << 0.0 << 1439.5 << 0.0 << 1439.5;
}

void tst_graphinteraction::rangeClamp()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, expectedLower);
    QFETCH(double, expectedUpper);

    // Starting from 700..710 makes every row an actual range change, and the click at minute 10
    // shows the label that this change must hide.
    graph->xAxis->setRange(700, 710); // so that every row changes the range
    graph->graphClicked(graph->graph(0), 10);
    QVERIFY(Label()->visible());

    graph->xAxis->setRange(lower, upper);

    // Exact: a range shown as a whole day must be exactly the day.
    QCOMPARE(graph->xAxis->range().lower, expectedLower);
    QCOMPARE(graph->xAxis->range().upper, expectedUpper);
    // Clamping the time axis leaves the dB axis unchanged.
    QCOMPARE(graph->yAxis->range(), QCPRange(30, 130));
    QVERIFY(!Label()->visible());
}

void tst_graphinteraction::dragStopsAtMidnight()
{
    graph->xAxis->setRange(100, 400);
    graph->replot();
    const QPoint start = graph->axisRect()->center();
    // Far to the right and down: the content follows the mouse past midnight.
    const QPoint end = start + QPoint(graph->axisRect()->width() / 2, 100);

    QTest::mousePress(graph.get(), Qt::LeftButton, Qt::NoModifier, start);
    // The move event carries the held left button in its buttons state, which the drag follows.
    QMouseEvent move(QEvent::MouseMove, end, graph->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(graph.get(), &move);
    QTest::mouseRelease(graph.get(), Qt::LeftButton, Qt::NoModifier, end);

    QCOMPARE(graph->xAxis->range().lower, 0.0);
    QCOMPARE(graph->xAxis->range().upper, 300.0);
    QCOMPARE(graph->yAxis->range(), QCPRange(30, 130));
    // A drag leaves the zoom counter alone.
    QCOMPARE(graph->ZoomStep(), 0);
}

void tst_graphinteraction::wheelZoomLimit()
{
    double width = graph->xAxis->range().size();
    // Each of the first 14 notches narrows the range by the zoom factor and raises the counter by
    // one.
    for (int notch = 1; notch <= 14; ++notch) {
        Wheel(120);
        QCOMPARE(graph->ZoomStep(), notch);
        QCOMPARE(graph->xAxis->range().size(), width * kZoomFactor);
        width = graph->xAxis->range().size();
    }
    // At the limit the counter stops at 15 and the width no longer changes.
    for (int notch = 15; notch <= 16; ++notch) {
        Wheel(120);
        QCOMPARE(graph->ZoomStep(), 15);
        QCOMPARE(graph->xAxis->range().size(), width);
    }
    // One notch out from the top lowers the counter to 14 and widens the range by one factor.
    Wheel(-120);
    QCOMPARE(graph->ZoomStep(), 14);
    QCOMPARE(graph->xAxis->range().size(), width / kZoomFactor);

    // Zooming out past a day shows exactly the day, and the clear resets
    // the counter wherever it stood.
    for (int notch = 0; notch < 20; ++notch)
        Wheel(-120);
    QCOMPARE(graph->ZoomStep(), 0);
    QVERIFY(graph->xAxis->range() == QCPRange(0, 1440));
    for (int notch = 0; notch < 6; ++notch)
        Wheel(120);
    QCOMPARE(graph->ZoomStep(), 6);
    graph->ClearGraph();
    QCOMPARE(graph->ZoomStep(), 0);
    QVERIFY(graph->xAxis->range() == QCPRange(0, 1440));
}

void tst_graphinteraction::wheelZoomCounter_data()
{
    QTest::addColumn<int>("startNotches");
    QTest::addColumn<int>("deltaY");
    QTest::addColumn<int>("deltaX");
    QTest::addColumn<int>("counter");
    QTest::addColumn<double>("factor");
    // The rows show the counter rules. A half notch zooms by the square root of the factor, and
    // the counter stays at 3 going in but drops to 2 going out. Notches that would pass 15 stop
    // the counter there, and a notch that only reaches 15 does not zoom. Zooming out at 0 still
    // widens the range. A sideways scroll changes nothing.
    QTest::newRow("one notch in") << 0 << 120 << 0 << 1 << kZoomFactor;
    QTest::newRow("one notch out at the bottom") << 0 << -120 << 0 << 0 << 1 / kZoomFactor;
    QTest::newRow("three notches out from 2") << 2 << -360 << 0 << 0 << std::pow(kZoomFactor, -3);
    QTest::newRow("half notch in from 3") << 3 << 60 << 0 << 3 << std::sqrt(kZoomFactor);
    QTest::newRow("half notch out from 3") << 3 << -60 << 0 << 2 << 1 / std::sqrt(kZoomFactor);
    QTest::newRow("fifteenth notch") << 14 << 120 << 0 << 15 << 1.0;
    QTest::newRow("double notch from 13 reaches the top") << 13 << 240 << 0 << 15 << 1.0;
    QTest::newRow("double notch from 12") << 12 << 240 << 0 << 14 << kZoomFactor * kZoomFactor;
    QTest::newRow("out from the top") << 15 << -120 << 0 << 14 << 1 / kZoomFactor;
    QTest::newRow("sideways scroll") << 5 << 0 << 120 << 5 << 1.0;
}

void tst_graphinteraction::wheelZoomCounter()
{
    QFETCH(int, startNotches);
    QFETCH(int, deltaY);
    QFETCH(int, deltaX);
    QFETCH(int, counter);
    QFETCH(double, factor);

    for (int notch = 0; notch < startNotches; ++notch)
        Wheel(120);
    // The counter never passes 15, however many notches were sent.
    QCOMPARE(graph->ZoomStep(), qMin(startNotches, 15));
    // Setting the range by other means leaves the counter alone.
    graph->xAxis->setRange(600, 840);
    QCOMPARE(graph->ZoomStep(), qMin(startNotches, 15));

    Wheel(deltaY, deltaX);

    QCOMPARE(graph->ZoomStep(), counter);
    // For example, one notch in gives 240 * 0.85 = 204 minutes.
    QCOMPARE(graph->xAxis->range().size(), 240 * factor);
    QCOMPARE(graph->yAxis->range(), QCPRange(30, 130));
}

void tst_graphinteraction::clickLabelText_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The label reads "Time of day HH:MM, level: " followed by the value, the series name and a
    // trailing space. Minute 845 is 14:05 and minute 1439 is 23:59. Display 3's weighting 7 and
    // response 10 name it plain "dB". The cleared row keeps the names from the clear in init.
    QTest::newRow("display 1 at 14:05") << false << 0 << 845 << 87 << "Time of day 14:05, level: 87dB(A) - Leq(15min) ";
    QTest::newRow("limit 2 at midnight") << false << 3 << 0 << 100
                                         << "Time of day 00:00, level: 100Limit - dB(C) - Leq(5sec) ";
    QTest::newRow("display 3, last minute") << false << 4 << 1439 << 255 << "Time of day 23:59, level: 255dB ";
    QTest::newRow("C average") << false << 7 << 61 << 0 << "Time of day 01:01, level: 0dB(C) ";
    QTest::newRow("A average") << false << 6 << 719 << 64 << "Time of day 11:59, level: 64dB(A) ";
    QTest::newRow("cleared limit 1") << true << 1 << 600 << 0 << "Time of day 10:00, level: 0Limit display 1 ";
}

void tst_graphinteraction::clickLabelText()
{
    QFETCH(bool, cleared);
    QFETCH(int, series);
    QFETCH(int, minute);
    QFETCH(int, value);
    QFETCH(QString, text);

    if (!cleared)
        graph->SetGraphLegend(Legend({0, 15, 255}, {1, 5, 254}, {7, 10, 10}));
    // The block covers the hour of the clicked minute. A limit series takes its group's limit
    // byte, and every other series takes the level at minute % 60. Series 6 and 7 use groups 3 and
    // 4.
    QByteArray hour = BlankHour(minute / 60);
    const int group = series < 6 ? series / 2 : series - 3;
    if (series < 6 && series % 2 == 1)
        SetLimit(hour, group, value);
    else
        SetLevel(hour, group, minute % 60, value);
    graph->AddGraphSamples(Block(hour));
    // The range is set before the click because a range change hides the label. The click itself
    // must not move the view.
    graph->xAxis->setRange(200, 900);

    graph->graphClicked(graph->graph(series), minute);

    QVERIFY(Label()->visible());
    QCOMPARE(Label()->text(), text);
    QCOMPARE(graph->xAxis->range(), QCPRange(200, 900));
}

void tst_graphinteraction::clickOnTheDrawnSeries()
{
    graph->SetGraphLegend(Legend({0, 15, 255}, {1, 5, 254}, {7, 10, 10}));
    QByteArray hour = BlankHour(14);
    SetLevel(hour, GraphHourBlock::Display1, 5, 87);
    graph->AddGraphSamples(Block(hour));
    graph->xAxis->setRange(800, 900); // points far enough apart to hit one
    graph->replot();
    QVERIFY(!Label()->visible());

    // After the replot, the point for minute 845 at 87 dB is mapped to its pixel, so a real mouse
    // click reaches graphClicked through the plot.
    const QPoint point(qRound(graph->xAxis->coordToPixel(845)), qRound(graph->yAxis->coordToPixel(87)));
    QTest::mouseClick(graph.get(), Qt::LeftButton, Qt::NoModifier, point);

    QVERIFY(Label()->visible());
    QCOMPARE(Label()->text(), QString("Time of day 14:05, level: 87dB(A) - Leq(15min) "));
    QCOMPARE(graph->xAxis->range(), QCPRange(800, 900));
}

void tst_graphinteraction::visibility_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QList<int>>("series");
    QTest::addColumn<int>("state");
    // Display boxes control a series and its limit. Each average box controls one series.
    const QList<int> affected[] = {{0, 1}, {2, 3}, {4, 5}, {6}, {7}};
    const char* names[] = {"display 1", "display 2", "display 3", "A average", "C average"};
    for (int slot = 0; slot < 5; ++slot) {
        QTest::addRow("%s unchecked", names[slot]) << slot << affected[slot] << int(Qt::Unchecked);
        QTest::addRow("%s partly checked", names[slot]) << slot << affected[slot] << int(Qt::PartiallyChecked);
        QTest::addRow("%s checked", names[slot]) << slot << affected[slot] << int(Qt::Checked);
    }
}

// The slot each legend check box is wired to.
static void SetBox(QSoundPressureGraph& g, int box, int state)
{
    switch (box) {
    case 0:
        g.GraphDisplay1_Visible_Changed(state);
        break;
    case 1:
        g.GraphDisplay2_Visible_Changed(state);
        break;
    case 2:
        g.GraphDisplay3_Visible_Changed(state);
        break;
    case 3:
        g.GraphAvgAweighted_Visible_Changed(state);
        break;
    default:
        g.GraphAvgCweighted_Visible_Changed(state);
        break;
    }
}

void tst_graphinteraction::visibility()
{
    QFETCH(int, slot);
    QFETCH(QList<int>, series);
    QFETCH(int, state);

    // From all shown and from all hidden, only the box's own series follow it.
    for (const bool othersVisible : {true, false}) {
        for (int box = 0; box < 5; ++box)
            SetBox(*graph, box, othersVisible ? Qt::Checked : Qt::Unchecked);
        SetBox(*graph, slot, state);
        for (int k = 0; k < 8; ++k) {
            // Any nonzero state, partly checked included, shows the box's series.
            const bool expected = series.contains(k) ? state != 0 : othersVisible;
            QVERIFY2(graph->graph(k)->visible() == expected, qPrintable(QString("series %1").arg(k)));
        }
    }
}

QTEST_MAIN(tst_graphinteraction)
#include "tst_graphinteraction.moc"
