#include "graph/QSoundPressureGraph.h"

#include <algorithm>

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPen>
#include <QSaveFile>
#include <QTime>
#include <QWheelEvent>
#include <QtDebug>

#include "graph/LoggedDay.h"
#include "link/LogText.h"

namespace {

struct SeriesStyle {
    const char* name;
    const char* colour;
    Qt::PenStyle line;
};

// Names at construction are the firmware's labels and stay untranslated; the
// names given by ClearGraph and the legend record are translated.
const SeriesStyle kSeries[QSoundPressureGraph::SeriesCount] = {
    {"Display 1", "#BD0202", Qt::SolidLine}, {"Limit Display 1", "#BD0202", Qt::DashLine},
    {"Display 2", "#089E00", Qt::SolidLine}, {"Limit Display 2", "#089E00", Qt::DashLine},
    {"Display 3", "#00089E", Qt::SolidLine}, {"Limit Display 3", "#00089E", Qt::DashLine},
    {nullptr, "#FFAAAA", Qt::SolidLine}, // dB(A), translated
    {nullptr, "#BB00BB", Qt::SolidLine}, // dB(C), translated
};

const double kNotch = 120.0; // one notch of a standard wheel

} // namespace

QSoundPressureGraph::QSoundPressureGraph(QWidget* parent) : QCustomPlot(parent), date(QDate::currentDate())
{
    installEventFilter(this);

    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &QSoundPressureGraph::xAxisScaleChanged);
    connect(this, &QCustomPlot::plottableClick, this, &QSoundPressureGraph::graphClicked);

    clickLabel = new QCPItemText(this);
    clickLabel->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    clickLabel->position->setType(QCPItemPosition::ptAxisRectRatio);
    clickLabel->position->setCoords(0.95, 0);
    clickLabel->setText("INIT");
    clickLabel->setFont(QFont(font().family(), 12));

    SetUpAxes();
    setBackground(QBrush(QColor("#F7F7F7")));

    SetUpSeries();

    title = new QCPTextElement(this, tr("No date selected"), QFont("Arial", 10, QFont::Bold));
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, title);

    // The minimum height counts what the plot puts around the level axis,
    // which is known only once the plot is laid out.
    connect(this, &QCustomPlot::afterReplot, this, [this] {
        if (axisRect()->height() < LevelCaptionLength())
            updateGeometry();
    });

    replot();

    keys.resize(MinutesPerDay);
    for (int i = 0; i < MinutesPerDay; ++i)
        keys[i] = i;
    for (QVector<double>& series : values)
        series.fill(0.0, MinutesPerDay);
}

void QSoundPressureGraph::SetUpAxes()
{
    xAxis->setLabel(tr("Time"));
    // The keys are minutes read as seconds, so "%m:%s" prints hours:minutes.
    QSharedPointer<QCPAxisTickerTime> ticker(new QCPAxisTickerTime);
    ticker->setTimeFormat("%m:%s");
    ticker->setTickCount(12);
    xAxis->setTicker(ticker);
    xAxis->setRange(0, MinutesPerDay); // hides the click label through xAxisScaleChanged

    yAxis->setLabel(tr("SoundPressure") + " (dBSPL)");
    yAxis->setRange(30, 130);

    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeDragAxes(xAxis, yAxis);
    axisRect()->setRangeZoomAxes(xAxis, yAxis);
}

void QSoundPressureGraph::SetUpSeries()
{
    for (int k = 0; k < SeriesCount; ++k) {
        QCPGraph* series = addGraph();
        series->setPen(QPen(QColor(kSeries[k].colour), 1, kSeries[k].line));
    }
    for (int k = 0; k < 6; ++k)
        graph(k)->setName(kSeries[k].name);
    graph(6)->setName(tr("dB(A)"));
    graph(7)->setName(tr("dB(C)"));

    // The legend is shown only on the printout, in rows of up to six. The
    // screen's layout does not hold it: a hidden legend is still measured on
    // every replot, text by text, and a download replots after every hour.
    legend->setWrap(LegendColumns);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    axisRect()->insetLayout()->take(legend);
}

int QSoundPressureGraph::LevelCaptionLength() const
{
    return QFontMetrics(yAxis->labelFont()).horizontalAdvance(yAxis->label());
}

QSize QSoundPressureGraph::minimumSizeHint() const
{
    QSize hint = QCustomPlot::minimumSizeHint();
    const QCPAxisRect* rect = axisRect();
    // The title, the time axis and the margins, as the plot last laid them out.
    const int around = rect->height() > 0 ? height() - rect->height() : 0;
    hint.setHeight(std::max(hint.height(), around + LevelCaptionLength()));
    return hint;
}

