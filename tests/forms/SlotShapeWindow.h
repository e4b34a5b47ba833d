/*
 * Gives the main form an owner whose by-name slots are exactly those the configurator's window
 * declares, so the form's connectSlotsByName can be checked against them. Every public slot
 * ignores its arguments and appends, through SlotHit, a name rebuilt from sender() and
 * senderSignalIndex(). A hit therefore proves which object and which signal actually arrived, not
 * merely that the slot ran. One instance serves a whole test run, so hits only grows and readers
 * compare its tail.
 */
#pragma once

#include <QDate>
#include <QMainWindow>
#include <QStringList>

#include "tests/forms/SlotHit.h"

// A main window with exactly the by-name slots the configurator's window
// has, so the form's connectSlotsByName can be checked against them before
// that window exists. Every slot records which object and signal reached it
// as "on_<object>_<signal>".
class SlotShapeWindow : public QMainWindow {
    Q_OBJECT

public:
    // Appended to on every slot call and never cleared; a caller counts the entries before
    // emitting and compares only what follows.
    QStringList hits;

public slots:
    // Buttons
    void on_pushButtonSearchDevice_clicked() { hit(); }
    void on_pushButtonSaveSettings_clicked() { hit(); }
    void on_pushButtonLoadSettings_clicked() { hit(); }
    void on_pushButtonDefaultParameters_clicked() { hit(); }
    void on_pushButtonDefaultTimeSlots_clicked() { hit(); }
    void on_pushButtonRtc_clicked() { hit(); }
    void on_pushButtonSaveSerialNumber_clicked() { hit(); }
    void on_pushButtonSaveSerialNumberMic_clicked() { hit(); }
    void on_pushButtonServicePassword_clicked() { hit(); }
    void on_pushButtonLedTest_clicked() { hit(); }
    void on_pushButtonMicSensitivity_clicked() { hit(); }
    void on_pushButtonPreAmp_clicked() { hit(); }
    void on_pushButtonReboot_clicked() { hit(); }
    void on_pushButtonCmdDebug_clicked() { hit(); }
    // Object names may contain underscores, and the test splits a slot name at its last
    // underscore. So this slot belongs to pushButton, and on_pushButton_3_clicked belongs to
    // pushButton_3.
    void on_pushButton_clicked() { hit(); }
    void on_pushButton_3_clicked() { hit(); }
    void on_pushButton_4_clicked() { hit(); }
    void on_pushButtonMervoWebsite_clicked() { hit(); }
    void on_pushButtonHistory_clicked() { hit(); }
    void on_pushButtonExportGraph_clicked() { hit(); }
    void on_pushButtonPrintGraph_clicked() { hit(); }
    void on_pushButtonDeleteSamples_clicked() { hit(); }
    void on_pushButtonDeleteSamples_2_clicked() { hit(); }
    void on_pushButtonLoadHexFile_clicked() { hit(); }
    void on_pushButtonUpdateFirmware_clicked() { hit(); }
    // Combo boxes, check boxes, line edits, the date field
    void on_comboFilter_1_currentIndexChanged(int) { hit(); }
    void on_comboFilter_2_currentIndexChanged(int) { hit(); }
    void on_comboFilter_3_currentIndexChanged(int) { hit(); }
    void on_comboBoxResponse_1_currentIndexChanged(int) { hit(); }
    void on_comboBoxResponse_2_currentIndexChanged(int) { hit(); }
    void on_comboBoxResponse_3_currentIndexChanged(int) { hit(); }
    void on_comboBoxTheaterMode_currentIndexChanged(int) { hit(); }
    void on_comboBoxDST_currentIndexChanged(int) { hit(); }
    void on_comboBoxSanction_currentIndexChanged(int) { hit(); }
    void on_comboBoxSelectTimeSlot_currentIndexChanged(int) { hit(); }
    void on_comboBoxLogData_currentIndexChanged(int) { hit(); }
    void on_checkBoxVuMeterLinked_stateChanged(int) { hit(); }
    void on_checkBoxAutoAmbientLight_stateChanged(int) { hit(); }
    void on_checkBoxDHCP_stateChanged(int) { hit(); }
    void on_lineEditSetSerialNumber_editingFinished() { hit(); }
    void on_lineEditSetSerialNumberMic_editingFinished() { hit(); }
    void on_lineEditService_editingFinished() { hit(); }
    // The sender must have a userDateChanged signal whose argument normalises to QDate, the type
    // Qt records for a const QDate& parameter.
    void on_dateEditSampleDate_userDateChanged(const QDate&) { hit(); }
    // Commit signals of the slider rows
    void on_spinBoxLeq_1_MouseUpEvent(int) { hit(); }
    void on_spinBoxLeq_2_MouseUpEvent(int) { hit(); }
    void on_spinBoxLeq_3_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderLeq_1_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderLeq_2_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderLeq_3_MouseUpEvent(int) { hit(); }
    void on_spinBoxGrYe_1_MouseUpEvent(int) { hit(); }
    void on_spinBoxGrYe_2_MouseUpEvent(int) { hit(); }
    void on_spinBoxGrYe_3_MouseUpEvent(int) { hit(); }
    void on_spinBoxGrYe_4_MouseUpEvent(int) { hit(); }
    void on_spinBoxYeRd_1_MouseUpEvent(int) { hit(); }
    void on_spinBoxYeRd_2_MouseUpEvent(int) { hit(); }
    void on_spinBoxYeRd_3_MouseUpEvent(int) { hit(); }
    void on_spinBoxYeRd_4_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderMicrophoneCorrection_MouseUpEvent(int) { hit(); }
    void on_spinBoxMicrophoneCorrection_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderDisplayIllumination_MouseUpEvent(int) { hit(); }
    void on_spinBoxDisplayIllumination_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderSanctionDelay_MouseUpEvent(int) { hit(); }
    void on_spinBoxSanctionDelay_MouseUpEvent(int) { hit(); }
    void on_horizontalSliderSanctionTime_MouseUpEvent(int) { hit(); }
    void on_spinBoxSanctionTime_MouseUpEvent(int) { hit(); }
    // These eight sliders are looked up with the signal name MouseEventUp, so their class must
    // declare a signal under that exact name.
    void on_horizontalSliderGrYe_1_MouseEventUp(int) { hit(); }
    void on_horizontalSliderGrYe_2_MouseEventUp(int) { hit(); }
    void on_horizontalSliderGrYe_3_MouseEventUp(int) { hit(); }
    void on_horizontalSliderGrYe_4_MouseEventUp(int) { hit(); }
    void on_horizontalSliderYeRd_1_MouseEventUp(int) { hit(); }
    void on_horizontalSliderYeRd_2_MouseEventUp(int) { hit(); }
    void on_horizontalSliderYeRd_3_MouseEventUp(int) { hit(); }
    void on_horizontalSliderYeRd_4_MouseEventUp(int) { hit(); }

private:
    // sender() and senderSignalIndex() are set only while a signal is being delivered; a direct
    // call records on_?_? instead of a real name.
    void hit() { hits << SlotHit::name(sender(), senderSignalIndex()); }
};
