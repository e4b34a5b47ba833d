// Start-up of the tool beside a bare Qt widgets window of the same size
// holding a QCustomPlot, side by side in one run, offscreen: the time from
// process start to the main window painted, and the peak resident memory of
// the whole run. Each program is started afresh for every round; the medians
// are printed with their ratio. With --callgrind each program runs once under
// valgrind's callgrind instead, and the instructions up to the first paint
// are printed with their ratio: unlike the times they do not move with the
// load of the machine.
//   sh scripts/netns.sh build/plain/bench/startup/kv_bench_startup [rounds]
//   sh scripts/netns.sh build/plain/bench/startup/kv_bench_startup --callgrind
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/BenchClock.h"

namespace {

struct Sample {
    double ms = -1;
    double peakMiB = -1;
};

QProcessEnvironment Offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    env.remove(QStringLiteral("QTDIR"));
    return env;
}

// One start of a program in a directory of its own (the tool's log lands there).
Sample StartOnce(const QString& program)
{
    QTemporaryDir dir;
    QProcess process;
    process.setProcessEnvironment(Offscreen());
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = BenchClock::MonotonicNs();
    process.start(program, QStringList());
    Sample sample;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not end normally\n", qPrintable(program));
        return sample;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("shown_ns="))
            sample.ms = double(line.mid(9).toLongLong() - started) / 1e6;
        else if (line.startsWith("peak_kb="))
            sample.peakMiB = double(line.mid(8).toLongLong()) / 1024.0;
    }
    return sample;
}

// Instructions from process start to the end of the first paint (the probe
// dumps callgrind's counts there, into the first numbered file); -1 on
// failure.
long long InstructionsToFirstPaint(const QString& program)
{
    QTemporaryDir dir;
    QProcess process;
    process.setProcessEnvironment(Offscreen());
    process.setWorkingDirectory(dir.path());
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    process.start(QStringLiteral("valgrind"),
                  {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out, program});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not end normally under valgrind\n", qPrintable(program));
        return -1;
    }
    QFile dump(out + QStringLiteral(".1"));
    if (!dump.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : dump.readAll().split('\n'))
        if (line.startsWith("totals:"))
            return line.mid(7).trimmed().toLongLong();
    return -1;
}

int CallgrindRun(const QString (&programs)[2])
{
    long long counts[2] = {-1, -1};
    for (int p = 0; p < 2; ++p) {
        counts[p] = InstructionsToFirstPaint(programs[p]);
        if (counts[p] <= 0)
            return 1;
    }
    std::printf("Start-up to the main window painted, offscreen, instructions under callgrind\n");
    std::printf("  %-28s %14.1f M\n", "Kv_configurator", double(counts[0]) / 1e6);
    std::printf("  %-28s %14.1f M\n", "bare window with QCustomPlot", double(counts[1]) / 1e6);
    std::printf("  %-28s %16.2f\n", "ratio tool / bare", double(counts[0]) / double(counts[1]));
    return 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qgetenv("KV_IN_NETNS") != "1") {
        std::fprintf(stderr, "The tool broadcasts on the network: run this inside scripts/netns.sh.\n");
        return 2;
    }
    const QString programs[2] = {QStringLiteral(KV_BENCH_TOOL), QStringLiteral(KV_BENCH_BARE)};
    if (argc > 1 && QByteArray(argv[1]) == "--callgrind")
        return CallgrindRun(programs);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<double> ms[2];
    std::vector<double> peak[2];
    // One warm-up start each fills the page cache, so neither pays for it alone.
    for (const QString& program : programs)
        StartOnce(program);
    for (int r = 0; r < rounds; ++r) {
        for (int p = 0; p < 2; ++p) {
            const Sample s = StartOnce(programs[p]);
            if (s.ms < 0 || s.peakMiB < 0)
                return 1;
            ms[p].push_back(s.ms);
            peak[p].push_back(s.peakMiB);
        }
    }
    const double toolMs = Median(ms[0]);
    const double bareMs = Median(ms[1]);
    const double toolPeak = Median(peak[0]);
    const double barePeak = Median(peak[1]);
    std::printf("Start-up to the main window painted, offscreen, median of %d starts each\n", rounds);
    std::printf("  %-28s %10s %14s\n", "", "time", "peak memory");
    std::printf("  %-28s %8.1f ms %10.1f MiB\n", "Kv_configurator", toolMs, toolPeak);
    std::printf("  %-28s %8.1f ms %10.1f MiB\n", "bare window with QCustomPlot", bareMs, barePeak);
    std::printf("  %-28s %10.2f %14.2f\n", "ratio tool / bare", toolMs / bareMs, toolPeak / barePeak);
    return 0;
}
