#include "graph/QSoundPressureGraph.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFont>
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

QSoundPressureGraph::QSoundPressureGraph(QWidget* parent) : QCustomPlot(parent), mDate(QDate::currentDate())
{
    installEventFilter(this);

    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &QSoundPressureGraph::xAxisScaleChanged);
    connect(this, &QCustomPlot::plottableClick, this, &QSoundPressureGraph::graphClicked);

    mClickLabel = new QCPItemText(this);
    mClickLabel->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    mClickLabel->position->setType(QCPItemPosition::ptAxisRectRatio);
    mClickLabel->position->setCoords(0.95, 0);
    mClickLabel->setText("INIT");
    mClickLabel->setFont(QFont(font().family(), 12));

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

    setBackground(QBrush(QColor("#F7F7F7")));

    for (int k = 0; k < SeriesCount; ++k) {
        QCPGraph* series = addGraph();
        series->setPen(QPen(QColor(kSeries[k].colour), 1, kSeries[k].line));
    }
    for (int k = 0; k < 6; ++k)
        graph(k)->setName(kSeries[k].name);
    graph(6)->setName(tr("dB(A)"));
    graph(7)->setName(tr("dB(C)"));

    // The legend is shown only on the printout, in rows of up to six.
    legend->setWrap(LegendColumns);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);

    mTitle = new QCPTextElement(this, tr("No date selected"), QFont("Arial", 10, QFont::Bold));
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, mTitle);

    replot();

    mKeys.resize(MinutesPerDay);
    for (int i = 0; i < MinutesPerDay; ++i)
        mKeys[i] = i;
    for (QVector<double>& values : mValues)
        values.fill(0.0, MinutesPerDay);
}

QSoundPressureGraph::~QSoundPressureGraph()
{
    // Takes itself out of the plot layout.
    delete mTitle;
}

QVector<double> QSoundPressureGraph::Values(int series) const
{
    if (series < 0 || series >= SeriesCount)
        return {};
    return mValues[size_t(series)];
}

void QSoundPressureGraph::SetGraphLegend(const GraphLegendRecord& record)
{
    mDate = QDate(record.year, record.month, record.day);
    // The installer reads the day in the language of the PC, whatever language
    // the tool shows.
    mTitle->setText(QLocale::system().toString(mDate, "dddd, d MMMM yyyy"));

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
            mValues[size_t(2 * d)][i] = block.group[d].minute[m];
            mValues[size_t(2 * d + 1)][i] = block.group[d].limit;
        }
        mValues[6][i] = block.group[GraphHourBlock::AverageA].minute[m];
        mValues[7][i] = block.group[GraphHourBlock::AverageC].minute[m];
    }
    SetAllSeriesData();
}

void QSoundPressureGraph::ClearGraph()
{
    for (int k = 0; k < SeriesCount; ++k)
        graph(k)->data()->clear();

    mTitle->setText(tr("No data found"));

    graph(0)->setName(tr("Display 1"));
    emit Graph_1_NewLegendTitle("???");
    graph(1)->setName(tr("Limit display 1"));
    graph(2)->setName(tr("Display 2"));
    emit Graph_2_NewLegendTitle("???");
    graph(3)->setName(tr("Limit display 2"));
    graph(4)->setName(tr("Display 3"));
    emit Graph_3_NewLegendTitle("???");
    graph(5)->setName(tr("Limit display 3"));

    for (QVector<double>& values : mValues)
        values.fill(0.0, MinutesPerDay);
    SetAllSeriesData();

    xAxis->setRange(0, MinutesPerDay);
    mZoomStep = mBottomZoomStep;
    replot();
}

bool QSoundPressureGraph::ExportGraphDataToCSV(QString fileName)
{
    if (mTrace)
        qDebug("customPlot->ExportGraphDataToCSV-> filename: %s", qUtf8Printable(EscapeLogText(fileName)));

    LoggedDay::CsvDay day;
    day.date = mDate;
    day.serialNumber = serialNumber;
    day.installationDate = mInstallationDate;
    day.company = mCompany;
    day.contact = mContact;
    day.phone = mPhone;
    day.email = mEmail;
    day.website = mWebsite;
    day.address = mAddress;
    day.town = mTown;
    day.zipcode = mZipcode;
    day.country = mCountry;
    for (int k = 0; k < SeriesCount; ++k)
        day.values[size_t(k)] = mValues[size_t(k)];

    // A file is replaced only once the whole day is on disk, so a full disk
    // never leaves half a report behind.
    QSaveFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        if (mTrace)
            qDebug("customPlot->ExportGraphDataToCSV-> write failed!");
        return false;
    }
    const QByteArray text = LoggedDay::CsvText(day);
    if (file.write(text) != text.size() || !file.commit()) {
        if (mTrace)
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
    // On screen the legend lies over the plot's top right corner, where the
    // loudest levels are drawn; on paper it gets a row of its own.
    QCPLayoutInset* inset = axisRect()->insetLayout();
    const Qt::Alignment corner = inset->insetAlignment(inset->elements(false).indexOf(legend));
    inset->take(legend);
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
    inset->addElement(legend, corner);
    // The screen keeps its picture; its layout (which the mouse works with)
    // is laid out again for the screen.
    updateLayout();
}

void QSoundPressureGraph::SetAllSeriesData()
{
    for (int k = 0; k < SeriesCount; ++k)
        graph(k)->setData(mKeys, mValues[size_t(k)], true);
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
    if (mClickLabel)
        mClickLabel->setVisible(false);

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
    mClickLabel->setVisible(true);
    mClickLabel->setText((tr("Time of day") + " %1, " + tr("level") + ": %2%3 ").arg(time, level, plottable->name()));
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
    const double x = mZoomStep + wheel->angleDelta().y() / kNotch;
    if (x < mBottomZoomStep) {
        mZoomStep = mBottomZoomStep;
        setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    } else if (x >= mTopZoomStep) {
        mZoomStep = mTopZoomStep;
        setInteractions(QCP::iRangeDrag);
    } else {
        mZoomStep = int(x);
        setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    }
    // Let the plot zoom, or not, by the interactions just set.
    return false;
}
