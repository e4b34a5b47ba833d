// The yardstick of the start-up benchmark: a bare Qt widgets main window
// holding a QCustomPlot, shown like the tool's window.
#include <QApplication>
#include <QMainWindow>

#include <qcustomplot.h>

#include "bench/startup/ShowLikeTool.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QCustomPlot(&window));
    window.setWindowTitle(QStringLiteral("bare"));
    return ShowLikeToolAndRun(application, window);
}
