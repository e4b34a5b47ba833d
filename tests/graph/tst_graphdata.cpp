/*
 * Checks what QSoundPressureGraph stores and names, working only through its public slots and
 * accessors. init builds a fresh 800x600 graph with no parent for every test function, and cleanup
 * destroys it and sets the default locale back to C, because legendDate changes that locale. Hour
 * blocks and legend records come from the GraphFixture byte builders and pass through CopyRecord,
 * so their wire offsets are checked along the way. Series 0 to 5 are display and limit pairs for
 * the three displays, and series 6 and 7 are the A and C averages. SeriesMismatch checks the
 * stored day and the plotted points together.
 */
#include <memory>

#include <QTranslator>
#include <QWidget>
#include <QtTest>

#include "graph/QSoundPressureGraph.h"
#include "tests/graph/GraphFixture.h"

using namespace GraphFixture;

// What the graph stores and names: construction, legend records, hour blocks,
// clearing, and the texts it translates.
class tst_graphdata : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seriesAtConstruction_data();
    void seriesAtConstruction();
    void constructionState();
    void legendNames_data();
    void legendNames();
    void legendDate_data();
    void legendDate();
    void hourBlocks_data();
    void hourBlocks();
    void hoursOutsideTheDayChangeNothing_data();
    void hoursOutsideTheDayChangeNothing();
    void clearGraph();
    void installerDetailsSurviveNewDays();
    void translatedTexts();

private:
    std::unique_ptr<QSoundPressureGraph> graph;
};

// Empty when series k holds exactly the 1440 points (i, expected[i]), both in
// the plot and in the stored day.
static QString SeriesMismatch(QSoundPressureGraph& g, int k, const QVector<double>& expected)
{
    // The stored day is checked before the plot, so a size or value fault in Values is reported
    // first. Only the first difference is returned.
    const QVector<double> stored = g.Values(k);
    if (stored.size() != expected.size())
        return QString("series %1: %2 stored values").arg(k).arg(stored.size());
    const auto data = g.graph(k)->data();
    if (data->size() != expected.size())
        return QString("series %1: %2 plotted points").arg(k).arg(data->size());
    for (int i = 0; i < expected.size(); ++i) {
        if (stored[i] != expected[i])
            return QString("series %1 minute %2: stored %3, expected %4").arg(k).arg(i).arg(stored[i]).arg(expected[i]);
        // Each point's key must equal its index, so point i sits at minute i of the day on the x
        // axis.
        if (data->at(i)->key != i || data->at(i)->value != expected[i])
            return QString("series %1 minute %2: plotted (%3, %4), expected (%2, %5)")
                .arg(k)
                .arg(i)
                .arg(data->at(i)->key)
                .arg(data->at(i)->value)
                .arg(expected[i]);
    }
    return {};
}

static QVector<double> Zeros()
{
    return QVector<double>(QSoundPressureGraph::MinutesPerDay, 0.0);
}

// The expected day after storing sentinel hours: hour -> seed.
static QVector<double> ExpectedSeries(int k, const QMap<int, int>& hours)
{
    QVector<double> values = Zeros();
    for (auto it = hours.cbegin(); it != hours.cend(); ++it) {
        // Series 0 to 5 come in pairs, so group is k / 2 (0,0,1,1,2,2). Series 6 and 7 take groups
        // 3 and 4.
        const int group = k < 6 ? k / 2 : k - 3;
        // A limit series (odd k below 6) holds one byte per group per hour, so that value fills
        // all 60 minutes. For example, k = 3 maps to group 1, and with seed 0 every minute of the
        // hour holds SentinelLimit(1, 0) = 251.
        const bool limit = k < 6 && k % 2 == 1;
        for (int m = 0; m < 60; ++m)
            values[60 * it.key() + m] = limit ? SentinelLimit(group, it.value()) : SentinelLevel(group, m, it.value());
    }
    return values;
}

static QCPTextElement* Title(QSoundPressureGraph& g)
{
    // The title sits in the top cell of the plot layout, with the axis rect below it at (1, 0).
    return qobject_cast<QCPTextElement*>(g.plotLayout()->element(0, 0));
}

