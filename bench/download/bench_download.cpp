// Times the download of one logged mkII day into the real main window, from
// the history button to the block that ends the day, with the graph redrawn
// after every hour as the window does it. The day takes 28 exchanges: the
// day list, the day, the legend and 25 block requests (24 hours and the end
// block). Printed as a ratio to the protocol bound of each link:
//  - TCP: an exchange takes two 10 ms service ticks (the tick sends, a later
//    one cuts the reply);
//  - USB: the 1 ms service tick writes one report and waits for its
//    acknowledge, which a later tick reads by itself; the tick after that
//    reads every report of the reply at once and writes the next request,
//    which the window queued from the reply. An exchange takes one tick per
//    report of its request and one for the reply, however long the reply.
// The wait for the end block runs the event loop, which the log line of that
// block ends, so the links' ticks run as often as in the tool.
// With --callgrind the benchmark runs itself once under valgrind's callgrind
// and prints the instructions of one day's download on each link instead
// (counted from the history button to the end block): unlike the times they
// do not move with the load of the machine.
//   sh scripts/netns.sh build/plain/bench/download/kv_bench_download [rounds]
//   sh scripts/netns.sh build/plain/bench/download/kv_bench_download --callgrind

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KV_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define KV_COUNT_DUMP(link) CALLGRIND_DUMP_STATS_AT(link)
#else
#define KV_COUNT_TOGGLE()
#define KV_COUNT_DUMP(link)
#endif

#include "bench/BenchClock.h"
#include "bench/Callgrind.h"
#include "link/Commands.h"
#include "link/HidReport.h"
#include "link/cTcpClient.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

int endsSeen = 0;              // hour-block marker lines logged since the round began
QEventLoop* dayWait = nullptr; // the round's wait for the end block

void CountingLog(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith(QLatin1String("ProcessMsg-> CmdGraphSamples: header: 0x \"0\""))) {
        ++endsSeen;
        if (dayWait != nullptr)
            dayWait->quit();
    }
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

constexpr int DayExchanges = 28;

// One day from the history button to the end block; -1 if it did not come.
double DownloadMs(MainWindow& window, DeviceModel& model)
{
    model.ClearReceived();
    endsSeen = 0;
    QEventLoop wait;
    QTimer::singleShot(30000, &wait, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    KV_COUNT_TOGGLE();
    QMetaObject::invokeMethod(&window, "on_pushButtonHistory_clicked", Qt::DirectConnection);
    dayWait = &wait;
    if (endsSeen == 0)
        wait.exec();
    dayWait = nullptr;
    KV_COUNT_TOGGLE();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (endsSeen == 0)
        return -1;
    const int exchanges = model.ReceivedCount(CmdGetSampleDayList) + model.ReceivedCount(CmdGetSampleDay)
        + model.ReceivedCount(CmdGraphLegend) + model.ReceivedCount(CmdGraphSamples);
    return exchanges == DayExchanges ? ms : -1;
}

// The requests of a day: the day list and the legend carry nothing, the day
// its date, each block request nothing.
int UsbTicks()
{
    auto exchange = [](int requestBytes) { return HidReport::PacketCount(requestBytes) + 1; };
    return exchange(0) + exchange(4) + exchange(0) + 25 * exchange(0);
}

void Report(const char* link, const QVector<double>& ms, double boundMs)
{
    if (ms.isEmpty()) {
        std::printf("%s: no day downloaded\n", link);
        return;
    }
    QVector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("%s: %d exchanges, median %.1f ms (best %.1f) over %d rounds; protocol bound %.0f ms; ratio %.2f\n",
                link, DayExchanges, median, sorted.first(), int(ms.size()), boundMs, median / boundMs);
}

// The child that --callgrind starts counts only the downloads (callgrind
// starts with counting off) and dumps each link's count on its own.
constexpr const char* CallgrindChild = "--callgrind-child";

int CallgrindRun(const QString& self)
{
    QTemporaryDir dir;
    if (!Callgrind::Run(self, {QString::fromLatin1(CallgrindChild)}, dir.path(),
                        QProcessEnvironment::systemEnvironment(), {QStringLiteral("--collect-atstart=no")})) {
        std::fprintf(stderr, "the download did not end normally under valgrind\n");
        return 1;
    }
    const long long tcp = Callgrind::Total(dir.filePath(QStringLiteral("callgrind.out.1")));
    const long long usb = Callgrind::Total(dir.filePath(QStringLiteral("callgrind.out.2")));
    if (tcp <= 0 || usb <= 0)
        return 1;
    std::printf("One logged day downloaded and drawn, %d exchanges, instructions under callgrind\n", DayExchanges);
    std::printf("  TCP %10.1f M\n  USB %10.1f M\n", double(tcp) / 1e6, double(usb) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("KV_IN_NETNS") != "1") {
        std::fprintf(stderr,
                     "kv_bench_download builds the main window, which broadcasts: run it through "
                     "scripts/netns.sh\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--callgrind")
        return CallgrindRun(QCoreApplication::applicationFilePath());
    const bool counted = mode == CallgrindChild;
    const int rounds = counted ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qInstallMessageHandler(CountingLog);

    QVector<double> tcp;
    {
        NetWindow net;
        SimNetDevice& device = net.Add();
        net.Open();
        if (!net.Settled(device)) {
            std::fprintf(stderr, "the window did not connect to the simulator over TCP\n");
            return 1;
        }
        net.probe->TakeOverTicks();
        for (int r = 0; r < rounds; ++r) {
            const double ms = DownloadMs(*net.run->window, device.Model());
            if (ms >= 0)
                tcp << ms;
        }
        KV_COUNT_DUMP("TCP");
    }
    QVector<double> usb;
    {
        ConnectedWindow<Gen2ApplicationModel> connected;
        if (!connected.Ready()) {
            std::fprintf(stderr, "the window did not connect to the simulator over USB\n");
            return 1;
        }
        for (int r = 0; r < rounds; ++r) {
            const double ms = DownloadMs(*connected.run.window, connected.device->model);
            if (ms >= 0)
                usb << ms;
        }
        KV_COUNT_DUMP("USB");
    }
    Report("TCP", tcp, DayExchanges * 2.0 * cTcpClient::ServiceInterval);
    Report("USB", usb, UsbTicks() * 1.0);
    return tcp.size() == rounds && usb.size() == rounds ? 0 : 1;
}
