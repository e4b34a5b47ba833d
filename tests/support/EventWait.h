#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>

#ifdef QT_WIDGETS_LIB
#include <QWidget>
#include <QWindow>
#endif

// Waits that keep the event loop turning. QTest::qWait, qWaitFor and the
// QTRY_ macros sleep 10 ms between two turns of the loop, so every timer
// shorter than that (the USB links' 1 ms service tick, the TCP link's 10 ms
// tick) runs far slower in a test than in the tool, and a test of a long
// exchange spends most of its time asleep. These block only inside the event
// loop: they wake for the next event or at the deadline, whichever is first,
// and look at the condition after every turn.
namespace EventWait {

// Turns the event loop until predicate() holds or timeoutMs have passed;
// whether it holds. A condition that already holds returns at once, without
// a turn that could change it again. Objects deleted later are deleted after
// every turn, as by QTest::qWait.
template <typename Predicate> Q_REQUIRED_RESULT bool For(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    // The loop sleeps until an event comes; this one comes at the deadline
    // when nothing else does.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(timeoutMs > 0 ? timeoutMs : 0);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate())
            return true;
    } while (!expired);
    return predicate();
}

// Lets ms pass with the event loop turning, for a stretch in which something
// must not happen or in which timers are meant to run.
inline void Pass(int ms)
{
    (void)For([] { return false; }, ms);
}

#ifdef QT_WIDGETS_LIB
// The window that holds widget is shown on the screen (exposed) or has the
// input focus (active), as QTest::qWaitForWindowExposed and
// qWaitForWindowActive tell it.
inline bool ForWindowState(QWidget* widget, bool (QWindow::*state)() const, int timeoutMs)
{
    return For(
        [widget, state] {
            const QWindow* window = widget->window()->windowHandle();
            return window != nullptr && (window->*state)();
        },
        timeoutMs);
}

inline bool ForWindowExposed(QWidget* widget, int timeoutMs = 5000)
{
    return ForWindowState(widget, &QWindow::isExposed, timeoutMs);
}

inline bool ForWindowActive(QWidget* widget, int timeoutMs = 5000)
{
    return ForWindowState(widget, &QWindow::isActive, timeoutMs);
}
#endif

// What a KV_TRY_ check reports when its condition came true only after its
// timeout: the same words as QTestLib's own QTRY_ checks.
inline QString TooShortText(const char* check, int timeoutMs, qint64 sufficientMs)
{
    return QString::fromUtf8("QTestLib: This test case check (\"%1\") failed because the requested timeout (%2 ms) "
                             "was too short, %3 ms would have been sufficient this time.")
        .arg(QString::fromUtf8(check))
        .arg(timeoutMs)
        .arg(sufficientMs);
}

} // namespace EventWait

// Like QTRY_VERIFY_WITH_TIMEOUT and its kin, with the same timeouts (5000 ms
// unless given) and the same failure messages, on a loop that keeps turning.
// A condition that fails at its timeout is given twice the time again, so
// that the failure says whether a longer timeout would have done.
#define KV_TRY_IMPL(expr, timeout)                                                                                     \
    const int kvTryTimeout = (timeout);                                                                                \
    if (!EventWait::For([&] { return bool(expr); }, kvTryTimeout)) {                                                   \
        QElapsedTimer kvTryLonger;                                                                                     \
        kvTryLonger.start();                                                                                           \
        if (EventWait::For([&] { return bool(expr); }, 2 * kvTryTimeout)) {                                            \
            const qint64 kvTrySufficient = kvTryTimeout + kvTryLonger.elapsed();                                       \
            QFAIL(qPrintable(EventWait::TooShortText(#expr, kvTryTimeout, kvTrySufficient)));                          \
        }                                                                                                              \
    }

#define KV_TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                      \
    do {                                                                                                               \
        KV_TRY_IMPL((expr), (timeout))                                                                                 \
        QVERIFY(expr);                                                                                                 \
    } while (false)

#define KV_TRY_VERIFY(expr) KV_TRY_VERIFY_WITH_TIMEOUT((expr), 5000)

#define KV_TRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                                            \
    do {                                                                                                               \
        KV_TRY_IMPL((expr), (timeout))                                                                                 \
        QVERIFY2(expr, message);                                                                                       \
    } while (false)

#define KV_TRY_VERIFY2(expr, message) KV_TRY_VERIFY2_WITH_TIMEOUT((expr), (message), 5000)

#define KV_TRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                                           \
    do {                                                                                                               \
        KV_TRY_IMPL(((expr) == (expected)), (timeout))                                                                 \
        QCOMPARE((expr), expected);                                                                                    \
    } while (false)

#define KV_TRY_COMPARE(expr, expected) KV_TRY_COMPARE_WITH_TIMEOUT((expr), expected, 5000)
