#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

#include "link/Commands.h"
#include "link/Records.h"
#include "sim/ApplicationModel.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimFault.h"
#include "sim/SimRecords.h"
#include "sim/net/SimNetDevice.h"
#include "tests/faults/LinkWindow.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventLoopWatch.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WindowFixture.h"

// The links a fault is tried over, each with the application it reaches.
enum class Link { UsbGen2, UsbGen1, Tcp };

// What goes wrong with the reply to one command, once.
enum class Fault {
    Disconnect,  // the device is gone instead of answering (USB unplugged, TCP connection closed)
    Silence,     // no reply
    WrongSize,   // the reply one byte short (an empty reply gets one byte)
    WrongStatus, // the reply's status byte an error code
    LostReply,   // no reply, and over USB no acknowledge either: the report stays in flight
};

inline const char* LinkName(Link link)
{
    switch (link) {
    case Link::UsbGen2:
        return "usb-mkII";
    case Link::UsbGen1:
        return "usb-gen1";
    case Link::Tcp:
        break;
    }
    return "tcp";
}

inline const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::Disconnect:
        return "disconnect";
    case Fault::Silence:
        return "silence";
    case Fault::WrongSize:
        return "wrong size";
    case Fault::WrongStatus:
        return "wrong status";
    case Fault::LostReply:
        break;
    }
    return "lost reply";
}

// The status a spoilt status reply carries: no device error code, but not 0.
constexpr uint8_t SpoiltStatus = 0x5A;

// The fault knob for one spoilt reply of a command whose good reply has
// replySize bytes.
inline SimFault Spoil(Fault fault, int replySize)
{
    SimFault f;
    f.times = 1;
    switch (fault) {
    case Fault::Disconnect:
        f.delivery.cutAfter = 0;
        break;
    case Fault::Silence:
        f.noReply = true;
        break;
    case Fault::WrongSize:
        f.replySize = replySize > 0 ? replySize - 1 : 1;
        break;
    case Fault::WrongStatus:
        f.status = SpoiltStatus;
        break;
    case Fault::LostReply:
        f.lostReply = true;
        break;
    }
    return f;
}

// The real window with real timers and one simulated application behind one
// link, whose records are known before anything happens, so that a test can
// tell what the device holds against what the user committed. Over USB the
// device is plugged in by Connect(); over TCP the window's search finds it.
class FaultBench {
public:
    explicit FaultBench(Link which) : link(which), window(which == Link::Tcp)
    {
        if (link == Link::Tcp) {
            netDevice = &window.Net().Add();
            return;
        }
        if (link == Link::UsbGen2)
            usbModel = std::make_unique<Gen2ApplicationModel>();
        else
            usbModel = std::make_unique<Gen1ApplicationModel>();
        front = std::make_unique<HidFrontEnd>(*usbModel);
    }

    Link Which() const { return link; }
    ApplicationModel& App()
    {
        return link == Link::Tcp ? static_cast<ApplicationModel&>(*netDevice->Application()) : *usbModel;
    }
    DeviceModel& Model() { return link == Link::Tcp ? netDevice->Model() : *usbModel; }
    WindowFixture& Run() { return window.Run(); }
    MainWindowProbe& Probe() { return window.Probe(); }
    LogCapture& Log() { return window.Log(); }
    // The network record a mkII holds; null for the first generation.
    typeNetconfData* Network()
    {
        if (link == Link::Tcp)
            return &netDevice->Board().network;
        if (link == Link::UsbGen2)
            return &static_cast<Gen2ApplicationModel&>(*usbModel).network;
        return nullptr;
    }

    void Connect()
    {
        if (link == Link::Tcp)
            window.Net().Open();
        else
            front->Plug();
    }

    QString ConnectText() { return Run().Find<QLabel>("labelConnectText")->text(); }
    QString ApplicationText()
    {
        switch (link) {
        case Link::UsbGen2:
            return QStringLiteral("Kavrin mkII: connected [USB - Application]");
        case Link::UsbGen1:
            return QStringLiteral("Kavrin: connected [USB - Application]");
        case Link::Tcp:
            break;
        }
        return NetWindow::ApplicationText(*netDevice);
    }
    // The command that ends the link's connect sequence.
    uint8_t LastOfSequence() const { return link == Link::UsbGen1 ? CmdGetMacAddress : CmdGetMicSerialNumber; }

