/*
 * Builds the discovery request and parses a reply by fixed offsets. The MAC field becomes
 * dash-joined hex, and the name field becomes Latin-1 text cut at its first zero byte.
 */
#include "link/DiscoveryDatagram.h"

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
    // Any other length is refused before any offset is read.
    if (datagram.size() != ReplySize)
        return std::nullopt;
    DiscoveryReply reply;
    reply.mac = QString::fromLatin1(datagram.mid(MacOffset, MacSize).toHex('-'));
    const QByteArray field = datagram.mid(NameOffset, NameSize);
    const int end = field.indexOf('\0');
    reply.name = QString::fromLatin1(end < 0 ? field : field.left(end));
    return reply;
}

} // namespace Discovery
