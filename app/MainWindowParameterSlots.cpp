/*
 * Maps each control signal of these pages to one ParameterEdit call on Kvparam. The numbered
 * controls choose a display row, and a slider and its spin box share one commit helper. The
 * helpers act on what ParameterEdit reports: a changed filter, response or Leq rewrites the
 * sanction level text, and a changed threshold moves the partner slider's limit so that
 * green/yellow stays below yellow/red. RefreshSanctionText replays the sanction combo slot with
 * the display that the record holds.
 */
#include "app/MainWindow.h"

#include "forms/Forms.h"
#include "link/ParameterEdit.h"
#include "link/ParameterView.h"

// The slots of the configuration, circuit-breaker and equaliser pages. They
// change the working parameter record only; the write-back tick sends it. A
// commit of what a control shows for the record's own value stores nothing
// (link/ParameterEdit), so a refresh, a click or a focus pass never writes
// back a value nobody chose.

// Rows 0..2 are the displays, row 3 the VU bar.
void MainWindow::CommitFilter(int display, int index)
{
    // The sanction text is rewritten only when Filter reports that the record changed.
    if (ParameterEdit::Filter(Kvparam, display, index))
        RefreshSanctionText();
}

void MainWindow::CommitResponse(int display, QComboBox* combo, int index)
{
    // The response is taken from the index alone; the combo is passed but not read.
    Q_UNUSED(combo);
    if (ParameterEdit::Response(Kvparam, display, index))
        RefreshSanctionText();
}

void MainWindow::CommitLeq(int display, int value)
{
    if (ParameterEdit::Leq(Kvparam, display, value))
        RefreshSanctionText();
}

void MainWindow::CommitGrYe(int row, int NewValue)
{
    // Indexed by row, so row must lie in 0..3, with VuRow naming the fourth entry.
    ThresholdSlider* const partners[] = {ui->horizontalSliderYeRd_1, ui->horizontalSliderYeRd_2,
                                         ui->horizontalSliderYeRd_3, ui->horizontalSliderYeRd_4};
    if (ParameterEdit::GrYe(Kvparam, row, NewValue))
        partners[row]->setLimit(uint8_t(unsigned(NewValue) + 1u));
}

void MainWindow::CommitYeRd(int row, int NewValue)
{
    ThresholdSlider* const partners[] = {ui->horizontalSliderGrYe_1, ui->horizontalSliderGrYe_2,
                                         ui->horizontalSliderGrYe_3, ui->horizontalSliderGrYe_4};
    if (!ParameterEdit::YeRd(Kvparam, row, NewValue))
        return;
    // The green/yellow slider's limit is set one below the new threshold: 100 gives 99.
    partners[row]->setLimit(uint8_t(unsigned(NewValue) - 1u));
    // The sanction level is the yellow/red threshold of the chosen display.
    if (row != VuRow)
        RefreshSanctionText();
}

void MainWindow::RefreshSanctionText()
{
    // The record's stored sanction display is used, not the index the combo shows, so the text
    // follows the record.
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

// The spin box and the slider of a display both end in CommitLeq, so either one commits the same
// field.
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
    // The fourth slider and spin box belong to the VU bar row.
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
    ParameterEdit::VuLinked(Kvparam, state == Qt::Checked);
}

void MainWindow::on_horizontalSliderMicrophoneCorrection_MouseUpEvent(int value)
{
    ParameterEdit::Microphone(Kvparam, value);
}

void MainWindow::on_spinBoxMicrophoneCorrection_MouseUpEvent(int value)
{
    ParameterEdit::Microphone(Kvparam, value);
}

void MainWindow::on_horizontalSliderDisplayIllumination_MouseUpEvent(int value)
{
    ParameterEdit::Illumination(Kvparam, value);
}

void MainWindow::on_spinBoxDisplayIllumination_MouseUpEvent(int value)
{
    ParameterEdit::Illumination(Kvparam, value);
}

void MainWindow::on_checkBoxAutoAmbientLight_stateChanged(int state)
{
    const bool automatic = state == Qt::Checked;
    // The slider's current level goes along with the flag, so ParameterEdit has the manual level
    // at hand when automatic is switched off.
    ParameterEdit::AutomaticIllumination(Kvparam, automatic, ui->horizontalSliderDisplayIllumination->value());
    // While automatic is on, the manual level cannot be moved.
    ui->horizontalSliderDisplayIllumination->setEnabled(!automatic);
}

void MainWindow::on_comboBoxTheaterMode_currentIndexChanged(int index)
{
    ParameterEdit::Theatre(Kvparam, index);
}

void MainWindow::on_comboBoxDST_currentIndexChanged(int index)
{
    ParameterEdit::Daylight(Kvparam, index);
}

void MainWindow::on_comboBoxSanction_currentIndexChanged(int index)
{
    QWidget* const controls[] = {ui->horizontalSliderSanctionTime, ui->horizontalSliderSanctionDelay,
                                 ui->spinBoxSanctionTime, ui->spinBoxSanctionDelay};
    // The chosen display is stored before the view is built from the record.
    ParameterEdit::SanctionDisplay(Kvparam, index);
    const SanctionView v = MakeSanctionView(Kvparam, index);
    // The line is rewritten only when the view says its text changes; a display without a sanction
    // level gets the translated placeholder.
    if (v.textChanges)
        ui->lineEditSanctionLevel->setText(v.notApplicable ? tr("not applicable") : v.text);
    // All four time and delay controls are enabled or disabled together, as the view decides.
    for (QWidget* control : controls)
        control->setEnabled(v.controlsEnabled);
}

void MainWindow::on_spinBoxSanctionDelay_MouseUpEvent(int seconds)
{
    ParameterEdit::SanctionDelay(Kvparam, seconds);
}

void MainWindow::on_horizontalSliderSanctionDelay_MouseUpEvent(int seconds)
{
    ParameterEdit::SanctionDelay(Kvparam, seconds);
}

void MainWindow::on_spinBoxSanctionTime_MouseUpEvent(int seconds)
{
    ParameterEdit::SanctionTime(Kvparam, seconds);
}

void MainWindow::on_horizontalSliderSanctionTime_MouseUpEvent(int seconds)
{
    ParameterEdit::SanctionTime(Kvparam, seconds);
}

void MainWindow::on_EqSlider_NewLevel(int NewValue, int index)
{
    // The band index arrives with its level in the signal, so one slot serves every equaliser
    // slider.
    ParameterEdit::Equaliser(Kvparam, index, NewValue);
}
