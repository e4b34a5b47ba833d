#pragma once

#include <ctime>

#include <QEventLoop>
#include <QTimer>

// What the benchmarks time with: the process's own CPU clock, the monotonic
// clock that start-up times are taken on across processes, and a run of the
// event loop for a fixed time so the links' timers do their work.
namespace BenchClock {

inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace BenchClock
