/*
 * Remembers the keys of devices whose failed open was logged. A key is added on the first failure
 * and dropped on an open or once the device is no longer listed.
 */
#include "link/UsbOpenFailures.h"

#include <QString>

QByteArray UsbOpenFailures::Key(const char* path, const wchar_t* serial)
{
    QByteArray key(path != nullptr ? path : "");
    // The zero byte ends the path, so path and serial stay apart within the key.
    key.append('\0');
    if (serial != nullptr)
        key.append(QString::fromWCharArray(serial).toUtf8());
    return key;
}

bool UsbOpenFailures::FirstFailure(const QByteArray& device)
{
    if (named.contains(device))
        return false;
    named.insert(device);
    return true;
}

void UsbOpenFailures::Opened(const QByteArray& device)
{
    named.remove(device);
}

void UsbOpenFailures::KeepOnly(const QSet<QByteArray>& listed)
{
    named.intersect(listed);
}
