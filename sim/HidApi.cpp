// hidapi's C interface over the simulated bus. Linked into test executables
// in place of libhidapi; the signatures are those of the installed hidapi.h.

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <QString>
#include <QtGlobal>

#include <hidapi.h>

#include "sim/SimHidBus.h"

// The handle holds the bus id from Open, the flag set by hid_set_nonblocking, and the text
// hid_error returns for this handle.
struct hid_device_ {
    int deviceId;
    bool nonBlocking;
    std::wstring lastError;
};

namespace {

// Error text for calls made without a handle (hid_init, hid_enumerate, hid_open) and for
// hid_error(nullptr); "Success" after a call that worked.
std::wstring globalError = L"Success";

std::wstring Wide(const QString& text)
{
    return text.toStdWString();
}

wchar_t* NewWide(const QString& text)
{
    const std::wstring w = Wide(text);
    // calloc lets hid_free_enumeration release it with free; the extra zeroed element ends the
    // string.
    auto* out = static_cast<wchar_t*>(std::calloc(w.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(out, w.c_str(), w.size());
    return out;
}

// A null handle selects the global error text.
void SetError(hid_device* dev, const QString& text)
{
    (dev != nullptr ? dev->lastError : globalError) = Wide(text);
}

void ClearError(hid_device* dev)
{
    (dev != nullptr ? dev->lastError : globalError) = L"Success";
}

} // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    SimHidBus::Instance().CountInit();
    ClearError(nullptr);
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    SimHidBus::Instance().CountExit();
    return 0;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    SimHidBus& bus = SimHidBus::Instance();
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    // Entries are appended through tail, which points at the next pointer to fill, so the list
    // keeps the bus's order.
    for (const int id : bus.Enumerate(vendor_id, product_id)) {
        const SimHidDeviceInfo* info = bus.Info(id);
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        entry->path = strdup(info->path.constData());
        entry->vendor_id = info->vendorId;
        entry->product_id = info->productId;
        // A device without a serial gets a null serial_number, which free in hid_free_enumeration
        // accepts.
        entry->serial_number = info->hasSerial ? NewWide(info->serial) : nullptr;
        entry->release_number = info->releaseNumber;
        entry->manufacturer_string = NewWide(info->manufacturer);
        entry->product_string = NewWide(info->product);
        // The usage page, usage and interface are the same for every simulated device.
        entry->usage_page = 0xFF00;
        entry->usage = 0x0001;
        entry->interface_number = 0;
        entry->bus_type = HID_API_BUS_USB;
        *tail = entry;
        tail = &entry->next;
    }
    // An empty match returns null and leaves an explanation in the global error.
    if (head == nullptr)
        SetError(nullptr, QStringLiteral("No HID devices with requested VID/PID found in the system."));
    else
        ClearError(nullptr);
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t* serial_number)
{
    QString error;
    const int id = SimHidBus::Instance().Open(vendor_id, product_id, serial_number, &error);
    // A negative id from Open means failure, with the reason in error.
    if (id < 0) {
        SetError(nullptr, error);
        return nullptr;
    }
    ClearError(nullptr);
    // A new handle starts in blocking mode.
    return new hid_device{id, false, L"Success"};
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock)
{
    dev->nonBlocking = nonblock != 0;
    ClearError(dev);
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    QString error;
    // The timeout is never waited on: Read gives what the bus holds for this device now, 0 when
    // nothing.
    const int n = SimHidBus::Instance().Read(dev->deviceId, data, length, &error);
    if (n < 0) {
        SetError(dev, error);
        return -1;
    }
    ClearError(dev);
    // Nothing can arrive while the one thread waits here, so an empty read
    // returns at once. A read that would wait for ever is a fault of the caller.
    if (n == 0 && milliseconds < 0) {
        qWarning("simulated HID bus: blocking read with no input report pending");
        SetError(dev, QStringLiteral("blocking read would never return"));
        return -1;
    }
    return n;
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    // A blocking handle passes -1, so an empty queue becomes an error in hid_read_timeout instead
    // of a hang.
    return hid_read_timeout(dev, data, length, dev->nonBlocking ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    QString error;
    const int n = SimHidBus::Instance().Write(dev->deviceId, data, length, &error);
    // The bus's count is returned unchanged; a negative one also stores the error on the handle.
    if (n < 0)
        SetError(dev, error);
    else
        ClearError(dev);
    return n;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
    // A null handle is accepted and does nothing.
    if (dev == nullptr)
        return;
    SimHidBus::Instance().Close(dev->deviceId);
    delete dev;
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
    // The pointer lasts until the next call that sets the error on the same handle, or on the
    // global text for null.
    return (dev != nullptr ? dev->lastError : globalError).c_str();
}

} // extern "C"
