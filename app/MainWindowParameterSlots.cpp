#include "app/MainWindow.h"

#include <QVariant>

#include "forms/Forms.h"

// The slots of the configuration, circuit-breaker and equaliser pages. They
// change the working parameter record only; the write-back tick sends it. A
// combo box without a current item (-1) stores nothing, so a refresh that
// finds no item for the device's value never writes back a value nobody chose.

namespace {

constexpr int VuRow = 3;
constexpr int EqBands = 31;
constexpr unsigned EqBias = 12;
constexpr uint16_t AutomaticIllumination = 255;
constexpr unsigned SanctionTicksPerSecond = 16;

} // namespace

void MainWindow::CommitFilter(int display, int index)
{
    if (index < 0)
        return;
    Kvparam.display[display].filter = uint8_t(index);
    RefreshSanctionText();
}

void MainWindow::CommitResponse(int display, QComboBox* combo, int index)
{
    if (index < 0)
        return;
    Kvparam.display[display].response = uint8_t(combo->itemData(index).toInt());
    RefreshSanctionText();
}

void MainWindow::CommitLeq(int display, int value)
{
    Kvparam.display[display].leqTime = uint8_t(value);
    RefreshSanctionText();
}

// Rows 0..2 are the displays, row 3 the VU bar.
void MainWindow::CommitGrYe(int row, int NewValue)
{
    ThresholdSlider* const partners[] = {ui->horizontalSliderYeRd_1, ui->horizontalSliderYeRd_2,
                                         ui->horizontalSliderYeRd_3, ui->horizontalSliderYeRd_4};
    if (row == VuRow)
        Kvparam.vuThresholdGrYe = uint8_t(NewValue);
    else
        Kvparam.display[row].thresholdGrYe = uint8_t(NewValue);
    partners[row]->setLimit(uint8_t(unsigned(NewValue) + 1u));
}

void MainWindow::CommitYeRd(int row, int NewValue)
{
    ThresholdSlider* const partners[] = {ui->horizontalSliderGrYe_1, ui->horizontalSliderGrYe_2,
                                         ui->horizontalSliderGrYe_3, ui->horizontalSliderGrYe_4};
    partners[row]->setLimit(uint8_t(unsigned(NewValue) - 1u));
    if (row == VuRow) {
        Kvparam.vuThresholdYeRd = uint8_t(NewValue);
        return;
    }
    Kvparam.display[row].thresholdYeRd = uint8_t(NewValue);
    // The sanction level is the yellow/red threshold of the chosen display.
    RefreshSanctionText();
}

void MainWindow::RefreshSanctionText()
{
    on_comboBoxSanction_currentIndexChanged(Kvparam.sanctionDisplay);
}

void MainWindow::on_comboFilter_1_currentIndexChanged(int index)
{
    CommitFilter(0, index);
}
void MainWindow::on_comboFilter_2_currentIndexChanged(int index)
{
    CommitFilter(1, index);
}
void MainWindow::on_comboFilter_3_currentIndexChanged(int index)
{
    CommitFilter(2, index);
}

void MainWindow::on_comboBoxResponse_1_currentIndexChanged(int index)
{
    CommitResponse(0, ui->comboBoxResponse_1, index);
}
void MainWindow::on_comboBoxResponse_2_currentIndexChanged(int index)
{
    CommitResponse(1, ui->comboBoxResponse_2, index);
}
void MainWindow::on_comboBoxResponse_3_currentIndexChanged(int index)
{
    CommitResponse(2, ui->comboBoxResponse_3, index);
}

void MainWindow::on_spinBoxLeq_1_MouseUpEvent(int value)
{
    CommitLeq(0, value);
}
void MainWindow::on_spinBoxLeq_2_MouseUpEvent(int value)
{
    CommitLeq(1, value);
}
void MainWindow::on_spinBoxLeq_3_MouseUpEvent(int value)
{
    CommitLeq(2, value);
}
void MainWindow::on_horizontalSliderLeq_1_MouseUpEvent(int value)
{
    CommitLeq(0, value);
}
void MainWindow::on_horizontalSliderLeq_2_MouseUpEvent(int value)
{
    CommitLeq(1, value);
}
void MainWindow::on_horizontalSliderLeq_3_MouseUpEvent(int value)
{
    CommitLeq(2, value);
}

void MainWindow::on_horizontalSliderGrYe_1_MouseEventUp(int NewValue)
{
    CommitGrYe(0, NewValue);
}
void MainWindow::on_horizontalSliderGrYe_2_MouseEventUp(int NewValue)
{
    CommitGrYe(1, NewValue);
}
void MainWindow::on_horizontalSliderGrYe_3_MouseEventUp(int NewValue)
{
    CommitGrYe(2, NewValue);
}
void MainWindow::on_horizontalSliderGrYe_4_MouseEventUp(int NewValue)
{
    CommitGrYe(VuRow, NewValue);
}
void MainWindow::on_spinBoxGrYe_1_MouseUpEvent(int NewValue)
{
    CommitGrYe(0, NewValue);
}
void MainWindow::on_spinBoxGrYe_2_MouseUpEvent(int NewValue)
{
    CommitGrYe(1, NewValue);
}
void MainWindow::on_spinBoxGrYe_3_MouseUpEvent(int NewValue)
{
    CommitGrYe(2, NewValue);
}
void MainWindow::on_spinBoxGrYe_4_MouseUpEvent(int NewValue)
{
    CommitGrYe(VuRow, NewValue);
}

