#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message of the Qt log while it lives, so tests can assert on
// exact log lines (and on their number) instead of only ignoring them.
class LogCapture {
public:
    LogCapture() : previous(qInstallMessageHandler(&LogCapture::Handler)) { Current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;

    int Count(const QString& line) const { return lines.count(line); }
    int CountStartingWith(const QString& prefix) const
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void Clear() { lines.clear(); }

private:
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (Current() != nullptr)
            Current()->lines.append(text);
    }

    QtMessageHandler previous;
};
