// The reply dispatcher of the main window: every command code, any size, over
// each link kind, and whole sessions of replies (see DispatchInput.h for the
// input's layout). One real window is built once per process, offscreen,
// inside the network namespace; the simulator's devices stand behind its
// links: a first- and a second-generation application and a second-
// generation bootloader on the simulated HID bus, and an application and a
// bootloader on loopback TCP.
//
// A single reply: the link the input names is brought up for real (and the
// others down); the reply then comes through that link's own delivery
// signal, from a buffer of exactly its size, and the window gets one turn of
// its event loop for what the reply queued (boxes, sends, the links' ticks).
//
// A session: the link is brought up anew, the user starts an update (with an
// image of two pages) or a day's download, and from then on the device
// answers only with the input's replies, which travel the real transport
// (HID reports, TCP frames); the window's own requests reach the device,
// which records them and answers none of them. After each reply the window's
// promises are checked (DispatchPromises.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "graph/QSoundPressureGraph.h"
#include "tests/fuzz/DispatchInput.h"
#include "tests/fuzz/DispatchPromises.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"
#include "widgets/UserDialogs.h"

namespace {

using DispatchInput::Kind;

// Every box is closed at once and every file dialog cancelled; the boxes'
// texts go to whoever listens.
class ClosingDialogs : public UserDialogs {
public:
    std::function<void(const QString&)> shown;
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        return QMessageBox::Cancel;
    }
    void Message(QWidget*, QMessageBox::Icon, const QString&, const QString& text) override
    {
        if (shown)
            shown(text);
    }
    void PrintPreview(QWidget*, QPrinter*, const std::function<void(QPrinter*)>&) override { }
};

constexpr int Patience = 10000; // ms for a link to come up or go down
constexpr int Pages = 2;        // the image a session updates with
// Where the session devices' bootloader starts: the image fills the flash
// below it in Pages pages.
constexpr uint32_t BootloaderOffset = Pages * 4096;

// The requests a session's device takes without a word, so that only the
// input answers them; it does nothing they ask (no restart, no day sent).
const uint8_t UpdateRequests[] = {cmdFwDataPacket0, cmdFwDataPacket1, cmdFwDataPacket2,     cmdFwDataPacket3,
                                  cmdFwDataPacket4, cmdFwDataPacket5, cmdFwDataPacket6,     cmdFwDataPacket7,
                                  cmdFwDataPacket8, cmdFwCheckSum,    cmdFwProgramStmFlash, CmdReboot};
const uint8_t DayRequests[] = {CmdGetSampleDayList, CmdGetSampleDay,  CmdGraphLegend,
                               CmdGraphSamples,     CmdGetSampleFile, CmdGetSampleToDay};

template <size_t N> void Silence(DeviceModel& model, const uint8_t (&cmds)[N], bool on)
{
    for (uint8_t cmd : cmds) {
        if (!on) {
            model.ClearFault(cmd);
            continue;
        }
        SimFault quiet;
        quiet.refuse = true;
        quiet.noReply = true;
        model.SetFault(cmd, quiet);
    }
}

// The day as the graph holds it, every series.
QVector<double> GraphValues(const QSoundPressureGraph& graph)
{
    QVector<double> all;
    for (int k = 0; k < QSoundPressureGraph::SeriesCount; ++k)
        all += graph.Values(k);
    return all;
}

