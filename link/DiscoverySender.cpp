/*
 * Lists the IPv4 networks of the interfaces that are up, and decides whether a discovery reply's
 * sender lies in one of them. AttachedNetworks supplies the list that SenderAccepted checks
 * against.
 */
#include "link/DiscoverySender.h"

#include <QNetworkInterface>

namespace Discovery {

QList<QNetworkAddressEntry> AttachedNetworks()
{
    QList<QNetworkAddressEntry> networks;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                networks.append(entry);
        }
    }
    return networks;
}

bool SenderAccepted(const QHostAddress& sender, const QList<QNetworkAddressEntry>& networks)
{
    if (sender.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // A loopback sender passes even when no loopback entry is in the list.
    if (sender.isLoopback())
        return true;
    for (const QNetworkAddressEntry& network : networks) {
        if (network.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const int prefix = network.prefixLength();
        // prefixLength is -1 when it is unknown; such entries, and any above 32, match nothing.
        if (prefix < 0 || prefix > 32)
            continue;
        if (sender.isInSubnet(network.ip(), prefix))
            return true;
    }
    return false;
}

} // namespace Discovery
