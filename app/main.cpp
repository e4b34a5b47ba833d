#include <QApplication>
#include <QRect>
#include <QScreen>

#include "app/LogHandler.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[])
{
    // The destination is chosen and the handler installed before the
    // application object exists, so Qt's own messages of the run take the
    // same way as the program's.
    ChooseLogDestination();
    qInstallMessageHandler(logMessageHandler);

    QApplication application(argc, argv);
    int exitCode = 0;
    {
        MainWindow window;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            window.resize(available.width(), available.height());
        }
        window.show();
        exitCode = application.exec();
        // The window goes before the application object.
    }
    return exitCode;
}
