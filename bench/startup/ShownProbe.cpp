// Linked into each program the start-up benchmark starts: notes when the main
// window has been painted for the first time, closes it, and at process exit
// reports the peak resident memory. Lines on standard output:
//   shown_ns=<CLOCK_MONOTONIC nanoseconds at the end of the first paint>
//   peak_kb=<VmHWM>
// Under callgrind the counts up to that paint are dumped there, so the
// instructions of the start-up stand apart from those of the shut-down.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KV_DUMP_AT_FIRST_PAINT() CALLGRIND_DUMP_STATS_AT("first paint")
#else
#define KV_DUMP_AT_FIRST_PAINT()
#endif

#include "bench/BenchClock.h"

namespace {

void ReportPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    long long peak = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    std::printf("peak_kb=%lld\n", peak);
    std::fflush(stdout);
}

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* window = qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window());
        if (window == nullptr)
            return false;
        seen = true;
        // The whole window is painted in this one pass; the zero timer runs
        // right after it.
        QTimer::singleShot(0, window, [window] {
            KV_DUMP_AT_FIRST_PAINT();
            std::printf("shown_ns=%lld\n", BenchClock::MonotonicNs());
            std::fflush(stdout);
            window->close();
        });
        return false;
    }

private:
    bool seen = false;
};

void Arm()
{
    std::atexit(ReportPeak);
    QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Arm)