static QStringList SeriesNames(QSoundPressureGraph& g)
{
    QStringList names;
    for (int k = 0; k < g.graphCount(); ++k)
        names << g.graph(k)->name();
    return names;
}

// Records the legend-title signals in the order they arrive, as "d:title".
struct TitleRecorder : QObject {
    QStringList titles;
    // The connections use the recorder as their context, so they end when the recorder is
    // destroyed at the end of the test.
    explicit TitleRecorder(QSoundPressureGraph& g)
    {
        connect(&g, &QSoundPressureGraph::Graph_1_NewLegendTitle, this, [this](QString t) { titles << "1:" + t; });
        connect(&g, &QSoundPressureGraph::Graph_2_NewLegendTitle, this, [this](QString t) { titles << "2:" + t; });
        connect(&g, &QSoundPressureGraph::Graph_3_NewLegendTitle, this, [this](QString t) { titles << "3:" + t; });
    }
};

void tst_graphdata::init()
{
    graph = std::make_unique<QSoundPressureGraph>(nullptr);
    graph->resize(800, 600);
}

void tst_graphdata::cleanup()
{
    graph.reset();
    // legendDate changes the application default locale, and resetting it here keeps the following
    // tests in C.
    QLocale::setDefault(QLocale::c());
}

void tst_graphdata::seriesAtConstruction_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("line");
    // The display series and its limit share a colour. Only the pen style (solid or dashed) tells
    // them apart.
    QTest::newRow("display 1") << 0 << "Display 1"
                               << "#bd0202" << int(Qt::SolidLine);
    QTest::newRow("limit 1") << 1 << "Limit Display 1"
                             << "#bd0202" << int(Qt::DashLine);
    QTest::newRow("display 2") << 2 << "Display 2"
                               << "#089e00" << int(Qt::SolidLine);
    QTest::newRow("limit 2") << 3 << "Limit Display 2"
                             << "#089e00" << int(Qt::DashLine);
    QTest::newRow("display 3") << 4 << "Display 3"
                               << "#00089e" << int(Qt::SolidLine);
    QTest::newRow("limit 3") << 5 << "Limit Display 3"
                             << "#00089e" << int(Qt::DashLine);
    QTest::newRow("A average") << 6 << "dB(A)"
                               << "#ffaaaa" << int(Qt::SolidLine);
    QTest::newRow("C average") << 7 << "dB(C)"
                               << "#bb00bb" << int(Qt::SolidLine);
}

void tst_graphdata::seriesAtConstruction()
{
    QFETCH(int, series);
    QFETCH(QString, name);
    QFETCH(QString, colour);
    QFETCH(int, line);
    // All eight series exist from construction, whatever the row.
    QCOMPARE(graph->graphCount(), 8);
    QCPGraph* g = graph->graph(series);
    QCOMPARE(g->name(), name);
    QCOMPARE(g->pen().color().name(), colour);
    QCOMPARE(int(g->pen().style()), line);
    QCOMPARE(g->pen().widthF(), 1.0);
    QCOMPARE(g->keyAxis(), graph->xAxis);
    QCOMPARE(g->valueAxis(), graph->yAxis);
    QVERIFY(g->visible());
    // No data until a day is cleared or filled; the stored day is all zeros.
    QCOMPARE(g->data()->size(), 0);
    // Values already returns 1440 zeros, although the plot holds no points yet.
    QCOMPARE(graph->Values(series), Zeros());
}

