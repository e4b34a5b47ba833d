/*
 * Works out the connection kind from the link states. From that kind it derives the messages sent
 * on entering it, the status-row text and the route that outgoing messages take.
 * DecideConnectionKind picks one kind, ranking TCP above every USB link. ConnectSequence,
 * ConnectionText and RouteFor each switch on that kind, and DecideRoute chains the first step to
 * the last. KindLinkUp lets a caller check whether the link behind a kind it already holds is
 * still up.
 */
#include "link/ConnectionKind.h"

#include <QCoreApplication>

#include "link/Commands.h"

ConnectionKind DecideConnectionKind(const LinkStates& l)
{
    // An up TCP link outranks every USB state, so no USB kind is chosen while tcpConnected holds.
    if (l.tcpConnected && l.tcpApplication)
        return ConnectionKind::TcpApplication;
    if (l.tcpConnected && l.tcpBootloader)
        return ConnectionKind::TcpBootloader;
    if (l.tcpConnected)
        return ConnectionKind::TcpModeUnknown;
    // Among USB links, bootloaders come before applications, and within each the first generation
    // comes before the second.
    if (l.usbBootloaderGen1)
        return ConnectionKind::UsbBootloaderGen1;
    if (l.usbBootloaderGen2)
        return ConnectionKind::UsbBootloaderGen2;
    if (l.usbApplicationGen1)
        return ConnectionKind::UsbApplicationGen1;
    if (l.usbApplicationGen2)
        return ConnectionKind::UsbApplicationGen2;
    return ConnectionKind::None;
}

bool IsTcpKind(ConnectionKind kind)
{
    return kind == ConnectionKind::TcpApplication || kind == ConnectionKind::TcpBootloader
        || kind == ConnectionKind::TcpModeUnknown;
}

// Checks only the one flag that carries the kind, so a TCP kind stays up as long as tcpConnected
// holds, even if the application or bootloader flag has changed.
bool KindLinkUp(ConnectionKind kind, const LinkStates& l)
{
    switch (kind) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::TcpModeUnknown:
        return l.tcpConnected;
    case ConnectionKind::UsbBootloaderGen1:
        return l.usbBootloaderGen1;
    case ConnectionKind::UsbBootloaderGen2:
        return l.usbBootloaderGen2;
    case ConnectionKind::UsbApplicationGen1:
        return l.usbApplicationGen1;
    case ConnectionKind::UsbApplicationGen2:
        return l.usbApplicationGen2;
    case ConnectionKind::None:
        break;
    }
    return false;
}

QVector<QueuedCommand> ConnectSequence(ConnectionKind kind)
{
    // The second generation's firmware identity: both info blocks, both image
    // slots, the bootloader address and the serial flash.
    const QVector<QueuedCommand> gen2Firmware = {
        {cmdINFO_APP, true},  {cmdINFO_BOOT, true},    {cmdINFO_IMG1, true},
        {cmdINFO_IMG2, true}, {cmdFwGetBLDaddr, true}, {cmdINFO_SPI, true},
    };
    // In every application sequence that fetches them, these two records come first, ahead of the
    // firmware identity.
    const QVector<QueuedCommand> records = {{CmdGetParameters, true}, {CmdGetInformation, true}};

    switch (kind) {
    case ConnectionKind::TcpApplication:
        return records + gen2Firmware
            + QVector<QueuedCommand>{{CmdGetEthParameters, false}, {CmdGetMicSerialNumber, false}};
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::UsbBootloaderGen2:
        // The bootloader kinds fetch no records, only the firmware identity and the Ethernet
        // parameters.
        return gen2Firmware + QVector<QueuedCommand>{{CmdGetEthParameters, false}};
    case ConnectionKind::TcpModeUnknown:
        // The serial-number reply tells the application from the bootloader.
        return {{CmdGetSerialNumberKv, false}};
    case ConnectionKind::UsbApplicationGen1:
        return records + QVector<QueuedCommand>{{cmdINFO_APP, true},          {cmdINFO_BOOT, true},
                                                {CmdGetSerialNumberKv, true}, {CmdGetMicSerialNumber, false},
                                                {CmdEnableLiveMode, true},    {CmdGetMacAddress, true}};
    case ConnectionKind::UsbApplicationGen2:
        return records + gen2Firmware
            + QVector<QueuedCommand>{
                {CmdGetEthParameters, false}, {CmdGetSerialNumberKv, false}, {CmdGetMicSerialNumber, false}};
    // The first-generation bootloader gets no sequence; RouteFor also drops its messages.
    case ConnectionKind::UsbBootloaderGen1:
    case ConnectionKind::None:
        break;
    }
    // An empty sequence means nothing is sent on entry.
    return {};
}

namespace {

// Gives tr() the "MainWindow" context, where these texts are translated.
class MainWindowTexts {
    // Gives this class a static tr() without making it a QObject.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    static QString Connected(const char* prefix, const QString& link, const QString& mode)
    {
        // Example: Connected("Kavrin: ", "USB", "Application") gives "Kavrin: connected [USB -
        // Application]" before translation.
        return QString::fromLatin1(prefix) + tr("connected") + " [" + link + " - " + mode + "]";
    }

    static QString For(ConnectionKind kind, const QString& host)
    {
        switch (kind) {
        case ConnectionKind::TcpApplication:
            return Connected("Kavrin mkII: ", tr("TCP IP: ") + host, tr("Application"));
        case ConnectionKind::TcpBootloader:
            return Connected("Kavrin mkII: ", tr("TCP IP: ") + host, tr("Bootloader"));
        case ConnectionKind::TcpModeUnknown:
            // No hostname is shown for this kind.
            return Connected("Kavrin: ", tr("TCP"), tr("..."));
        case ConnectionKind::UsbBootloaderGen1:
            return Connected("Kavrin: ", tr("USB"), tr("Bootloader"));
        case ConnectionKind::UsbBootloaderGen2:
            return Connected("Kavrin mkII: ", tr("USB"), tr("Bootloader"));
        case ConnectionKind::UsbApplicationGen1:
            return Connected("Kavrin: ", tr("USB"), tr("Application"));
        case ConnectionKind::UsbApplicationGen2:
            return Connected("Kavrin mkII: ", tr("USB"), tr("Application"));
        case ConnectionKind::None:
            break;
        }
        // None and any other value fall through to the disconnected text.
        return QStringLiteral("Kavrin ") + tr("disconnected");
    }
};

} // namespace

QString ConnectionText(ConnectionKind kind, const QString& tcpHostname)
{
    return MainWindowTexts::For(kind, tcpHostname);
}

Route RouteFor(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::TcpApplication:
    case ConnectionKind::TcpBootloader:
    case ConnectionKind::TcpModeUnknown:
        return Route::Tcp;
    case ConnectionKind::UsbBootloaderGen1:
        return Route::DropSilently;
    case ConnectionKind::UsbBootloaderGen2:
        return Route::UsbBootloaderGen2;
    case ConnectionKind::UsbApplicationGen1:
        return Route::UsbApplicationGen1;
    case ConnectionKind::UsbApplicationGen2:
        return Route::UsbApplicationGen2;
    case ConnectionKind::None:
        break;
    }
    // None ends here and gets DropWithLog.
    return Route::DropWithLog;
}

Route DecideRoute(const LinkStates& links)
{
    return RouteFor(DecideConnectionKind(links));
}
