#include "app/MainWindow.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>
#include <QDate>
#include <QDebug>
#include <QStringList>

#include "forms/Forms.h"
#include "link/Bcd.h"
#include "link/DeviceText.h"
#include "link/NetworkView.h"

// The system page's network fields and the calibration page's serial
// numbers. Refused input is refused silently: the record keeps its value and
// the serial fields show the stored number again.

namespace {

constexpr int DeviceSerialLength = 6;
constexpr int MicSerialMaxLength = 7;

} // namespace

// A refused address is replaced on screen by the one the record holds, and
// that one counts as the field's committed address again.
void MainWindow::ShowHeldAddress(cTcpLineEdit* edit, const char (&field)[16])
{
    const QString held = NetworkFieldText(field, sizeof field);
    edit->SetPaddedAddress(held.split(QLatin1Char('.')).size() == 4 ? held : QStringLiteral("0.0.0.0"));
}

void MainWindow::SetIpAddress(QString IP)
{
    qDebug() << "New IP: " << IP;
    if (NetworkEdit::Address(Netconf.ipAddress, IP) == NetworkEdit::Result::Refused)
        ShowHeldAddress(ui->lineEditIpAddress, Netconf.ipAddress);
}

void MainWindow::SetGateway(QString GW)
{
    qDebug() << "New Gateway: " << GW;
    // The device's DNS server is always its gateway.
    if (NetworkEdit::Gateway(Netconf, GW) == NetworkEdit::Result::Refused)
        ShowHeldAddress(ui->lineEditGatewayAddress, Netconf.gateway);
}

void MainWindow::SetSubnet(QString SubNet)
{
    qDebug() << "New Subnet: " << SubNet;
    if (NetworkEdit::Address(Netconf.subnetMask, SubNet) == NetworkEdit::Result::Refused)
        ShowHeldAddress(ui->lineEditSubnet, Netconf.subnetMask);
}

void MainWindow::SetDNS(QString DNS)
{
    qDebug() << "New DNS: " << DNS;
    if (NetworkEdit::Address(Netconf.dns, DNS) == NetworkEdit::Result::Refused)
        ShowHeldAddress(ui->lineEditDNS, Netconf.dns);
}

void MainWindow::on_checkBoxDHCP_stateChanged(int state)
{
    NetworkEdit::Dhcp(Netconf, state == Qt::Checked);
}

// An accepted number goes into serial (one byte per character, zero-padded)
// and dates the information record; a refused one is replaced in both fields
// by the stored number. A character outside ASCII would take more than its
// one byte, so a number holding one is refused too.
void MainWindow::CommitSerial(const QString& text, bool accepted, uint8_t (&serial)[8], QLineEdit* shown,
                              QLineEdit* edit)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (accepted && ascii) {
        const QByteArray bytes = text.toLatin1();
        std::memset(serial, 0, sizeof serial);
        std::memcpy(serial, bytes.constData(), size_t(std::min(int(bytes.size()), 8)));
        Kvinfo.serialDate = Bcd::FromDate(QDate::currentDate());
        return;
    }
    const QString number = TextUpToNul(serial, sizeof serial);
    shown->setText(number);
    edit->setText(number);
}

// Only a text the user edited is taken: leaving the field as it was shown
// stores nothing and does not re-date the information record.
void MainWindow::on_lineEditSetSerialNumber_editingFinished()
{
    if (!ui->lineEditSetSerialNumber->isModified())
        return;
    ui->lineEditSetSerialNumber->setModified(false);
    const QString text = ui->lineEditSetSerialNumber->text();
    bool number = false;
    text.toInt(&number, 10);
    CommitSerial(text, text.size() == DeviceSerialLength && number, DeviceSerial, ui->lineEditSerialNumber,
                 ui->lineEditSetSerialNumber);
}

void MainWindow::on_lineEditSetSerialNumberMic_editingFinished()
{
    if (!ui->lineEditSetSerialNumberMic->isModified())
        return;
    ui->lineEditSetSerialNumberMic->setModified(false);
    const QString text = ui->lineEditSetSerialNumberMic->text();
    CommitSerial(text, text.size() <= MicSerialMaxLength, MicSerial, ui->lineEditSerialNumberMic,
                 ui->lineEditSetSerialNumberMic);
}
