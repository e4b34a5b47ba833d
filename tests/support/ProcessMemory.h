#pragma once

#include <QByteArray>
#include <QFile>

// The resident memory of this process as the kernel counts it, for tests and
// benchmarks that bound what a flood or a long run leaves behind.
namespace ProcessMemory {

// Under AddressSanitizer freed memory waits in a quarantine and every block
// carries red zones, so the resident size tells nothing of what the code
// keeps: bounds on it hold only in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Telling = false;
#else
constexpr bool Telling = true;
#endif

// A field of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when unreadable.
inline long StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline long ResidentKb()
{
    return StatusKb("VmRSS");
}

// The highest resident size since the start or the last ResetPeak().
inline long PeakKb()
{
    return StatusKb("VmHWM");
}

// Starts the peak anew from the present resident size; false where the
// kernel does not offer it.
inline bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace ProcessMemory
