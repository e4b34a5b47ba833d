#include "sim/net/SimDiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

// The device's reply: 36 bytes, the MAC address at 9..14, the name from 19 to
// the end, zero-padded. The request it answers is FF 01 01 02.
constexpr int ReplyBytes = 36;
constexpr int MacAt = 9;
constexpr int MacBytes = 6;
constexpr int NameAt = 19;
constexpr int NameBytes = ReplyBytes - NameAt;

const QByteArray Request = QByteArray::fromHex("ff010102");

} // namespace

SimDiscoveryResponder::SimDiscoveryResponder(QObject* parent)
    : QObject(parent), receiver(new QUdpSocket(this)), sender(new QUdpSocket(this)),
      reply(Reply(QByteArray::fromHex("001ec04a2107"), QStringLiteral("Kavrin_mkII")))
{
    connect(receiver, &QUdpSocket::readyRead, this, &SimDiscoveryResponder::ReadPending);
}

QByteArray SimDiscoveryResponder::Reply(const QByteArray& mac, const QString& name)
{
    QByteArray datagram(ReplyBytes, '\0');
    for (int i = 0; i < MacAt; ++i)
        datagram[i] = char(0xA0 + i);
    datagram.replace(MacAt, MacBytes, mac.leftJustified(MacBytes, '\0', true));
    for (int i = MacAt + MacBytes; i < NameAt; ++i)
        datagram[i] = char(0xB0 + i);
    const QByteArray text = name.toLatin1().left(NameBytes);
    datagram.replace(NameAt, text.size(), text);
    return datagram;
}

bool SimDiscoveryResponder::Listen(const QHostAddress& address, quint16 port)
{
    receiver->close();
    sender->close();
    deviceAddress = address;
    const auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (!receiver->bind(QHostAddress::Broadcast, port, sharing)) {
        error = QStringLiteral("cannot receive on port %1: %2").arg(port).arg(receiver->errorString());
        return false;
    }
    // Port 0: a sender on the device's address and the discovery port would
    // itself be the best match for a reply to a tool on that same address.
    if (!sender->bind(address, 0)) {
        error = QStringLiteral("cannot send from %1: %2").arg(address.toString(), sender->errorString());
        receiver->close();
        return false;
    }
    error.clear();
    return true;
}

quint16 SimDiscoveryResponder::Port() const
{
    return receiver->localPort();
}

void SimDiscoveryResponder::ReadPending()
{
    while (receiver->hasPendingDatagrams()) {
        const QNetworkDatagram request = receiver->receiveDatagram();
        if (request.data() != Request)
            continue;
        if (sender->writeDatagram(reply, request.senderAddress(), quint16(request.senderPort())) != reply.size())
            continue;
        ++answered;
        emit Answered(request.senderAddress(), quint16(request.senderPort()));
    }
}