    // Connected to the application with every record of the connect
    // sequence taken in; from >= 0: and the sequence sent to its end since
    // the device's message `from`.
    bool SettledNow(int from)
    {
        if (ConnectText() != ApplicationText())
            return false;
        MainWindowProbe& p = Probe();
        if (!p.ParamValid() || !p.InfoValid() || (link != Link::UsbGen1 && !p.NetconfValid()))
            return false;
        if (from < 0)
            return true;
        const QVector<SimMessage>& got = Model().Received();
        for (int i = from; i < got.size(); ++i)
            if (got[i].cmd == LastOfSequence())
                return true;
        return false;
    }
    // Settled, and the link still carries what the window sends: a message
    // queued now reaches the device.
    bool Settled(int from, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        if (!EventWait::For([&] { return SettledNow(from); }, timeoutMs))
            return false;
        const int left = int(qMax<qint64>(500, timeoutMs - waited.elapsed()));
        if (link != Link::Tcp)
            return Drain(Probe(), Model(), front->BusId(), left);
        const int before = Model().ReceivedCount(CmdLedTest);
        Probe().Send(CmdLedTest);
        return EventWait::For([&] { return Model().ReceivedCount(CmdLedTest) > before; }, left);
    }
    // The window has shown the link's loss since the log line `from`.
    bool LossShown(int from = 0)
    {
        const QString lost = link == Link::Tcp
            ? QStringLiteral("MainWindow::ConnectionChange() -> TCP          :  false")
            : QStringLiteral("MainWindow::ConnectionChange() -> USB app      :  false");
        return EventWait::For([&] { return Log().Lines().indexOf(lost, from) >= 0; }, Patience)
            && (link == Link::Tcp
                || EventWait::For([&] { return ConnectText() == QStringLiteral("Kavrin disconnected"); }, Patience));
    }

    // What an installer does with a device that no longer answers: plug it
    // in again, or search the network again.
    // False when the window did not notice the device leave.
    bool UserReconnects()
    {
        if (link == Link::Tcp) {
            Click(Run(), "pushButtonSearchDevice");
            return true;
        }
        front->Unplug();
        const bool noticed =
            EventWait::For([&] { return ConnectText() == QStringLiteral("Kavrin disconnected"); }, Patience);
        front->Plug();
        return noticed;
    }
    // The device comes back after it was unplugged by a fault.
    void PlugBackIn()
    {
        if (link != Link::Tcp && !front->Plugged())
            front->Plug();
    }
    bool Plugged() const { return link == Link::Tcp || front->Plugged(); }

    // The user commits a new threshold through its control; the value is one
    // that the device does not hold yet.
    uint8_t UserEditsThreshold()
    {
        auto* spin = Run().Find<QSpinBox>("spinBoxYeRd_3");
        const int value = spin->value() == 111 ? 112 : 111;
        EditBench::Commit(spin, value);
        return uint8_t(value);
    }
    uint8_t DeviceThreshold() { return App().parameters.display[2].thresholdYeRd; }

private:
    Link link;
    LinkWindow window;
    SimNetDevice* netDevice = nullptr;
    std::unique_ptr<ApplicationModel> usbModel;
    std::unique_ptr<HidFrontEnd> front;
};

// What the device holds of the records the tool may write.
struct HeldRecords {
    QByteArray parameters;
    QByteArray information;
    QByteArray network;

    static HeldRecords Of(FaultBench& bench)
    {
        HeldRecords held;
        held.parameters = RecordBytes(bench.App().parameters);
        held.information = RecordBytes(bench.App().information);
        if (typeNetconfData* n = bench.Network())
            held.network = RecordBytes(*n);
        return held;
    }
};

// After recovery: the user's next edit reaches the device, the device holds
// the records as before with only that edit in them, and none of the other
// set commands (nor those in alsoUnasked) arrived. The caller checks
// QTest::currentTestFailed() afterwards.
inline void ExpectOnlyTheUserEdit(FaultBench& bench, const HeldRecords& before,
                                  std::initializer_list<uint8_t> alsoUnasked = {})
{
    const uint8_t edited = bench.UserEditsThreshold();
    KV_TRY_COMPARE_WITH_TIMEOUT(bench.DeviceThreshold(), edited, Patience);
    typeParamData expected = SimRecords::Parameters();
    QVERIFY(CopyRecord(expected, reinterpret_cast<const uint8_t*>(before.parameters.constData()),
                       unsigned(before.parameters.size())));
    expected.display[2].thresholdYeRd = edited;
    QCOMPARE(RecordBytes(bench.App().parameters), RecordBytes(expected));
    QCOMPARE(RecordBytes(bench.App().information), before.information);
    if (typeNetconfData* network = bench.Network())
        QCOMPARE(RecordBytes(*network), before.network);
    QVector<uint8_t> unasked = {CmdSetInforMation, CmdSetEthParameters, CmdSetSerialNumber, CmdSetMicSerialNumber,
                                CmdSetTimeDate};
    unasked += QVector<uint8_t>(alsoUnasked);
    for (const SimMessage& m : bench.Model().Received()) {
        if (m.cmd == CmdSetParameters)
            QCOMPARE(m.payload, RecordBytes(expected));
        QVERIFY2(!unasked.contains(m.cmd), qPrintable(QString::number(m.cmd)));
    }
}

// Every log line or result text that reports a success, against the ones
// the test allows: a failure must never read as one.
inline QStringList SuccessClaims(const QStringList& lines, const QStringList& allowed)
{
    QStringList claims;
    for (const QString& line : lines)
        if ((line.contains(QLatin1String("succesfull")) || line.contains(QLatin1String("restored")))
            && !allowed.contains(line))
            claims << line;
    return claims;
}
