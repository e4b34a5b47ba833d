#include <cmath>
#include <limits>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include "link/Commands.h"
#include "sim/Gen2ApplicationModel.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LiveLevels.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// The real window with real timers and one simulated mkII application, over
// USB or found on the network and reached over TCP.
class Connected {
public:
    explicit Connected(bool overTcp, const QStringList& arguments = {"-cal"})
    {
        if (overTcp) {
            net = std::make_unique<NetWindow>();
            device = net->Add().Application();
            net->Open(arguments);
        } else {
            usbRun = std::make_unique<WindowFixture>(arguments);
            usbProbe = std::make_unique<MainWindowProbe>(*usbRun->window);
            usb = std::make_unique<SimUsbDevice<Gen2ApplicationModel>>(false);
            device = &usb->model;
        }
    }
    // Plugs the USB device in (the network one answers the first search) and
    // waits until the connect sequence is through.
    bool Settle()
    {
        if (usb)
            usb->frontEnd.Plug();
        return EventWait::For([this] { return Gen2RecordsTaken(Probe(), *device); }, Patience);
    }
    WindowFixture& Run() { return net ? *net->run : *usbRun; }
    MainWindowProbe& Probe() { return net ? *net->probe : *usbProbe; }
    // The write-back ticks of the link in use, as the window gets them.
    std::unique_ptr<QSignalSpy> SavingTicks()
    {
        if (net)
            return std::make_unique<QSignalSpy>(Probe().TcpLink(), &cTcpClient::SavingInterval);
        return std::make_unique<QSignalSpy>(Probe().UsbAppGen2(), &cUsbHidLink::SavingInterval);
    }

    Gen2ApplicationModel* device = nullptr;

private:
    std::unique_ptr<NetWindow> net;
    std::unique_ptr<WindowFixture> usbRun;
    std::unique_ptr<MainWindowProbe> usbProbe;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> usb;
};

float Nan()
{
    return std::numeric_limits<float>::quiet_NaN();
}

} // namespace

// The window against the simulated device with its answers as they come:
// the calibrations, a write the device refuses, a serial number saved over
// TCP, and a device that answers late or ahead of its acknowledges.
class tst_devicereplies : public QObject {
    Q_OBJECT

private slots:
    void calibrationButtons_data();
    void calibrationButtons();
    void refusedWriteBackShowsWhatTheDeviceHolds();
    void serialNumberSavedOverTcp();
    void slowDeviceStillTakesAnEdit_data();
    void slowDeviceStillTakesAnEdit();
};

void tst_devicereplies::calibrationButtons_data()
{
    QTest::addColumn<bool>("overTcp");
    QTest::addColumn<QString>("button");
    QTest::addColumn<float>("measured");
    QTest::addColumn<QString>("shown");

    QTest::newRow("USB, pre-amplifier") << false << "pushButtonPreAmp" << 1.5f << "Calibration preamplifier succesfull";
    QTest::newRow("USB, microphone failed")
        << false << "pushButtonMicSensitivity" << 0.0f << "Calibration microphone failed";
    QTest::newRow("TCP, pre-amplifier failed")
        << true << "pushButtonPreAmp" << Nan() << "Calibration preamplifier failed";
    QTest::newRow("TCP, microphone") << true << "pushButtonMicSensitivity" << 0.0205f
                                     << "Calibration microphone succesfull";
}

// A good result lands in the parameter record and the next write-back brings
// it to the device; a failed one changes nothing there. Either way the link
// goes on: the device is polled and answers after the calibration too.
void tst_devicereplies::calibrationButtons()
{
    QFETCH(bool, overTcp);
    QFETCH(QString, button);
    QFETCH(float, measured);
    QFETCH(QString, shown);
    const bool preAmp = button == QLatin1String("pushButtonPreAmp");
    const bool good = measured > 0;

    Connected c(overTcp);
    c.device->preAmpCalibration = preAmp ? measured : 1.0f;
    c.device->micSensitivityCalibration = preAmp ? 1.0f : measured;
    QVERIFY(c.Settle());
    const typeParamData before = c.device->parameters;

    Click(c.Run(), button.toLatin1().constData());
    KV_TRY_COMPARE_WITH_TIMEOUT(c.Run().Find<QLabel>("labelResultText")->text(), shown, Patience);
    QCOMPARE(c.device->ReceivedCount(preAmp ? CmdCalibratePreAmp : CmdCalibrateMicSens), 1);

    const std::unique_ptr<QSignalSpy> ticks = c.SavingTicks();
    if (good) {
        typeParamData expected = before;
        (preAmp ? expected.preAmpGain : expected.micSensitivity) = measured;
        KV_TRY_COMPARE_WITH_TIMEOUT(RecordBytes(c.device->parameters), RecordBytes(expected), Patience);
        QCOMPARE(c.device->ReceivedCount(CmdSetParameters), 1);
    } else {
        KV_TRY_VERIFY_WITH_TIMEOUT(ticks->count() >= 3, Patience);
        QCOMPARE(c.device->ReceivedCount(CmdSetParameters), 0);
        QCOMPARE(RecordBytes(c.device->parameters), RecordBytes(before));
    }
    const int clockReads = c.device->ReceivedCount(CmdGetTimeDate);
    KV_TRY_VERIFY_WITH_TIMEOUT(c.device->ReceivedCount(CmdGetTimeDate) >= clockReads + 2, Patience);
}

