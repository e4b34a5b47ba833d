#include <cstdio>

#include <QApplication>
#include <QRect>
#include <QScreen>

#include "app/CommandLine.h"
#include "app/LogHandler.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[])
{
    // Answered before anything is built: asking for the usage or the version
    // opens no window, no device and no socket, and writes no log.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (CommandLine::Read(arguments)) {
    case CommandLine::Request::Usage:
        std::fputs(CommandLine::UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Request::Version:
        std::fputs(CommandLine::VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Request::Run:
        break;
    }

    // The destination is chosen and the handler installed before the
    // application object exists, so Qt's own messages of the run take the
    // same way as the program's.
    ChooseLogDestination();
    qInstallMessageHandler(logMessageHandler);

    // The user's configuration folder is named after the program, whatever
    // its file is called; the desktop entry of the same name gives the
    // window its icon where the desktop asks the program for it.
    QCoreApplication::setApplicationName(QStringLiteral("Kv_configurator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kavrin-configurator"));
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
