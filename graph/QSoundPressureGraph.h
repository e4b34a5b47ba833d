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

    QDate Date() const { return mDate; }

    // The stored day, minute by minute, whatever is plotted or hidden.
    const QVector<double>& Keys() const { return mKeys; }
    QVector<double> Values(int series) const;
    int ZoomStep() const { return mZoomStep; }

    QString Contact() const { return mContact; }
    QString Company() const { return mCompany; }
    QString Address() const { return mAddress; }
    QString Zipcode() const { return mZipcode; }
    QString Town() const { return mTown; }
    QString Country() const { return mCountry; }
    QString Email() const { return mEmail; }
    QString Website() const { return mWebsite; }
    QString Phone() const { return mPhone; }
    QString Fax() const { return mFax; }
    QString InstallationDate() const { return mInstallationDate; }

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

    void setContact(QString value) { mContact = value; }
    void setCompany(QString value) { mCompany = value; }
    void setAddress(QString value) { mAddress = value; }
    void setZipcode(QString value) { mZipcode = value; }
    void setTown(QString value) { mTown = value; }
    void setCountry(QString value) { mCountry = value; }
    void setEmail(QString value) { mEmail = value; }
    void setWebsite(QString value) { mWebsite = value; }
    void setPhone(QString value) { mPhone = value; }
    void setFax(QString value) { mFax = value; }
    void setInstallationDate(QString value) { mInstallationDate = value; }

private:
    void SetSeriesVisible(int first, int count, int state);
    void SetLegendColumns(int columns);
    void SetAllSeriesData();

    QCPTextElement* mTitle = nullptr;
    QVector<double> mKeys;
    std::array<QVector<double>, SeriesCount> mValues;
    const bool mTrace = true; // the export logs its file name and failures while set
    QCPItemText* mClickLabel = nullptr;
    int mZoomStep = 0;
    const int mTopZoomStep = 15;
    const int mBottomZoomStep = 0;
    static constexpr int LegendColumns = 6;
    QDate mDate;

    QString mContact;
    QString mCompany;
    QString mAddress;
    QString mZipcode;
    QString mTown;
    QString mCountry;
    QString mEmail;
    QString mWebsite;
    QString mPhone;
    QString mFax;
    QString mInstallationDate;
};
