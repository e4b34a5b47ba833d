/*
 * Handles the device's replies about logged days and sample memory, passing each step to Download
 * together with ReplyLink() and showing what Download accepts on customPlot. The chain runs day
 * list, sample day, legend, hour blocks: a day list asks for its newest day, a found sample day
 * queues a legend request, a legend that announces hour blocks queues the first block request, and
 * each stored block may queue the next. Download decides whether a reply belongs to a waiting
 * download, and a reply it does not claim is logged and dropped. Export is enabled once a block is
 * stored or the end marker arrives.
 */
#include "app/MainWindow.h"

#include <cstring>

#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QVariant>
#include <QtDebug>

#include "forms/Forms.h"
#include "graph/GraphRecords.h"
#include "graph/LoggedDay.h"
#include "link/Bcd.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "widgets/UserDialogs.h"

namespace {

// Reads four bytes in native byte order through memcpy, so the payload pointer needs no alignment;
// the caller must have checked that at least four bytes are there.
uint32_t Word(const uint8_t* data)
{
    uint32_t word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

} // namespace

// Only a first-generation USB application link counts here; changeEvent uses this to decide
// whether the picked day is asked for again.
bool MainWindow::FirstGenerationLink() const
{
    return CurrentKind() == ConnectionKind::UsbApplicationGen1;
}

// A TCP application link counts as second generation alongside USB; bootloader links count as
// neither.
bool MainWindow::SecondGenerationLink() const
{
    const ConnectionKind kind = CurrentKind();
    return kind == ConnectionKind::UsbApplicationGen2 || kind == ConnectionKind::TcpApplication;
}

void MainWindow::ProcessLoggedDayReply(uint cmd, const uint8_t* data, uint size)
{
    switch (cmd) {
    case CmdGetSampleDayList:
        TakeDayList(data, size);
        break;
    case CmdGetSampleDay:
        TakeSampleDay(data, size);
        break;
    case CmdGraphLegend:
        TakeGraphLegend(data, size);
        break;
    case CmdGraphSamples:
        TakeGraphSamples(data, size);
        break;
    // Export is enabled and the graph redrawn whether or not any hour block was stored.
    case CmdGraphSamplesEnd:
        Download.TakeEnd();
        ui->pushButtonExportGraph->setEnabled(true);
        ui->customPlot->replot();
        break;
    // Every other command is taken as a CmdGetSampleToDay or CmdGetSampleFile reply.
    default:
        TakeSampleFileReply(cmd, data, size);
        break;
    }
}

// The list comes oldest first; the newest day goes to the top and is asked
// for at once.
void MainWindow::TakeDayList(const uint8_t* data, uint size)
{
    if (size == 0) {
        qDebug("ProcessMsg-> CmdGetSampleDayList: no sample data found!");
        return;
    }
    // Each day takes four bytes, so 12 bytes list 3 days.
    qDebug() << "ProcessMsg-> CmdGetSampleDayList: no of days: " << size / 4;
    QComboBox* list = ui->comboBoxLogData;
    // With signals blocked, clearing and filling the list does not fire the index slot for each
    // item; it is called once by hand below for the top entry.
    list->blockSignals(true);
    list->clear();
    // The installer reads the days in the language of the PC.
    const QLocale names = QLocale::system();
    for (uint32_t day : LoggedDay::DayList(data, size))
        list->insertItem(0, names.toString(Bcd::ToDate(day), QStringLiteral("dd MMMM, yyyy")), QVariant(uint(day)));
    list->setCurrentIndex(0);
    list->blockSignals(false);
    on_comboBoxLogData_currentIndexChanged(0);
}

void MainWindow::TakeSampleDay(const uint8_t* data, uint size)
{
    // Only a reply of exactly four bytes holds an address; anything else is reported to Download
    // as a wrong size for the Day step.
    if (size != sizeof(uint32_t)) {
        qDebug() << "ProcessMsg-> CmdGetSampleDay: invalid length received: " << size;
        Download.TakeWrongSize(ReplyLink(), LoggedDayDownload::Step::Day);
        return;
    }
    const uint32_t address = Word(data);
    if (address == 0) {
        qDebug("ProcessMsg-> CmdGetSampleDay: date not found!");
        Download.TakeDay(ReplyLink(), false);
        return;
    }
    qDebug("ProcessMsg-> CmdGetSampleDay: address: %u", address);
    // The legend is asked for only when Download confirms that a day was awaited.
    if (Download.TakeDay(ReplyLink(), true))
        StoreMsgInTxBuff(CmdGraphLegend, nullptr, 0, false);
    else
        qDebug("ProcessMsg-> CmdGetSampleDay: no download waits for it");
}

void MainWindow::TakeGraphLegend(const uint8_t* data, uint size)
{
    if (size != sizeof(GraphLegendRecord)) {
        qDebug("ProcessMsg-> CmdGraphLegend: invalid length received: %u", size);
        // The day it names is unknown: none of it is shown or offered for
        // export, as when the device answers the request with an error code.
        if (Download.TakeWrongSize(ReplyLink(), LoggedDayDownload::Step::Legend))
            ClearLoggedDay();
        return;
    }
    // The payload is the link's; the graph keeps a copy.
    GraphLegendRecord legend;
    std::memcpy(&legend, data, sizeof legend);
    bool askBlocks = false;
    // The legend's hourBlocks field tells Download whether blocks follow; Download sets askBlocks
    // when the first block should be requested.
    if (!Download.TakeLegend(ReplyLink(), legend.hourBlocks == GraphLegendRecord::HourBlocksFollow, askBlocks)) {
        qDebug("ProcessMsg-> CmdGraphLegend: no download waits for it");
        return;
    }
    // The legend reaches the graph only after Download has claimed it.
    ui->customPlot->SetGraphLegend(legend);
    qDebug("ProcessMsg-> CmdGraphLegend: length received: %u", size);
    if (askBlocks)
        StoreMsgInTxBuff(CmdGraphSamples, nullptr, 0, false);
}

void MainWindow::TakeGraphSamples(const uint8_t* data, uint size)
{
    if (size != sizeof(GraphHourBlock)) {
        qDebug("ProcessMsg-> CmdGraphSamples: invalid length received: %u", size);
        Download.TakeWrongSize(ReplyLink(), LoggedDayDownload::Step::Blocks);
        return;
    }
    GraphHourBlock block;
    std::memcpy(&block, data, sizeof block);
    qDebug() << "ProcessMsg-> CmdGraphSamples: hour: " << unsigned(block.hour);
    qDebug() << "ProcessMsg-> CmdGraphSamples: header: 0x" << QString::number(block.marker, 16);

    // The marker check tells Download whether this block holds samples; the returned action
    // decides whether it is stored and whether another is asked for.
    const LoggedDayDownload::BlockAction action =
        Download.TakeBlock(ReplyLink(), block.marker == GraphHourBlock::ValidMarker);
    // The end of the day stores nothing and leaves the graph and the export button as they are.
    if (action == LoggedDayDownload::BlockAction::EndOfDay)
        return;
    if (action == LoggedDayDownload::BlockAction::Ignore) {
        qDebug("ProcessMsg-> CmdGraphSamples: no download waits for it");
        return;
    }
    ui->customPlot->AddGraphSamples(block);
    // Without a next request, an Idle step means Download has stopped at its block limit.
    if (action == LoggedDayDownload::BlockAction::StoreAndAskNext)
        StoreMsgInTxBuff(CmdGraphSamples, nullptr, 0, false);
    else if (Download.Current() == LoggedDayDownload::Step::Idle)
        qDebug("ProcessMsg-> CmdGraphSamples: %d hour blocks stored, no more are asked for",
               LoggedDayDownload::MaxHourBlocks);
    // Redrawing after each stored block makes the graph grow hour by hour.
    ui->customPlot->replot();
    ui->pushButtonExportGraph->setEnabled(true);
}

// The count says how much will follow, not that it came, so export waits
// for the first hour block that is stored; an error code says that no day
// follows, so none is waited for.
void MainWindow::TakeSampleFileReply(uint cmd, const uint8_t* data, uint size)
{
    // Any command other than CmdGetSampleToDay is logged under the file name.
    const char* name = cmd == CmdGetSampleToDay ? "CmdGetSampleToDay" : "CmdGetSampleFile";
    if (size == sizeof(uint32_t)) {
        qDebug("ProcessMsg-> %s: number of bytes read: %u", name, Word(data));
    } else if (size == 1) {
        qDebug("ProcessMsg-> %s: error code: %u", name, unsigned(data[0]));
        // A byte count is only logged; only the one-byte error code reaches Download.
        Download.TakeNoDay(ReplyLink());
    } else {
        qDebug("ProcessMsg-> %s: invalid length received: %u", name, size);
    }
}

void MainWindow::ProcessDeleteReply(uint cmd, const uint8_t* data, uint size)
{
    // Every other command is taken as the sample-counter reset reply, whatever its payload.
    if (cmd == CmdDeleteAllSamples) {
        // The reply code is read only when at least one byte came.
        if (size >= 1)
            qDebug("ProcessMsg-> CmdDeleteAllSamples: reply: %u", unsigned(data[0]));
        else
            qDebug("ProcessMsg-> CmdDeleteAllSamples: invalid length received: %u", size);
        return;
    }
    qDebug("ProcessMsg-> CmdResetSampleCntr: flash erased!");
    // A box opened inside the reply would hold up the link that delivered it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Dialogs().Message(this, QMessageBox::Information, tr("Flash Erased"),
                              tr("Data in spi flash is deleted") + QStringLiteral("."));
        },
        Qt::QueuedConnection);
}
