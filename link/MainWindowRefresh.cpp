#include "app/MainWindow.h"

#include <array>
#include <cmath>
#include <cstring>

#include <QByteArray>
#include <QtDebug>

#include "forms/Forms.h"
#include "link/LogText.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "widgets/UIControls.h"

namespace {

// The bytes of a reply up to its first NUL, never past its size.
QByteArray UpToNul(const uint8_t* data, uint size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const void* nul = size > 0 ? std::memchr(text, 0, size) : nullptr;
    return QByteArray(text, nul != nullptr ? int(static_cast<const char*>(nul) - text) : int(size));
}

// All of the bytes: the QByteArray overload of fromUtf8 stops at a NUL.
QString Utf8(const QByteArray& text)
{
    return QString::fromUtf8(text.constData(), text.size());
}

// A text field of the network record: every byte but the NUL padding.
template <size_t N> QString FieldText(const char (&field)[N])
{
    QByteArray text;
    for (const char c : field)
        if (c != '\0')
            text.append(c);
    return QString::fromLatin1(text);
}

QString DottedQuad(const uint8_t (&address)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

// The controls show whole decibels; a device value that is no number shows 0.
int WholeDecibels(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::trunc(std::fmax(-1000.0f, std::fmin(1000.0f, value))));
}

void LogLine(const char* label, const QString& deviceText)
{
    qDebug("%s%s", label, qUtf8Printable(EscapeLogText(deviceText)));
}

} // namespace

// Every control is set through its ordinary setter with its signals on, so
// the slots behind combo and check boxes store the values just received
// again; the parameter record counts as known only once all of them ran.
void MainWindow::RefreshParameters(const uint8_t* data, uint size)
{
    if (size != sizeof(typeParamData)) {
        qDebug("ProcessMsg-> CmdGetParameters Err: size of Kvparam: %u != received size: %u",
               unsigned(sizeof(typeParamData)), size);
        return;
    }
    qDebug("ProcessMsg-> CmdGetParameters: received size of Kvparam: %u", unsigned(sizeof(typeParamData)));
    CopyRecord(Kvparam, data, size);
    CopyRecord(KvparamShadow, data, size);
    // The controls below may run slots that change Kvparam; every value is
    // read from the device's record.
    const typeParamData& p = KvparamShadow;

    QComboBox* const filters[3] = {ui->comboFilter_1, ui->comboFilter_2, ui->comboFilter_3};
    for (int k = 0; k < 3; ++k)
        filters[k]->setCurrentIndex(p.display[k].filter);

    QComboBox* const responses[3] = {ui->comboBoxResponse_1, ui->comboBoxResponse_2, ui->comboBoxResponse_3};
    for (int k = 0; k < 3; ++k)
        responses[k]->setCurrentIndex(responses[k]->findData(int(p.display[k].response)));

    struct LeqRow {
        QSpinBox* spin;
        QSlider* slider;
        QLabel* max;
        QLabel* min;
    };
    const LeqRow leqRows[3] = {
        {ui->spinBoxLeq_1, ui->horizontalSliderLeq_1, ui->labelMaxLeq_1, ui->labelMinLeq_1},
        {ui->spinBoxLeq_2, ui->horizontalSliderLeq_2, ui->labelMaxLeq_2, ui->labelMinLeq_2},
        {ui->spinBoxLeq_3, ui->horizontalSliderLeq_3, ui->labelMaxLeq_3, ui->labelMinLeq_3},
    };
    for (int k = 0; k < 3; ++k) {
        const DisplaySettings& d = p.display[k];
        const LeqRow& row = leqRows[k];
        row.spin->setValue(d.leqTime);
        const QString unit = d.response == 255 ? tr("min") : tr("sec");
        Controls->SetRangeLabels(row.max, row.min, 60, 1, QString(), unit);
        // Only an Leq response (254, 255) has a period.
        const bool leq = d.response > 16;
        row.spin->setEnabled(leq);
        row.spin->setSuffix(unit);
        row.slider->setEnabled(leq);
    }

    ThresholdSlider* const yeRd[4] = {ui->horizontalSliderYeRd_1, ui->horizontalSliderYeRd_2,
                                      ui->horizontalSliderYeRd_3, ui->horizontalSliderYeRd_4};
    ThresholdSlider* const grYe[4] = {ui->horizontalSliderGrYe_1, ui->horizontalSliderGrYe_2,
                                      ui->horizontalSliderGrYe_3, ui->horizontalSliderGrYe_4};
    for (int row = 0; row < 4; ++row) {
        const uint8_t green = row < 3 ? p.display[row].thresholdGrYe : p.vuThresholdGrYe;
        const uint8_t red = row < 3 ? p.display[row].thresholdYeRd : p.vuThresholdYeRd;
        yeRd[row]->setValueAndLimit(red, uint8_t(green + 1));
        grYe[row]->setValueAndLimit(green, uint8_t(red - 1));
    }

    ui->checkBoxVuMeterLinked->setChecked(p.vuLinked != 0);
    const bool ownVuThresholds = p.vuLinked == 0;
    ui->horizontalSliderGrYe_4->setEnabled(ownVuThresholds);
    ui->spinBoxGrYe_4->setEnabled(ownVuThresholds);
    ui->horizontalSliderYeRd_4->setEnabled(ownVuThresholds);
    ui->spinBoxYeRd_4->setEnabled(ownVuThresholds);

    const int slot = ui->comboBoxSelectTimeSlot->currentIndex();
    on_comboBoxSelectTimeSlot_currentIndexChanged(slot < 0 || slot > 2 ? 2 : slot);

    ui->spinBoxSanctionTime->setValue(p.sanctionTime / 16);
    ui->spinBoxSanctionDelay->setValue(p.sanctionDelay / 16);
    ui->comboBoxSanction->setCurrentIndex(p.sanctionDisplay);

    ui->spinBoxMicrophoneCorrection->setValue(WholeDecibels(p.micCorrection));
    ui->horizontalSliderMicrophoneCorrection->setValue(WholeDecibels(p.micCorrection));

    // The slider first: unticking the box stores the slider's value, which
    // must be the received one by then.
    ui->horizontalSliderDisplayIllumination->setValue(p.displayIllumination);
    ui->checkBoxAutoAmbientLight->setChecked(p.displayIllumination > 100);

    ui->comboBoxTheaterMode->setCurrentIndex(p.theatreMode);
    ui->comboBoxDST->setCurrentIndex(ui->comboBoxDST->findData(int(p.daylightSaving)));

    for (size_t band = 0; band < EqSliders.size(); ++band)
        EqSliders[band]->setValue(int(p.eqBand[band]) - 12);

    ParamValid = true;
}

