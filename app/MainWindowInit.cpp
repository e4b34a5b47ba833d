/*
 * Sets up the form's widgets at run time. InitControls is the only entry point. It runs the
 * helpers in a fixed order, then picks the starting pages and greys the device controls. Each
 * helper walks a table of widget pointers. It gives each custom widget its band, day, display or
 * page index and connects its signals to the graph, to its partner widgets or to MainWindow's
 * slots. EqSliders, EqLabels, TimeSlotSpinBoxes and TimeSlotTimeEdits are filled here, and each
 * widget's set index matches its position in those vectors.
 */
#include "app/MainWindow.h"

#include "forms/Forms.h"
#include "widgets/FocusedWheel.h"
#include "widgets/UIControls.h"

// The run-time identities and connections of the form's widgets that the form
// itself cannot express. The slots named after a widget and its signal are
// connected already (by the form's set-up), so the first item a filler puts
// into an empty combo box runs that combo box's slot once.
void MainWindow::InitControls()
{
    // Legends first, so the check boxes are connected before they are checked.
    InitLegendBoxes();
    InitDisplayRows();
    InitEqualiser();
    InitTimeSlots();
    InitSanctionAndSystemRows();
    // The form's plain combo boxes as well as the program's own controls.
    FocusedWheel::GuardAll(ui->centralwidget);

    // Start on the live page with the device controls grey.
    ShowPageMenu(1);
    // Menu page 1 with control page 0 is the same pair the Live button selects in InitMenuButtons.
    ShowPageMenuControl(0);
    ControlsSetDisabled(true);

    // The menu buttons are wired after the start pages have been set by direct calls.
    InitMenuButtons();
}

// Couples the five legend check boxes with the graph: each box's state shows or hides one series,
// and the graph sends back a unit title for each display series.
void MainWindow::InitLegendBoxes()
{
    QSoundPressureGraph* plot = ui->customPlot;
    connect(ui->checkBoxGraphDisplay1, &QCheckBox::stateChanged, plot,
            &QSoundPressureGraph::GraphDisplay1_Visible_Changed);
    connect(ui->checkBoxGraphDisplay2, &QCheckBox::stateChanged, plot,
            &QSoundPressureGraph::GraphDisplay2_Visible_Changed);
    connect(ui->checkBoxGraphDisplay3, &QCheckBox::stateChanged, plot,
            &QSoundPressureGraph::GraphDisplay3_Visible_Changed);
    connect(ui->checkBoxGraphAvgAweighted, &QCheckBox::stateChanged, plot,
            &QSoundPressureGraph::GraphAvgAweighted_Visible_Changed);
    connect(ui->checkBoxGraphAvgCweighted, &QCheckBox::stateChanged, plot,
            &QSoundPressureGraph::GraphAvgCweighted_Visible_Changed);
    // Through the connections just made, every series of the graph shows.
    ui->checkBoxGraphDisplay1->setCheckState(Qt::Checked);
    ui->checkBoxGraphDisplay2->setCheckState(Qt::Checked);
    ui->checkBoxGraphDisplay3->setCheckState(Qt::Checked);
    ui->checkBoxGraphAvgAweighted->setCheckState(Qt::Checked);
    ui->checkBoxGraphAvgCweighted->setCheckState(Qt::Checked);

    // Each style sheet sets the text colour of its box.
    ui->checkBoxGraphDisplay1->setStyleSheet(QStringLiteral("QCheckBox {color:#bd0202}"));
    ui->checkBoxGraphDisplay2->setStyleSheet(QStringLiteral("QCheckBox {color:#089e00}"));
    ui->checkBoxGraphDisplay3->setStyleSheet(QStringLiteral("QCheckBox {color:#00089e}"));
    ui->checkBoxGraphAvgAweighted->setStyleSheet(QStringLiteral("QCheckBox {color:#ffaaaa}"));
    ui->checkBoxGraphAvgCweighted->setStyleSheet(QStringLiteral("QCheckBox {color:#bb00bb}"));

    ui->checkBoxGraphDisplay1->SetLegendName(tr("Display 1"));
    ui->checkBoxGraphDisplay2->SetLegendName(tr("Display 2"));
    ui->checkBoxGraphDisplay3->SetLegendName(tr("Display 3"));
    ui->checkBoxGraphAvgAweighted->SetLegendName(tr("Average A-weighted"));
    ui->checkBoxGraphAvgCweighted->SetLegendName(tr("Average C-weighted"));
    // Only the two averages get a fixed unit here; the three displays get theirs from the graph
    // through the connections below.
    ui->checkBoxGraphAvgAweighted->SetLegendType(tr("dB(A)"));
    ui->checkBoxGraphAvgCweighted->SetLegendType(tr("dB(C)"));

    // The graph names the unit of each display's series once a day is loaded.
    connect(plot, &QSoundPressureGraph::Graph_1_NewLegendTitle, ui->checkBoxGraphDisplay1, &checkBoxST::NewLegendType);
    connect(plot, &QSoundPressureGraph::Graph_2_NewLegendTitle, ui->checkBoxGraphDisplay2, &checkBoxST::NewLegendType);
    connect(plot, &QSoundPressureGraph::Graph_3_NewLegendTitle, ui->checkBoxGraphDisplay3, &checkBoxST::NewLegendType);
}

