// Starts the log the way the tool does and writes one message of each type;
// with the argument "fatal" it ends with a fatal message and a line that must
// never be written.
#include <QCoreApplication>
#include <QtGlobal>

#include "app/LogHandler.h"

int main(int argc, char** argv)
{
    ChooseLogDestination();
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication app(argc, argv);
    qDebug("probe debug %d", 1);
    qInfo("probe info");
    qWarning("probe warning");
    qCritical("probe critical");
    if (app.arguments().contains("fatal")) {
        qFatal("probe fatal");
        qDebug("after fatal");
    }
    return 0;
}