void MainWindow::RefreshInformation(const uint8_t* data, uint size)
{
    if (size != sizeof(typeInfoData)) {
        qDebug("ProcessMsg-> CmdGetInformation Err: size of Kvinfo: %u != received size: %u",
               unsigned(sizeof(typeInfoData)), size);
        return;
    }
    qDebug("ProcessMsg-> CmdGetInformation: received size of Kvparam: %u", unsigned(sizeof(typeInfoData)));
    CopyRecord(Kvinfo, data, size);
    CopyRecord(KvinfoShadow, data, size);
    InfoValid = true;
}

void MainWindow::RefreshNetwork(const uint8_t* data, uint size)
{
    const LinkStates links = CurrentLinks();
    if (links.usbApplicationGen2 || links.usbBootloaderGen2 || links.tcpApplication || links.tcpBootloader)
        RefreshNetworkGen2(data, size);
    else
        RefreshNetworkGen1(data, size);
}

void MainWindow::RefreshNetworkGen2(const uint8_t* data, uint size)
{
    if (size != sizeof(typeNetconfData)) {
        qDebug("ProcessMsg-> CmdGetEthParameters: Kavrin mkII invalid length received: %u", size);
        return;
    }
    CopyRecord(Netconf, data, size);
    CopyRecord(NetconfShadow, data, size);
    const typeNetconfData& n = NetconfShadow;

    const bool dhcp = n.dhcp != 0;
    ui->checkBoxDHCP->setChecked(dhcp);
    for (cTcpLineEdit* edit : {ui->lineEditIpAddress, ui->lineEditGatewayAddress, ui->lineEditSubnet, ui->lineEditDNS})
        edit->setEnabled(!dhcp);
    qDebug("ProcessMsg-> CmdGetEthParameters DHCP: %u", unsigned(n.dhcp));

    if (dhcp) {
        // The device's own addresses are not in the record while DHCP hands them out.
        // The host of the last TCP connection; "0.0.0.0" while there was none.
        const QString host = TcpLink->Hostname();
        LogLine("ProcessMsg-> CmdGetEthParameters IP: ", host);
        ui->lineEditIpAddress->SetPaddedAddress(host);
        qDebug("ProcessMsg-> CmdGetEthParameters GW: 0.0.0.0");
        ui->lineEditGatewayAddress->SetPaddedAddress(QStringLiteral("0.0.0.0"));
        qDebug("ProcessMsg-> CmdGetEthParameters MASK: 255.255.255.255");
        ui->lineEditSubnet->SetPaddedAddress(QStringLiteral("255.255.255.255"));
        qDebug("ProcessMsg-> CmdGetEthParameters DNS: 0.0.0.0");
        ui->lineEditDNS->SetPaddedAddress(QStringLiteral("0.0.0.0"));
    } else {
        const QString ip = FieldText(n.ipAddress);
        LogLine("ProcessMsg-> CmdGetEthParameters IP: ", ip);
        ui->lineEditIpAddress->SetPaddedAddress(ip);
        // The DNS server always follows the gateway.
        const QString gateway = FieldText(n.gateway);
        LogLine("ProcessMsg-> CmdGetEthParameters GW: ", gateway);
        ui->lineEditGatewayAddress->SetPaddedAddress(gateway);
        ui->lineEditDNS->SetPaddedAddress(gateway);
        ui->lineEditDNS->setEnabled(false);
        const QString mask = FieldText(n.subnetMask);
        LogLine("ProcessMsg-> CmdGetEthParameters MASK: ", mask);
        ui->lineEditSubnet->SetPaddedAddress(mask);
    }

    const QString mac = FieldText(n.macAddress);
    LogLine("ProcessMsg-> CmdGetEthParameters MAC: ", mac);
    ui->lineEditMacAddress->setText(mac);
    const QString name = FieldText(n.deviceName);
    LogLine("ProcessMsg-> CmdGetEthParameters NAME: ", name);
    ui->lineEditDnsName->setText(name);
    qDebug("ProcessMsg-> CmdGetEthParameters PORT: %d", int(n.port));
    ui->lineEditPort->setText(QString::number(n.port));

    NetconfValid = true;
}

