#include "sim/net/SimDiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "link/DiscoveryDatagram.h"

SimDiscoveryResponder::SimDiscoveryResponder(QObject* parent)
    : QObject(parent), receiver(new QUdpSocket(this)), sender(new QUdpSocket(this)),
      reply(Reply(QByteArray::fromHex("001ec04a2107"), QStringLiteral("Kavrin_mkII")))
{
    connect(receiver, &QUdpSocket::readyRead, this, &SimDiscoveryResponder::ReadPending);
}

QByteArray SimDiscoveryResponder::Reply(const QByteArray& mac, const QString& name)
{
    QByteArray datagram(Discovery::ReplySize, '\0');
    for (int i = 0; i < Discovery::MacOffset; ++i)
        datagram[i] = char(0xA0 + i);
    datagram.replace(Discovery::MacOffset, Discovery::MacSize, mac.leftJustified(Discovery::MacSize, '\0', true));
    for (int i = Discovery::MacOffset + Discovery::MacSize; i < Discovery::NameOffset; ++i)
        datagram[i] = char(0xB0 + i);
    const QByteArray text = name.toLatin1().left(Discovery::NameSize);
    datagram.replace(Discovery::NameOffset, text.size(), text);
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
        if (request.data() != Discovery::DiscoveryRequest())
            continue;
        if (sender->writeDatagram(reply, request.senderAddress(), quint16(request.senderPort())) != reply.size())
            continue;
        ++answered;
        emit Answered(request.senderAddress(), quint16(request.senderPort()));
    }
}