QSoundPressureGraph::~QSoundPressureGraph()
{
    // Takes itself out of the plot layout.
    delete title;
}

QVector<double> QSoundPressureGraph::Values(int series) const
{
    if (series < 0 || series >= SeriesCount)
        return {};
    return values[size_t(series)];
}

void QSoundPressureGraph::SetGraphLegend(const GraphLegendRecord& record)
{
    date = QDate(record.year, record.month, record.day);
    // The installer reads the day in the language of the PC, whatever language
    // the tool shows.
    title->setText(QLocale::system().toString(date, "dddd, d MMMM yyyy"));

    for (int d = 0; d < 3; ++d) {
        const GraphLegendDisplay& display = record.display[d];
        QString name;
        switch (display.weighting) {
        case 0:
            name = "dB(A)";
            break;
        case 1:
            name = "dB(C)";
            break;
        default:
            name = "dB";
            break;
        }
        if (display.response == 255)
            name += " - Leq(" + QString::number(display.leqPeriod) + tr("min") + ")";
        else if (display.response == 254)
            name += " - Leq(" + QString::number(display.leqPeriod) + tr("sec") + ")";

        graph(2 * d)->setName(name);
        graph(2 * d + 1)->setName(tr("Limit") + " - " + name);
        if (d == 0)
            emit Graph_1_NewLegendTitle(name);
        else if (d == 1)
            emit Graph_2_NewLegendTitle(name);
        else
            emit Graph_3_NewLegendTitle(name);
    }
    replot();
}

void QSoundPressureGraph::AddGraphSamples(const GraphHourBlock& block)
{
    if (block.hour >= 24)
        return;
    const int first = 60 * block.hour;
    for (int m = 0; m < 60; ++m) {
        const int i = first + m;
        for (int d = 0; d < 3; ++d) {
            values[size_t(2 * d)][i] = block.group[d].minute[m];
            values[size_t(2 * d + 1)][i] = block.group[d].limit;
        }
        values[6][i] = block.group[GraphHourBlock::AverageA].minute[m];
        values[7][i] = block.group[GraphHourBlock::AverageC].minute[m];
    }
    SetAllSeriesData();
}

void QSoundPressureGraph::ClearGraph()
{
    for (int k = 0; k < SeriesCount; ++k)
        graph(k)->data()->clear();

    title->setText(tr("No data found"));

    graph(0)->setName(tr("Display 1"));
    emit Graph_1_NewLegendTitle("???");
    graph(1)->setName(tr("Limit display 1"));
    graph(2)->setName(tr("Display 2"));
    emit Graph_2_NewLegendTitle("???");
    graph(3)->setName(tr("Limit display 2"));
    graph(4)->setName(tr("Display 3"));
    emit Graph_3_NewLegendTitle("???");
    graph(5)->setName(tr("Limit display 3"));

    for (QVector<double>& series : values)
        series.fill(0.0, MinutesPerDay);
    SetAllSeriesData();

    xAxis->setRange(0, MinutesPerDay);
    zoomStep = bottomZoomStep;
    replot();
}

bool QSoundPressureGraph::ExportGraphDataToCSV(QString fileName)
{
    if (trace)
        qDebug("customPlot->ExportGraphDataToCSV-> filename: %s", qUtf8Printable(EscapeLogText(fileName)));

    LoggedDay::CsvDay day;
    day.date = date;
    day.serialNumber = serialNumber;
    day.installationDate = installationDate;
    day.company = company;
    day.contact = contact;
    day.phone = phone;
    day.email = email;
    day.website = website;
    day.address = address;
    day.town = town;
    day.zipcode = zipcode;
    day.country = country;
    for (int k = 0; k < SeriesCount; ++k)
        day.values[size_t(k)] = values[size_t(k)];

    // A file is replaced only once the whole day is on disk, so a full disk
    // never leaves half a report behind.
    QSaveFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        if (trace)
            qDebug("customPlot->ExportGraphDataToCSV-> write failed!");
        return false;
    }
    const QByteArray text = LoggedDay::CsvText(day);
    if (file.write(text) != text.size() || !file.commit()) {
        if (trace)
            qDebug("customPlot->ExportGraphDataToCSV-> write failed: %s",
                   qUtf8Printable(EscapeLogText(file.errorString())));
        return false;
    }
    return true;
}

