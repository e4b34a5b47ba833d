#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QVector>

#include <qcustomplot.h>

#include "graph/GraphRecords.h"
#include "graph/QSoundPressureGraph.h"

// Times what an installer waits for on the history page: a whole day arriving
// block by block (each block hands all eight series their 1440 points and the
// plot is redrawn), and a redraw of the full day. The bare plot does the same
// work without the graph's title, label, time ticker and legend set-up.

namespace {

const int kMinutes = QSoundPressureGraph::MinutesPerDay;
const int kSeries = QSoundPressureGraph::SeriesCount;

// A plausible evening in a venue: levels between 45 and 110 dB, limits 95..105.
std::array<GraphHourBlock, 24> MakeDay()
{
    std::array<GraphHourBlock, 24> day{};
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int h = 0; h < 24; ++h) {
        GraphHourBlock& block = day[size_t(h)];
        block.hour = uint8_t(h);
        block.marker = GraphHourBlock::ValidMarker;
        for (int g = 0; g < 5; ++g) {
            for (int m = 0; m < 60; ++m)
                block.group[g].minute[m] = uint8_t(45 + next() % 66);
            block.group[g].limit = uint8_t(95 + next() % 11);
        }
    }
    return day;
}

GraphLegendRecord MakeLegend()
{
    GraphLegendRecord legend{};
    legend.display[0] = {0, 15, 255, {}};
    legend.display[1] = {1, 5, 254, {}};
    legend.display[2] = {2, 1, 16, {}};
    legend.day = 15;
    legend.month = 3;
    legend.year = 2024;
    legend.hourBlocks = GraphLegendRecord::HourBlocksFollow;
    return legend;
}

double ElapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs both in turn, round by round, so drift of the machine hits both alike;
// reports the median of each.
void Compare(const char* what, int rounds, const std::function<void()>& graphWork,
             const std::function<void()>& bareWork)
{
    std::vector<double> graphTimes;
    std::vector<double> bareTimes;
    for (int r = 0; r < rounds; ++r) {
        graphTimes.push_back(ElapsedMs(graphWork));
        bareTimes.push_back(ElapsedMs(bareWork));
    }
    const double graphMs = Median(graphTimes);
    const double bareMs = Median(bareTimes);
    std::printf("%-34s graph %9.3f ms   bare %9.3f ms   ratio %6.2f\n", what, graphMs, bareMs,
                bareMs > 0 ? graphMs / bareMs : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    const auto day = MakeDay();
    const GraphLegendRecord legend = MakeLegend();

    QSoundPressureGraph graph(nullptr);
    QCustomPlot bare;
    for (QCustomPlot* plot : {static_cast<QCustomPlot*>(&graph), &bare}) {
        plot->resize(1600, 900);
        plot->show();
    }
    QCoreApplication::processEvents(); // lets both plots take their size
    for (int k = 0; k < kSeries; ++k) {
        QCPGraph* series = bare.addGraph();
        series->setPen(graph.graph(k)->pen());
    }
    bare.xAxis->setRange(0, kMinutes);
    bare.yAxis->setRange(30, 130);

    QVector<double> keys(kMinutes);
    for (int i = 0; i < kMinutes; ++i)
        keys[i] = i;
    std::array<QVector<double>, kSeries> values;

    const auto graphDay = [&] {
        graph.ClearGraph();
        graph.SetGraphLegend(legend);
        for (const GraphHourBlock& block : day) {
            graph.AddGraphSamples(block);
            graph.replot();
        }
    };
    const auto bareDay = [&] {
        for (auto& v : values)
            v.fill(0.0, kMinutes);
        for (const GraphHourBlock& block : day) {
            for (int m = 0; m < 60; ++m) {
                const int i = 60 * block.hour + m;
                for (int d = 0; d < 3; ++d) {
                    values[size_t(2 * d)][i] = block.group[d].minute[m];
                    values[size_t(2 * d + 1)][i] = block.group[d].limit;
                }
                values[6][i] = block.group[3].minute[m];
                values[7][i] = block.group[4].minute[m];
            }
            for (int k = 0; k < kSeries; ++k)
                bare.graph(k)->setData(keys, values[size_t(k)], true);
            bare.replot();
        }
    };

    // One untimed pass each, so caches and font set-up do not count.
    graphDay();
    bareDay();

    std::printf("%d rounds, %d x %d points, plots %dx%d, median per operation\n", rounds, kSeries, kMinutes,
                graph.width(), graph.height());
    Compare("full day (24 blocks, replot each)", rounds, graphDay, bareDay);
    Compare(
        "replot of the full day", rounds, [&] { graph.replot(); }, [&] { bare.replot(); });
    return 0;
}