void tst_graphdata::constructionState()
{
    QWidget parent;
    QFont font("Liberation Serif", 7);
    font.setItalic(true);
    parent.setFont(font);
    // The graph is built while it inherits the parent's italic 7 pt serif font, and only then gets
    // Arial. The checks below can therefore tell texts fixed at construction (the click label's
    // family) from texts that follow the later font (the title in Arial).
    QSoundPressureGraph g(&parent);
    g.setFont(QFont("Arial", 9)); // as the form does after creating it

    QCOMPARE(Title(g)->text(), QString("No date selected"));
    QCOMPARE(Title(g)->font().family(), QString("Arial"));
    QCOMPARE(Title(g)->font().pointSize(), 10);
    QCOMPARE(Title(g)->font().bold(), true);
    QCOMPARE(g.plotLayout()->element(1, 0), static_cast<QCPLayoutElement*>(g.axisRect()));

    QCOMPARE(g.xAxis->label(), QString("Time"));
    QCOMPARE(g.yAxis->label(), QString("SoundPressure (dBSPL)"));
    QCOMPARE(g.xAxis->range(), QCPRange(0, 1440));
    QCOMPARE(g.yAxis->range(), QCPRange(30, 130));
    auto ticker = g.xAxis->ticker().dynamicCast<QCPAxisTickerTime>();
    QVERIFY(ticker);
    QCOMPARE(ticker->timeFormat(), QString("%m:%s"));
    QCOMPARE(ticker->tickCount(), 12);
    // Minutes read as seconds: the labels show hours and minutes of the day.
    const auto labels = [&g] {
        // The replot makes the ticker compute ticks and labels for the range just set.
        g.replot();
        return QStringList(g.xAxis->tickVectorLabels().toList());
    };
    g.resize(800, 600);
    // The key 1440, read as seconds by the "%m:%s" format, is 24 minutes 0 seconds, so the tick
    // shows "24:00".
    g.xAxis->setRange(1380, 1440);
    QVERIFY2(labels().contains("24:00"), qPrintable(labels().join(' ')));
    // Minute 90 is read as 1 minute 30 seconds, so a tick within 80..100 shows "01:30".
    g.xAxis->setRange(80, 100);
    QVERIFY2(labels().contains("01:30"), qPrintable(labels().join(' ')));
    g.xAxis->setRange(0, 1440);

    // Only the time axis can be dragged or zoomed. The dB axis stays fixed.
    QCOMPARE(g.interactions(), QCP::iRangeDrag | QCP::iRangeZoom);
    QCOMPARE(g.axisRect()->rangeDrag(), Qt::Horizontal);
    QCOMPARE(g.axisRect()->rangeZoom(), Qt::Horizontal);
    QCOMPARE(g.axisRect()->rangeZoomAxis(Qt::Horizontal), g.xAxis);

    QVERIFY(!g.legend->visible());
    // Hidden, it is left out of the screen's layout, which a replot would
    // otherwise measure text by text.
    QVERIFY(g.legend->layout() == nullptr);
    QCOMPARE(g.legend->wrap(), 6);
    QCOMPARE(g.legend->fillOrder(), QCPLayoutGrid::foColumnsFirst);
    // Rows of up to six: series 0..5 on the first row, 6 and 7 on the second.
    QCOMPARE(g.legend->rowCount(), 2);
    QCOMPARE(g.legend->columnCount(), 6);
    const auto legendSeries = [&g](int row, int column) {
        auto* item = qobject_cast<QCPPlottableLegendItem*>(g.legend->element(row, column));
        return item ? item->plottable() : nullptr;
    };
    QCOMPARE(legendSeries(0, 5), static_cast<QCPAbstractPlottable*>(g.graph(5)));
    QCOMPARE(legendSeries(1, 0), static_cast<QCPAbstractPlottable*>(g.graph(6)));
    QCOMPARE(legendSeries(1, 1), static_cast<QCPAbstractPlottable*>(g.graph(7)));

    // The click label takes the family the plot had when it was built.
    QCOMPARE(g.itemCount(), 1);
    auto* label = qobject_cast<QCPItemText*>(g.item(0));
    QVERIFY(label);
    QVERIFY(!label->visible());
    QCOMPARE(label->text(), QString("INIT"));
    QCOMPARE(label->font().family(), QString("Liberation Serif"));
    QCOMPARE(label->font().pointSize(), 12);
    QVERIFY(!label->font().italic());
    QCOMPARE(label->font().weight(), int(QFont::Normal));
    // The label is placed in fractions of the axis rect, 95% across at the top edge, and anchored
    // by its top right corner.
    QCOMPARE(label->position->type(), QCPItemPosition::ptAxisRectRatio);
    QCOMPARE(label->position->coords(), QPointF(0.95, 0));
    QCOMPARE(label->positionAlignment(), Qt::AlignRight | Qt::AlignTop);

    // The wheel zoom counter starts at zero, and the date defaults to today, readable both through
    // Date() and the "Date" property.
    QCOMPARE(g.ZoomStep(), 0);
    QCOMPARE(g.Date(), QDate::currentDate());
    QCOMPARE(g.property("Date").toDate(), QDate::currentDate());
    QVERIFY(g.serialNumber.isEmpty());
    QVERIFY(g.Company().isEmpty() && g.InstallationDate().isEmpty());
    // Keys holds one key per minute of the day, 0 to 1439.
    QCOMPARE(g.Keys().size(), 1440);
    QCOMPARE(g.Keys().first(), 0.0);
    QCOMPARE(g.Keys().last(), 1439.0);
    // The background brush shows in the plot's corner, outside the axes.
    QCOMPARE(QColor(g.toPixmap(200, 150).toImage().pixel(0, 0)).name(), QString("#f7f7f7"));
}