class Bench {
public:
    Bench()
    {
        FuzzQuietLog();
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            qFatal("no scratch folder");
        SimHidBus::Instance().Reset();
        gen1 = std::make_unique<SimUsbDevice<Gen1ApplicationModel>>(false);
        gen2 = std::make_unique<SimUsbDevice<Gen2ApplicationModel>>(false);
        boot2 = std::make_unique<SimUsbDevice<Gen2BootloaderModel>>(false);
        // The window searches on a port of its own and never hears these
        // devices: it reaches them only when told to connect.
        const quint16 searchPort = FreeDiscoveryPort();
        const quint16 devicePort = FreeDiscoveryPort();
        if (!StartOnFreeAddress(tcpApp, devicePort) || !StartOnFreeAddress(tcpBoot, devicePort))
            qFatal("no address for the simulated network devices");
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("Kv_configurator")},
                                              dir.filePath(QStringLiteral("Kv_configurator.ini")), searchPort);
        window->SetDialogs(&dialogs);
        probe = std::make_unique<MainWindowProbe>(*window);
        // Only the replies move the window; its polling and write-back ticks
        // would add requests of their own on every turn.
        probe->TakeOverTicks();
        boot2->model.bootloaderAddress = BootloaderOffset;
        tcpBoot.Board().bootloaderAddress = BootloaderOffset;
        hex = dir.filePath(QStringLiteral("update.hex"));
        if (!FirmwareFixture::SaveHex(hex, 0x08000000,
                                      FirmwareFixture::Image(Pages * 4096 - 100, 0x20010000, 0x08000405, 0x0203,
                                                             FirmwareFixture::May14th2024)))
            qFatal("no image file");
        for (cUsbHidLink* link : {probe->UsbAppGen1(), probe->UsbAppGen2(), probe->UsbBootGen2()})
            QObject::connect(link, &cUsbHidLink::MsgReceived,
                             [this](uint cmd, uint8_t* data, uint size) { Handed(cmd, data, size); });
        QObject::connect(probe->TcpLink(), &cTcpClient::MsgReceived,
                         [this](uint cmd, uint8_t* data, uint size) { Handed(cmd, data, size); });
        QObject::connect(&probe->Updater(), &cFwUpdater::setProgressBar, &UpdatePromises::Progress);
        dialogs.shown = [this](const QString& text) {
            if (update)
                update->Box(text);
        };
    }

    void RunSession(DispatchInput::Session session, const uint8_t* data, size_t size)
    {
        const bool updating = session == DispatchInput::UpdateOverUsb || session == DispatchInput::UpdateOverTcp;
        Kind kind = DispatchInput::UsbApplicationGen1;
        switch (session) {
        case DispatchInput::UpdateOverUsb:
            kind = DispatchInput::UsbBootloaderGen2;
            break;
        case DispatchInput::UpdateOverTcp:
            kind = DispatchInput::TcpBootloader;
            break;
        case DispatchInput::DayOverUsbGen2:
            kind = DispatchInput::UsbApplicationGen2;
            break;
        case DispatchInput::DayOverTcp:
            kind = DispatchInput::TcpApplication;
            break;
        case DispatchInput::DayOverUsbGen1:
        case DispatchInput::SelectorCount:
            break;
        }
        // A fresh link: nothing of an earlier input waits in it.
        Establish(DispatchInput::NoLink);
        DeviceModel& device = Device(kind);
        device.ClearReceived();
        Establish(kind);
        // Its connect sequence through, and for an update the bootloader's
        // address taken in.
        const uint8_t last = kind == DispatchInput::UsbApplicationGen1 ? CmdGetMacAddress
            : updating                                                 ? CmdGetEthParameters
                                                                       : CmdGetMicSerialNumber;
        if (!EventWait::For(
                [&] {
                    return device.ReceivedCount(last) > 0
                        && (!updating || probe->Updater().BootloaderAddress() == (0x08000000u | BootloaderOffset));
                },
                Patience))
            qFatal("the connect sequence of link kind %d did not go through", int(kind));
        Settle(kind, false);
        device.ClearReceived();
        if (updating) {
            Silence(device, UpdateRequests, true);
            update = std::make_unique<UpdatePromises>(Pages);
            window->findChild<QLineEdit*>(QStringLiteral("lineEditHexFileName"))->setText(hex);
            window->findChild<QPushButton*>(QStringLiteral("pushButtonUpdateFirmware"))->click();
            KV_FUZZ_CHECK(probe->Updater().IsUpdateRunning());
        } else {
            Silence(device, DayRequests, true);
            day = std::make_unique<DayPromises>(kind == DispatchInput::UsbApplicationGen1);
            // Whatever an earlier input left of a download ends here.
            window->findChild<QComboBox*>(QStringLiteral("comboBoxLogData"))->clear();
            window->findChild<QPushButton*>(QStringLiteral("pushButtonHistory"))->click();
        }
        Settle(kind, false);
        const QSoundPressureGraph& graph = *window->findChild<QSoundPressureGraph*>(QStringLiteral("customPlot"));
        for (const DispatchInput::Reply& r : DispatchInput::Replies(data, size)) {
            // A link the replies made the window give up carries no more.
            if (!Holds(kind))
                break;
            const QVector<double> before = day ? GraphValues(graph) : QVector<double>();
            emit device.Outgoing(
                SimOutgoing{SimMessage{r.cmd, QByteArray(reinterpret_cast<const char*>(r.payload), r.size)},
                            SimDelivery(), nullptr});
            Settle(kind, true);
            if (update) {
                update->Sent(Asked(kind, cmdFwCheckSum) > 0, Asked(kind, cmdFwProgramStmFlash) > 0,
                             Asked(kind, CmdReboot) > 0);
                update->Running(probe->Updater().IsUpdateRunning());
            }
            if (day) {
                const int days = kind == DispatchInput::UsbApplicationGen1
                    ? Asked(kind, CmdGetSampleFile) + Asked(kind, CmdGetSampleToDay)
                    : Asked(kind, CmdGetSampleDay);
                day->Asked(Asked(kind, CmdGraphSamples), days);
                if (r.cmd == CmdGraphSamples && GraphValues(graph) != before)
                    day->Stored();
            }
        }
        Silence(device, UpdateRequests, false);
        Silence(device, DayRequests, false);
        update.reset();
        day.reset();
    }

    void Deliver(Kind kind, uint8_t cmd, const uint8_t* payload, uint size)
    {
        Establish(kind);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
        if (size > 0)
            std::memcpy(bytes.get(), payload, size);
        switch (kind) {
        case DispatchInput::UsbApplicationGen1:
            emit probe->UsbAppGen1()->MsgReceived(cmd, bytes.get(), size);
            break;
        case DispatchInput::UsbApplicationGen2:
            emit probe->UsbAppGen2()->MsgReceived(cmd, bytes.get(), size);
            break;
        case DispatchInput::UsbBootloaderGen2:
            emit probe->UsbBootGen2()->MsgReceived(cmd, bytes.get(), size);
            break;
        case DispatchInput::TcpApplication:
        case DispatchInput::TcpBootloader:
            emit probe->TcpLink()->MsgReceived(cmd, bytes.get(), size);
            break;
        case DispatchInput::NoLink:
        case DispatchInput::KindCount:
            probe->Reply(cmd, QByteArray(reinterpret_cast<const char*>(payload), int(size)));
            break;
        }
        bytes.reset();
        QCoreApplication::processEvents();
    }

