/*
 * Makes a test function fail when Qt warned, while it ran, about a connection or parse it could
 * not make: init clears the shared list and installs Trap, Trap keeps matching warning and
 * critical messages and still forwards every message, and cleanup restores the old handler and
 * checks the list.
 */
#include "tests/support/WidgetTestCase.h"

#include <QtTest>

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList caught;

const char* const Watched[] = {
    "No matching signal",
    "Could not parse",
    "QObject::connect",
    "Unable to handle parameter",
};

void Trap(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        for (const char* text : Watched) {
            if (message.contains(QLatin1String(text)))
                caught << message;
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QStringList WidgetTestCase::CaughtWarnings()
{
    return caught;
}

void WidgetTestCase::init()
{
    caught.clear();
    previousHandler = qInstallMessageHandler(Trap);
}

void WidgetTestCase::cleanup()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    // Copied and cleared before the check, because a failing QVERIFY2 returns at once and would
    // leave the list filled for the next test.
    const QStringList seen = caught;
    caught.clear();
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
}
