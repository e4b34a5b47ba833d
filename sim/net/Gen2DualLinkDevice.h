#pragma once

#include <QHostAddress>
#include <QString>

#include "sim/Gen2UsbDevice.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "sim/net/SimNetDevice.h"
#include "sim/net/SimTcpServer.h"

// One mkII reached over USB and over the network at once: one board, and the
// firmware that runs (its application or its bootloader) answers on both
// links, each reply on the link its message came in on. It runs on power of
// its own: plugging its cable in (Plug) or starting its network restarts
// nothing, so an upload over one link goes on while the other comes and goes.
// Command 7 restarts it into its bootloader and command 5 into the
// application its flash holds, on both links at once: on USB the other
// firmware enumerates in place of the one before, on the network the
// connection drops and discovery goes on answering.
class Gen2DualLinkDevice : public Gen2UsbDevice {
    Q_OBJECT

public:
    Gen2DualLinkDevice(Firmware runs, const SimNetDevice::Identity& identity, QObject* parent = nullptr);

    // Serves TCP and discovery as the device at address (see SimNetDevice::Start).
    bool StartNetwork(const QHostAddress& address, quint16 tcpPort, quint16 udpPort);
    QString ErrorString() const { return error; }

    SimTcpServer& Tcp() { return tcp; }
    SimDiscoveryResponder& Responder() { return responder; }

private:
    SimTcpServer tcp;
    SimDiscoveryResponder responder;
    QString error;
};
