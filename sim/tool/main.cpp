// kavrin-sim: simulated second-generation Kavrin devices on TCP and UDP, for
// the demo and for trying the configurator by hand. Runs only inside the
// private network namespace (scripts/netns.sh); see --help.

#include <cstdio>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTextStream>

#include "sim/net/SimNetDevice.h"
#include "sim/tool/SimLog.h"
#include "sim/tool/SimOptions.h"

namespace {

QString MacText(const QByteArray& mac)
{
    return QString::fromLatin1(mac.toHex('-'));
}

// Logs the device's connections, disconnections, received messages and discovery answers, each
// line prefixed with "device N (address)". The lambdas keep log by reference. In main, log is
// declared before the devices vector, so it outlives every device and its connections.
void Wire(SimNetDevice& device, int number, SimLog& log)
{
    // Built once at wiring time, so later changes to the responder's address do not show in the
    // log lines.
    const QString who = QStringLiteral("device %1 (%2)").arg(number).arg(device.Responder().DeviceAddress().toString());
    QObject::connect(&device.Tcp(), &SimTcpServer::ClientConnected, [&log, who] { log.Line(who + ": connected"); });
    QObject::connect(&device.Tcp(), &SimTcpServer::ClientDisconnected,
                     [&log, who] { log.Line(who + ": disconnected"); });
    QObject::connect(&device.Tcp(), &SimTcpServer::MessageReceived, [&log, who](int cmd, const QByteArray& payload) {
        log.Line(who + ": received " + SimLog::Message(cmd, payload));
    });
    QObject::connect(&device.Responder(), &SimDiscoveryResponder::Answered,
                     [&log, who](const QHostAddress& to, quint16 port) {
                         log.Line(QStringLiteral("%1: discovery answered to %2:%3").arg(who, to.toString()).arg(port));
                     });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    SimOptions options;
    QString error;
    // Bad options end with exit code 2, like the refusal outside the namespace; setup failures
    // further on end with 1.
    if (!options.Parse(app.arguments(), error)) {
        err << "kavrin-sim: " << error << "\n"
            << "Try kavrin-sim --help.\n";
        return 2;
    }
    // Checked before the namespace check, so --help answers anywhere.
    if (options.help) {
        out << SimOptions::HelpText();
        return 0;
    }
    // The variable must be exactly "1"; any other value or its absence refuses unless
    // --allow-outside-netns was given.
    if (qgetenv("KV_IN_NETNS") != "1" && !options.allowOutsideNetns) {
        err << "kavrin-sim: refusing to start outside the private network namespace; run it as "
               "\"sh scripts/netns.sh kavrin-sim ...\" (or pass --allow-outside-netns)\n";
        return 2;
    }

    SimLog log;
    // Opened before any device starts, so the first events already have somewhere to go; an empty
    // logFile means standard error.
    if (!log.Open(options.logFile, error)) {
        err << "kavrin-sim: " << error << "\n";
        return 1;
    }
    const auto firmware = options.bootloader ? SimNetDevice::Firmware::Bootloader : SimNetDevice::Firmware::Application;
    std::vector<std::unique_ptr<SimNetDevice>> devices;
    // Indexes addresses[i] for each device, so it relies on Parse having left at least
    // options.devices addresses.
    for (int i = 0; i < options.devices; ++i) {
        auto device = std::make_unique<SimNetDevice>(firmware, SimNetDevice::Numbered(i + 1));
        // Returning here destroys the vector, stopping any devices that had already started.
        if (!device->Start(options.addresses[i], options.tcpPort, options.udpPort)) {
            err << "kavrin-sim: device " << i + 1 << ": " << device->ErrorString() << "\n";
            return 1;
        }
        Wire(*device, i + 1, log);
        // Prints the ports the servers report, not the ones requested in the options.
        out << "kavrin-sim: device " << i + 1 << " " << device->Id().name << ", MAC " << MacText(device->Id().mac)
            << ", " << (options.bootloader ? "bootloader" : "application") << ", TCP "
            << options.addresses[i].toString() << ":" << device->Tcp().ServerPort() << ", discovery UDP port "
            << device->Responder().Port() << "\n";
        // The vector keeps every device alive while the event loop runs.
        devices.push_back(std::move(device));
    }
    out << "kavrin-sim: ready\n";
    // Flushed before the event loop blocks, so a process reading stdout sees "ready" at once.
    out.flush();
    return app.exec();
}
