#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keeps every log line written while it lives, so a test can assert on the
// exact texts; the lines still reach QtTest's own output.
class LogCapture {
public:
    LogCapture()
    {
        s_Lines.clear();
        s_Previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture() { qInstallMessageHandler(s_Previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Lines() const { return s_Lines; }
    int Count(const QString& line) const { return s_Lines.count(line); }
    bool Contains(const QString& line) const { return s_Lines.contains(line); }
    int CountStartingWith(const QString& prefix) const
    {
        int n = 0;
        for (const QString& l : s_Lines)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void Clear() { s_Lines.clear(); }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
    {
        s_Lines << msg;
        if (s_Previous)
            s_Previous(type, context, msg);
    }
    static inline QStringList s_Lines;
    static inline QtMessageHandler s_Previous = nullptr;
};