private:
    void Handed(uint cmd, const uint8_t* data, uint size)
    {
        ++handedOver;
        if (update)
            update->Replied(cmd, data, size);
        if (day)
            day->Replied(cmd, size);
    }

    DeviceModel& Device(Kind kind)
    {
        switch (kind) {
        case DispatchInput::UsbApplicationGen1:
            return gen1->model;
        case DispatchInput::UsbApplicationGen2:
            return gen2->model;
        case DispatchInput::UsbBootloaderGen2:
            return boot2->model;
        case DispatchInput::TcpApplication:
            return tcpApp.Model();
        case DispatchInput::TcpBootloader:
        case DispatchInput::NoLink:
        case DispatchInput::KindCount:
            break;
        }
        return tcpBoot.Model();
    }

    // How often the window has sent cmd to the device, or has it queued.
    int Asked(Kind kind, uint8_t cmd)
    {
        const bool tcp = kind == DispatchInput::TcpApplication || kind == DispatchInput::TcpBootloader;
        const bool queued = tcp ? probe->TcpLink()->Pending(cmd) : UsbLink(kind)->Pending(cmd);
        return Device(kind).ReceivedCount(cmd) + (queued ? 1 : 0);
    }

    cUsbHidLink* UsbLink(Kind kind)
    {
        if (kind == DispatchInput::UsbApplicationGen1)
            return probe->UsbAppGen1();
        if (kind == DispatchInput::UsbApplicationGen2)
            return probe->UsbAppGen2();
        return probe->UsbBootGen2();
    }

    // Runs the link until what the device sent has been handed over (over
    // TCP: one reply more, if `reply`) and what the window sent since has
    // reached the device: the device's record of messages stands still.
    void Settle(Kind kind, bool reply)
    {
        const bool tcp = kind == DispatchInput::TcpApplication || kind == DispatchInput::TcpBootloader;
        const DeviceModel& device = Device(kind);
        const int handedBefore = handedOver;
        QElapsedTimer waited;
        waited.start();
        int still = 0;
        int last = -1;
        while (waited.elapsed() < Patience) {
            if (tcp) {
                EventWait::Pass(1);
                probe->TcpLink()->TimeOut();
            } else {
                UsbLink(kind)->TimeOut();
                QCoreApplication::processEvents();
            }
            const int now = device.Received().size();
            // Over USB the reports are on the bus at once; a reply the link
            // drops is never handed over.
            const bool arrived = tcp ? !reply || handedOver > handedBefore || waited.elapsed() > 1000
                                     : SimHidBus::Instance().PendingInput(UsbBusId(kind)) == 0;
            still = now == last && arrived ? still + 1 : 0;
            last = now;
            // A USB round moves one report; a TCP round waits for the socket.
            if (still >= (tcp ? 4 : 12))
                return;
        }
    }

    int UsbBusId(Kind kind) const
    {
        if (kind == DispatchInput::UsbApplicationGen1)
            return gen1->frontEnd.BusId();
        if (kind == DispatchInput::UsbApplicationGen2)
            return gen2->frontEnd.BusId();
        return boot2->frontEnd.BusId();
    }

    bool Holds(Kind kind)
    {
        cTcpClient& tcp = *probe->TcpLink();
        const bool usb1 = probe->UsbAppGen1()->Connected();
        const bool usb2 = probe->UsbAppGen2()->Connected();
        const bool boot = probe->UsbBootGen2()->Connected();
        const bool tcpUp = tcp.Connected();
        return usb1 == (kind == DispatchInput::UsbApplicationGen1)
            && usb2 == (kind == DispatchInput::UsbApplicationGen2) && boot == (kind == DispatchInput::UsbBootloaderGen2)
            && tcpUp == (kind == DispatchInput::TcpApplication || kind == DispatchInput::TcpBootloader)
            && (kind != DispatchInput::TcpApplication || tcp.ApplicationConnected())
            && (kind != DispatchInput::TcpBootloader || tcp.BootloaderConnected());
    }

    // The USB links notice a plug or an unplug on their next service tick,
    // run here at once.
    template <typename Model> void Usb(SimUsbDevice<Model>& device, cUsbHidLink* link, bool wanted)
    {
        if (device.frontEnd.Plugged() == wanted && link->Connected() == wanted)
            return;
        if (!wanted && device.frontEnd.Plugged())
            device.frontEnd.Unplug();
        if (wanted && !device.frontEnd.Plugged())
            device.frontEnd.Plug();
        link->TimeOut();
        if (!EventWait::For([&] { return link->Connected() == wanted; }, Patience))
            qFatal("a simulated USB device did not %s", wanted ? "connect" : "go");
    }

    void Establish(Kind kind)
    {
        if (Holds(kind))
            return;
        cTcpClient& tcp = *probe->TcpLink();
        const bool tcpWanted = kind == DispatchInput::TcpApplication || kind == DispatchInput::TcpBootloader;
        SimNetDevice& wantedPeer = kind == DispatchInput::TcpBootloader ? tcpBoot : tcpApp;
        const QString wantedHost = NetWindow::Address(wantedPeer);
        const bool rightPeer = tcp.Connected() && tcp.Hostname() == wantedHost
            && (kind == DispatchInput::TcpBootloader ? !tcp.ApplicationConnected() : !tcp.BootloaderConnected());
        if (tcp.Connected() && (!tcpWanted || !rightPeer)) {
            tcp.disconnectFromHost(0);
            if (!EventWait::For([&] { return !tcp.Connected() && !tcp.Connecting(); }, Patience))
                qFatal("the TCP link did not go");
        }
        Usb(*gen1, probe->UsbAppGen1(), kind == DispatchInput::UsbApplicationGen1);
        Usb(*gen2, probe->UsbAppGen2(), kind == DispatchInput::UsbApplicationGen2);
        Usb(*boot2, probe->UsbBootGen2(), kind == DispatchInput::UsbBootloaderGen2);
        if (tcpWanted && !tcp.Connected())
            tcp.connectToHost(wantedHost, SimTcpServer::DevicePort);
        // Over TCP the device's answer to the connect sequence tells its kind.
        if (!EventWait::For([&] { return Holds(kind); }, Patience))
            qFatal("the window did not reach link kind %d", int(kind));
    }

    QTemporaryDir dir;
    ClosingDialogs dialogs;
    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> gen2;
    std::unique_ptr<SimUsbDevice<Gen2BootloaderModel>> boot2;
    SimNetDevice tcpApp{SimNetDevice::Firmware::Application, SimNetDevice::Numbered(1)};
    SimNetDevice tcpBoot{SimNetDevice::Firmware::Bootloader, SimNetDevice::Numbered(2)};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
    QString hex;
    int handedOver = 0; // replies the window's links handed over, in all
    std::unique_ptr<UpdatePromises> update;
    std::unique_ptr<DayPromises> day;
};

} // namespace

extern "C" void KvFuzzTearDown()
{
    FuzzApp<Bench, QApplication>::TearDown();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bench& bench = FuzzApp<Bench, QApplication>::Get("fuzz_dispatch");
    if (size < 1)
        return 0;
    const int selector = data[0] % DispatchInput::SelectorCount;
    if (selector >= DispatchInput::KindCount) {
        bench.RunSession(DispatchInput::Session(selector), data + 1, size - 1);
        return 0;
    }
    if (size < 2)
        return 0;
    bench.Deliver(Kind(selector), data[1], data + 2, uint(size - 2));
    return 0;
}
