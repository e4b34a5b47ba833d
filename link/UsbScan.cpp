#include "link/UsbScan.h"

#include <QtDebug>

#include <hidapi.h>

#include "link/LogText.h"

UsbScanResult UsbOpenLastListed(ushort vendorId, ushort productId)
{
    UsbScanResult result;
    hid_device_info* const deviceList = hid_enumerate(vendorId, productId);
    hid_device_info* last = nullptr;
    for (hid_device_info* info = deviceList; info != nullptr; info = info->next) {
        qDebug("Device Found - type: %04hx %04hx", info->vendor_id, info->product_id);
        qDebug(" Path          : %s,", qUtf8Printable(EscapeLogText(QByteArray(info->path))));
        qDebug(" Serial number : %s", qUtf8Printable(EscapeLogText(info->serial_number)));
        qDebug(" Manufacturer  : %s", qUtf8Printable(EscapeLogText(info->manufacturer_string)));
        qDebug(" Product       : %s", qUtf8Printable(EscapeLogText(info->product_string)));
        last = info;
    }
    if (last != nullptr && last->serial_number != nullptr && last->serial_number[0] != 0) {
        result.listed = true;
        result.device = hid_open(vendorId, productId, last->serial_number);
    }
    hid_free_enumeration(deviceList);
    return result;
}
