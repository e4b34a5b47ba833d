#include "app/MainWindow.h"

#include <array>

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QSignalBlocker>

#include "forms/Forms.h"
#include "link/cTcpClient.h"
#include "widgets/UIControls.h"

namespace {

struct Language {
    const char* name; // shown as it is in every language
    const char* catalogue;
    QLocale::Language language;
    QLocale::Country country;
};

const Language Languages[] = {
    {"Englisch", ":/translations/Kv_language_english_EN.qm", QLocale::English, QLocale::UnitedKingdom},
    {"Nederlands", ":/translations/Kv_language_dutch_NL.qm", QLocale::Dutch, QLocale::Netherlands},
    {"Deutsch", ":/translations/Kv_language_german_DE.qm", QLocale::German, QLocale::Germany},
    {"Fran\u00e7ais", ":/translations/Kv_language_french_FR.qm", QLocale::French, QLocale::France},
    {"Italiano", ":/translations/Kv_language_italian_IT.qm", QLocale::Italian, QLocale::Italy},
    {"Espanol", ":/translations/Kv_language_spanish_ES.qm", QLocale::Spanish, QLocale::Spain},
    {"Portugu\u00eas", ":/translations/Kv_language_portuguese_PT.qm", QLocale::Portuguese, QLocale::Portugal},
    {"Polski", ":/translations/Kv_language_polish_PL.qm", QLocale::Polish, QLocale::Poland},
    {"Norsk", ":/translations/Kv_language_norwegian_NO.qm", QLocale::NorwegianBokmal, QLocale::Norway},
    {"Svenska", ":/translations/Kv_language_swedish_SE.qm", QLocale::Swedish, QLocale::Sweden},
    {"Dansk", ":/translations/Kv_language_danish_DK.qm", QLocale::Danish, QLocale::Denmark},
};

constexpr int LanguageCount = int(sizeof(Languages) / sizeof(Languages[0]));

const QString LanguageKey = QStringLiteral("language");

// Danish for its own row and for any index without an entry.
QLocale LocaleOf(int index)
{
    if (index < 0 || index > 9)
        return QLocale(QLocale::Danish, QLocale::Denmark);
    return QLocale(Languages[index].language, Languages[index].country);
}

} // namespace

void MainWindow::InitLanguage()
{
    for (const Language& language : Languages)
        ui->comboBoxLanguage->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.catalogue));
    connect(ui->comboBoxLanguage, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::LanguageChanged);
    LoadIniSettings();
}

void MainWindow::LoadIniSettings()
{
    const QSettings ini(IniPath, QSettings::IniFormat);
    // Missing or not a number: English.
    const int index = ini.value(LanguageKey, 0).toInt();
    // Selecting the current entry again would not signal; an index without
    // an entry clears the selection, which signals -1.
    if (index == ui->comboBoxLanguage->currentIndex())
        LanguageChanged(index);
    else
        ui->comboBoxLanguage->setCurrentIndex(index);
}

void MainWindow::SaveIniSettings()
{
    QSettings ini(IniPath, QSettings::IniFormat);
    ini.setValue(LanguageKey, ui->comboBoxLanguage->currentIndex());
    ini.sync();
}