void MainWindow::on_horizontalSliderYeRd_1_MouseEventUp(int NewValue)
{
    CommitYeRd(0, NewValue);
}
void MainWindow::on_horizontalSliderYeRd_2_MouseEventUp(int NewValue)
{
    CommitYeRd(1, NewValue);
}
void MainWindow::on_horizontalSliderYeRd_3_MouseEventUp(int NewValue)
{
    CommitYeRd(2, NewValue);
}
void MainWindow::on_horizontalSliderYeRd_4_MouseEventUp(int NewValue)
{
    CommitYeRd(VuRow, NewValue);
}
void MainWindow::on_spinBoxYeRd_1_MouseUpEvent(int NewValue)
{
    CommitYeRd(0, NewValue);
}
void MainWindow::on_spinBoxYeRd_2_MouseUpEvent(int NewValue)
{
    CommitYeRd(1, NewValue);
}
void MainWindow::on_spinBoxYeRd_3_MouseUpEvent(int NewValue)
{
    CommitYeRd(2, NewValue);
}
void MainWindow::on_spinBoxYeRd_4_MouseUpEvent(int NewValue)
{
    CommitYeRd(VuRow, NewValue);
}

void MainWindow::on_checkBoxVuMeterLinked_stateChanged(int state)
{
    Kvparam.vuLinked = state == Qt::Checked ? 1 : 0;
}

void MainWindow::on_horizontalSliderMicrophoneCorrection_MouseUpEvent(int value)
{
    Kvparam.micCorrection = float(value);
}

void MainWindow::on_spinBoxMicrophoneCorrection_MouseUpEvent(int value)
{
    Kvparam.micCorrection = float(value);
}

void MainWindow::on_horizontalSliderDisplayIllumination_MouseUpEvent(int value)
{
    Kvparam.displayIllumination = uint16_t(value);
}

void MainWindow::on_spinBoxDisplayIllumination_MouseUpEvent(int value)
{
    Kvparam.displayIllumination = uint16_t(value);
}

void MainWindow::on_checkBoxAutoAmbientLight_stateChanged(int state)
{
    const bool automatic = state == Qt::Checked;
    Kvparam.displayIllumination =
        automatic ? AutomaticIllumination : uint16_t(ui->horizontalSliderDisplayIllumination->value());
    ui->horizontalSliderDisplayIllumination->setEnabled(!automatic);
}

void MainWindow::on_comboBoxTheaterMode_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    Kvparam.theatreMode = uint8_t(ui->comboBoxTheaterMode->itemData(index).toInt());
}

void MainWindow::on_comboBoxDST_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    Kvparam.daylightSaving = uint8_t(ui->comboBoxDST->itemData(index).toInt());
}

void MainWindow::on_comboBoxSanction_currentIndexChanged(int index)
{
    QWidget* const controls[] = {ui->horizontalSliderSanctionTime, ui->horizontalSliderSanctionDelay,
                                 ui->spinBoxSanctionTime, ui->spinBoxSanctionDelay};
    const bool applicable = index <= 2;
    if (index >= 0) {
        Kvparam.sanctionDisplay = uint8_t(index);
        if (applicable) {
            const DisplaySettings& d = Kvparam.display[index];
            QString unit = d.filter == 0 ? QStringLiteral("dBA")
                : d.filter == 1          ? QStringLiteral("dBC")
                                         : QStringLiteral("dB");
            if (d.response == 254)
                unit += QStringLiteral("  Leq(%1 sec)").arg(d.leqTime);
            else if (d.response == 255)
                unit += QStringLiteral("  Leq(%1 min)").arg(d.leqTime);
            ui->lineEditSanctionLevel->setText(QStringLiteral("%1 %2").arg(d.thresholdYeRd).arg(unit));
        } else {
            ui->lineEditSanctionLevel->setText(tr("not applicable"));
        }
    }
    for (QWidget* control : controls)
        control->setEnabled(applicable);
}

void MainWindow::on_spinBoxSanctionDelay_MouseUpEvent(int seconds)
{
    Kvparam.sanctionDelay = uint16_t(unsigned(seconds) * SanctionTicksPerSecond);
}

void MainWindow::on_horizontalSliderSanctionDelay_MouseUpEvent(int seconds)
{
    Kvparam.sanctionDelay = uint16_t(unsigned(seconds) * SanctionTicksPerSecond);
}

void MainWindow::on_spinBoxSanctionTime_MouseUpEvent(int seconds)
{
    Kvparam.sanctionTime = uint16_t(unsigned(seconds) * SanctionTicksPerSecond);
}

void MainWindow::on_horizontalSliderSanctionTime_MouseUpEvent(int seconds)
{
    Kvparam.sanctionTime = uint16_t(unsigned(seconds) * SanctionTicksPerSecond);
}

void MainWindow::on_EqSlider_NewLevel(int NewValue, int index)
{
    if (index < 0 || index >= EqBands)
        return;
    Kvparam.eqBand[index] = uint8_t(unsigned(NewValue) + EqBias);
}
