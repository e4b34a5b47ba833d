#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every warning, critical and fatal message while it lives and
// still passes each one on to the handler that was installed before (the
// test framework's), so nothing disappears from the test log. The offscreen
// platform's notes about window-manager features it lacks are not collected:
// they come from the test platform, not from the code under test.
class WarningCapture {
public:
    WarningCapture()
    {
        active() = this;
        previous() = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(previous());
        active() = nullptr;
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    QStringList messages;

    QStringList matching(const QString& part) const { return messages.filter(part); }

private:
    static WarningCapture*& active()
    {
        static WarningCapture* current = nullptr;
        return current;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (active() && type != QtDebugMsg && type != QtInfoMsg
            && !message.startsWith(QLatin1String("This plugin does not support")))
            active()->messages << message;
        if (previous())
            previous()(type, context, message);
    }
};