// The three displays have identical rows of widgets, so they are listed in a table and set up in
// one loop; a fourth threshold pair is added by hand.
void MainWindow::InitDisplayRows()
{
    struct DisplayRow {
        QComboBox* response;
        QComboBox* filter;
        st_slider* leqSlider;
        st_spinbox* leqSpin;
        QLabel* leqMax;
        QLabel* leqMin;
        ThresholdSlider* grYeSlider;
        st_spinbox* grYeSpin;
        QLabel* grYeMax;
        QLabel* grYeMin;
        ThresholdSlider* yeRdSlider;
        st_spinbox* yeRdSpin;
        QLabel* yeRdMax;
        QLabel* yeRdMin;
    };
    // Array order is display 1, 2, 3; each row must list its widgets in the struct's field order.
    const DisplayRow displays[] = {
        {ui->comboBoxResponse_1, ui->comboFilter_1, ui->horizontalSliderLeq_1, ui->spinBoxLeq_1, ui->labelMaxLeq_1,
         ui->labelMinLeq_1, ui->horizontalSliderGrYe_1, ui->spinBoxGrYe_1, ui->labelMaxGrYe_1, ui->labelMinGrYe_1,
         ui->horizontalSliderYeRd_1, ui->spinBoxYeRd_1, ui->labelMaxYeRd_1, ui->labelMinYeRd_1},
        {ui->comboBoxResponse_2, ui->comboFilter_2, ui->horizontalSliderLeq_2, ui->spinBoxLeq_2, ui->labelMaxLeq_2,
         ui->labelMinLeq_2, ui->horizontalSliderGrYe_2, ui->spinBoxGrYe_2, ui->labelMaxGrYe_2, ui->labelMinGrYe_2,
         ui->horizontalSliderYeRd_2, ui->spinBoxYeRd_2, ui->labelMaxYeRd_2, ui->labelMinYeRd_2},
        {ui->comboBoxResponse_3, ui->comboFilter_3, ui->horizontalSliderLeq_3, ui->spinBoxLeq_3, ui->labelMaxLeq_3,
         ui->labelMinLeq_3, ui->horizontalSliderGrYe_3, ui->spinBoxGrYe_3, ui->labelMaxGrYe_3, ui->labelMinGrYe_3,
         ui->horizontalSliderYeRd_3, ui->spinBoxYeRd_3, ui->labelMaxYeRd_3, ui->labelMinYeRd_3},
    };
    const QString dB = QStringLiteral("dB");
    const QString plus = QStringLiteral("+");
    for (const DisplayRow& d : displays) {
        Controls->FillTimeWeightingCombo(d.response);
        Controls->FillWeightingCombo(d.filter);
        // The range follows the label order, maximum before minimum: 60 down to 1, with no prefix
        // and "min" as the unit.
        Controls->CoupleSliderSpinBox(d.leqSlider, d.leqSpin, d.leqMax, d.leqMin, 60, 1, QString(), tr("min"));
        // Green-yellow threshold runs 30 to 110 dB and yellow-red 70 to 130 dB, both shown with a
        // plus sign.
        Controls->CoupleGrYeSliderSpinBox(d.grYeSlider, d.grYeSpin, d.grYeMax, d.grYeMin, 110, 30, plus, dB);
        Controls->CoupleYeRdSliderSpinBox(d.yeRdSlider, d.yeRdSpin, d.yeRdMax, d.yeRdMin, 130, 70, plus, dB);
    }
    // The fourth threshold pair has no response or filter combos, and both its thresholds start
    // their range at 50 dB.
    Controls->CoupleGrYeSliderSpinBox(ui->horizontalSliderGrYe_4, ui->spinBoxGrYe_4, ui->labelMaxGrYe_4,
                                      ui->labelMinGrYe_4, 110, 50, plus, dB);
    Controls->CoupleYeRdSliderSpinBox(ui->horizontalSliderYeRd_4, ui->spinBoxYeRd_4, ui->labelMaxYeRd_4,
                                      ui->labelMinYeRd_4, 130, 50, plus, dB);

    // The theater-mode combo is filled with display colours.
    Controls->FillDisplayColourCombo(ui->comboBoxTheaterMode);
}

