#include "app/MainWindow.h"

#include <QMessageBox>

#include "firmware/FwMessage.h"
#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "forms/Forms.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "link/cTcpClient.h"
#include "widgets/UserDialogs.h"

// Nothing is read yet: the update button prepares the file it names, so a
// cancelled dialog leaves no file and the button warns.
void MainWindow::on_pushButtonLoadHexFile_clicked()
{
    const QString name = Dialogs().OpenFileName(this, tr("Open Hex File"), QStringLiteral("*.hex"),
                                                tr("Hex file (*.hex);;All Files (*)"));
    ui->lineEditHexFileName->setText(name);
}

void MainWindow::on_pushButtonUpdateFirmware_clicked()
{
    const QString fileName = ui->lineEditHexFileName->text();
    const LinkStates links = CurrentLinks();

    if (links.usbBootloaderGen1 || links.usbApplicationGen1) {
        if (!PrepareGen1Update(fileName)) {
            NoFirmwareFileWarning();
            return;
        }
        if (!links.usbBootloaderGen1)
            UsbAppGen1->UsbStoreMsgInTxBuff(CmdStartBootloader, nullptr, 0, false);
        StartGen1Update();
        return;
    }

    if (!(links.usbBootloaderGen2 || links.usbApplicationGen2 || links.tcpApplication || links.tcpBootloader))
        return;
    if (!FwUpdate->OpenFile(fileName)) {
        NoFirmwareFileWarning();
        return;
    }
    if (links.usbBootloaderGen2 || links.tcpBootloader) {
        FwUpdate->StartUpdate();
        return;
    }
    // The prepared image starts by itself once the bootloader connects.
    StoreMsgInTxBuff(CmdStartBootloader, nullptr, 0, false);
    if (links.tcpConnected)
        TcpLink->disconnectFromHost(500);
}

bool MainWindow::PrepareGen1Update(const QString& fileName)
{
    return UsbBootGen1->OpenFile(fileName);
}

// The engine waits for its bootloader to appear when the application is still
// running; it has just been sent 7.
void MainWindow::StartGen1Update()
{
    UsbBootGen1->StartUpdate();
}

// A second-generation bootloader has come up: an image that was prepared
// and not yet sent starts now.
void MainWindow::StartPreparedUpdate()
{
    if (FwUpdate->FileOpened())
        FwUpdate->StartUpdate();
}

// After the success box of a second-generation update: the device starts its
// new application, and a TCP link makes way for the reconnect.
void MainWindow::RestartUpdatedDevice()
{
    const LinkStates links = CurrentLinks();
    if (links.usbBootloaderGen2 || links.tcpBootloader)
        StoreMsgInTxBuff(CmdReboot, nullptr, 0, false);
    if (links.tcpConnected)
        TcpLink->disconnectFromHost(500);
}

void MainWindow::UpdateStarted()
{
    ui->groupBoxFirmware->setEnabled(false);
    ui->groupBoxNetwork->setEnabled(false);
    // A search would end the connection the update runs over.
    ui->pushButtonSearchDevice->setEnabled(false);
    ui->progressBarFirmwareUpdate->setValue(0);
}

void MainWindow::UpdateFinished()
{
    const LinkStates links = CurrentLinks();
    ui->groupBoxFirmware->setEnabled(true);
    // The first generation's network record cannot be written.
    ui->groupBoxNetwork->setEnabled(!(links.usbBootloaderGen1 || links.usbApplicationGen1));
    ui->pushButtonSearchDevice->setEnabled(true);
    ui->progressBarFirmwareUpdate->setValue(0);
    DecideAfterUpdate();
}

// The firmware group stays as it is until the bootloader is found again, but
// the search and the links held while the update ran are free again.
void MainWindow::Gen1UpdateFailed()
{
    ui->pushButtonSearchDevice->setEnabled(true);
    DecideAfterUpdate();
}

void MainWindow::ShowFwMessage(const FwMessage& message)
{
    Dialogs().Message(this, message.icon == FwMessage::Icon::Warning ? QMessageBox::Warning : QMessageBox::Critical,
                      message.title, message.text);
}

void MainWindow::NoFirmwareFileWarning()
{
    Dialogs().Message(this, QMessageBox::Warning, tr("Caution"),
                      tr("WARNING") + QStringLiteral(" - ") + tr("No firmware file loaded") + QStringLiteral("\n\n")
                          + tr("Make sure to select a firmware file (*.hex) first") + QStringLiteral("."));
}
