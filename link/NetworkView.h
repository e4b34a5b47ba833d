#pragma once

#include <QString>

#include "link/Records.h"

// What the system page's network controls show for a second-generation
// network record, and how the user's edits go into the working record.
struct NetworkView {
    bool dhcp = false;
    bool addressesEnabled = true; // address, gateway and mask
    bool dnsEnabled = true;
    QString ipAddress;
    QString gateway;
    QString subnetMask;
    QString dns;
    QString macAddress;
    QString deviceName;
    QString port;
};

// host: the host of the last TCP connection, shown as the address while DHCP
// hands the device its addresses.
NetworkView MakeNetworkView(const typeNetconfData& n, const QString& host);

// A text field of the record: every byte but the NUL padding.
QString NetworkFieldText(const char* field, int size);

namespace NetworkEdit {

enum class Result { Stored, Unchanged, Refused };

bool Dhcp(typeNetconfData& n, bool checked);
// An address text into one 16-byte field: refused when it does not fit with
// its closing NUL or a group is above 255. The gateway is also the DNS server.
Result Address(char (&field)[16], const QString& text);
Result Gateway(typeNetconfData& n, const QString& text);

} // namespace NetworkEdit
