#pragma once

#include <array>

#include <QDate>
#include <QString>
#include <QVector>

#include <qcustomplot.h>

#include "graph/GraphRecords.h"

// The history page's graph of one logged day: the three displays' levels and
// hourly limits and the A- and C-weighted averages over the 1440 minutes of
// the day. It keeps the day's values itself (not only in the plotted series),
// so hidden series still reach the export, together with the serial number
// and the installer's details.
class QSoundPressureGraph : public QCustomPlot {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date)

public:
    static constexpr int MinutesPerDay = 1440;
    static constexpr int SeriesCount = 8;

    explicit QSoundPressureGraph(QWidget* parent = nullptr);
    ~QSoundPressureGraph() override;

    // Tall enough for the level axis' caption, which runs along the axis and
    // is cut where the axis is shorter.
    QSize minimumSizeHint() const override;

    void SetGraphLegend(const GraphLegendRecord& record);
    // Stores one hour; the caller replots.
    void AddGraphSamples(const GraphHourBlock& block);
    void ClearGraph();
    // Writes the stored day as a CSV file, whole or not at all; false when
    // the file could not be written (the reason is logged).
    bool ExportGraphDataToCSV(QString fileName);

    // Draws the graph at width x height onto painter as the printout shows it:
    // with the legend of every series in a row of its own below the plot, in
    // as many columns (up to six) as fit across, so it covers no level and
    // stays inside the drawing. The screen graph is left as it was.
    void PrintTo(QCPPainter* painter, int width, int height);

    QDate Date() const { return date; }

    // The stored day, minute by minute, whatever is plotted or hidden.
    const QVector<double>& Keys() const { return keys; }
    QVector<double> Values(int series) const;
    int ZoomStep() const { return zoomStep; }

    QString Contact() const { return contact; }
    QString Company() const { return company; }
    QString Address() const { return address; }
    QString Zipcode() const { return zipcode; }
    QString Town() const { return town; }
    QString Country() const { return country; }
    QString Email() const { return email; }
    QString Website() const { return website; }
    QString Phone() const { return phone; }
    QString Fax() const { return fax; }
    QString InstallationDate() const { return installationDate; }

    // Written by the dispatcher on the serial-number reply; not shown here.
    QString serialNumber;

signals:
    void Graph_1_NewLegendTitle(QString Title);
    void Graph_2_NewLegendTitle(QString Title);
    void Graph_3_NewLegendTitle(QString Title);

public slots:
    void GraphDisplay1_Visible_Changed(int NewState);
    void GraphDisplay2_Visible_Changed(int NewState);
    void GraphDisplay3_Visible_Changed(int NewState);
    void GraphAvgAweighted_Visible_Changed(int NewState);
    void GraphAvgCweighted_Visible_Changed(int NewState);
    void xAxisScaleChanged(QCPRange newRange);
    void graphClicked(QCPAbstractPlottable* plottable, int dataIndex);
    bool eventFilter(QObject* object, QEvent* event) override;

    void setContact(QString value) { contact = value; }
    void setCompany(QString value) { company = value; }
    void setAddress(QString value) { address = value; }
    void setZipcode(QString value) { zipcode = value; }
    void setTown(QString value) { town = value; }
    void setCountry(QString value) { country = value; }
    void setEmail(QString value) { email = value; }
    void setWebsite(QString value) { website = value; }
    void setPhone(QString value) { phone = value; }
    void setFax(QString value) { fax = value; }
    void setInstallationDate(QString value) { installationDate = value; }

private:
    // The time and level axes and the mouse's drag and zoom.
    void SetUpAxes();
    // The eight series with their pens and names, and the printout's legend.
    void SetUpSeries();
    int LevelCaptionLength() const;
    void SetSeriesVisible(int first, int count, int state);
    void SetLegendColumns(int columns);
    void SetAllSeriesData();

    QCPTextElement* title = nullptr;
    QVector<double> keys;
    std::array<QVector<double>, SeriesCount> values;
    const bool trace = true; // the export logs its file name and failures while set
    QCPItemText* clickLabel = nullptr;
    int zoomStep = 0;
    const int topZoomStep = 15;
    const int bottomZoomStep = 0;
    static constexpr int LegendColumns = 6;
    QDate date;

    QString contact;
    QString company;
    QString address;
    QString zipcode;
    QString town;
    QString country;
    QString email;
    QString website;
    QString phone;
    QString fax;
    QString installationDate;
};
