/*
 * Takes the device's reply records as raw bytes, checks each size, and fills the main window's
 * controls from them. Parameter, information and second-generation network replies go into both
 * the working record and its shadow. Parameter replies are turned into a ParameterView built from
 * the shadow, and helpers apply it group by group in a fixed order. The parameter and information
 * refreshes each set a received flag and call OfferBackup, which enables saving only once both
 * flags are set. Network replies are routed by connection kind to a path that stores and shows the
 * record, or to a first-generation path that only shows it. Serial number replies also tell an
 * open TCP link whether it reached an application or a bootloader.
 */
#include "app/MainWindow.h"

#include <array>
#include <cstring>

#include <QtDebug>

#include "forms/Forms.h"
#include "link/DeviceText.h"
#include "link/LogText.h"
#include "link/NetworkView.h"
#include "link/ParameterView.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "widgets/UIControls.h"

namespace {

QString DottedQuad(const uint8_t (&address)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

void LogLine(const char* label, const QString& deviceText)
{
    // Device text goes through EscapeLogText before it reaches the debug log, after the fixed
    // label.
    qDebug("%s%s", label, qUtf8Printable(EscapeLogText(deviceText)));
}

} // namespace

// Every control is set through its ordinary setter with its signals on, so
// the slots behind combo and check boxes run with the values just received;
// they store only what differs from the record's meaning, so the working copy
// stays the device's. The parameter record counts as known only once all of
// them ran.
void MainWindow::RefreshParameters(const uint8_t* data, uint size)
{
    // The reply must match the record's size exactly; a mismatch leaves both copies, the controls
    // and ParamValid as they were.
    if (size != sizeof(typeParamData)) {
        qDebug("ProcessMsg-> CmdGetParameters Err: size of Kvparam: %u != received size: %u",
               unsigned(sizeof(typeParamData)), size);
        return;
    }
    qDebug("ProcessMsg-> CmdGetParameters: received size of Kvparam: %u", unsigned(sizeof(typeParamData)));
    CopyRecord(Kvparam, data, size);
    CopyRecord(KvparamShadow, data, size);
    // The view is made from the shadow, so the controls show what the device sent regardless of
    // what their slots store while they are being set.
    const ParameterView v = MakeParameterView(KvparamShadow);

    RefreshDisplayRows(v);
    RefreshThresholdRows(v);
    RefreshVuRow(v);
    // With no current item (-1) or an index above 2, slot 2 is used, so -1 gives 2. The handler is
    // called directly because the selection itself does not change, so no signal would repaint the
    // slot editors from the new record.
    const int slot = ui->comboBoxSelectTimeSlot->currentIndex();
    on_comboBoxSelectTimeSlot_currentIndexChanged(slot < 0 || slot > 2 ? 2 : slot);
    RefreshSanction(v);
    RefreshMicrophoneAndIllumination(v);
    // The combo index comes from the view already translated; the record's daylight value is not
    // used here.
    ui->comboBoxDST->setCurrentIndex(v.daylightIndex);
    RefreshEqualiser(v);

    // Both flags are set only after every control above was set.
    ParamValid = true;
    parameterRecordReceived = true;
    OfferBackup();
}

// Each display's filter and response, and its Leq period in the response's unit.
void MainWindow::RefreshDisplayRows(const ParameterView& v)
{
    // Combo index k is display k's filter, for displays 0 to 2.
    QComboBox* const filters[3] = {ui->comboFilter_1, ui->comboFilter_2, ui->comboFilter_3};
    for (int k = 0; k < 3; ++k)
        filters[k]->setCurrentIndex(v.filterIndex[k]);

    QComboBox* const responses[3] = {ui->comboBoxResponse_1, ui->comboBoxResponse_2, ui->comboBoxResponse_3};
    for (int k = 0; k < 3; ++k)
        responses[k]->setCurrentIndex(v.responseIndex[k]);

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
        const LeqRowView& leq = v.leq[k];
        const LeqRow& row = leqRows[k];
        row.spin->setValue(leq.value);
        // The unit follows the record's minutes flag. It feeds the range labels and the spin box's
        // suffix, so all three read alike.
        const QString unit = leq.minutes ? tr("min") : tr("sec");
        Controls->SetRangeLabels(row.max, row.min, ControlRange::Leq.maximum, ControlRange::Leq.minimum, QString(),
                                 unit);
        // A period the view marks disabled locks both the spin box and the slider of that row.
        row.spin->setEnabled(leq.enabled);
        row.spin->setSuffix(unit);
        row.slider->setEnabled(leq.enabled);
    }
}

