// A long run of the real main window against a simulated mkII with the
// window's own timers: the live levels polled every 100 ms, the write-back
// tick every 500 ms, and a user edit (a threshold spin box, committed as on
// leaving it) every few seconds, which the next tick writes to the device.
// Resident memory, the heap in use and CPU time are sampled every second.
// Printed: the growth of resident memory (and of the heap, which pages do not
// round) per hour, as the least-squares slope over the run after a warm-up,
// and the mean CPU time per open link. The program's own log
// handler writes the log file, as in the tool.
//   sh scripts/netns.sh build/plain/bench/soak/kv_bench_soak [seconds] [tcp|usb]
// (600 s over TCP unless told otherwise).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/LogHandler.h"
#include "bench/BenchClock.h"
#include "link/Commands.h"
#include "link/cTcpClient.h"
#include "link/cUsbHidLink.h"
#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

constexpr int EditEverySeconds = 3;

struct Sample {
    double seconds;
    double residentKb;
    double heapKb; // what malloc has handed out and not got back
    double cpuSeconds;
    int openLinks;
};

double HeapKb()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

// Least-squares slope of a sampled size over time, KB per second.
double Slope(const std::vector<Sample>& samples, double Sample::*kb)
{
    const double n = double(samples.size());
    double st = 0, sr = 0, stt = 0, str = 0;
    for (const Sample& s : samples) {
        st += s.seconds;
        sr += s.*kb;
        stt += s.seconds * s.seconds;
        str += s.seconds * (s.*kb);
    }
    const double d = n * stt - st * st;
    return d > 0 ? (n * str - st * sr) / d : 0;
}

// The device side of one run: what it holds and has received, kept from
// growing by the run itself, so that what grows is the window's.
struct Device {
    virtual ~Device() = default;
    virtual DeviceModel& Model() = 0;
    virtual void ClearReceived() { Model().ClearReceived(); }
};

struct NetDevice : Device {
    explicit NetDevice(quint16 discoveryPort)
        : device(SimNetDevice::Firmware::Application, SimNetDevice::Numbered(1)),
          started(StartOnFreeAddress(device, discoveryPort))
    {
    }
    DeviceModel& Model() override { return device.Model(); }
    void ClearReceived() override
    {
        device.Model().ClearReceived();
        device.Tcp().ClearReceived();
    }
    SimNetDevice device;
    bool started;
};

struct UsbDevice : Device {
    DeviceModel& Model() override { return device.model; }
    void ClearReceived() override
    {
        device.model.ClearReceived();
        SimHidBus::Instance().ClearWritten(device.frontEnd.BusId());
    }
    SimUsbDevice<Gen2ApplicationModel> device;
};

int OpenLinks(MainWindowProbe& probe)
{
    return int(probe.TcpLink()->Connected()) + int(probe.UsbAppGen2()->Connected())
        + int(probe.UsbAppGen1()->Connected()) + int(probe.UsbBootGen2()->Connected());
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("KV_IN_NETNS") != "1") {
        std::fprintf(stderr,
                     "kv_bench_soak builds the main window, which broadcasts: run it through scripts/netns.sh\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const bool overUsb = argc > 2 && QByteArray(argv[2]) == "usb";
    const int warmUp = std::min(60, seconds / 5);

    QTemporaryDir logDir;
    if (!logDir.isValid() || !QDir::setCurrent(logDir.path()))
        return 1;
    logToFile = true;
    qInstallMessageHandler(logMessageHandler);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    std::unique_ptr<Device> device;
    if (overUsb) {
        device = std::make_unique<UsbDevice>();
    } else {
        auto net = std::make_unique<NetDevice>(run.discoveryPort);
        if (!net->started) {
            std::fprintf(stderr, "no address for the simulated device\n");
            return 1;
        }
        device = std::move(net);
    }
    if (!EventWait::For([&] { return Gen2RecordsTaken(probe, device->Model()); }, 30000)) {
        std::fprintf(stderr, "the window did not connect to the simulator\n");
        return 1;
    }

    auto* edited = run.Find<QSpinBox>("spinBoxYeRd_1");
    const int base = edited->value();
    const int other = base < edited->maximum() ? base + 1 : base - 1;
    int edits = 0;
    long setsReceived = 0;
    int linkLosses = 0;
    bool wasOpen = true;
    std::vector<Sample> samples;
    // Taken up front: the samples must not be what grows.
    samples.reserve(size_t(seconds) + 16);
    QElapsedTimer clock;
    clock.start();

    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int open = OpenLinks(probe);
        linkLosses += wasOpen && open == 0 ? 1 : 0;
        wasOpen = open > 0;
        samples.push_back({double(clock.elapsed()) / 1000.0, double(ProcessMemory::ResidentKb()), HeapKb(),
                           BenchClock::CpuSeconds(), open});
        setsReceived += device->Model().ReceivedCount(CmdSetParameters);
        device->ClearReceived();
        if (samples.size() % EditEverySeconds == 0) {
            // The user types a value and leaves the field.
            edited->setValue(edits % 2 == 0 ? other : base);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edited, &out);
            ++edits;
        }
        if (clock.elapsed() >= qint64(seconds) * 1000)
            app.quit();
    });
    sampler.start(1000);
    app.exec();
    sampler.stop();
    BenchClock::RunFor(1000);
    setsReceived += device->Model().ReceivedCount(CmdSetParameters);

    std::vector<Sample> steady;
    for (const Sample& s : samples)
        if (s.seconds >= warmUp)
            steady.push_back(s);
    if (steady.size() < 2) {
        std::fprintf(stderr, "too few samples\n");
        return 1;
    }
    const Sample& first = steady.front();
    const Sample& last = steady.back();
    double links = 0;
    for (const Sample& s : steady)
        links += s.openLinks;
    links /= double(steady.size());
    const double wall = last.seconds - first.seconds;
    const double cpu = last.cpuSeconds - first.cpuSeconds;
    const double mbPerHour = Slope(steady, &Sample::residentKb) * 3600.0 / 1024.0;
    const double heapMbPerHour = Slope(steady, &Sample::heapKb) * 3600.0 / 1024.0;

    std::printf("soak over %s: %d s (%d s warm-up), %d edits committed, %ld set-parameter commands received, "
                "link lost %d times\n",
                overUsb ? "USB" : "TCP", seconds, warmUp, edits, setsReceived, linkLosses);
    std::printf("resident memory: %.1f MB after the warm-up, %.1f MB at the end; growth %.2f MB per hour\n",
                first.residentKb / 1024.0, last.residentKb / 1024.0, mbPerHour);
    std::printf("heap in use: %.0f KB after the warm-up, %.0f KB at the end; growth %.2f MB per hour\n", first.heapKb,
                last.heapKb, heapMbPerHour);
    std::printf("CPU: %.2f%% of one core over %.0f s with %.2f links open on average; %.2f%% per open link\n",
                100.0 * cpu / wall, wall, links, links > 0 ? 100.0 * cpu / wall / links : 0.0);
    return linkLosses == 0 && setsReceived > 0 ? 0 : 1;
}