void QSoundPressureGraph::SetLegendColumns(int columns)
{
    legend->setWrap(columns);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
}

void QSoundPressureGraph::PrintTo(QCPPainter* painter, int width, int height)
{
    // On paper the legend gets a row of its own below the plot, so that it
    // covers none of the levels.
    plotLayout()->addElement(plotLayout()->rowCount(), 0, legend);
    plotLayout()->setRowStretchFactor(plotLayout()->rowCount() - 1, 0.001);
    legend->setVisible(true);
    // Long series names make six columns wider than the drawing.
    int columns = LegendColumns;
    while (columns > 1 && legend->minimumOuterSizeHint().width() > width)
        SetLegendColumns(--columns);

    toPainter(painter, width, height);

    legend->setVisible(false);
    SetLegendColumns(LegendColumns);
    plotLayout()->take(legend);
    plotLayout()->simplify();
    // The screen keeps its picture; its layout (which the mouse works with)
    // is laid out again for the screen.
    updateLayout();
}

void QSoundPressureGraph::SetAllSeriesData()
{
    for (int k = 0; k < SeriesCount; ++k)
        graph(k)->setData(keys, values[size_t(k)], true);
}

void QSoundPressureGraph::SetSeriesVisible(int first, int count, int state)
{
    for (int k = first; k < first + count; ++k)
        graph(k)->setVisible(state != 0);
    replot();
}

void QSoundPressureGraph::GraphDisplay1_Visible_Changed(int NewState)
{
    SetSeriesVisible(0, 2, NewState);
}

void QSoundPressureGraph::GraphDisplay2_Visible_Changed(int NewState)
{
    SetSeriesVisible(2, 2, NewState);
}

void QSoundPressureGraph::GraphDisplay3_Visible_Changed(int NewState)
{
    SetSeriesVisible(4, 2, NewState);
}

void QSoundPressureGraph::GraphAvgAweighted_Visible_Changed(int NewState)
{
    SetSeriesVisible(6, 1, NewState);
}

void QSoundPressureGraph::GraphAvgCweighted_Visible_Changed(int NewState)
{
    SetSeriesVisible(7, 1, NewState);
}

void QSoundPressureGraph::xAxisScaleChanged(QCPRange newRange)
{
    // Any change of the time axis makes the shown point stale.
    if (clickLabel)
        clickLabel->setVisible(false);

    const double day = MinutesPerDay;
    QCPRange range = newRange;
    // A full-width drag picks up rounding in the width; it must still show
    // exactly one day.
    if (range.size() >= day * (1.0 - 1e-12)) {
        range = QCPRange(0, day);
    } else if (range.lower < 0) {
        range = QCPRange(0, newRange.size());
    } else if (range.upper > day) {
        range = QCPRange(day - newRange.size(), day);
    }
    if (range != newRange)
        xAxis->setRange(range);
}

void QSoundPressureGraph::graphClicked(QCPAbstractPlottable* plottable, int dataIndex)
{
    if (!plottable || !plottable->interface1D())
        return;
    QCPPlottableInterface1D* data = plottable->interface1D();
    if (dataIndex < 0 || dataIndex >= data->dataCount())
        return;

    const int minute = int(data->dataMainKey(dataIndex));
    const QString time = QTime(0, 0).addSecs(60 * minute).toString("hh:mm");
    const QString level = QString::number(data->dataMainValue(dataIndex));
    clickLabel->setVisible(true);
    clickLabel->setText((tr("Time of day") + " %1, " + tr("level") + ": %2%3 ").arg(time, level, plottable->name()));
    replot();
}

bool QSoundPressureGraph::eventFilter(QObject* object, QEvent* event)
{
    if (object != this)
        return QCustomPlot::eventFilter(object, event);
    if (event->type() != QEvent::Wheel)
        return false;

    // The plot zooms by the vertical wheel delta; count the same delta, so a
    // sideways scroll neither zooms nor moves the counter.
    const QWheelEvent* wheel = static_cast<QWheelEvent*>(event);
    const double x = zoomStep + wheel->angleDelta().y() / kNotch;
    if (x < bottomZoomStep) {
        zoomStep = bottomZoomStep;
        setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    } else if (x >= topZoomStep) {
        zoomStep = topZoomStep;
        setInteractions(QCP::iRangeDrag);
    } else {
        zoomStep = int(x);
        setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    }
    // Let the plot zoom, or not, by the interactions just set.
    return false;
}
