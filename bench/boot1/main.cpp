// Writes a first-generation image that fills the whole application area (no
// chunk blank, so every chunk is erased into and written) through the
// bootloader client, on its real timers, into the simulated bootloader, and
// prints per round:
//  - the seconds from the start of the update to the application start;
//  - the ratio of that time to the protocol bound: the client reads one
//    reply per 100 ms service tick and sends the next command from it, so
//    the update takes the replies it needs (every command but the
//    application start is answered) times that tick, however many data
//    reports go with the commands;
//  - the replies, and the reports written with them.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "firmware/cBootloader.h"
#include "sim/Gen1BootloaderModel.h"
#include "sim/SimHidBus.h"
#include "tests/support/FirmwareFixture.h"

namespace {

void QuietLog(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtCriticalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    qInstallMessageHandler(QuietLog);

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString hex = dir.filePath("full.hex");
    const QByteArray code = FirmwareFixture::Image(int(cBootloader::ApplicationArea), 0x20020000, 0x08000405, 0x0105,
                                                   FirmwareFixture::May14th2024);
    if (!FirmwareFixture::SaveHex(hex, cBootloader::FlashStart, code)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(hex));
        return 1;
    }

    for (int round = 1; round <= rounds; ++round) {
        SimHidBus::Instance().Reset();
        Gen1BootloaderModel model;
        model.Plug();
        cBootloader engine;
        int boxes = 0;
        QObject::connect(&engine, &cBootloader::MessageRequested, [&boxes](const FwMessage&) { ++boxes; });
        if (!engine.OpenFile(hex)) {
            std::fprintf(stderr, "image refused: %s\n", qPrintable(engine.RefusalText()));
            return 1;
        }
        engine.setPollUsbEnabled(true);
        QEventLoop found;
        QObject::connect(&engine, &cBootloader::IsConnected, &found, &QEventLoop::quit);
        found.exec();

        const int tickMs = engine.ServiceInterval();
        QElapsedTimer clock;
        clock.start();
        QEventLoop done;
        QObject::connect(&model, &Gen1BootloaderModel::ApplicationStarted, &done, &QEventLoop::quit);
        QTimer::singleShot(600000, &done, &QEventLoop::quit);
        const int readsBefore = SimHidBus::Instance().ReadCalls(model.BusId());
        engine.StartUpdate();
        done.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;

        const bool written = model.Flash() == engine.Image().ReadSegment().data && boxes == 1;
        const int replies = model.Received().size() - 1;
        const double bound = replies * tickMs / 1000.0;
        std::printf("round %d: %s, %.2f s per image, %d replies read over %d ticks (bound %.2f s at one per %d ms "
                    "tick), ratio %.2f, %d reports written\n",
                    round, written ? "image written" : "IMAGE NOT WRITTEN", seconds, replies,
                    SimHidBus::Instance().ReadCalls(model.BusId()) - readsBefore, bound, tickMs, seconds / bound,
                    model.Received().size() + model.DataReports());
        if (!written)
            return 1;
    }
    return 0;
}
