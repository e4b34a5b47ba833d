// Loaded into the installed program as a Qt input plugin (environment
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=kvcloseprobe): once the main
// window is shown and the event loop runs, it closes the window as a user
// does, so the program ends the normal way and writes what it writes at exit.
// The program itself is the one cmake --install wrote, unchanged.
#include <cstdio>

#include <QGenericPlugin>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

class CloseProbe : public QObject {
public:
    CloseProbe()
    {
        connect(&poll, &QTimer::timeout, this, &CloseProbe::CloseWhenShown);
        // Made while the application object is being built: the timer
        // starts once events are handled.
        QMetaObject::invokeMethod(
            this, [this] { poll.start(50); }, Qt::QueuedConnection);
    }

private:
    void CloseWhenShown()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || !window->title().startsWith(QLatin1String("Kavrin configurator")))
                continue;
            poll.stop();
            std::printf("close probe: closing \"%s\"\n", qPrintable(window->title()));
            std::fflush(stdout);
            window->close();
            return;
        }
    }

    QTimer poll;
};

} // namespace

class CloseProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "close_probe.json")

public:
    QObject* create(const QString&, const QString&) override { return new CloseProbe; }
};

#include "close_probe.moc"
