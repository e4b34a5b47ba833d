// Measures the TCP link against the simulated device over loopback:
// messages exchanged per second, as a ratio to what the 10 ms service tick
// allows (it sends before it cuts, so one exchange takes two ticks: 50 a
// second), and the CPU time the process spends per second while connected
// and idle.
//   scripts/netns.sh build/plain/bench/tcp/kv_bench_tcp [seconds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "bench/BenchClock.h"
#include "bench/BenchTcp.h"
#include "link/Commands.h"
#include "link/cTcpClient.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/net/SimTcpServer.h"

int main(int argc, char** argv)
{
    if (qgetenv("KV_IN_NETNS") != "1") {
        std::fprintf(stderr, "kv_bench_tcp opens sockets: run it through scripts/netns.sh\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    qInstallMessageHandler(BenchTcp::QuietLog);
    Gen2ApplicationModel device;
    SimTcpServer server(device);
    cTcpClient client;
    if (!BenchTcp::Connect(server, client))
        return 1;

    // Like the dispatcher: each reply queues the next request.
    long exchanges = 0;
    bool busy = true;
    QObject::connect(&client, &cTcpClient::MsgReceived, [&](uint, uint8_t*, uint) {
        ++exchanges;
        if (busy)
            client.TcpStoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
    });
    client.TcpStoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true);
    QElapsedTimer clock;
    clock.start();
    BenchClock::RunFor(seconds * 1000);
    const double busySeconds = double(clock.elapsed()) / 1000.0;
    const double rate = double(exchanges) / busySeconds;
    busy = false;
    BenchClock::RunFor(100);

    const double bound = 1000.0 / (2.0 * cTcpClient::ServiceInterval);
    std::printf("exchanges: %ld in %.2f s = %.1f per second; design bound %.0f per second; ratio %.3f\n", exchanges,
                busySeconds, rate, bound, rate / bound);

    const double cpuStart = BenchClock::CpuSeconds();
    clock.restart();
    BenchClock::RunFor(seconds * 1000);
    const double idleSeconds = double(clock.elapsed()) / 1000.0;
    const double cpu = BenchClock::CpuSeconds() - cpuStart;
    std::printf("idle while connected: %.2f ms CPU per second (%.3f%% of one core) over %.2f s\n",
                1000.0 * cpu / idleSeconds, 100.0 * cpu / idleSeconds, idleSeconds);
    return client.Connected() ? 0 : 1;
}
