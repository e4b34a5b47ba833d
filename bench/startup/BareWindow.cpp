// The yardstick of the start-up benchmark: a bare Qt widgets main window
// holding a QCustomPlot, shown like the tool's window.
#include <QApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>

#include <qcustomplot.h>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    int exitCode = 0;
    {
        QMainWindow window;
        window.setCentralWidget(new QCustomPlot(&window));
        window.setWindowTitle(QStringLiteral("bare"));
        window.showMaximized();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            window.resize(available.width(), available.height());
        }
        window.show();
        exitCode = application.exec();
    }
    return exitCode;
}
