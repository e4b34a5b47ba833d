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
    // What a board holds of the identity: the USB serial-number string, and
    // the MAC and name in its network record; once the device serves at an
    // address, that address (a /24 with the gateway at .1) and the TCP port.
    static QString UsbSerial(const Identity& identity);
    static void StampIdentity(Gen2Board& board, const Identity& identity);
    static void StampAddress(Gen2Board& board, const QHostAddress& address, quint16 tcpPort);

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
    // On the application's command 7: the bootloader takes over the server.
    void StartBootloader();
    void Serve(Gen2ApplicationModel& app);
    void Serve(Gen2BootloaderModel& boot);

    Firmware firmware;
    Identity identity;
    std::unique_ptr<DeviceModel> model;
    std::unique_ptr<Gen2BootloaderModel> formerBootloader;
    // Kept while the bootloader runs, so its records survive the update.
    std::unique_ptr<Gen2ApplicationModel> formerApplication;
    Gen2Board* board = nullptr;
    Gen2ApplicationModel* application = nullptr;
    Gen2BootloaderModel* bootloader = nullptr;
    std::unique_ptr<SimTcpServer> tcp;
    SimDiscoveryResponder responder;
    QString error;
};
