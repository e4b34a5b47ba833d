#pragma once

#include <QtGlobal>

class UsbOpenFailures;
struct hid_device_;

// The search every USB client of the device makes: list the HID devices of
// one vendor and product id in the log and open the last one listed by its
// serial number. A device without a serial number (or with an empty one)
// cannot be told from its twins and is left alone. A listed device that
// cannot be opened is named with hidapi's reason in one warning, once per
// device as failures remembers them.
struct UsbScanResult {
    hid_device_* device = nullptr; // opened, still in blocking mode; null when none was
    bool listed = false;           // a device with a serial number was listed
};

UsbScanResult UsbOpenLastListed(ushort vendorId, ushort productId, UsbOpenFailures& failures);
