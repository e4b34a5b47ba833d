/*
 * Builds a network-only simulated mkII and keeps one firmware model at a time behind its TCP
 * server. The constructor creates the application or the bootloader model, stamps the identity
 * into its board and wraps the model in the server. The model's queued restart signals swap
 * models. StartBootloader sets the running application aside and hands its board to a new
 * bootloader. StartApplication brings back that application, or makes one, and sets the bootloader
 * aside. Start comes after construction, so the network record shows the real address and port.
 */
#include "sim/net/SimNetDevice.h"

#include <QStringList>

#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/SimRecords.h"

// For n = 3 this gives a MAC ending 00-03, the name Kavrin_mkII-3 and the serial 24000003. Because
// of n % 1000000 the sum stays below 25000000, so it always has 8 digits and right(8) keeps it
// whole.
SimNetDevice::Identity SimNetDevice::Numbered(int n)
{
    Identity id;
    id.mac = QByteArray::fromHex("024b5600");
    id.mac.append(char((n >> 8) & 0xFF));
    id.mac.append(char(n & 0xFF));
    id.name = QStringLiteral("Kavrin_mkII-%1").arg(n);
    id.serial = QByteArray::number(24000000 + n % 1000000).right(8);
    return id;
}

QString SimNetDevice::UsbSerial(const Identity& id)
{
    return QStringLiteral("KM") + QString::fromLatin1(id.serial);
}

void SimNetDevice::StampIdentity(Gen2Board& board, const Identity& id)
{
    QStringList pairs;
    for (char byte : id.mac)
        pairs << QStringLiteral("%1").arg(uint(uint8_t(byte)), 2, 16, QLatin1Char('0')).toUpper();
    typeNetconfData& net = board.network;
    SimRecords::SetText(net.macAddress, sizeof net.macAddress, pairs.join(QLatin1Char('-')).toLatin1());
    // One byte is left for the terminator the firmware writes.
    SimRecords::SetText(net.deviceName, sizeof net.deviceName - 1, id.name.toLatin1());
    SimRecords::StampCrc(net);
}

void SimNetDevice::StampAddress(Gen2Board& board, const QHostAddress& address, quint16 tcpPort)
{
    typeNetconfData& net = board.network;
    net.dhcp = 0;
    net.port = tcpPort;
    const quint32 ip = address.toIPv4Address();
    const QByteArray gateway = QHostAddress((ip & 0xFFFFFF00u) | 1u).toString().toLatin1();
    SimRecords::SetText(net.ipAddress, sizeof net.ipAddress, address.toString().toLatin1());
    SimRecords::SetText(net.gateway, sizeof net.gateway, gateway);
    SimRecords::SetText(net.dns, sizeof net.dns, gateway);
    SimRecords::SetText(net.subnetMask, sizeof net.subnetMask, "255.255.255.0");
    // The CRC is stamped last, once every field it covers has its final value.
    SimRecords::StampCrc(net);
}

SimNetDevice::SimNetDevice(Firmware runs, const Identity& id, QObject* parent)
    : QObject(parent), firmware(runs), identity(id)
{
    const QString usbSerial = UsbSerial(id);
    if (runs == Firmware::Application) {
        auto app = std::make_unique<Gen2ApplicationModel>();
        app->deviceSerial = id.serial;
        app->usbSerial = usbSerial;
        Serve(*app);
        model = std::move(app);
    } else {
        auto boot = std::make_unique<Gen2BootloaderModel>();
        boot->usbSerial = usbSerial;
        Serve(*boot);
        model = std::move(boot);
    }
    // Serve has just set board, so the identity lands in whichever model was built.
    StampIdentity(*board, id);
    responder.SetReply(id.mac, id.name);
    tcp = std::make_unique<SimTcpServer>(*model);
}

SimNetDevice::~SimNetDevice() = default;

// Queued: the model is still answering the command that restarts it.
void SimNetDevice::Serve(Gen2ApplicationModel& app)
{
    application = &app;
    bootloader = nullptr;
    board = &app;
    firmware = Firmware::Application;
    connect(&app, &Gen2ApplicationModel::BootloaderRequested, this, &SimNetDevice::StartBootloader,
            Qt::QueuedConnection);
}

void SimNetDevice::Serve(Gen2BootloaderModel& boot)
{
    bootloader = &boot;
    application = nullptr;
    board = &boot;
    firmware = Firmware::Bootloader;
    connect(&boot, &Gen2BootloaderModel::Restarting, this, &SimNetDevice::StartApplication, Qt::QueuedConnection);
}

void SimNetDevice::StartApplication()
{
    // A restart signal that comes while the other firmware already runs does nothing;
    // StartBootloader checks the same way.
    if (bootloader == nullptr)
        return;
    // The application that was set aside when the bootloader started comes back with its own
    // records. A new one, carrying the identity's serial, is made only when the device started in
    // the bootloader.
    std::unique_ptr<Gen2ApplicationModel> app = std::move(formerApplication);
    if (!app) {
        app = std::make_unique<Gen2ApplicationModel>();
        app->deviceSerial = identity.serial;
    }
    // The application takes over the board the bootloader programmed before the server switches to
    // it and drops the connection.
    app->TakeOver(*bootloader);
    tcp->SetModel(*app);
    // The bootloader is kept rather than deleted, so FormerBootloader can show the flash it wrote.
    formerBootloader.reset(static_cast<Gen2BootloaderModel*>(model.release()));
    Serve(*app);
    model = std::move(app);
}

void SimNetDevice::StartBootloader()
{
    if (application == nullptr)
        return;
    auto boot = std::make_unique<Gen2BootloaderModel>();
    boot->TakeOver(*application);
    tcp->SetModel(*boot);
    // Set aside so that StartApplication can bring it back, with its records, after the update.
    formerApplication.reset(static_cast<Gen2ApplicationModel*>(model.release()));
    Serve(*boot);
    model = std::move(boot);
}

bool SimNetDevice::Start(const QHostAddress& address, quint16 tcpPort, quint16 udpPort)
{
    // TCP listens first because ServerPort, read below, gives the port actually bound, which is
    // the one the record must show when tcpPort is 0.
    if (!tcp->Listen(address, tcpPort)) {
        error = QStringLiteral("cannot serve TCP on %1 port %2: %3")
                    .arg(address.toString())
                    .arg(tcpPort)
                    .arg(tcp->ErrorString());
        return false;
    }
    if (!responder.Listen(address, udpPort)) {
        error = responder.ErrorString();
        return false;
    }
    StampAddress(*board, address, tcp->ServerPort());
    error.clear();
    return true;
}
