#include "app/MainWindow.h"

#include <QTimer>

#include "forms/Forms.h"
#include "link/LiveView.h"

namespace {

constexpr int ResultShownMs = 10000;

// A sheet set again re-polishes its widget even when its text is the same,
// and the live page is greyed twice while the window is built.
void SetSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

void MainWindow::ShowPageMenu(int index)
{
    ui->stackedWidgetMenu->setCurrentIndex(index);
    if (index != 0)
        return;
    // The configuration menu brings back the page of its checked entry.
    int page = 6;
    if (ui->radioButtonDisplays->isChecked())
        page = 1;
    else if (ui->radioButtonTimeSlots->isChecked())
        page = 2;
    else if (ui->radioButtonCircuitBreaker->isChecked())
        page = 3;
    else if (ui->radioButtonCalibration->isChecked())
        page = 5;
    ui->stackedWidgetControls->setCurrentIndex(page);
}

void MainWindow::ShowPageMenuControl(int index)
{
    // The stack ignores an index without a page.
    ui->stackedWidgetControls->setCurrentIndex(index);
}

void MainWindow::ControlsSetDisabled(bool IsDisabled)
{
    const LinkStates links = CurrentLinks();
    const bool applicationConnected = links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpApplication;
    const bool bootloaderConnected = links.usbBootloaderGen1 || links.usbBootloaderGen2 || links.tcpBootloader;

    ui->groupBoxDeleteSamples->setVisible(ServiceMode || CalibrationMode);
    ui->groupBoxSerialNumber->setVisible(CalibrationMode);
    ui->groupBoxPreAmp->setVisible(CalibrationMode);
    // Only the first generation has a microphone equaliser.
    const bool firstGeneration = CurrentKind() == ConnectionKind::UsbApplicationGen1;
    ui->groupBoxMicEq->setVisible(CalibrationMode && firstGeneration);

    for (QGroupBox* group :
         {ui->groupBoxDisplay_1, ui->groupBoxDisplay_2, ui->groupBoxDisplay_3, ui->groupBoxVuMeter,
          ui->groupBoxMicrophone, ui->groupBoxIllumination, ui->groupBoxTimeSlots, ui->groupBoxTime,
          ui->groupBoxCircuitBreaker, ui->groupBoxFirmware, ui->groupBoxPreAmp, ui->groupBoxMicSensitivity,
          ui->groupBoxSerialNumber, ui->groupBoxSerialNumberMic, ui->groupBoxTest, ui->groupBoxDeleteSamples,
          ui->groupBoxSettings, ui->groupBoxMicEq, ui->groupBoxService})
        group->setDisabled(IsDisabled);
    OfferBackup();

    // The logged days stay reachable while any application is connected.
    for (QGroupBox* group : {ui->groupBoxGraph, ui->groupBoxSelectDate, ui->groupBoxSelectGraph})
        group->setDisabled(applicationConnected ? false : IsDisabled);

    // The first generation picks a logged day by date, the second from a list.
    ui->dateEditSampleDate->setVisible(firstGeneration);
    ui->comboBoxLogData->setVisible(!firstGeneration);

    if (!IsDisabled)
        return;
    ResetLivePage(bootloaderConnected);
}

void MainWindow::ResetLivePage(bool bootloaderConnected)
{
    const QString black = QLatin1String(LiveStyle::Black);
    if (bootloaderConnected) {
        ui->lcdNumberTopDisplay->display(QStringLiteral("E3"));
        SetSheet(ui->lcdNumberTopDisplay, QLatin1String(LiveStyle::Red));
    } else {
        ui->lcdNumberTopDisplay->display(0);
        SetSheet(ui->lcdNumberTopDisplay, black);
    }
    SetSheet(ui->labelTopDisplayFilter, black);
    ui->labelTopDisplayFilter->setText(QStringLiteral("dB"));
    ui->lcdDisplayTopLeq->display(0);
    SetSheet(ui->lcdDisplayTopLeq, black);
    for (QLabel* label : {ui->labelTopLeq, ui->labelTopLeqSec, ui->labelTopLeqMin})
        SetSheet(label, black);

    struct BottomDisplay {
        QLCDNumber* level;
        QLCDNumber* leq;
        QLabel* filter;
        QLabel* leqLabels[3];
    };
    const BottomDisplay bottoms[] = {
        {ui->lcdNumberBottomLeftDisplay,
         ui->lcdDisplayBottomLeftLeq,
         ui->labelBottomLeftDisplayFilter,
         {ui->labelBottomLeftLeq, ui->labelBottomLeftLeqSec, ui->labelBottomLeftLeqMin}},
        {ui->lcdNumberBottomRightDisplay,
         ui->lcdDisplayBottomRightLeq,
         ui->labelBottomRightDisplayFilter,
         {ui->labelBottomRightLeq, ui->labelBottomRightLeqSec, ui->labelBottomRightLeqMin}},
    };
    for (const BottomDisplay& d : bottoms) {
        d.level->display(0);
        SetSheet(d.level, black);
        d.leq->display(0);
        SetSheet(d.leq, black);
        SetSheet(d.filter, black);
        d.filter->setText(QStringLiteral("dB"));
        for (QLabel* label : d.leqLabels)
            SetSheet(label, black);
    }

    // A full bar in dark colours: no level is known.
    ui->progressBarVu->setValue(ui->progressBarVu->maximum());
    SetSheet(ui->progressBarVu, QLatin1String(LiveStyle::VuOff));

    if (bootloaderConnected)
        ui->lineEditSerialNumberMic->clear();
}

void MainWindow::ShowDebugInformation(const QString& msg)
{
    ui->labelResultText->setText(msg);
    ui->labelResultText->show();
    // Restarts the time when a result is already shown.
    ResultTimer->start(ResultShownMs);
}

void MainWindow::HideDebugInformation()
{
    ResultTimer->stop();
    ui->labelResultText->hide();
}
