#include "app/MainWindow.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <qcustomplot.h>

#include "forms/Forms.h"
#include "graph/LoggedDay.h"
#include "link/Commands.h"
#include "widgets/UserDialogs.h"

// A new request empties the graph first, so the day shown is always the one
// asked for last.
void MainWindow::ClearLoggedDay()
{
    Download.Stop();
    ui->customPlot->ClearGraph();
    ui->pushButtonExportGraph->setEnabled(false);
}

void MainWindow::on_pushButtonHistory_clicked()
{
    if (FirstGenerationLink()) {
        AskPickerDayAgain();
        return;
    }
    if (SecondGenerationLink())
        StoreMsgInTxBuff(CmdGetSampleDayList, nullptr, 0, false);
}

void MainWindow::AskPickerDayAgain()
{
    on_dateEditSampleDate_userDateChanged(ui->dateEditSampleDate->date());
}

void MainWindow::on_comboBoxLogData_currentIndexChanged(int index)
{
    ClearLoggedDay();
    if (index < 0)
        return;
    // The day goes back exactly as the device listed it.
    uint32_t day = ui->comboBoxLogData->itemData(index).toUInt();
    const int link = LinkNow();
    StoreMsgInTxBuff(CmdGetSampleDay, reinterpret_cast<uint8_t*>(&day), int(sizeof day), false);
    Download.AskedDay(link);
}

void MainWindow::on_dateEditSampleDate_userDateChanged(QDate date)
{
    ClearLoggedDay();
    if (!FirstGenerationLink())
        return;
    const int link = LinkNow();
    if (date == QDate::currentDate()) {
        StoreMsgInTxBuff(CmdGetSampleToDay, nullptr, 0, false);
    } else {
        QByteArray name = LoggedDay::SampleFileName(date);
        StoreMsgInTxBuff(CmdGetSampleFile, reinterpret_cast<uint8_t*>(name.data()), name.size(), false);
    }
    Download.AskedPushedDay(link);
}

void MainWindow::on_pushButtonExportGraph_clicked()
{
    const QString suggested = LoggedDay::DefaultCsvName(ui->lineEditSerialNumber->text(), ui->customPlot->Date());
    const QString fileName = Dialogs().SaveFileName(this, tr("Save file"), suggested,
                                                    tr("Comma separated values") + QStringLiteral(" *.csv"));
    // A cancelled dialog is only logged; a file that could not be written
    // is told to the user as well.
    if (!ui->customPlot->ExportGraphDataToCSV(fileName) && !fileName.isEmpty())
        ShowDebugInformation(tr("Export") + QStringLiteral(" ") + tr("failed"));
}

void MainWindow::on_pushButtonPrintGraph_clicked()
{
    QPrinter printer;
    Dialogs().PrintPreview(this, &printer, [this](QPrinter* page) { renderPlot(page); });
}

// One A4 landscape page whatever the dialog chose: the graph as large as the
// page takes it, with the legend that the screen never shows below it.
void MainWindow::renderPlot(QPrinter* printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Landscape);

    QCPPainter painter(printer);
    if (!painter.isActive())
        return;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);

    QSoundPressureGraph* plot = ui->customPlot;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect shown = plot->viewport();
    const int w = shown.right() - shown.left() + 1;
    const int h = shown.bottom() - shown.top() + 1;
    const double scale = LoggedDay::PrintScale(page.width(), page.height(), w, h);
    if (scale > 0.0) {
        painter.scale(scale, scale);
        plot->PrintTo(&painter, w, h);
    }
    painter.end();
}

void MainWindow::on_pushButtonDeleteSamples_clicked()
{
    StoreMsgInTxBuff(CmdResetSampleCntr, nullptr, 0, false);
}

void MainWindow::on_pushButtonDeleteSamples_2_clicked()
{
    uint8_t confirm = 0x55;
    StoreMsgInTxBuff(CmdDeleteAllSamples, &confirm, 1, false);
    // Emptying the list clears the graph through its slot; an empty list
    // does not, so the graph and export are cleared here in any case.
    ui->comboBoxLogData->clear();
    ClearLoggedDay();
}
