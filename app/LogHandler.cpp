#include "app/LogHandler.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <QFile>
#include <QStringList>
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

namespace {

// The log stays open for the whole run: opening the file for every line cost
// more than the line itself when a device floods the log. Past the size
// bound it is moved aside once and a new one begun, so a chatty peer cannot
// fill the disk.
class LogFile {
public:
    void Write(const QString& line, QtMsgType type)
    {
        // Qt's own threads may log too; the lines must not interleave.
        const std::lock_guard<std::mutex> hold(lock);
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
            lastWarnings.append(line);
            if (lastWarnings.size() > FatalContextLines)
                lastWarnings.removeFirst();
        }
        if (!file.isOpen() && !Open())
            return; // this line is lost; the next one tries again
        file.write(line.toLocal8Bit());
        file.flush();
        if (file.size() > LogFileLimit)
            Rotate();
    }

    // A program that ends on a fatal message, started from a terminal, says
    // why there too, and not only in a file the user may not look at (or
    // that could not be written): the fatal line, after the last warnings
    // that usually name the cause (the fatal message of a missing display
    // only says that no platform plugin could be started).
    void TellTerminal()
    {
        const std::lock_guard<std::mutex> hold(lock);
        for (const QString& line : qAsConst(lastWarnings))
            std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }

private:
    bool Open()
    {
        file.setFileName(logFileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    void Rotate()
    {
        file.close();
        const QString older = logFileName + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(logFileName, older);
        Open();
    }

    static constexpr int FatalContextLines = 8;

    std::mutex lock;
    QFile file;
    QStringList lastWarnings; // the last few warning, critical and fatal lines, with their ends
};

LogFile& TheLogFile()
{
    // Never destroyed: messages may still come while static objects go at exit.
    static LogFile* const log = new LogFile;
    return *log;
}

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    const char* word = TypeWord(type);
    if (logToFile) {
        // Flushed line by line, so the log is whole up to the last line even
        // when the process aborts right after it.
        TheLogFile().Write(QStringLiteral("%1 %2: %3\n").arg(time, QLatin1String(word), msg), type);
        if (type == QtFatalMsg)
            TheLogFile().TellTerminal();
    } else {
        std::fprintf(stderr, "%s %s: %s\n", time.toLocal8Bit().constData(), word, msg.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (type == QtFatalMsg)
        std::abort();
}
