// Measures the USB link with its real timers against the simulated mkII
// application:
//  (a) reports per second while a long run of parameter records is written
//      (six reports each, the last waiting for the status reply), as a ratio
//      to the design bound of one report per 1 ms service tick;
//  (b) the CPU time the process spends per second while the device is open
//      and idle.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "bench/BenchClock.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"

namespace {

void QuietLog(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qInstallMessageHandler(QuietLog);

    Gen2ApplicationModel model;
    HidFrontEnd frontEnd(model);
    frontEnd.Plug();
    cApplication link;
    link.setPID(0x0003);
    bool connected = false;
    QObject::connect(&link, &cApplication::IsConnected, [&] { connected = true; });
    link.setPollUsbEnabled(true);
    for (int i = 0; i < 50 && !connected; ++i)
        BenchClock::RunFor(100);
    if (!connected) {
        std::fprintf(stderr, "the simulated device did not connect\n");
        return 1;
    }
    BenchClock::RunFor(50);

    // (a) a long transfer: keep a few records queued, one more per status reply.
    const auto* record = reinterpret_cast<const uint8_t*>(&model.parameters);
    const int recordSize = int(sizeof model.parameters);
    bool transferring = true;
    int statusReplies = 0;
    QObject::connect(&link, &cApplication::MsgReceived, [&](uint cmd, uint8_t*, uint) {
        if (cmd != CmdSetParameters)
            return;
        ++statusReplies;
        if (transferring)
            link.UsbStoreMsgInTxBuff(CmdSetParameters, record, recordSize, true);
    });
    SimHidBus& bus = SimHidBus::Instance();
    const int id = frontEnd.BusId();
    for (int i = 0; i < 8; ++i)
        link.UsbStoreMsgInTxBuff(CmdSetParameters, record, recordSize, true);
    const int writesBefore = bus.WriteCalls(id);
    const int sentBefore = frontEnd.ReportsSent() + frontEnd.AcknowledgesSent();
    QElapsedTimer wall;
    wall.start();
    BenchClock::RunFor(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    const int written = bus.WriteCalls(id) - writesBefore;
    const int received = frontEnd.ReportsSent() + frontEnd.AcknowledgesSent() - sentBefore;
    transferring = false;
    BenchClock::RunFor(300); // let the queued records drain before the idle measurement
    const double perSecond = written / elapsed;
    std::printf("transfer: %d parameter records (%d reports written, %d received) in %.2f s\n", statusReplies, written,
                received, elapsed);
    std::printf("transfer: %.0f reports written per second, %.3f of the bound of 1000 (one per 1 ms tick)\n", perSecond,
                perSecond / 1000.0);
    std::printf("transfer: %.0f reports exchanged per second in both directions\n", (written + received) / elapsed);

    // (b) connected and idle.
    const int readsBefore = bus.ReadCalls(id);
    const double cpuBefore = BenchClock::CpuSeconds();
    wall.restart();
    BenchClock::RunFor(seconds * 1000);
    const double idleWall = wall.elapsed() / 1000.0;
    const double cpu = BenchClock::CpuSeconds() - cpuBefore;
    std::printf("idle: %.1f ms CPU per second (%.2f %% of one core), %.0f service ticks per second\n",
                1000.0 * cpu / idleWall, 100.0 * cpu / idleWall, (bus.ReadCalls(id) - readsBefore) / idleWall);
    return link.Connected() ? 0 : 1;
}
