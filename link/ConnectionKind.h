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

// The link that carries this kind is still up (for None: never).
bool KindLinkUp(ConnectionKind kind, const LinkStates& links);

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

// Where an outgoing message goes, and the one link whose replies are taken:
// the link of the connection kind, so that the device the window names is
// the device it talks to.
enum class Route {
    Tcp,
    UsbApplicationGen2,
    UsbApplicationGen1,
    UsbBootloaderGen2,
    DropSilently, // the first-generation bootloader: it speaks its own protocol
    DropWithLog,  // nothing is up
};

// How many routes lead to a link (the ones before DropSilently).
constexpr int LinkRoutes = int(Route::DropSilently);

Route RouteFor(ConnectionKind kind);
Route DecideRoute(const LinkStates& links);
