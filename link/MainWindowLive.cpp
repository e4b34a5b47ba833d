#include "app/MainWindow.h"

#include <array>

#include <QtDebug>

#include "forms/Forms.h"
#include "link/LiveView.h"
#include "widgets/UIControls.h"

namespace {

// The widgets of one display of the live page, and the Leq-period controls
// of the configuration page that follow that display's Leq.
struct LiveDisplayWidgets {
    QLCDNumber* level;
    QLabel* weighting;
    QLabel* leqLabel;
    QLabel* secondsLabel;
    QLabel* minutesLabel;
    QLCDNumber* leq;
    QSpinBox* leqSpin;
    QSlider* leqSlider;
    QLabel* leqMax;
    QLabel* leqMin;
};

std::array<LiveDisplayWidgets, 3> DisplayWidgets(const Ui_MainWindow& ui)
{
    return {{
        {ui.lcdNumberTopDisplay, ui.labelTopDisplayFilter, ui.labelTopLeq, ui.labelTopLeqSec, ui.labelTopLeqMin,
         ui.lcdDisplayTopLeq, ui.spinBoxLeq_1, ui.horizontalSliderLeq_1, ui.labelMaxLeq_1, ui.labelMinLeq_1},
        {ui.lcdNumberBottomLeftDisplay, ui.labelBottomLeftDisplayFilter, ui.labelBottomLeftLeq,
         ui.labelBottomLeftLeqSec, ui.labelBottomLeftLeqMin, ui.lcdDisplayBottomLeftLeq, ui.spinBoxLeq_2,
         ui.horizontalSliderLeq_2, ui.labelMaxLeq_2, ui.labelMinLeq_2},
        {ui.lcdNumberBottomRightDisplay, ui.labelBottomRightDisplayFilter, ui.labelBottomRightLeq,
         ui.labelBottomRightLeqSec, ui.labelBottomRightLeqMin, ui.lcdDisplayBottomRightLeq, ui.spinBoxLeq_3,
         ui.horizontalSliderLeq_3, ui.labelMaxLeq_3, ui.labelMinLeq_3},
    }};
}

} // namespace

void MainWindow::ProcessLiveValues(const uint8_t* data, uint size)
{
    if (size != sizeof(LiveData)) {
        qDebug("ProcessMsg-> CmdGetLiveValues: LiveData sizeof: %u != received size: %u", unsigned(sizeof(LiveData)),
               size);
        return;
    }
    // Levels are shown only together with a known parameter record.
    if (!ParamValid)
        return;
    CopyRecord(KvLive, data, size);

    const LiveView view = MakeLiveView(KvLive, ServiceMode || CalibrationMode);
    const std::array<LiveDisplayWidgets, 3> displays = DisplayWidgets(*ui);

    ui->groupBoxDeleteSamples->setVisible(view.deleteSamplesVisible);
    for (size_t k = 0; k < displays.size(); ++k) {
        const LiveDisplayWidgets& w = displays[k];
        const LiveDisplayView& d = view.display[k];
        w.level->display(d.levelText);
        w.level->setStyleSheet(d.levelStyle);
        w.weighting->setText(d.weightingText);
        w.weighting->setStyleSheet(d.weightingStyle);
        w.leqLabel->setStyleSheet(d.leqLabelStyle);
        w.secondsLabel->setStyleSheet(d.secondsLabelStyle);
        w.minutesLabel->setStyleSheet(d.minutesLabelStyle);
        w.leq->setStyleSheet(d.leqStyle);
        w.leq->display(d.leqValue);
        // The error view leaves the Leq-period controls as they are.
        if (!view.error) {
            w.leqSpin->setEnabled(d.leqControlsEnabled);
            w.leqSlider->setEnabled(d.leqControlsEnabled);
        }
    }

    QProgressBar* vu = ui->progressBarVu;
    if (view.error) {
        vu->setValue(vu->maximum());
        vu->setStyleSheet(view.vuStyle);
        return;
    }
    vu->setMinimum(view.vuMinimum);
    vu->setMaximum(view.vuMaximum);
    // A value outside the range leaves the bar where it was.
    vu->setValue(view.vuValue);
    vu->setStyleSheet(view.vuStyle);

    ShowLeqUnits();
}

// The Leq unit as the live page sees it: seconds only for an Leq in seconds.
void MainWindow::ShowLeqUnits()
{
    const std::array<LiveDisplayWidgets, 3> displays = DisplayWidgets(*ui);
    for (size_t k = 0; k < displays.size(); ++k) {
        const LiveDisplayWidgets& w = displays[k];
        const QString unit = Kvparam.display[k].response == 254 ? tr("sec") : tr("min");
        Controls->SetRangeLabels(w.leqMax, w.leqMin, 60, 1, QString(), unit);
        w.leqSpin->setSuffix(unit);
    }
}
