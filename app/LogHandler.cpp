#include "app/LogHandler.h"

#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QTextStream>
#include <QTime>

QString logFileName = QStringLiteral("Kavrin.log");
bool logToFile = false;

namespace {

const char* TypeWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtInfoMsg:
        return "Info";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    }
    return "Critical";
}

} // namespace

void ChooseLogDestination()
{
    logToFile = qEnvironmentVariableIsEmpty("QTDIR");
}

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    const char* word = TypeWord(type);
    if (logToFile) {
        // A new file object per message keeps every line complete on disk,
        // even when the process aborts right after. A file that cannot be
        // opened loses this message only.
        QFile file(logFileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&file);
            out << QStringLiteral("%1 %2: %3").arg(time, QLatin1String(word), msg) << '\n';
        }
    } else {
        std::fprintf(stderr, "%s %s: %s\n", time.toLocal8Bit().constData(), word, msg.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (type == QtFatalMsg)
        std::abort();
}
