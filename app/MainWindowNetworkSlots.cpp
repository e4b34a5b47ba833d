#include "app/MainWindow.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>
#include <QDate>
#include <QDebug>
#include <QStringList>

#include "forms/Forms.h"
#include "link/Bcd.h"

// The system page's network fields and the calibration page's serial
// numbers. Refused input is refused silently: the record keeps its value and
// the serial fields show the stored number again.

namespace {

constexpr int AddressField = 16;
constexpr int DeviceSerialLength = 6;
constexpr int MicSerialMaxLength = 7;

// The address fields commit four groups of digits as typed, so a group can
// read 256 or 999; such an address would never work on the device.
bool GroupsFitBytes(const QString& address)
{
    for (const QString& group : address.split(QLatin1Char('.'))) {
        bool number = false;
        const qulonglong value = group.toULongLong(&number);
        if (number && value > 255)
            return false;
    }
    return true;
}

} // namespace

// A field holds up to 15 bytes and always ends with a zero byte.
bool MainWindow::StoreAddress(char (&field)[16], const QString& text)
{
    if (!GroupsFitBytes(text))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() >= AddressField)
        return false;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

void MainWindow::SetIpAddress(QString IP)
{
    qDebug() << "New IP: " << IP;
    StoreAddress(Netconf.ipAddress, IP);
}

void MainWindow::SetGateway(QString GW)
{
    qDebug() << "New Gateway: " << GW;
    // The device's DNS server is always its gateway.
    if (StoreAddress(Netconf.gateway, GW) && !GW.isEmpty())
        std::memcpy(Netconf.dns, Netconf.gateway, sizeof Netconf.dns);
}

void MainWindow::SetSubnet(QString SubNet)
{
    qDebug() << "New Subnet: " << SubNet;
    StoreAddress(Netconf.subnetMask, SubNet);
}

void MainWindow::SetDNS(QString DNS)
{
    qDebug() << "New DNS: " << DNS;
    StoreAddress(Netconf.dns, DNS);
}

void MainWindow::on_checkBoxDHCP_stateChanged(int state)
{
    Netconf.dhcp = state == Qt::Checked ? 1 : 0;
}

// An accepted number goes into serial (one byte per character, zero-padded)
// and dates the information record; a refused one is replaced in both fields
// by the stored number.
void MainWindow::CommitSerial(const QString& text, bool accepted, uint8_t (&serial)[8], QLineEdit* shown,
                              QLineEdit* edit)
{
    if (accepted) {
        const QByteArray bytes = text.toUtf8();
        std::memset(serial, 0, sizeof serial);
        std::memcpy(serial, bytes.constData(), size_t(std::min({int(text.size()), int(bytes.size()), 8})));
        Kvinfo.serialDate = Bcd::FromDate(QDate::currentDate());
        return;
    }
    QByteArray stored;
    for (uint8_t byte : serial) {
        if (byte != 0)
            stored.append(char(byte));
    }
    const QString number = QString::fromUtf8(stored);
    shown->setText(number);
    edit->setText(number);
}

void MainWindow::on_lineEditSetSerialNumber_editingFinished()
{
    const QString text = ui->lineEditSetSerialNumber->text();
    bool number = false;
    text.toInt(&number, 10);
    CommitSerial(text, text.size() == DeviceSerialLength && number, DeviceSerial, ui->lineEditSerialNumber,
                 ui->lineEditSetSerialNumber);
}

void MainWindow::on_lineEditSetSerialNumberMic_editingFinished()
{
    const QString text = ui->lineEditSetSerialNumberMic->text();
    CommitSerial(text, text.size() <= MicSerialMaxLength, MicSerial, ui->lineEditSerialNumberMic,
                 ui->lineEditSetSerialNumberMic);
}