// Fills the time-slot and sanction combos and gives the sanction, DST, microphone-correction and
// illumination controls their ranges and units.
void MainWindow::InitSanctionAndSystemRows()
{
    const QString dB = QStringLiteral("dB");
    const QString plus = QStringLiteral("+");
    Controls->FillTimeSlotCombo(ui->comboBoxSelectTimeSlot);
    ui->comboBoxSelectTimeSlot->setCurrentIndex(0);
    Controls->FillDisplaySelectCombo(ui->comboBoxSanction);
    // Not applicable until the device's parameters arrive.
    ui->comboBoxSanction->setCurrentIndex(3);

    // Sanction time and delay both run 1 to 360 seconds.
    Controls->CoupleSliderSpinBox(ui->horizontalSliderSanctionTime, ui->spinBoxSanctionTime, ui->labelMaxSanctionTime,
                                  ui->labelMinSanctionTime, 360, 1, QString(), tr("sec"));
    Controls->CoupleSliderSpinBox(ui->horizontalSliderSanctionDelay, ui->spinBoxSanctionDelay,
                                  ui->labelMaxSanctionDelay, ui->labelMinSanctionDelay, 360, 1, QString(), tr("sec"));

    Controls->FillEnableCombo(ui->comboBoxDST);

    // Microphone correction runs −12 to +12 dB; the plus prefix marks positive values.
    Controls->CoupleSliderSpinBox(ui->horizontalSliderMicrophoneCorrection, ui->spinBoxMicrophoneCorrection,
                                  ui->labelMaxMicrophoneCorrection, ui->labelMinMicrophoneCorrection, 12, -12, plus,
                                  dB);
    // Display illumination runs 10 to 100 percent.
    Controls->CoupleSliderSpinBox(ui->horizontalSliderDisplayIllumination, ui->spinBoxDisplayIllumination,
                                  ui->labelBrightnessMax, ui->labelBrightnessMin, 100, 10, QString(),
                                  QStringLiteral("%"));
}

// Sets up 31 equaliser bands. Each slider and label gets the band number of its position, so
// EqSliders[n] and EqLabels[n] both carry index n.
void MainWindow::InitEqualiser()
{
    EqSliders = {ui->EqSlider_1,  ui->EqSlider_2,  ui->EqSlider_3,  ui->EqSlider_4,  ui->EqSlider_5,  ui->EqSlider_6,
                 ui->EqSlider_7,  ui->EqSlider_8,  ui->EqSlider_9,  ui->EqSlider_10, ui->EqSlider_11, ui->EqSlider_12,
                 ui->EqSlider_13, ui->EqSlider_14, ui->EqSlider_15, ui->EqSlider_16, ui->EqSlider_17, ui->EqSlider_18,
                 ui->EqSlider_19, ui->EqSlider_20, ui->EqSlider_21, ui->EqSlider_22, ui->EqSlider_23, ui->EqSlider_24,
                 ui->EqSlider_25, ui->EqSlider_26, ui->EqSlider_27, ui->EqSlider_28, ui->EqSlider_29, ui->EqSlider_30,
                 ui->EqSlider_31};
    EqLabels = {ui->labelEqValue_1,  ui->labelEqValue_2,  ui->labelEqValue_3,  ui->labelEqValue_4,  ui->labelEqValue_5,
                ui->labelEqValue_6,  ui->labelEqValue_7,  ui->labelEqValue_8,  ui->labelEqValue_9,  ui->labelEqValue_10,
                ui->labelEqValue_11, ui->labelEqValue_12, ui->labelEqValue_13, ui->labelEqValue_14, ui->labelEqValue_15,
                ui->labelEqValue_16, ui->labelEqValue_17, ui->labelEqValue_18, ui->labelEqValue_19, ui->labelEqValue_20,
                ui->labelEqValue_21, ui->labelEqValue_22, ui->labelEqValue_23, ui->labelEqValue_24, ui->labelEqValue_25,
                ui->labelEqValue_26, ui->labelEqValue_27, ui->labelEqValue_28, ui->labelEqValue_29, ui->labelEqValue_30,
                ui->labelEqValue_31};
    // The loop counts sliders, so EqLabels must hold at least as many entries; both hold 31.
    for (int band = 0; band < int(EqSliders.size()); ++band) {
        clsEqSlider* slider = EqSliders[size_t(band)];
        clsEqLabel* label = EqLabels[size_t(band)];
        // Bands are numbered from 0: EqSlider_1 is band 0 and EqSlider_31 is band 30.
        slider->setIndex(band);
        label->setIndex(band);
        // Every label hears every slider it is connected to but shows only its
        // own band.
        connect(slider, &clsEqSlider::LevelChanged, label, &clsEqLabel::setEqValue);
        // A slider's NewLevel goes to one MainWindow slot, which can tell the bands apart by the
        // slider's index.
        connect(slider, &clsEqSlider::NewLevel, this, &MainWindow::on_EqSlider_NewLevel);
    }
}