void tst_graphdata::legendNames_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("weighting");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("response");
    QTest::addColumn<QString>("name");
    // The rows cover the naming rules. Weighting 0 gives "dB(A)", 1 gives "dB(C)", and any other
    // value gives plain "dB". Response 255 appends the period as "Leq(<n>min)", 254 appends
    // "Leq(<n>sec)", and any other response appends nothing. The period byte is read unsigned, so
    // 200 stays 200.
    QTest::newRow("A, Leq minutes") << 1 << 0 << 15 << 255 << "dB(A) - Leq(15min)";
    QTest::newRow("C, Leq seconds") << 2 << 1 << 5 << 254 << "dB(C) - Leq(5sec)";
    QTest::newRow("unweighted, Leq minutes") << 3 << 2 << 60 << 255 << "dB - Leq(60min)";
    QTest::newRow("weighting 7, response 10") << 1 << 7 << 10 << 10 << "dB";
    QTest::newRow("weighting 255") << 2 << 255 << 1 << 255 << "dB - Leq(1min)";
    QTest::newRow("A, slow") << 3 << 0 << 30 << 16 << "dB(A)";
    QTest::newRow("C, response 253") << 1 << 1 << 30 << 253 << "dB(C)";
    QTest::newRow("period above 127 is unsigned") << 2 << 0 << 200 << 254 << "dB(A) - Leq(200sec)";
    QTest::newRow("period 0") << 3 << 1 << 0 << 255 << "dB(C) - Leq(0min)";
}

void tst_graphdata::legendNames()
{
    QFETCH(int, display);
    QFETCH(int, weighting);
    QFETCH(int, period);
    QFETCH(int, response);
    QFETCH(QString, name);

    // The other displays get a name no row expects, so a mixed-up group shows.
    const DisplayLegend other{2, 42, 254};
    const QString otherName = "dB - Leq(42sec)";
    DisplayLegend displays[3] = {other, other, other};
    // display runs from 1 to 3, so it indexes the array one lower.
    displays[display - 1] = {weighting, period, response};
    // The recorder is attached before the legend record, so it catches all three title signals.
    TitleRecorder recorder(*graph);

    graph->SetGraphLegend(Legend(displays[0], displays[1], displays[2]));

    QStringList expectedNames;
    QStringList expectedTitles;
    for (int d = 1; d <= 3; ++d) {
        const QString n = d == display ? name : otherName;
        // Each display's limit series takes "Limit - " in front of the display's name. The
        // averages keep their construction names.
        expectedNames << n << "Limit - " + n;
        expectedTitles << QString::number(d) + ":" + n;
    }
    expectedNames << "dB(A)"
                  << "dB(C)";
    QCOMPARE(SeriesNames(*graph), expectedNames);
    // A legend record emits one title per display, in display order.
    QCOMPARE(recorder.titles, expectedTitles);
}