// Only shown: the first generation's network record is never written back.
void MainWindow::RefreshNetworkGen1(const uint8_t* data, uint size)
{
    if (!CopyRecord(KvNetconfLegacy, data, size)) {
        qDebug("ProcessMsg-> CmdGetEthParameters: invalid length received: %u", size);
        return;
    }
    ui->lineEditIpAddress->SetPaddedAddress(DottedQuad(KvNetconfLegacy.ipAddress));
    ui->lineEditGatewayAddress->SetPaddedAddress(DottedQuad(KvNetconfLegacy.gateway));
    ui->lineEditSubnet->SetPaddedAddress(DottedQuad(KvNetconfLegacy.subnetMask));
    ui->lineEditDNS->SetPaddedAddress(DottedQuad(KvNetconfLegacy.dns));
}

void MainWindow::RefreshClock(const uint8_t* data, uint size)
{
    DeviceDateTime t;
    if (!CopyRecord(t, data, size)) {
        qDebug("ProcessMsg-> CmdGetTimeDate invalid length: %u", size);
        return;
    }
    ui->lineEditTimeValue->setText(
        QString::asprintf("%02u:%02u:%02u", unsigned(t.hour), unsigned(t.minute), unsigned(t.second)));
    ui->lineEditDateValue->setText(
        QString::asprintf("%02u-%02u-%04u", unsigned(t.day), unsigned(t.month), unsigned(t.year)));
}

// An application answers with its 6 or 8 serial bytes, a bootloader with a
// text; over TCP that difference is the only way to tell them apart.
void MainWindow::RefreshSerialNumber(const uint8_t* data, uint size)
{
    qDebug("ProcessMsg-> CmdGetSerialNumberKv size: %u", size);
    const bool application = size == 6 || size == 8;
    if (TcpLink->Connected()) {
        if (application)
            TcpLink->setApplicationConnected(true);
        else
            TcpLink->setBootloaderConnected(true);
        ConnectionChange();
    }
    const LinkStates links = CurrentLinks();
    QByteArray text;
    if (application && (links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpConnected)) {
        // With 6 bytes the last two keep what they held.
        std::memcpy(DeviceSerial, data, size);
        text = QByteArray(reinterpret_cast<const char*>(data), int(size));
    } else {
        text = UpToNul(data, size);
    }
    const QString shown = Utf8(text);
    ui->lineEditSerialNumber->setText(shown);
    ui->lineEditSetSerialNumber->setText(shown);
    ui->customPlot->serialNumber = shown;
    LogLine("ProcessMsg-> CmdGetSerialNumberKv: ", shown);
}

void MainWindow::RefreshMicSerialNumber(const uint8_t* data, uint size)
{
    const LinkStates links = CurrentLinks();
    QByteArray text;
    if (size == 6 && (links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpApplication)) {
        std::memcpy(MicSerial, data, size);
        text = QByteArray(reinterpret_cast<const char*>(data), int(size));
    } else {
        text = UpToNul(data, size);
    }
    const QString shown = Utf8(text);
    ui->lineEditSerialNumberMic->setText(shown);
    ui->lineEditSetSerialNumberMic->setText(shown);
    LogLine("ProcessMsg-> CmdGetMicSerialNumber: ", shown);
}

void MainWindow::RefreshMacAddress(const uint8_t* data, uint size)
{
    const QString shown = Utf8(UpToNul(data, size));
    ui->lineEditMacAddress->setText(shown);
    LogLine("ProcessMsg-> CmdGetMacAddress: ", shown);
}
