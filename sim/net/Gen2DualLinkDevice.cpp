/*
 * Builds one board that answers over both USB and the network. The constructor gives the
 * application model, the bootloader model and both USB front ends one serial, and stamps the
 * identity into the application's board. A bootloader that runs from the start takes that board
 * over, and every restart points the TCP server at the model now running. StartNetwork must
 * follow: it opens TCP, then discovery, and only once both listen writes the address and the
 * server's actual port into both firmwares' network records.
 */
#include "sim/net/Gen2DualLinkDevice.h"

Gen2DualLinkDevice::Gen2DualLinkDevice(Firmware firmware, const SimNetDevice::Identity& identity, QObject* parent)
    : Gen2UsbDevice(firmware, Power::Own, parent), tcp(Model())
{
    Application().deviceSerial = identity.serial;
    Application().usbSerial = SimNetDevice::UsbSerial(identity);
    Bootloader().usbSerial = Application().usbSerial;
    ApplicationFrontEnd().Info().serial = Application().usbSerial;
    BootloaderFrontEnd().Info().serial = Bootloader().usbSerial;
    SimNetDevice::StampIdentity(Application(), identity);
    // The bootloader that runs from the start holds the board just stamped.
    if (Runs() == Firmware::Bootloader)
        Bootloader().TakeOver(Application());
    // Off, so that a TCP connection restarts nothing that the USB link may be using at the same
    // moment.
    tcp.SetPowersUpModel(false);
    responder.SetReply(identity.mac, identity.name);
    // The network serves whichever firmware runs now.
    connect(this, &Gen2UsbDevice::Restarted, this, [this] { tcp.SetModel(Model()); });
    Model().PoweredUp();
}

bool Gen2DualLinkDevice::StartNetwork(const QHostAddress& address, quint16 tcpPort, quint16 udpPort)
{
    if (!tcp.Listen(address, tcpPort)) {
        error = QStringLiteral("cannot serve TCP on %1 port %2: %3")
                    .arg(address.toString())
                    .arg(tcpPort)
                    .arg(tcp.ErrorString());
        return false;
    }
    if (!responder.Listen(address, udpPort)) {
        error = responder.ErrorString();
        return false;
    }
    // Both firmwares answer with the board's network record.
    SimNetDevice::StampAddress(Application(), address, tcp.ServerPort());
    SimNetDevice::StampAddress(Bootloader(), address, tcp.ServerPort());
    error.clear();
    return true;
}