void tst_graphdata::legendDate_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("date");
    QTest::newRow("15 March 2024") << 15 << 3 << 2024 << "Friday, 15 March 2024" << QDate(2024, 3, 15);
    QTest::newRow("single-digit day") << 5 << 1 << 2025 << "Sunday, 5 January 2025" << QDate(2025, 1, 5);
    QTest::newRow("leap day") << 29 << 2 << 2024 << "Thursday, 29 February 2024" << QDate(2024, 2, 29);
    QTest::newRow("day 0") << 0 << 3 << 2024 << "" << QDate();
    QTest::newRow("29 February 2023") << 29 << 2 << 2023 << "" << QDate();
    QTest::newRow("month 13") << 1 << 13 << 2024 << "" << QDate();
    QTest::newRow("year 0") << 1 << 1 << 0 << "" << QDate();
}

void tst_graphdata::legendDate()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, title);
    QFETCH(QDate, date);

    // The language change gives the graph and the application another locale;
    // the day title stays in the operating system's (here pinned to C).
    graph->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));

    const DisplayLegend a{0, 15, 255};
    // All three displays share one legend, so only the date bytes differ between rows. LegendBytes
    // splits the year into a low and a high byte.
    graph->SetGraphLegend(Legend(LegendBytes(day, month, year, a, a, a)));

    // A valid date gives a title of the form weekday, day without leading zero, month name and
    // year in the C locale. Day 0, a 29 February outside a leap year, month 13 and year 0 each
    // give an empty title and a null Date().
    QCOMPARE(Title(*graph)->text(), title);
    QCOMPARE(graph->Date(), date);
    QCOMPARE(graph->Date().isValid(), date.isValid());
}

void tst_graphdata::hourBlocks_data()
{
    QTest::addColumn<QList<int>>("hours");
    QTest::addColumn<QList<int>>("seeds");
    // Each row lists the hours stored in turn and the sentinel seed for each. A second block for
    // the same hour must replace the first, not add to it.
    QTest::newRow("first hour") << QList<int>{0} << QList<int>{0};
    QTest::newRow("afternoon") << QList<int>{14} << QList<int>{0};
    QTest::newRow("last hour fills 1380..1439") << QList<int>{23} << QList<int>{0};
    QTest::newRow("two hours accumulate") << QList<int>{3, 14} << QList<int>{0, 1};
    QTest::newRow("out of order") << QList<int>{20, 2} << QList<int>{1, 0};
    QTest::newRow("same hour again replaces") << QList<int>{9, 9} << QList<int>{0, 1};
}

void tst_graphdata::hourBlocks()
{
    QFETCH(QList<int>, hours);
    QFETCH(QList<int>, seeds);

    QMap<int, int> stored;
    for (int b = 0; b < hours.size(); ++b) {
        // The marker is the dispatcher's business: the graph stores any block.
        graph->AddGraphSamples(Block(SentinelHour(hours[b], seeds[b], b == 0 ? 0x00 : 0x13)));
        // The map keeps the last seed per hour, which is the day the graph should now hold.
        stored[hours[b]] = seeds[b];
        // All eight series are checked after every block, so the rows also prove that earlier
        // hours survive later ones.
        for (int k = 0; k < 8; ++k) {
            const QString mismatch = SeriesMismatch(*graph, k, ExpectedSeries(k, stored));
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }
}

void tst_graphdata::hoursOutsideTheDayChangeNothing_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("filledBefore");
    // Hours 24 and 255 lie outside 0..23, and such a block must be ignored.
    QTest::newRow("hour 24, nothing stored") << 24 << false;
    QTest::newRow("hour 255, nothing stored") << 255 << false;
    QTest::newRow("hour 24 after hour 5") << 24 << true;
    QTest::newRow("hour 255 after hour 5") << 255 << true;
}

