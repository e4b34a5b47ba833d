// The reply dispatcher of the main window: every command code, any size, over
// each link kind (see DispatchInput.h for the input's layout). One real window
// is built once per process, offscreen, inside the network namespace; the
// simulator's devices stand behind its links: a first- and a second-generation
// application and a second-generation bootloader on the simulated HID bus,
// and an application and a bootloader on loopback TCP. Before each reply the
// link the input names is brought up for real (and the others down); the
// reply then comes through that link's own delivery signal, from a buffer of
// exactly its size, and the window gets one turn of its event loop for what
// the reply queued (boxes, sends, the links' ticks).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "tests/fuzz/DispatchInput.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"
#include "widgets/UserDialogs.h"

namespace {

using DispatchInput::Kind;

// Every box is closed at once and every file dialog cancelled; nothing is kept.
class ClosingDialogs : public UserDialogs {
public:
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        return QMessageBox::Cancel;
    }
    void Message(QWidget*, QMessageBox::Icon, const QString&, const QString&) override { }
    void PrintPreview(QWidget*, QPrinter*, const std::function<void(QPrinter*)>&) override { }
};

constexpr int Patience = 10000; // ms for a link to come up or go down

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
};

} // namespace

extern "C" void KvFuzzTearDown()
{
    FuzzApp<Bench, QApplication>::TearDown();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bench& bench = FuzzApp<Bench, QApplication>::Get("fuzz_dispatch");
    if (size < 2)
        return 0;
    const auto kind = Kind(data[0] % DispatchInput::KindCount);
    bench.Deliver(kind, data[1], data + 2, uint(size - 2));
    return 0;
}
