// Discovery replies as the device search takes them: 4 bytes of the sender's
// IPv4 address, a byte that picks the networks this machine sits on, then
// the datagram. A reply is parsed, matched against the searched name and its
// sender checked, as the search does with every datagram it reads.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QRegularExpression>

#include "link/DiscoveryDatagram.h"
#include "link/DiscoverySender.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const quint32 senderIp = quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
    const QList<QNetworkAddressEntry> networks = Networks(data[4]);
    const QByteArray datagram(reinterpret_cast<const char*>(data + 5), int(size - 5));

    const std::optional<Discovery::DiscoveryReply> reply = Discovery::ParseDiscoveryReply(datagram);
    KV_FUZZ_CHECK(reply.has_value() == (datagram.size() == Discovery::ReplySize));
    if (!reply)
        return 0;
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
    return 0;
}
