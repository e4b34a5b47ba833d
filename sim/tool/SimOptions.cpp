/*
 * Reads kavrin-sim's command line into SimOptions. A Parser struct declares every option with its
 * help text, and HelpText and Parse each build a fresh one. Parse checks in order: positional
 * arguments, flags, the device count, the two ports, then the addresses. It stops at the first
 * problem, with a message in error; fields read before that point keep their new values. It ends
 * by requiring exactly one distinct address per device.
 */
#include "sim/tool/SimOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSet>

namespace {

// Used when --address is absent or lists only empty items.
const QString DefaultAddress = QStringLiteral("10.77.0.2");

const char* const Description = "Serves simulated second-generation Kavrin devices (mkII): each one answers the\n"
                                "configurator over TCP as the device does and answers its LAN discovery\n"
                                "broadcast over UDP.\n"
                                "\n"
                                "It opens sockets and answers broadcasts, so it runs only inside the project's\n"
                                "private network namespace: start it as\n"
                                "    sh scripts/netns.sh kavrin-sim [options]\n"
                                "(the script sets KV_IN_NETNS=1). Anywhere else it refuses to start unless\n"
                                "--allow-outside-netns is given.\n"
                                "\n"
                                "Device i serves on the i-th address, so several devices need several\n"
                                "addresses. Inside the namespace 10.77.0.2 is free; add more there with\n"
                                "    ip addr add 10.77.0.3/24 dev v1\n"
                                "or use loopback addresses (127.0.0.2, 127.0.0.3, ...).";

// Each call builds its own, so neither the help text nor a parse depends on an earlier one.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption devices{{"n", "devices"}, "Number of simulated devices (default 1).", "N"};
    QCommandLineOption address{{"a", "address"},
                               "Address to serve on, repeatable or a comma list; device i gets the i-th "
                               "(default "
                                   + DefaultAddress + ").",
                               "ADDR"};
    QCommandLineOption port{
        {"p", "port"}, QStringLiteral("TCP port of every device (default %1).").arg(SimTcpServer::DevicePort), "PORT"};
    QCommandLineOption udpPort{
        {"u", "udp-port"}, QStringLiteral("UDP port of the discovery (default %1).").arg(Discovery::Port), "PORT"};
    QCommandLineOption bootloader{{"b", "bootloader"},
                                  "The devices run their bootloader, not the application; they take a firmware "
                                  "update and restart into the application after it."};
    QCommandLineOption log{
        {"l", "log"}, "Log of every message received, to FILE (\"-\" or none: standard error).", "FILE"};
    QCommandLineOption outside{"allow-outside-netns", "Start even outside the private network namespace."};
    QCommandLineOption help{{"h", "help"}, "Shows this help."};

    Parser()
    {
        parser.setApplicationDescription(QString::fromLatin1(Description));
        parser.addOptions({devices, address, port, udpPort, bootloader, log, outside, help});
    }
};

// Accepts 1 to 65535 only. Port 0, text such as "70000" and text such as "x" are all refused, and
// port keeps its value.
bool ReadPort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

} // namespace

QString SimOptions::HelpText()
{
    Parser p;
    return p.parser.helpText();
}

bool SimOptions::Parse(const QStringList& arguments, QString& error)
{
    Parser p;
    // parse rather than process, so an unknown option or a missing value comes back as error text
    // instead of ending the program.
    if (!p.parser.parse(arguments)) {
        error = p.parser.errorText();
        return false;
    }
    if (!p.parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(p.parser.positionalArguments().first());
        return false;
    }
    help = p.parser.isSet(p.help);
    bootloader = p.parser.isSet(p.bootloader);
    allowOutsideNetns = p.parser.isSet(p.outside);
    // The value is empty when --log is absent, so absent and "-" both end up as an empty path,
    // which SimLog::Open takes as standard error.
    logFile = p.parser.value(p.log);
    if (logFile == QLatin1String("-"))
        logFile.clear();

    // Without --devices the count keeps its default; "-n 0" or "-n two" is refused.
    if (p.parser.isSet(p.devices)) {
        bool ok = false;
        devices = p.parser.value(p.devices).toInt(&ok);
        if (!ok || devices < 1 || devices > MaxDevices) {
            error = QStringLiteral("--devices wants a number from 1 to %1, not \"%2\"")
                        .arg(MaxDevices)
                        .arg(p.parser.value(p.devices));
            return false;
        }
    }
    // An unset port keeps whatever tcpPort or udpPort already held.
    if (p.parser.isSet(p.port) && !ReadPort(p.parser.value(p.port), tcpPort)) {
        error = QStringLiteral("--port wants a port from 1 to 65535, not \"%1\"").arg(p.parser.value(p.port));
        return false;
    }
    if (p.parser.isSet(p.udpPort) && !ReadPort(p.parser.value(p.udpPort), udpPort)) {
        error = QStringLiteral("--udp-port wants a port from 1 to 65535, not \"%1\"").arg(p.parser.value(p.udpPort));
        return false;
    }

    QStringList texts;
    for (const QString& value : p.parser.values(p.address))
        texts += value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.isEmpty())
        texts << DefaultAddress;
    // Cleared so that a second Parse does not add to the first.
    addresses.clear();
    QSet<quint32> seen;
    for (const QString& text : texts) {
        // Only the dotted quad: shorthands like "10.77.2" are read as other addresses.
        const QHostAddress a(text.trimmed());
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.toString() != text.trimmed() || a.isBroadcast()
            || a == QHostAddress::AnyIPv4) {
            error = QStringLiteral("not a device address: \"%1\" (an IPv4 address of this machine)").arg(text);
            return false;
        }
        // Addresses are compared as numbers, so no two devices bind the same one.
        if (seen.contains(a.toIPv4Address())) {
            error = QStringLiteral("address %1 given twice: every device needs one of its own").arg(a.toString());
            return false;
        }
        seen.insert(a.toIPv4Address());
        addresses << a;
    }
    // The counts must match exactly. With -n 2 and only the default address, this reports "2
    // device(s) need 2 address(es), 1 given".
    if (addresses.size() != devices) {
        error = QStringLiteral("%1 device(s) need %1 address(es), %2 given (--address); inside the namespace add "
                               "them with \"ip addr add 10.77.0.3/24 dev v1\" or use 127.0.0.2, 127.0.0.3, ...")
                    .arg(devices)
                    .arg(addresses.size());
        return false;
    }
    return true;
}
