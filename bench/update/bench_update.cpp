// Times a whole second-generation update of 112 pages with the real updater
// and the real links against the simulated bootloader: the seconds per
// image, and the ratio of that time to the protocol bound, which is the
// messages per page times each link's tick bound. Over TCP one exchange takes
// two 10 ms service ticks (the tick sends before it cuts); over USB the link
// writes at most one report per 1 ms tick, and a page takes 73 reports
// (nine for packet 190, eight for each of 191 to 198).
//   scripts/netns.sh build/plain/bench/update/kv_bench_update [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench/BenchClock.h"
#include "bench/BenchTcp.h"
#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "link/HidReport.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "sim/net/SimTcpServer.h"
#include "tests/support/FirmwareFixture.h"

namespace {

constexpr int Pages = 112;
constexpr int MessagesPerPage = 9;

int Reports(int bytes)
{
    return (bytes + HidReport::MaxData - 1) / HidReport::MaxData;
}

// One update through send: the updater's messages go out there, the link's
// replies come back through the returned handler. Seconds until the program
// reply, or a negative value when it did not come.
double RunUpdate(cFwUpdater& updater, const QString& hex, const std::function<void(uint8_t, uint8_t*, int, bool)>& send,
                 std::function<void(uint, uint8_t*, uint)>& onReply)
{
    bool done = false;
    bool ok = false;
    onReply = [&](uint cmd, uint8_t* data, uint size) {
        const FwReplyAction action = cmd == cmdFwCheckSum ? updater.TakeChecksum(data, size)
            : cmd == cmdFwProgramStmFlash                 ? updater.TakeProgram(data, size)
                                                          : updater.TakePacketStatus(cmd, data, size);
        if (action.program) {
            uint8_t imageNo[4] = {1, 0, 0, 0};
            send(cmdFwProgramStmFlash, imageNo, 4, false);
        }
        if (cmd == cmdFwProgramStmFlash || (action.boxShown && !action.finishAfterBox)) {
            ok = cmd == cmdFwProgramStmFlash && size == 1 && data[0] == 0;
            done = true;
        }
    };
    const QMetaObject::Connection c = QObject::connect(&updater, &cFwUpdater::SendFwPacket, send);
    if (!updater.OpenFile(hex)) {
        QObject::disconnect(c);
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    updater.StartUpdate();
    while (!done && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    updater.FinishUpdate();
    QObject::disconnect(c);
    return ok ? seconds : -1;
}

void Print(const char* link, const double* seconds, int rounds, double bound)
{
    double best = seconds[0];
    double sum = 0;
    for (int i = 0; i < rounds; ++i) {
        best = std::min(best, seconds[i]);
        sum += seconds[i];
    }
    std::printf("%s: %d pages, %.2f s per image (best %.2f s of %d); protocol bound %.2f s; ratio %.2f\n", link, Pages,
                sum / rounds, best, rounds, bound, (sum / rounds) / bound);
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("KV_IN_NETNS") != "1") {
        std::fprintf(stderr, "kv_bench_update opens sockets: run it through scripts/netns.sh\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 2;
    qInstallMessageHandler(BenchTcp::QuietLog);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    const uint32_t bootloaderOffset = Pages * cFwUpdater::PageSize;
    const QString hex = dir.filePath(QStringLiteral("bench.hex"));
    if (!FirmwareFixture::SaveHex(hex, 0x08000000,
                                  FirmwareFixture::Image(int(bootloaderOffset - cFwUpdater::PageSize), 0x20010000,
                                                         0x08000405, 0x0102, FirmwareFixture::May14th2024))) {
        std::fprintf(stderr, "cannot write the image\n");
        return 1;
    }
    double seconds[20] = {};

    // Over loopback TCP.
    {
        Gen2BootloaderModel device;
        device.bootloaderAddress = bootloaderOffset;
        SimTcpServer server(device);
        cTcpClient client;
        if (!BenchTcp::Connect(server, client))
            return 1;
        cFwUpdater updater;
        updater.setBootloaderAddress(bootloaderOffset);
        std::function<void(uint, uint8_t*, uint)> onReply;
        QObject::connect(&client, &cTcpClient::MsgReceived, [&](uint cmd, uint8_t* data, uint size) {
            if (onReply)
                onReply(cmd, data, size);
        });
        const auto send = [&](uint8_t cmd, uint8_t* data, int size, bool wait) {
            client.TcpStoreMsgInTxBuff(cmd, data, size, wait);
        };
        for (int i = 0; i < rounds; ++i)
            if ((seconds[i] = RunUpdate(updater, hex, send, onReply)) < 0) {
                std::fprintf(stderr, "the TCP update failed: %s\n", qPrintable(device.UpdateErrors().join("; ")));
                return 1;
            }
        Print("TCP", seconds, rounds, Pages * MessagesPerPage * 2.0 * cTcpClient::ServiceInterval / 1000.0);
    }

    // Over the simulated HID bus.
    {
        SimHidBus::Instance().Reset();
        Gen2BootloaderModel device;
        device.bootloaderAddress = bootloaderOffset;
        HidFrontEnd front(device);
        front.Plug();
        cBootloaderMKII link;
        link.setPID(0x0E9B);
        link.setPollUsbEnabled(true);
        QElapsedTimer wait;
        wait.start();
        while (!link.Connected() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!link.Connected()) {
            std::fprintf(stderr, "the simulated bootloader did not open\n");
            return 1;
        }
        cFwUpdater updater;
        updater.setBootloaderAddress(bootloaderOffset);
        std::function<void(uint, uint8_t*, uint)> onReply;
        QObject::connect(&link, &cBootloaderMKII::MsgReceived, [&](uint cmd, uint8_t* data, uint size) {
            if (onReply)
                onReply(cmd, data, size);
        });
        const auto send = [&](uint8_t cmd, uint8_t* data, int size, bool wait) {
            link.UsbStoreMsgInTxBuff(cmd, data, size, wait);
        };
        for (int i = 0; i < rounds; ++i)
            if ((seconds[i] = RunUpdate(updater, hex, send, onReply)) < 0) {
                std::fprintf(stderr, "the USB update failed: %s\n", qPrintable(device.UpdateErrors().join("; ")));
                return 1;
            }
        const int reportsPerPage =
            Reports(cFwUpdater::HeaderBytes + cFwUpdater::FirstPacketBytes) + 8 * Reports(cFwUpdater::PacketBytes);
        Print("USB", seconds, rounds, Pages * reportsPerPage * 1.0 / 1000.0);
    }
    return 0;
}