// The thresholds of the three displays, then those of the VU bar.
void MainWindow::RefreshThresholdRows(const ParameterView& v)
{
    // The fourth entry of each array is the VU bar's row, so ThresholdRows must not exceed 4 or
    // the loop reads past the arrays.
    ThresholdSlider* const yeRd[4] = {ui->horizontalSliderYeRd_1, ui->horizontalSliderYeRd_2,
                                      ui->horizontalSliderYeRd_3, ui->horizontalSliderYeRd_4};
    ThresholdSlider* const grYe[4] = {ui->horizontalSliderGrYe_1, ui->horizontalSliderGrYe_2,
                                      ui->horizontalSliderGrYe_3, ui->horizontalSliderGrYe_4};
    for (int row = 0; row < ThresholdRows; ++row) {
        const ThresholdRowView& t = v.thresholds[row];
        // Each slider gets its threshold together with the limit that comes from the row's other
        // threshold.
        yeRd[row]->setValueAndLimit(t.yeRd, t.yeRdLimit);
        grYe[row]->setValueAndLimit(t.grYe, t.grYeLimit);
    }
}

void MainWindow::RefreshVuRow(const ParameterView& v)
{
    // One flag enables or disables both sliders and both spin boxes of the VU row.
    ui->checkBoxVuMeterLinked->setChecked(v.vuLinked);
    ui->horizontalSliderGrYe_4->setEnabled(v.vuThresholdsEnabled);
    ui->spinBoxGrYe_4->setEnabled(v.vuThresholdsEnabled);
    ui->horizontalSliderYeRd_4->setEnabled(v.vuThresholdsEnabled);
    ui->spinBoxYeRd_4->setEnabled(v.vuThresholdsEnabled);
}

void MainWindow::RefreshSanction(const ParameterView& v)
{
    ui->spinBoxSanctionTime->setValue(v.sanctionTime);
    ui->spinBoxSanctionDelay->setValue(v.sanctionDelay);
    ui->comboBoxSanction->setCurrentIndex(v.sanctionIndex);
}

// The microphone's correction, then the illumination group with its theatre mode.
void MainWindow::RefreshMicrophoneAndIllumination(const ParameterView& v)
{
    // The spin box and the slider both get the same correction.
    ui->spinBoxMicrophoneCorrection->setValue(v.microphone);
    ui->horizontalSliderMicrophoneCorrection->setValue(v.microphone);

    // The slider first: unticking the box stores the slider's value, which
    // must be the received one by then.
    ui->horizontalSliderDisplayIllumination->setValue(v.illumination);
    ui->checkBoxAutoAmbientLight->setChecked(v.automaticIllumination);

    // The theatre mode is set after the illumination slider and box, as the last control of the
    // group.
    ui->comboBoxTheaterMode->setCurrentIndex(v.theatreIndex);
}

void MainWindow::RefreshEqualiser(const ParameterView& v)
{
    // One slider per band; the view's eq array must have at least as many entries as there are
    // sliders.
    for (size_t band = 0; band < EqSliders.size(); ++band)
        EqSliders[band]->setValue(v.eq[band]);
}

void MainWindow::RefreshInformation(const uint8_t* data, uint size)
{
    // A mismatch leaves Kvinfo, its shadow and both flags unchanged.
    if (size != sizeof(typeInfoData)) {
        qDebug("ProcessMsg-> CmdGetInformation Err: size of Kvinfo: %u != received size: %u",
               unsigned(sizeof(typeInfoData)), size);
        return;
    }
    qDebug("ProcessMsg-> CmdGetInformation: received size of Kvparam: %u", unsigned(sizeof(typeInfoData)));
    CopyRecord(Kvinfo, data, size);
    CopyRecord(KvinfoShadow, data, size);
    // Unlike the parameter refresh, no control is filled here; only the flags and the backup offer
    // change.
    InfoValid = true;
    informationRecordReceived = true;
    OfferBackup();
}

void MainWindow::RefreshNetwork(const uint8_t* data, uint size)
{
    // TCP links and second-generation USB links carry the mkII network record; any other kind is
    // treated as first generation.
    switch (CurrentKind()) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::UsbBootloaderGen2:
    case ConnectionKind::UsbApplicationGen2:
        RefreshNetworkGen2(data, size);
        break;
    default:
        RefreshNetworkGen1(data, size);
        break;
    }
}

