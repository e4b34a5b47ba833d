#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message of the Qt log while it lives, so tests can assert on
// exact log lines (and on their number) instead of only ignoring them. The
// lines still reach the handler that was installed before, so QtTest's own
// output keeps them.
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
    // Runs for every line as it is logged, for tests that look at the state
    // of things at the moment a line is written.
    std::function<void(const QString&)> onLine;

    QStringList Lines() const { return lines; }
    int Count(const QString& line) const { return lines.count(line); }
    bool Contains(const QString& line) const { return lines.contains(line); }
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
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* self = Current();
        if (self == nullptr)
            return;
        self->lines.append(text);
        if (self->onLine)
            self->onLine(text);
        if (self->previous)
            self->previous(type, context, text);
    }

    QtMessageHandler previous;
};
