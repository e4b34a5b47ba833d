// Start-up of the tool beside a bare Qt widgets window of the same size
// holding a QCustomPlot, and beside the tool's main form alone in a plain
// window, side by side in one run, offscreen: the time from process start to
// the main window painted, and the peak resident memory of the whole run.
// Each program is started afresh for every round; the medians are printed
// with their ratios to the bare window. The form alone tells how much of the
// tool's start-up the form itself takes, before any of the tool's own code.
// With --callgrind each program runs once under valgrind's callgrind
// instead, and the instructions up to the first paint are printed with their
// ratios: unlike the times they do not move with the load of the machine.
//   sh scripts/netns.sh build/plain/bench/startup/kv_bench_startup [rounds]
//   sh scripts/netns.sh build/plain/bench/startup/kv_bench_startup --callgrind
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/BenchClock.h"
#include "bench/Callgrind.h"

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
    if (!Callgrind::Run(program, {}, dir.path(), Offscreen())) {
        std::fprintf(stderr, "%s did not end normally under valgrind\n", qPrintable(program));
        return -1;
    }
    return Callgrind::Total(dir.filePath(QStringLiteral("callgrind.out.1")));
}

// The programs in the order they are started and printed; the last one is
// the yardstick the ratios are taken against.
constexpr int Programs = 3;
constexpr int Bare = Programs - 1;
const char* const Names[Programs] = {"Kv_configurator", "main form alone", "bare window with QCustomPlot"};
const char* const RatioNames[Programs - 1] = {"ratio tool / bare", "ratio form / bare"};

int CallgrindRun(const QString (&programs)[Programs])
{
    long long counts[Programs];
    for (int p = 0; p < Programs; ++p) {
        counts[p] = InstructionsToFirstPaint(programs[p]);
        if (counts[p] <= 0)
            return 1;
    }
    std::printf("Start-up to the main window painted, offscreen, instructions under callgrind\n");
    for (int p = 0; p < Programs; ++p)
        std::printf("  %-28s %14.1f M\n", Names[p], double(counts[p]) / 1e6);
    for (int p = 0; p < Bare; ++p)
        std::printf("  %-28s %16.2f\n", RatioNames[p], double(counts[p]) / double(counts[Bare]));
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
    const QString programs[Programs] = {QStringLiteral(KV_BENCH_TOOL), QStringLiteral(KV_BENCH_FORM),
                                        QStringLiteral(KV_BENCH_BARE)};
    if (argc > 1 && QByteArray(argv[1]) == "--callgrind")
        return CallgrindRun(programs);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<double> ms[Programs];
    std::vector<double> peak[Programs];
    // One warm-up start each fills the page cache, so none pays for it alone.
    for (const QString& program : programs)
        StartOnce(program);
    for (int r = 0; r < rounds; ++r) {
        for (int p = 0; p < Programs; ++p) {
            const Sample s = StartOnce(programs[p]);
            if (s.ms < 0 || s.peakMiB < 0)
                return 1;
            ms[p].push_back(s.ms);
            peak[p].push_back(s.peakMiB);
        }
    }
    double medianMs[Programs];
    double medianPeak[Programs];
    for (int p = 0; p < Programs; ++p) {
        medianMs[p] = Median(ms[p]);
        medianPeak[p] = Median(peak[p]);
    }
    std::printf("Start-up to the main window painted, offscreen, median of %d starts each\n", rounds);
    std::printf("  %-28s %10s %14s\n", "", "time", "peak memory");
    for (int p = 0; p < Programs; ++p)
        std::printf("  %-28s %8.1f ms %10.1f MiB\n", Names[p], medianMs[p], medianPeak[p]);
    for (int p = 0; p < Bare; ++p)
        std::printf("  %-28s %10.2f %14.2f\n", RatioNames[p], medianMs[p] / medianMs[Bare],
                    medianPeak[p] / medianPeak[Bare]);
    return 0;
}