// The device says no to a valid record: the window reads the record back as
// every write-back does, shows the device's value again, and does not write
// it once more on its own.
void tst_devicereplies::refusedWriteBackShowsWhatTheDeviceHolds()
{
    Connected c(false, {});
    SimFault refuse;
    refuse.refuse = true;
    c.device->SetFault(CmdSetParameters, refuse);
    QVERIFY(c.Settle());
    auto* spin = c.Run().Find<QSpinBox>("spinBoxSanctionDelay");
    const int held = spin->value();
    const uint16_t stored = c.device->parameters.sanctionDelay;

    ShowPagesOf(spin);
    EditBench::Commit(spin, held + 5);
    QCOMPARE(int(c.Probe().Param().sanctionDelay), (held + 5) * 16);
    KV_TRY_COMPARE_WITH_TIMEOUT(c.device->ReceivedCount(CmdSetParameters), 1, Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(spin->value(), held, Patience);
    QCOMPARE(c.device->parameters.sanctionDelay, stored);
    QCOMPARE(RecordBytes(c.Probe().Param()), RecordBytes(c.device->parameters));

    const std::unique_ptr<QSignalSpy> ticks = c.SavingTicks();
    KV_TRY_VERIFY_WITH_TIMEOUT(ticks->count() >= 3, Patience);
    QCOMPARE(c.device->ReceivedCount(CmdSetParameters), 1);
    QCOMPARE(spin->value(), held);
}

void tst_devicereplies::serialNumberSavedOverTcp()
{
    Connected c(true);
    QVERIFY(c.Settle());
    QCOMPARE(Text(c.Run(), "lineEditSerialNumber"), QString::fromLatin1(c.device->deviceSerial));

    auto* edit = c.Run().Find<QLineEdit>("lineEditSetSerialNumber");
    ShowPagesOf(edit);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("654321"));
    QTest::keyClick(edit, Qt::Key_Return);
    Click(c.Run(), "pushButtonSaveSerialNumber");

    KV_TRY_COMPARE_WITH_TIMEOUT(c.device->deviceSerial, QByteArray("654321\0\0", 8), Patience);
    // The device answers with all eight bytes; the fields show the number.
    KV_TRY_COMPARE_WITH_TIMEOUT(Text(c.Run(), "lineEditSerialNumber"), QStringLiteral("654321"), Patience);
    QCOMPARE(Text(c.Run(), "lineEditSetSerialNumber"), QStringLiteral("654321"));
    // The new number re-dated the information record, which the write-back
    // brought to the device as well.
    KV_TRY_COMPARE_WITH_TIMEOUT(RecordBytes(c.device->information), RecordBytes(c.Probe().Info()), Patience);
    QCOMPARE(c.device->ReceivedCount(CmdSetSerialNumber), 1);
}

void tst_devicereplies::slowDeviceStillTakesAnEdit_data()
{
    QTest::addColumn<bool>("overTcp");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("early");

    QTest::newRow("USB, every reply 60 ms late") << false << 60 << false;
    QTest::newRow("USB, replies ahead of their acknowledges") << false << 0 << true;
    QTest::newRow("TCP, every reply 60 ms late") << true << 60 << false;
}

void tst_devicereplies::slowDeviceStillTakesAnEdit()
{
    QFETCH(bool, overTcp);
    QFETCH(int, delayMs);
    QFETCH(bool, early);

    Connected c(overTcp, {});
    c.device->SetReplyDelay(delayMs);
    if (early) {
        SimFault ahead;
        ahead.replyBeforeAcknowledge = true;
        for (int cmd = 0; cmd < 256; ++cmd)
            c.device->SetFault(uint8_t(cmd), ahead);
    }
    QVERIFY(c.Settle());
    QCOMPARE(RecordBytes(c.Probe().Param()), RecordBytes(c.device->parameters));

    c.Probe().Param().vuThresholdGrYe = 64;
    const QByteArray edited = RecordBytes(c.Probe().Param());
    KV_TRY_COMPARE_WITH_TIMEOUT(RecordBytes(c.device->parameters), edited, Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(RecordBytes(c.Probe().ParamShadow()), edited, Patience);
    QCOMPARE(c.device->ReceivedCount(CmdSetParameters), 1);
}

QTEST_MAIN(tst_devicereplies)
#include "tst_devicereplies.moc"
