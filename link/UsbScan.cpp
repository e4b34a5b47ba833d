/*
 * Lists the HID devices of one vendor and product id in the log and opens the last one listed by
 * its serial number. Every listed key is collected first, so KeepOnly forgets departed devices
 * before the open is judged. UsbOpenFailures lets a refused open be warned about once per device.
 */
#include "link/UsbScan.h"

#include <QSet>
#include <QtDebug>

#include <hidapi.h>

#include "link/LogText.h"
#include "link/UsbOpenFailures.h"

UsbScanResult UsbOpenLastListed(ushort vendorId, ushort productId, UsbOpenFailures& failures)
{
    UsbScanResult result;
    hid_device_info* const deviceList = hid_enumerate(vendorId, productId);
    hid_device_info* last = nullptr;
    QSet<QByteArray> listed;
    for (hid_device_info* info = deviceList; info != nullptr; info = info->next) {
        listed.insert(UsbOpenFailures::Key(info->path, info->serial_number));
        qDebug("Device Found - type: %04hx %04hx", info->vendor_id, info->product_id);
        qDebug(" Path          : %s,", qUtf8Printable(EscapeLogText(QByteArray(info->path))));
        qDebug(" Serial number : %s", qUtf8Printable(EscapeLogText(info->serial_number)));
        qDebug(" Manufacturer  : %s", qUtf8Printable(EscapeLogText(info->manufacturer_string)));
        qDebug(" Product       : %s", qUtf8Printable(EscapeLogText(info->product_string)));
        last = info;
    }
    failures.KeepOnly(listed);
    // With no serial or an empty one, result.listed stays false and no device is opened.
    if (last != nullptr && last->serial_number != nullptr && last->serial_number[0] != 0) {
        result.listed = true;
        result.device = hid_open(vendorId, productId, last->serial_number);
        const QByteArray key = UsbOpenFailures::Key(last->path, last->serial_number);
        // A successful open forgets the device, so a later refusal is warned about again.
        if (result.device != nullptr)
            failures.Opened(key);
        else if (failures.FirstFailure(key))
            // hidapi keeps the reason of a failed open for hid_error(NULL).
            qWarning("UsbOpenLastListed -> cannot open %04hx:%04hx %s: %s", vendorId, productId,
                     qUtf8Printable(EscapeLogText(QByteArray(last->path))),
                     qUtf8Printable(EscapeLogText(hid_error(nullptr))));
    }
    // The list is freed only here because last's path and serial point into it and are used above.
    hid_free_enumeration(deviceList);
    return result;
}