void MainWindow::LanguageChanged(int index)
{
    // Empty for an index without an entry: the translator is left empty and
    // the source texts show.
    const QString catalogue = ui->comboBoxLanguage->itemData(index, Qt::UserRole).toString();
    (void)Translator.load(catalogue);
    // Installed once, not once per switch. Taking it out and putting it back
    // announces the language change to every window, except the very first
    // install of a catalogue without messages.
    const bool removed = QCoreApplication::removeTranslator(&Translator);
    const bool announced = QCoreApplication::installTranslator(&Translator) || removed;

    Locale = LocaleOf(index);
    QLocale::setDefault(Locale);
    if (!announced) {
        // The form still shows its source texts; only the locale is new.
        ui->dateEditSampleDate->setLocale(Locale);
        ui->customPlot->setLocale(Locale);
    }

    // Empty while the window is being built: nothing to rewrite yet.
    UIControls::RetranslateTimeWeightingCombo(ui->comboBoxResponse_1);
    UIControls::RetranslateTimeWeightingCombo(ui->comboBoxResponse_2);
    UIControls::RetranslateTimeWeightingCombo(ui->comboBoxResponse_3);
    UIControls::RetranslateWeightingCombo(ui->comboFilter_1);
    UIControls::RetranslateWeightingCombo(ui->comboFilter_2);
    UIControls::RetranslateWeightingCombo(ui->comboFilter_3);
    UIControls::RetranslateEnableCombo(ui->comboBoxDST);
    UIControls::RetranslateTimeSlotCombo(ui->comboBoxSelectTimeSlot);
    UIControls::RetranslateDisplaySelectCombo(ui->comboBoxSanction);
    UIControls::RetranslateDisplayColourCombo(ui->comboBoxTheaterMode);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    // Nothing to retranslate before the form and its controls are complete.
    if (!ui || !Controls)
        return;

    // The form's texts are starting values: the fields that show what the
    // device holds get their values back right after, so that a focus pass
    // through an address field cannot write the form's zeros to the device.
    const NetworkTexts shown = ShownNetworkTexts();
    RetranslateMainForm(*ui, this);
    RestoreNetworkTexts(shown);
    RestoreDeviceTexts();

    const LinkStates links = CurrentLinks();
    if (links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpApplication)
        ControlsSetDisabled(false);

    ui->dateEditSampleDate->setLocale(Locale);
    if (FirstGenerationLink()) {
        // The graph's texts are in the old language: the picked day is asked
        // again, once, not through the picker. Without a first-generation
        // link nothing could be asked, and clearing the graph would only
        // throw away a downloaded day.
        const QSignalBlocker blocker(ui->dateEditSampleDate);
        AskPickerDayAgain();
    }
    ui->customPlot->setLocale(Locale);

    const QString sec = tr("sec");
    const QString dB = QStringLiteral("dB");
    const QString plus = QStringLiteral("+");
    Controls->SetRangeLabels(ui->labelMaxSanctionTime, ui->labelMinSanctionTime, 360, 1, QString(), sec);
    Controls->SetRangeLabels(ui->labelMaxSanctionDelay, ui->labelMinSanctionDelay, 360, 1, QString(), sec);
    Controls->SetRangeLabels(ui->labelMaxMicrophoneCorrection, ui->labelMinMicrophoneCorrection, 12, -12, plus, dB);
    Controls->SetRangeLabels(ui->labelBrightnessMax, ui->labelBrightnessMin, 100, 10, QString(), QStringLiteral("%"));
    const std::array<std::array<QLabel*, 4>, 3> displayRows = {{
        {ui->labelMaxGrYe_1, ui->labelMinGrYe_1, ui->labelMaxYeRd_1, ui->labelMinYeRd_1},
        {ui->labelMaxGrYe_2, ui->labelMinGrYe_2, ui->labelMaxYeRd_2, ui->labelMinYeRd_2},
        {ui->labelMaxGrYe_3, ui->labelMinGrYe_3, ui->labelMaxYeRd_3, ui->labelMinYeRd_3},
    }};
    for (const std::array<QLabel*, 4>& row : displayRows) {
        Controls->SetGrYeRangeLabels(row[0], row[1], 110, 30, plus, dB);
        Controls->SetYeRdRangeLabels(row[2], row[3], 130, 70, plus, dB);
    }
    Controls->SetGrYeRangeLabels(ui->labelMaxGrYe_4, ui->labelMinGrYe_4, 110, 50, plus, dB);
    Controls->SetYeRdRangeLabels(ui->labelMaxYeRd_4, ui->labelMinYeRd_4, 130, 50, plus, dB);
}

MainWindow::NetworkTexts MainWindow::ShownNetworkTexts() const
{
    return {ui->lineEditIpAddress->text(), ui->lineEditGatewayAddress->text(), ui->lineEditSubnet->text(),
            ui->lineEditDNS->text(),       ui->lineEditPort->text(),           ui->lineEditMacAddress->text(),
            ui->lineEditDnsName->text()};
}

// What the fields showed is the working network record: every refresh fills
// them from it and every committed edit goes into it, and a refused entry is
// replaced by the held value. The address fields keep the address they last
// committed, so restoring the text leaves nothing to send on a focus pass.
void MainWindow::RestoreNetworkTexts(const NetworkTexts& shown)
{
    ui->lineEditIpAddress->setText(shown.ipAddress);
    ui->lineEditGatewayAddress->setText(shown.gateway);
    ui->lineEditSubnet->setText(shown.subnet);
    ui->lineEditDNS->setText(shown.dns);
    ui->lineEditPort->setText(shown.port);
    ui->lineEditMacAddress->setText(shown.macAddress);
    ui->lineEditDnsName->setText(shown.deviceName);
}

// The other texts the form resets although they show what the device holds.
void MainWindow::RestoreDeviceTexts()
{
    const ConnectionKind kind = CurrentKind();
    if (kind != ConnectionKind::None)
        ui->labelConnectText->setText(ConnectionText(kind, TcpLink ? TcpLink->Hostname() : QString()));
    for (size_t band = 0; band < EqSliders.size(); ++band) {
        if (EqSliders[band] != nullptr && EqLabels[band] != nullptr)
            EqLabels[band]->setEqValue(EqSliders[band]->value(), EqLabels[band]->index());
    }
    // The Leq rows show the unit of the display's response.
    if (ParamValid)
        ShowLeqUnits();
}
