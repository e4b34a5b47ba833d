// Starts the log the way the tool does and writes one message of each type;
// with the argument "fatal" it ends with a fatal message and a line that must
// never be written. With "fill N" it then writes N numbered lines of about a
// kilobyte each, and with "descriptors" it prints how many of its open file
// descriptors lead to the log file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QtGlobal>

#include "app/LogHandler.h"

namespace {

int DescriptorsOnLog()
{
    const QString log = QFileInfo(logFileName).absoluteFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == log ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    ChooseLogDestination();
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qDebug("probe debug %d", 1);
    qInfo("probe info");
    qWarning("probe warning");
    qCritical("probe critical");
    if (args.contains("fatal")) {
        qFatal("probe fatal");
        qDebug("after fatal");
    }
    const int fill = args.indexOf("fill");
    if (fill >= 0 && fill + 1 < args.size()) {
        const QString padding(1000, QLatin1Char('x'));
        const int lines = args.at(fill + 1).toInt();
        for (int i = 1; i <= lines; ++i)
            qDebug("fill %d %s", i, qPrintable(padding));
    }
    if (args.contains("descriptors"))
        QTextStream(stdout) << "descriptors on the log: " << DescriptorsOnLog() << "\n";
    return 0;
}
