#pragma once

#include <QByteArray>
#include <QSet>

// The listed devices whose failed open has been named in the log, so that a
// device without access rights is named once, not on every rescan. A device
// that opens, or leaves the list (unplugged), is forgotten: plugged back in
// and refused again, it is named again.
class UsbOpenFailures {
public:
    // A device as one search tells it from its twins: its path and serial number.
    static QByteArray Key(const char* path, const wchar_t* serial);

    // True the first time a device's open fails since it was last forgotten.
    bool FirstFailure(const QByteArray& device);
    void Opened(const QByteArray& device);
    // Forgets every device that is not among those listed now.
    void KeepOnly(const QSet<QByteArray>& listed);

private:
    QSet<QByteArray> named;
};
