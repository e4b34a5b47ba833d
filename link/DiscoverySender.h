#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>

// Which senders a discovery reply is taken from. A device answers from its
// own address, and the tool connects to that address by TCP next; a reply
// from beyond the networks this machine sits on directly cannot come from a
// Kavrin on the local network, so it is not taken.
namespace Discovery {

// The IPv4 networks of the interfaces that are up, with their netmasks.
QList<QNetworkAddressEntry> AttachedNetworks();

// True for an IPv4 loopback sender, or an IPv4 sender inside one of the
// IPv4 networks given. Any other sender, IPv6 included, is refused.
bool SenderAccepted(const QHostAddress& sender, const QList<QNetworkAddressEntry>& networks);

} // namespace Discovery
