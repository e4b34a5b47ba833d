/*
 * Writes lines stamped with the time to a file it appends to, or to standard error. It flushes
 * after each line, so the log is up to date at any moment.
 */
#include "sim/tool/SimLog.h"

#include <QTime>

bool SimLog::Open(const QString& path, QString& error)
{
    // Unbuffered, so each line appears at once; a failure on this path leaves error untouched.
    if (path.isEmpty())
        return file.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        error = QStringLiteral("cannot write the log %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void SimLog::Line(const QString& text)
{
    file.write((QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz ")) + text + QLatin1Char('\n')).toUtf8());
    file.flush();
}

QString SimLog::Message(int cmd, const QByteArray& payload)
{
    QString line = QStringLiteral("cmd %1, %2 bytes").arg(cmd).arg(payload.size());
    if (!payload.isEmpty())
        line += QStringLiteral(": ") + QString::fromLatin1(payload.toHex(' '));
    return line;
}