void tst_graphdata::hoursOutsideTheDayChangeNothing()
{
    QFETCH(int, hour);
    QFETCH(bool, filledBefore);

    // With hour 5 stored first, the out-of-range block (seed 1) must leave exactly the seed-0 hour
    // in place.
    if (filledBefore)
        graph->AddGraphSamples(Block(SentinelHour(5, 0)));
    graph->AddGraphSamples(Block(SentinelHour(hour, 1)));

    for (int k = 0; k < 8; ++k) {
        if (filledBefore) {
            const QString mismatch = SeriesMismatch(*graph, k, ExpectedSeries(k, {{5, 0}}));
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        } else {
            // On a fresh graph the ignored block does not even create the 1440 zero points.
            QCOMPARE(graph->graph(k)->data()->size(), 0);
            QCOMPARE(graph->Values(k), Zeros());
        }
    }
}

void tst_graphdata::clearGraph()
{
    // The setup puts the graph into a state that the clear partly resets: legend names, two stored
    // hours, display 2 hidden, both axes zoomed and the click label shown at minute 730.
    graph->SetGraphLegend(Legend({0, 15, 255}, {1, 5, 254}, {2, 1, 16}));
    graph->AddGraphSamples(Block(SentinelHour(12, 0)));
    graph->AddGraphSamples(Block(SentinelHour(23, 1)));
    graph->GraphDisplay2_Visible_Changed(Qt::Unchecked);
    graph->xAxis->setRange(300, 400);
    graph->yAxis->setRange(40, 120);
    graph->graphClicked(graph->graph(0), 730);
    const QDate date = graph->Date();
    // The recorder is attached only now, so it holds just the signals that the clear emits.
    TitleRecorder recorder(*graph);

    graph->ClearGraph();

    QCOMPARE(Title(*graph)->text(), QString("No data found"));
    // The clear's names differ in case from the construction names ("Limit display 1" against
    // "Limit Display 1").
    QCOMPARE(SeriesNames(*graph),
             QStringList({"Display 1", "Limit display 1", "Display 2", "Limit display 2", "Display 3",
                          "Limit display 3", "dB(A)", "dB(C)"}));
    QCOMPARE(recorder.titles, QStringList({"1:???", "2:???", "3:???"}));
    for (int k = 0; k < 8; ++k) {
        const QString mismatch = SeriesMismatch(*graph, k, Zeros());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    // The time axis goes back to the whole day, and the click label is hidden.
    QCOMPARE(graph->xAxis->range(), QCPRange(0, 1440));
    QVERIFY(!graph->item(0)->visible());
    // What the clear does not touch.
    QCOMPARE(graph->yAxis->range(), QCPRange(40, 120));
    QCOMPARE(graph->Date(), date);
    QVERIFY(!graph->graph(2)->visible());
    QVERIFY(graph->graph(0)->visible());

    // A second clear gives the same 1440 zero points, not twice as many.
    graph->ClearGraph();
    // The clear replaces the plotted data with 1440 points and does not append to it.
    QCOMPARE(graph->graph(7)->data()->size(), 1440);
}

void tst_graphdata::installerDetailsSurviveNewDays()
{
    using Setter = void (QSoundPressureGraph::*)(QString);
    using Getter = QString (QSoundPressureGraph::*)() const;
    // Each entry pairs a setter with its getter, and both are called through member pointers, so
    // one loop covers every installer field.
    const struct {
        Setter set;
        Getter get;
        const char* value;
    } fields[] = {
        {&QSoundPressureGraph::setContact, &QSoundPressureGraph::Contact, "J. Jansen"},
        {&QSoundPressureGraph::setCompany, &QSoundPressureGraph::Company, "Geluid BV"},
        {&QSoundPressureGraph::setAddress, &QSoundPressureGraph::Address, "Dorpsstraat 1"},
        {&QSoundPressureGraph::setZipcode, &QSoundPressureGraph::Zipcode, "1234 AB"},
        {&QSoundPressureGraph::setTown, &QSoundPressureGraph::Town, "Utrecht"},
        {&QSoundPressureGraph::setCountry, &QSoundPressureGraph::Country, "Nederland"},
        {&QSoundPressureGraph::setEmail, &QSoundPressureGraph::Email, "info@example.nl"},
        {&QSoundPressureGraph::setWebsite, &QSoundPressureGraph::Website, "www.example.nl"},
        {&QSoundPressureGraph::setPhone, &QSoundPressureGraph::Phone, "030 1234567"},
        {&QSoundPressureGraph::setFax, &QSoundPressureGraph::Fax, "030 7654321"},
        {&QSoundPressureGraph::setInstallationDate, &QSoundPressureGraph::InstallationDate, "01-02-2024"},
    };
    for (const auto& f : fields)
        (graph.get()->*f.set)(f.value);
    // serialNumber is a public field, set directly and checked next to the getters.
    graph->serialNumber = "KV2-00417";

    const auto check = [&](const char* after) {
        for (const auto& f : fields)
            QVERIFY2((graph.get()->*f.get)() == f.value, qPrintable(QString("%1 after %2").arg(f.value, after)));
        QVERIFY2(graph->serialNumber == "KV2-00417", after);
    };
    check("the setters");
    // A QVERIFY2 failure inside the lambda returns only from the lambda, so each stage stops the
    // test here once a field is wrong.
    if (QTest::currentTestFailed())
        return;
    graph->SetGraphLegend(Legend({0, 15, 255}, {0, 15, 255}, {0, 15, 255}));
    check("a legend record");
    if (QTest::currentTestFailed())
        return;
    // A stored hour followed by a clear must leave the installer fields as they were.
    graph->AddGraphSamples(Block(SentinelHour(1, 0)));
    graph->ClearGraph();
    check("ClearGraph");
}

void tst_graphdata::translatedTexts()
{
    QTranslator translator;
    // The translation file named by KV_GRAPH_TEST_QM must load, or the test stops.
    QVERIFY(translator.load(QStringLiteral(KV_GRAPH_TEST_QM)));
    QCoreApplication::installTranslator(&translator);
    // The graph is built after the translator is installed, so its construction texts go through
    // it.
    QSoundPressureGraph g(nullptr);

    // Axis labels are translated when built; the construction names of the
    // display series never are, the averages' names are.
    QCOMPARE(g.xAxis->label(), QString("Tijd"));
    QCOMPARE(g.yAxis->label(), QString("Geluidsdruk (dBSPL)"));
    QCOMPARE(Title(g)->text(), QString("Geen datum gekozen"));
    QCOMPARE(g.graph(0)->name(), QString("Display 1"));
    QCOMPARE(g.graph(6)->name(), QString("dB(A) gemiddeld"));

    // The unit texts of a legend record are not translated, "Limit" and the
    // Leq units are.
    g.SetGraphLegend(Legend({0, 15, 255}, {1, 5, 254}, {2, 1, 16}));
    QCOMPARE(SeriesNames(g).mid(0, 6),
             QStringList({"dB(A) - Leq(15minuten)", "Grens - dB(A) - Leq(15minuten)", "dB(C) - Leq(5seconden)",
                          "Grens - dB(C) - Leq(5seconden)", "dB", "Grens - dB"}));

    QByteArray hour = BlankHour(14);
    SetLevel(hour, GraphHourBlock::Display1, 5, 87);
    g.AddGraphSamples(Block(hour));
    // Minute 845 is 14 * 60 + 5, so the label reads 14:05. The value 87 is followed by the series
    // name and a trailing space.
    g.graphClicked(g.graph(0), 845);
    QCOMPARE(qobject_cast<QCPItemText*>(g.item(0))->text(),
             QString("Tijdstip 14:05, niveau: 87dB(A) - Leq(15minuten) "));

    // Only this class's context counts: "Display 2" is translated for the main
    // window alone and stays English here.
    g.ClearGraph();
    QCOMPARE(Title(g)->text(), QString("Geen data gevonden"));
    QCOMPARE(SeriesNames(g).mid(0, 3), QStringList({"Scherm 1", "Grens scherm 1", "Display 2"}));

    // The translator is removed before it goes out of scope, so the application keeps no pointer
    // to it.
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(tst_graphdata)
#include "tst_graphdata.moc"
