// Discovery replies. The first byte picks the mode:
//   even: one datagram as the search takes it apart: 4 bytes of the sender's
//         IPv4 address, a byte that picks the networks this machine sits on,
//         then the datagram. It is parsed, matched against the searched name
//         and its sender checked.
//   odd:  the window's device search itself (one dialog for the process, on
//         a free port of the namespace's loopback): a search starts, then the
//         datagrams that follow (each a length byte and its bytes) arrive on
//         its socket from loopback and the search reads them. The devices it
//         lists must be distinct, bounded and each one a reply it was sent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <QApplication>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QRegularExpression>
#include <QSet>
#include <QUdpSocket>

#include "link/DiscoveryDatagram.h"
#include "link/DiscoverySender.h"
#include "link/UdpBroadcast.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

QNetworkAddressEntry Network(const char* ip, int prefix)
{
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QString::fromLatin1(ip)));
    entry.setPrefixLength(prefix);
    return entry;
}

QList<QNetworkAddressEntry> Networks(uint8_t selector)
{
    switch (selector % 4) {
    case 0:
        return {};
    case 1:
        return {Network("10.77.0.1", 24)};
    case 2:
        return {Network("10.77.0.1", 24), Network("192.168.1.10", 16), Network("172.16.5.5", 32)};
    default:
        // An interface whose mask is not known.
        return {Network("10.77.0.1", -1)};
    }
}

bool Inside(quint32 sender, const QNetworkAddressEntry& network)
{
    const int prefix = network.prefixLength();
    if (prefix < 0 || prefix > 32)
        return false;
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (sender & mask) == (network.ip().toIPv4Address() & mask);
}

void Datagram(const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    const quint32 senderIp = quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
    const QList<QNetworkAddressEntry> networks = Networks(data[4]);
    const QByteArray datagram(reinterpret_cast<const char*>(data + 5), int(size - 5));

    const std::optional<Discovery::DiscoveryReply> reply = Discovery::ParseDiscoveryReply(datagram);
    KV_FUZZ_CHECK(reply.has_value() == (datagram.size() == Discovery::ReplySize));
    if (!reply)
        return;
    static const QRegularExpression macForm(QStringLiteral("^[0-9a-f]{2}(-[0-9a-f]{2}){5}$"));
    KV_FUZZ_CHECK(macForm.match(reply->mac).hasMatch());
    KV_FUZZ_CHECK(reply->name.size() <= Discovery::NameSize && !reply->name.contains(QChar(0)));
    KV_FUZZ_CHECK(reply->Matches(reply->name));
    KV_FUZZ_CHECK(reply->Matches(QStringLiteral("Kavrin_mkII")) == reply->name.contains(QStringLiteral("Kavrin_mkII")));

    const QHostAddress sender(senderIp);
    bool inside = sender.isLoopback();
    for (const QNetworkAddressEntry& network : networks)
        inside = inside || Inside(senderIp, network);
    KV_FUZZ_CHECK(Discovery::SenderAccepted(sender, networks) == inside);
    // The same address in IPv6 form is never taken.
    const QHostAddress mapped(QStringLiteral("::ffff:") + sender.toString());
    KV_FUZZ_CHECK(!Discovery::SenderAccepted(mapped, networks));
}

struct Search {
    Search()
    {
        FuzzQuietLog();
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress))
            qFatal("no free UDP port");
        port = probe.localPort();
        probe.close();
        dialog = std::make_unique<UdpBroadcast>(nullptr, port);
        dialog->setDeviceName(QStringLiteral("Kavrin_mkII"));
        socket = dialog->findChild<QUdpSocket*>();
        if (socket == nullptr || !sender.bind(QHostAddress(QHostAddress::LocalHost), 0))
            qFatal("no sockets for the search");
    }
    quint16 port = 0;
    std::unique_ptr<UdpBroadcast> dialog;
    QUdpSocket* socket = nullptr;
    QUdpSocket sender;
};

void DeviceSearch(const uint8_t* data, size_t size)
{
    Search& s = FuzzApp<Search, QApplication>::Get("fuzz_discovery");
    // The search before ends and a new one starts, as the window restarts it.
    s.dialog->TimeOut();
    s.dialog->SearchDevice();
    QSet<QString> sentMacs;
    size_t pos = 0;
    int sent = 0;
    while (pos < size) {
        const size_t n = data[pos++];
        const size_t have = size - pos < n ? size - pos : n;
        const QByteArray datagram(reinterpret_cast<const char*>(data + pos), int(have));
        pos += have;
        if (s.sender.writeDatagram(datagram, QHostAddress::LocalHost, s.port) != datagram.size())
            qFatal("a datagram was not sent");
        ++sent;
        // Read as they come, so that no burst outgrows the socket's buffer.
        if (sent % 16 == 0)
            s.dialog->readyRead();
        const std::optional<Discovery::DiscoveryReply> reply = Discovery::ParseDiscoveryReply(datagram);
        if (reply && reply->Matches(s.dialog->DeviceName()))
            sentMacs.insert(reply->mac);
    }
    // Loopback has them queued on the socket once they are sent; the search
    // reads a bounded number per notice, as often as the notice comes.
    for (int turns = 0; s.socket->hasPendingDatagrams(); ++turns) {
        KV_FUZZ_CHECK(turns <= sent / UdpBroadcast::DatagramsPerNotice + 2);
        s.dialog->readyRead();
    }
    const QVector<UdpBroadcast::FoundDevice>& devices = s.dialog->Devices();
    KV_FUZZ_CHECK(s.dialog->DevicesFound() == devices.size());
    KV_FUZZ_CHECK(devices.size() <= UdpBroadcast::MaxDevices);
    KV_FUZZ_CHECK(devices.size() == std::min(int(sentMacs.size()), UdpBroadcast::MaxDevices));
    QSet<QString> listed;
    for (const UdpBroadcast::FoundDevice& d : devices) {
        KV_FUZZ_CHECK(sentMacs.contains(d.mac) && !listed.contains(d.mac));
        KV_FUZZ_CHECK(d.address == QStringLiteral("127.0.0.1"));
        listed.insert(d.mac);
    }
}

} // namespace

extern "C" void KvFuzzTearDown()
{
    FuzzApp<Search, QApplication>::TearDown();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        DeviceSearch(data + 1, size - 1);
    else
        Datagram(data + 1, size - 1);
    return 0;
}
