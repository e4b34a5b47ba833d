#pragma once

#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include "link/DiscoveryDatagram.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "sim/net/SimTcpServer.h"

class DeviceModel;
class Gen2ApplicationModel;
class Gen2BootloaderModel;
struct Gen2Board;

// One simulated mkII on the network: a device model running the application
// or the bootloader, behind a TCP server and a discovery responder that both
// stand on the device's address, with an identity of its own (MAC, name,
// serial numbers) that its network record and its discovery reply agree on.
class SimNetDevice : public QObject {
    Q_OBJECT

public:
    enum class Firmware { Application, Bootloader };

    struct Identity {
        QByteArray mac;    // 6 bytes
        QString name;      // the discovery name; the network record keeps what fits
        QByteArray serial; // the application's 8-byte serial number
    };
    // The identity of device n (from 1) of a simulator run: MAC 02-4B-56-00-hi-lo
    // (locally administered), name "Kavrin_mkII-n", serial 24000000 + n.
    static Identity Numbered(int n);

    SimNetDevice(Firmware firmware, const Identity& identity, QObject* parent = nullptr);
    ~SimNetDevice() override;

    // Serves TCP and discovery as the device at address; its network record
    // then shows that address (a /24 with the gateway at .1) and the TCP port.
    bool Start(const QHostAddress& address, quint16 tcpPort = SimTcpServer::DevicePort,
               quint16 udpPort = Discovery::Port);
    QString ErrorString() const { return error; }

    Firmware Runs() const { return firmware; }
    const Identity& Id() const { return identity; }
    DeviceModel& Model() { return *model; }
    Gen2Board& Board() { return *board; }
    Gen2ApplicationModel* Application() { return application; }
    Gen2BootloaderModel* Bootloader() { return bootloader; }
    SimTcpServer& Tcp() { return *tcp; }
    SimDiscoveryResponder& Responder() { return responder; }
    // The bootloader this device ran before it restarted into the
    // application, with the flash it programmed; null before.
    Gen2BootloaderModel* FormerBootloader() { return formerBootloader.get(); }

private:
    // On the bootloader's restart: the application runs from the flash it
    // holds, on the same board, behind the same server.
    void StartApplication();

    Firmware firmware;
    Identity identity;
    std::unique_ptr<DeviceModel> model;
    std::unique_ptr<Gen2BootloaderModel> formerBootloader;
    Gen2Board* board = nullptr;
    Gen2ApplicationModel* application = nullptr;
    Gen2BootloaderModel* bootloader = nullptr;
    std::unique_ptr<SimTcpServer> tcp;
    SimDiscoveryResponder responder;
    QString error;
};
