#pragma once

#include <memory>
#include <vector>

#include <QHostAddress>
#include <QLabel>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "link/Commands.h"
#include "link/UdpBroadcast.h"
#include "link/cTcpClient.h"
#include "sim/DeviceModel.h"
#include "sim/net/SimNetDevice.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/WindowFixture.h"

constexpr int Patience = 20000; // ms; the links and the search run on their own timers

// Where a simulated device can serve: the window always connects on the
// device port, so devices of tests running side by side need addresses of
// their own. Loopback has room for all of them; the start is random so that
// two tests rarely try the same one.
inline QHostAddress NextLoopbackAddress()
{
    static quint32 host = QRandomGenerator::global()->bounded(0x10000u, 0xFF0000u);
    host = host + 1 >= 0xFFFF00u ? 0x10000u : host + 1;
    if ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF)
        host += 2;
    return QHostAddress(0x7F000000u | host);
}

// The device at an address where no one serves the device port yet, its
// discovery on the test's port.
inline bool StartOnFreeAddress(SimNetDevice& device, quint16 discoveryPort)
{
    for (int tries = 0; tries < 100; ++tries) {
        if (device.Start(NextLoopbackAddress(), SimTcpServer::DevicePort, discoveryPort))
            return true;
    }
    return false;
}

// The real window, searching on a port of the test's own, and the simulated
// mkII devices on the network that its search finds. Devices added before
// Open() answer the window's very first broadcast.
class NetWindow {
public:
    NetWindow() : port(FreeDiscoveryPort()) { }

    SimNetDevice& Add(SimNetDevice::Firmware firmware = SimNetDevice::Firmware::Application)
    {
        devices.push_back(std::make_unique<SimNetDevice>(firmware, SimNetDevice::Numbered(int(devices.size()) + 1)));
        SimNetDevice& device = *devices.back();
        if (!StartOnFreeAddress(device, port))
            qFatal("no address for a simulated device: %s", qPrintable(device.ErrorString()));
        return device;
    }

    void Open(const QStringList& arguments = {})
    {
        run = std::make_unique<WindowFixture>(arguments, port);
        probe = std::make_unique<MainWindowProbe>(*run->window);
    }

    QString ConnectText() const { return run->Find<QLabel>("labelConnectText")->text(); }
    UdpBroadcast& Search() { return *probe->DeviceSearch(); }
    cTcpClient& Tcp() { return *probe->TcpLink(); }
    bool Searching() { return Search().findChild<QTimer*>(QStringLiteral("searchTimer"))->isActive(); }

    static QString Address(SimNetDevice& device) { return device.Responder().DeviceAddress().toString(); }
    static QString ApplicationText(SimNetDevice& device)
    {
        return QStringLiteral("Kavrin mkII: connected [TCP IP: %1 - Application]").arg(Address(device));
    }

    // Connected and the device's records taken in, with its connect
    // sequence answered.
    bool Settled(SimNetDevice& device, int timeoutMs = Patience)
    {
        return EventWait::For(
            [&] { return ConnectText() == ApplicationText(device) && Gen2RecordsTaken(*probe, device.Model()); },
            timeoutMs);
    }

    LogCapture log; // first: it sees the window's whole life
    quint16 port;
    std::vector<std::unique_ptr<SimNetDevice>> devices;
    std::unique_ptr<WindowFixture> run;
    std::unique_ptr<MainWindowProbe> probe;
};
