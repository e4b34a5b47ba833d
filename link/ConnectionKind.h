#pragma once

#include <cstdint>

#include <QString>
#include <QVector>

// Which link is connected and what the device on it runs. Worked out anew on
// every connect or loss notice; the first kind in this order that applies wins.
enum class ConnectionKind {
    TcpApplication = 1,
    TcpBootloader,
    TcpModeUnknown,
    UsbBootloaderGen1,
    UsbBootloaderGen2,
    UsbApplicationGen1,
    UsbApplicationGen2,
    None,
};

// The states the supervision and the routing look at.
struct LinkStates {
    bool tcpConnected = false;
    bool tcpApplication = false; // the TCP device answered as application
    bool tcpBootloader = false;  // the TCP device answered as bootloader
    bool usbBootloaderGen1 = false;
    bool usbBootloaderGen2 = false;
    bool usbApplicationGen1 = false;
    bool usbApplicationGen2 = false;
};

ConnectionKind DecideConnectionKind(const LinkStates& links);

bool IsTcpKind(ConnectionKind kind);

// One message of a connect sequence; every one has an empty payload.
struct QueuedCommand {
    uint8_t cmd;
    bool wait;
    bool operator==(const QueuedCommand& other) const { return cmd == other.cmd && wait == other.wait; }
};

// What a kind sends when it is entered, in order.
QVector<QueuedCommand> ConnectSequence(ConnectionKind kind);

// The connection text of the status row, e.g.
// "Kavrin mkII: connected [TCP IP: 10.0.0.5 - Application]". Translated in
// the "MainWindow" context, the prefixes are not.
QString ConnectionText(ConnectionKind kind, const QString& tcpHostname);

// Where an outgoing message goes: the first link up in the fixed order.
enum class Route {
    Tcp,
    UsbApplicationGen2,
    UsbApplicationGen1,
    UsbBootloaderGen2,
    DropSilently, // only the first-generation bootloader is up: it speaks its own protocol
    DropWithLog,  // nothing is up
};

Route DecideRoute(const LinkStates& links);