// Seven days with three displays each: 21 correction spin boxes and 7 time editors, tagged with
// their day and display.
void MainWindow::InitTimeSlots()
{
    TimeSlotSpinBoxes = {ui->spinBoxReduction_1,  ui->spinBoxReduction_2,  ui->spinBoxReduction_3,
                         ui->spinBoxReduction_4,  ui->spinBoxReduction_5,  ui->spinBoxReduction_6,
                         ui->spinBoxReduction_7,  ui->spinBoxReduction_8,  ui->spinBoxReduction_9,
                         ui->spinBoxReduction_10, ui->spinBoxReduction_11, ui->spinBoxReduction_12,
                         ui->spinBoxReduction_13, ui->spinBoxReduction_14, ui->spinBoxReduction_15,
                         ui->spinBoxReduction_16, ui->spinBoxReduction_17, ui->spinBoxReduction_18,
                         ui->spinBoxReduction_19, ui->spinBoxReduction_20, ui->spinBoxReduction_21};
    TimeSlotTimeEdits = {ui->timeEditor_1, ui->timeEditor_2, ui->timeEditor_3, ui->timeEditor_4,
                         ui->timeEditor_5, ui->timeEditor_6, ui->timeEditor_7};
    // The bound comes from the seven time editors, so TimeSlotSpinBoxes must hold 3 × 7 = 21
    // boxes.
    for (int day = 0; day < int(TimeSlotTimeEdits.size()); ++day) {
        for (int display = 0; display < 3; ++display) {
            // Day-major layout: day 2, display 1 is 3·2+1 = 7, which is spinBoxReduction_8.
            TimeSlotSpinBox* spin = TimeSlotSpinBoxes[size_t(3 * day + display)];
            spin->setDay(uint8_t(day));
            spin->setDisplayNr(uint8_t(display));
            // Changes are reported on mouse release, through MouseUpEvent.
            connect(spin, &TimeSlotSpinBox::MouseUpEvent, this, &MainWindow::TimeSlotCorrectionChanged);
        }
        TimeSlotTimeEdit* editor = TimeSlotTimeEdits[size_t(day)];
        editor->setDay(uint8_t(day));
        connect(editor, &TimeSlotTimeEdit::MouseUpEvent, this, &MainWindow::TimeSlotTimeStampChanged);
    }
}

// Gives each menu button the page it selects. Across both tables, control indices 0 to 7 each
// appear exactly once: the push buttons use 0, 7 and 4, and the radio buttons use 1, 6, 2, 3 and
// 5.
void MainWindow::InitMenuButtons()
{
    struct PushRow {
        PushbuttonMenu* button;
        int menuIndex;
        int controlIndex; // negative: left at the button's default, no content page
    };
    const PushRow pushRows[] = {
        {ui->pushButtonLive, 1, 0},
        {ui->pushButtonConfiguration, 0, -1},
        {ui->pushButtonInformation, 2, 7},
        {ui->pushButtonHistory, 4, 4},
    };
    for (const PushRow& row : pushRows) {
        row.button->setMenuIndex(row.menuIndex);
        connect(row.button, &PushbuttonMenu::ShowMenuPage, this, &MainWindow::ShowPageMenu);
        // Configuration changes only the menu page; it is not connected to ShowPageMenuControl.
        if (row.controlIndex < 0)
            continue;
        row.button->setControlIndex(row.controlIndex);
        connect(row.button, &PushbuttonMenu::ShowMenuControlPage, this, &MainWindow::ShowPageMenuControl);
    }

    struct RadioRow {
        RadiobuttonMenu* button;
        int controlIndex;
    };
    // Radio buttons select only a control page and leave the menu page as it is.
    const RadioRow radioRows[] = {
        {ui->radioButtonDisplays, 1},       {ui->radioButtonSystem, 6},      {ui->radioButtonTimeSlots, 2},
        {ui->radioButtonCircuitBreaker, 3}, {ui->radioButtonCalibration, 5},
    };
    for (const RadioRow& row : radioRows) {
        row.button->setControlIndex(row.controlIndex);
        connect(row.button, &RadiobuttonMenu::ShowMenuControlPage, this, &MainWindow::ShowPageMenuControl);
    }
}
