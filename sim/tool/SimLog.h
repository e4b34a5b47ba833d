#pragma once

#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QString>

// kavrin-sim's log: one line per event, "hh:mm:ss.zzz text", to a file
// (appended) or to standard error.
class SimLog {
public:
    // Empty path: standard error.
    bool Open(const QString& path, QString& error);
    void Line(const QString& text);

    // A message as it goes into a line: the command and every payload byte in hex.
    static QString Message(int cmd, const QByteArray& payload);

private:
    QFile file;
};
