#pragma once

#include <functional>

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

#include <qcustomplot.h>

#include "graph/QSoundPressureGraph.h"
#include "link/Commands.h"
#include "sim/DeviceModel.h"
#include "tests/support/WindowFixture.h"
#include "widgets/UserDialogs.h"

// Answers the window's dialogs: the save dialog with a chosen name, message
// boxes by noting them, the print preview by printing into a PDF file on a
// page the test sets up (as a user could in the dialog).
class HistoryAnswers : public UserDialogs {
public:
    QString saveAs;
    QStringList saveAsked; // caption | suggested name | filter
    QStringList messages;  // title | text
    QString pdfPath;
    int prints = 0;

    QString SaveFileName(QWidget*, const QString& caption, const QString& directory, const QString& filter) override
    {
        saveAsked << caption + QLatin1Char('|') + directory + QLatin1Char('|') + filter;
        return saveAs;
    }
    void Message(QWidget*, QMessageBox::Icon, const QString& title, const QString& text) override
    {
        messages << title + QLatin1Char('|') + text;
    }
    void PrintPreview(QWidget*, QPrinter* printer, const std::function<void(QPrinter*)>& paint) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageOrientation(QPageLayout::Portrait);
        paint(printer);
        ++prints;
    }
};

// The logged-day commands a device got, in order, as "210 207 120 121":
// the link's own traffic (clock, live values, drain markers) left out.
inline QString LoggedDayCommands(const DeviceModel& model)
{
    QStringList parts;
    for (int cmd : model.ReceivedCommands()) {
        switch (cmd) {
        case CmdGraphLegend:
        case CmdGraphSamples:
        case CmdResetSampleCntr:
        case CmdGetSampleFile:
        case CmdGetSampleToDay:
        case CmdGetSampleDay:
        case CmdDeleteAllSamples:
        case CmdGetSampleDayList:
            parts << QString::number(cmd);
            break;
        default:
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// "a b b b" with b repeated.
inline QString Then(const QString& start, const QString& repeated, int times)
{
    QStringList parts{start};
    for (int i = 0; i < times; ++i)
        parts << repeated;
    return parts.join(QLatin1Char(' '));
}

inline QSoundPressureGraph* Graph(const WindowFixture& run)
{
    return run.Find<QSoundPressureGraph>("customPlot");
}

inline QString GraphTitle(const WindowFixture& run)
{
    auto* title = qobject_cast<QCPTextElement*>(Graph(run)->plotLayout()->element(0, 0));
    return title ? title->text() : QStringLiteral("(no title)");
}

inline QStringList ComboTexts(const WindowFixture& run)
{
    QStringList texts;
    auto* combo = run.Find<QComboBox>("comboBoxLogData");
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

inline bool ExportEnabled(const WindowFixture& run)
{
    return run.Find<QPushButton>("pushButtonExportGraph")->isEnabled();
}

// The graph holds the third day of the mkII's standard log (10 March 2024):
// values at sampled minutes, worked out by hand from the simulator's levels
// (40 + (5 day + 10 group + hour + minute) mod 60) and limits
// (80 + 5 display + day + hour mod 4).
inline void CheckThirdMarchDay(const WindowFixture& run)
{
    QSoundPressureGraph* graph = Graph(run);
    QCOMPARE(graph->Date(), QDate(2024, 3, 10));
    QCOMPARE(GraphTitle(run), QStringLiteral("Sunday, 10 March 2024"));
    struct Point {
        int series;
        int minute;
        double value;
    };
    const Point points[] = {
        {0, 0, 50},           {0, 14 * 60 + 5, 69},  {1, 14 * 60 + 5, 84},  {2, 14 * 60 + 5, 79},
        {3, 14 * 60 + 5, 89}, {4, 12 * 60 + 30, 52}, {5, 23 * 60 + 59, 95}, {6, 0, 80},
        {6, 14 * 60 + 5, 99}, {7, 23 * 60 + 59, 52}, {7, 14 * 60 + 5, 49},
    };
    for (const Point& p : points) {
        if (graph->Values(p.series).value(p.minute) != p.value)
            QFAIL(qPrintable(QStringLiteral("series %1 minute %2: %3, not %4")
                                 .arg(p.series)
                                 .arg(p.minute)
                                 .arg(graph->Values(p.series).value(p.minute))
                                 .arg(p.value)));
    }
    QCOMPARE(graph->graph(0)->name(), QStringLiteral("dB(A) - Leq(15min)"));
    QCOMPARE(graph->graph(3)->name(), QStringLiteral("Limit - dB(C) - Leq(30sec)"));
    QCOMPARE(graph->graph(4)->name(), QStringLiteral("dB"));
}
