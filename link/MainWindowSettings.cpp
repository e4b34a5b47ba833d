#include "app/MainWindow.h"

#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QtDebug>

#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/LogText.h"
#include "link/SettingsFile.h"
#include "widgets/UserDialogs.h"

// Settings files and the default restores act on the working records only;
// the write-back tick sends whatever they changed, and its re-reads bring the
// device's values into the controls.

namespace {

const char* const NamePattern = "*.s89";

} // namespace

// A backup holds only what the device sent: before both records have come
// from the device now connected, the working copies are blank or another
// device's, and a file of them would carry valid CRCs, so that loading it
// would write them to a device.
void MainWindow::OfferBackup()
{
    ui->pushButtonSaveSettings->setEnabled(parameterRecordReceived && informationRecordReceived);
}

// The file is written whole or not at all: a failed save leaves whatever was
// there before, and tells the user so.
void MainWindow::on_pushButtonSaveSettings_clicked()
{
    const QString fileName = Dialogs().SaveFileName(this, tr("Save settings file"), QLatin1String(NamePattern),
                                                    tr("Settings file") + QStringLiteral(" (*.s89)"));
    if (fileName.isEmpty()) {
        qDebug("on_pushButtonSaveSettings_clicked-> no file selected");
        return;
    }
    const QString failed = tr("Settings not saved, file could not be written") + QStringLiteral(": ") + fileName;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug("on_pushButtonSaveSettings_clicked-> could not open settings file for writing");
        qWarning("on_pushButtonSaveSettings_clicked-> settings not saved: %s",
                 qUtf8Printable(EscapeLogText(file.errorString())));
        ShowDebugInformation(failed);
        return;
    }
    // The CRC bytes go into the working records, so the next write-back tick
    // gives the device the same bytes as the file. A network record that did
    // not come from this device (a first generation's, or none) is filed so
    // that no load takes it: it would blank a mkII's network settings.
    const QByteArray bytes = SettingsFile::Write(Kvparam, Kvinfo, Netconf, networkRecordReceived);
    qDebug("on_pushButtonSaveSettings_clicked->  crc: 0x%02hx", unsigned(Kvparam.crc));
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    if (!file.commit()) {
        qWarning("on_pushButtonSaveSettings_clicked-> settings not saved: %s",
                 qUtf8Printable(EscapeLogText(file.errorString())));
        ShowDebugInformation(failed);
    }
}

// The records that passed are taken, in file order, each after its CRC line;
// then a refusal says where the load stopped.
void MainWindow::on_pushButtonLoadSettings_clicked()
{
    const QString fileName = Dialogs().OpenFileName(this, tr("Open settings file"), QLatin1String(NamePattern),
                                                    tr("Settings file") + QStringLiteral(" (*.s89)"));
    if (fileName.isEmpty()) {
        qDebug("on_pushButtonLoadSettings_clicked-> no file selected");
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("on_pushButtonLoadSettings_clicked-> could not open settings file for reading");
        return;
    }
    const QByteArray bytes = file.read(SettingsFile::Size);
    // A first generation's network record is of another kind and read only:
    // a file's network record is no business of it.
    const bool deviceHasNetwork = !FirstGenerationLink();
    const SettingsFile::Contents contents = SettingsFile::Read(bytes, deviceHasNetwork);

    for (int record = 0; record < int(contents.crcs.size()); ++record) {
        qDebug("on_pushButtonLoadSettings_clicked->  crc: 0x%02hx", unsigned(contents.crcs[size_t(record)].computed));
        if (record < contents.accepted)
            TakeFileRecord(record, contents, fileName);
    }
    if (contents.refusal == SettingsFile::Refusal::None) {
        // Without a network record to take, the information text is the last one shown.
        if (contents.accepted == 2)
            qDebug(deviceHasNetwork ? "on_pushButtonLoadSettings_clicked-> file holds no network configuration"
                                    : "on_pushButtonLoadSettings_clicked-> network configuration not read, the "
                                      "device has none");
        return;
    }
    const SettingsFile::RefusalReport refused = SettingsFile::ReportRefusal(contents, int(bytes.size()));
    qWarning("on_pushButtonLoadSettings_clicked-> %s", qUtf8Printable(refused.warning));
    ShowDebugInformation(refused.text + QStringLiteral("."));
}

// Record 0 is the parameter record, 1 the information record, 2 the network
// record. The parameter record shows no text of its own: the information
// record's text or a refusal always follows it in the one result line.
void MainWindow::TakeFileRecord(int record, const SettingsFile::Contents& contents, const QString& fileName)
{
    const QString fromFile = QStringLiteral(": ") + fileName;
    switch (record) {
    case 0:
        Kvparam = contents.param;
        qDebug("on_pushButtonLoadSettings_clicked -> parameter structure succesfull restored");
        break;
    case 1:
        Kvinfo = contents.info;
        qDebug("on_pushButtonLoadSettings_clicked -> info structure succesfull restored");
        ShowDebugInformation(tr("Information succesfull restored from file") + fromFile);
        break;
    default:
        Netconf = SettingsFile::NetworkOntoDevice(contents.netconf, Netconf);
        qDebug("on_pushButtonLoadSettings_clicked -> network configuration structure succesfull restored");
        ShowDebugInformation(tr("Network configuration succesfull restored from file") + fromFile);
        break;
    }
}

// The device restores its own defaults; each success reply asks for the
// restored record, and that reply refreshes the controls.
void MainWindow::on_pushButtonDefaultParameters_clicked()
{
    if (Dialogs().Question(this, tr("Default settings"),
                           tr("Do you want to load default settings") + QStringLiteral("?"),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        != QMessageBox::Ok)
        return;
    StoreMsgInTxBuff(CmdFactoryParameters, nullptr, 0, false);
    StoreMsgInTxBuff(CmdFactoryInformation, nullptr, 0, false);
    StoreMsgInTxBuff(CmdFactoryEthParameters, nullptr, 0, false);
}

// Day 7 of the parameter record is the device's template week day. Slot 3,
// which no editor shows, keeps every day's own values.
void MainWindow::on_pushButtonDefaultTimeSlots_clicked()
{
    if (Dialogs().Question(this, tr("Default TimeSlot settings"),
                           tr("Do you want to load default timeslot settings") + QStringLiteral("?"),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
        != QMessageBox::Ok)
        return;
    constexpr int TemplateDay = 7;
    constexpr int CopiedSlots = 3;
    for (int day = 0; day < TemplateDay; ++day) {
        for (int slot = 0; slot < CopiedSlots; ++slot) {
            for (int display = 0; display < 3; ++display)
                Kvparam.slotCorrection[display][day][slot] = Kvparam.slotCorrection[display][TemplateDay][slot];
            Kvparam.slotStart[day][slot] = Kvparam.slotStart[TemplateDay][slot];
        }
    }
    // The view switch shows the selected slot's new values and bounds each
    // editor by its new neighbouring starts; none of its setters commits.
    const int selected = ui->comboBoxSelectTimeSlot->currentIndex();
    if (selected >= 0 && selected < CopiedSlots)
        on_comboBoxSelectTimeSlot_currentIndexChanged(selected);
}
