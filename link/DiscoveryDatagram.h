#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// The UDP datagrams that find second-generation devices on the local network.
// The tool broadcasts the 4-byte request; each device answers with one
// 36-byte reply whose sender address is the device's IP address.
namespace Discovery {

constexpr quint16 Port = 1500;
constexpr int ReplySize = 36;
constexpr int MacOffset = 9;
constexpr int MacSize = 6;
constexpr int NameOffset = 19;
constexpr int NameSize = ReplySize - NameOffset;

// FF 01 01 02
QByteArray DiscoveryRequest();

struct DiscoveryReply {
    QString mac;  // six bytes as lower-case hex pairs joined by "-"
    QString name; // Latin-1, up to the first zero byte or the end

    // The device is one we look for when its name holds deviceName,
    // letter case included.
    bool Matches(const QString& deviceName) const;
};

// A reply of any size but ReplySize is not one.
std::optional<DiscoveryReply> ParseDiscoveryReply(const QByteArray& datagram);

} // namespace Discovery
