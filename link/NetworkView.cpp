#include "link/NetworkView.h"

#include <cstring>

#include <QByteArray>
#include <QStringList>

namespace {

constexpr int AddressField = 16;

// The address fields commit four groups of digits as typed, so a group can
// read 256 or 999; such an address would never work on the device.
bool GroupsFitBytes(const QString& address)
{
    for (const QString& group : address.split(QLatin1Char('.'))) {
        bool number = false;
        const qulonglong value = group.toULongLong(&number);
        if (number && value > 255)
            return false;
    }
    return true;
}

} // namespace

QString NetworkFieldText(const char* field, int size)
{
    QByteArray text;
    for (int i = 0; i < size; ++i)
        if (field[i] != '\0')
            text.append(field[i]);
    return QString::fromLatin1(text);
}

NetworkView MakeNetworkView(const typeNetconfData& n, const QString& host)
{
    NetworkView v;
    v.dhcp = n.dhcp != 0;
    v.addressesEnabled = !v.dhcp;
    // The DNS server always follows the gateway, so its field is never edited.
    v.dnsEnabled = false;
    if (v.dhcp) {
        // The device's own addresses are not in the record while DHCP hands them out.
        v.ipAddress = host;
        v.gateway = QStringLiteral("0.0.0.0");
        v.subnetMask = QStringLiteral("255.255.255.255");
        v.dns = QStringLiteral("0.0.0.0");
    } else {
        v.ipAddress = NetworkFieldText(n.ipAddress, sizeof n.ipAddress);
        v.gateway = NetworkFieldText(n.gateway, sizeof n.gateway);
        v.subnetMask = NetworkFieldText(n.subnetMask, sizeof n.subnetMask);
        v.dns = v.gateway;
    }
    v.macAddress = NetworkFieldText(n.macAddress, sizeof n.macAddress);
    v.deviceName = NetworkFieldText(n.deviceName, sizeof n.deviceName);
    v.port = QString::number(n.port);
    return v;
}

namespace NetworkEdit {

bool Dhcp(typeNetconfData& n, bool checked)
{
    if (checked == (n.dhcp != 0))
        return false;
    n.dhcp = checked ? 1 : 0;
    return true;
}

Result Address(char (&field)[16], const QString& text)
{
    if (!GroupsFitBytes(text))
        return Result::Refused;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() >= AddressField)
        return Result::Refused;
    char stored[AddressField] = {};
    std::memcpy(stored, bytes.constData(), size_t(bytes.size()));
    if (std::memcmp(stored, field, sizeof stored) == 0)
        return Result::Unchanged;
    std::memcpy(field, stored, sizeof stored);
    return Result::Stored;
}

Result Gateway(typeNetconfData& n, const QString& text)
{
    const Result result = Address(n.gateway, text);
    if (result != Result::Refused && !text.isEmpty() && std::memcmp(n.dns, n.gateway, sizeof n.dns) != 0) {
        std::memcpy(n.dns, n.gateway, sizeof n.dns);
        return Result::Stored;
    }
    return result;
}

} // namespace NetworkEdit
