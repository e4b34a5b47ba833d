#include "DiscoveryDatagram.h"

#include <QStringList>

namespace Discovery {

QByteArray DiscoveryRequest()
{
    return QByteArray::fromHex("ff010102");
}

bool DiscoveryReply::Matches(const QString& deviceName) const
{
    return name.contains(deviceName, Qt::CaseSensitive);
}

std::optional<DiscoveryReply> ParseDiscoveryReply(const QByteArray& datagram)
{
    if (datagram.size() != ReplySize)
        return std::nullopt;
    DiscoveryReply reply;
    QStringList pairs;
    for (int i = MacOffset; i < MacOffset + MacSize; ++i)
        pairs << QStringLiteral("%1").arg(uint(uint8_t(datagram.at(i))), 2, 16, QLatin1Char('0'));
    reply.mac = pairs.join(QLatin1Char('-'));
    const QByteArray field = datagram.mid(NameOffset, NameSize);
    const int end = field.indexOf('\0');
    reply.name = QString::fromLatin1(end < 0 ? field : field.left(end));
    return reply;
}

} // namespace Discovery