void MainWindow::RefreshNetworkGen2(const uint8_t* data, uint size)
{
    // A wrong length leaves Netconf, its shadow and NetconfValid unchanged.
    if (size != sizeof(typeNetconfData)) {
        qDebug("ProcessMsg-> CmdGetEthParameters: Kavrin mkII invalid length received: %u", size);
        return;
    }
    CopyRecord(Netconf, data, size);
    CopyRecord(NetconfShadow, data, size);
    // Over USB the host is that of the last TCP connection, "0.0.0.0" while there was none.
    const NetworkView v = MakeNetworkView(NetconfShadow, TcpLink->Hostname());

    // A ticked DHCP box disables the address, gateway, mask and DNS edits.
    ui->checkBoxDHCP->setChecked(v.dhcp);
    for (cTcpLineEdit* edit : {ui->lineEditIpAddress, ui->lineEditGatewayAddress, ui->lineEditSubnet, ui->lineEditDNS})
        edit->setEnabled(v.addressesEnabled);
    qDebug("ProcessMsg-> CmdGetEthParameters DHCP: %u", unsigned(NetconfShadow.dhcp));

    LogLine("ProcessMsg-> CmdGetEthParameters IP: ", v.ipAddress);
    ui->lineEditIpAddress->SetPaddedAddress(v.ipAddress);
    LogLine("ProcessMsg-> CmdGetEthParameters GW: ", v.gateway);
    ui->lineEditGatewayAddress->SetPaddedAddress(v.gateway);
    // Under DHCP the view holds fixed mask and DNS texts, and the DNS edit stays disabled from the
    // loop above. Without DHCP the loop has just enabled it, so the DNS edit has to be disabled
    // again after that loop.
    if (v.dhcp) {
        LogLine("ProcessMsg-> CmdGetEthParameters MASK: ", v.subnetMask);
        ui->lineEditSubnet->SetPaddedAddress(v.subnetMask);
        LogLine("ProcessMsg-> CmdGetEthParameters DNS: ", v.dns);
        ui->lineEditDNS->SetPaddedAddress(v.dns);
    } else {
        ui->lineEditDNS->SetPaddedAddress(v.dns);
        ui->lineEditDNS->setEnabled(v.dnsEnabled);
        LogLine("ProcessMsg-> CmdGetEthParameters MASK: ", v.subnetMask);
        ui->lineEditSubnet->SetPaddedAddress(v.subnetMask);
    }

    LogLine("ProcessMsg-> CmdGetEthParameters MAC: ", v.macAddress);
    ui->lineEditMacAddress->setText(v.macAddress);
    LogLine("ProcessMsg-> CmdGetEthParameters NAME: ", v.deviceName);
    ui->lineEditDnsName->setText(v.deviceName);
    // The port is logged from the shadow's number, while the edit gets the view's decimal text of
    // the same field.
    qDebug("ProcessMsg-> CmdGetEthParameters PORT: %d", int(NetconfShadow.port));
    ui->lineEditPort->setText(v.port);

    // No backup offer follows: saving waits only for the parameter and information records, and
    // the network flag decides how the save files this record.
    NetconfValid = true;
    networkRecordReceived = true;
}

// Only shown: the first generation's network record is never written back.
void MainWindow::RefreshNetworkGen1(const uint8_t* data, uint size)
{
    // CopyRecord fails on a size mismatch. Only the legacy record is filled: no shadow, no valid
    // flag, and no DHCP, MAC, name or port controls.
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
    // The clock reply is read into a local record and only displayed, never kept.
    DeviceDateTime t;
    if (!CopyRecord(t, data, size)) {
        qDebug("ProcessMsg-> CmdGetTimeDate invalid length: %u", size);
        return;
    }
    // Each field is zero-padded to two digits, so hour 9, minute 5, second 3 shows "09:05:03"; the
    // year uses four digits.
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
    // Exactly 6 or 8 bytes count as an application; a reply of any other length, such as a 12-byte
    // text, counts as a bootloader.
    const bool application = size == 6 || size == 8;
    // ConnectionChange runs before CurrentLinks is read below, so the link states already include
    // the kind just learned.
    if (TcpLink->Connected()) {
        if (application)
            TcpLink->setApplicationConnected(true);
        else
            TcpLink->setBootloaderConnected(true);
        ConnectionChange();
    }
    const LinkStates links = CurrentLinks();
    // The record keeps every byte the device sent (with 6 bytes the last two
    // keep what they held); what is shown and used ends at the first NUL.
    if (application && (links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpConnected))
        std::memcpy(DeviceSerial, data, size);
    // The text stops at the first NUL byte, so padding after the serial never shows.
    const QString shown = TextUpToNul(data, size);
    ui->lineEditSerialNumber->setText(shown);
    ui->lineEditSetSerialNumber->setText(shown);
    // The plot gets the same serial text as both serial fields.
    ui->customPlot->serialNumber = shown;
    LogLine("ProcessMsg-> CmdGetSerialNumberKv: ", shown);
}

void MainWindow::RefreshMicSerialNumber(const uint8_t* data, uint size)
{
    const LinkStates links = CurrentLinks();
    // Only an exact 6-byte reply over an application link is kept; unlike the device serial, a TCP
    // link must be an application here.
    if (size == 6 && (links.usbApplicationGen1 || links.usbApplicationGen2 || links.tcpApplication))
        std::memcpy(MicSerial, data, size);
    const QString shown = TextUpToNul(data, size);
    ui->lineEditSerialNumberMic->setText(shown);
    ui->lineEditSetSerialNumberMic->setText(shown);
    LogLine("ProcessMsg-> CmdGetMicSerialNumber: ", shown);
}

void MainWindow::RefreshMacAddress(const uint8_t* data, uint size)
{
    const QString shown = TextUpToNul(data, size);
    // This fills the same MAC field that the second-generation network refresh also writes.
    ui->lineEditMacAddress->setText(shown);
    LogLine("ProcessMsg-> CmdGetMacAddress: ", shown);
}
