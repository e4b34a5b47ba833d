// Linked with the program's own main() and the simulated HID bus: the whole
// program starts as an installer starts it, with a second-generation device
// on the bus. Once the window is up and the device open, the probe prints
// what the window shows and closes it the way a user does; at process exit it
// prints how the HID library was released. Nothing here changes the
// program's start or end.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QtGlobal>

#include "sim/SimHidBus.h"

namespace {

constexpr int GiveUpMs = 20000;

QElapsedTimer sinceArmed;

void ReportHidRelease()
{
    const SimHidBus& bus = SimHidBus::Instance();
    std::printf("hid_exit calls: %d, handles open then: %d\n", bus.ExitCalls(), bus.HandlesOpenAtLastExit());
    std::fflush(stdout);
}

QMainWindow* TheWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    }
    return nullptr;
}

void ReportAndClose(bool deviceOpen)
{
    QMainWindow* window = TheWindow();
    if (window == nullptr) {
        std::printf("no main window\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
        return;
    }
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("title: %s\n", qPrintable(window->windowTitle()));
    std::printf("visible: %d\n", window->isVisible() ? 1 : 0);
    // Maximised, the frame fills the screen area without task bars.
    std::printf("fills the screen: %d\n", window->frameGeometry() == available ? 1 : 0);
    std::printf("device open: %d\n", deviceOpen ? 1 : 0);
    std::fflush(stdout);
    window->close();
}

void ArmProbe()
{
    // Runs while the application object is being built: the log handler
    // must already be in place, so this line goes where the run's log goes.
    qDebug("start probe: application object built");

    SimHidBus& bus = SimHidBus::Instance();
    std::atexit(ReportHidRelease); // after the bus exists, so it runs before the bus goes
    SimHidDeviceInfo info;
    info.vendorId = 0x0483;
    info.productId = 0x0003;
    info.path = "/dev/hidraw-probe";
    info.serial = QStringLiteral("KV-PROBE");
    info.manufacturer = QStringLiteral("Kavrin");
    info.product = QStringLiteral("Kavrin mkII");
    bus.Attach(info);

    auto* poll = new QTimer(QCoreApplication::instance());
    sinceArmed.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        const bool open = SimHidBus::Instance().OpenHandles() > 0;
        if (!open && sinceArmed.elapsed() < GiveUpMs)
            return;
        poll->stop();
        ReportAndClose(open);
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ArmProbe)
