#include <functional>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "tests/support/EventWait.h"

// The waits every test uses: they keep the event loop turning at the pace of
// the timers that run (where QTest's waits sleep 10 ms between turns), wake
// for the event that ends them, end at their deadline when nothing comes, and
// leave a condition that already holds alone.
class tst_eventwait : public QObject {
    Q_OBJECT

private slots:
    void postedEventsRunWithoutSleeps();
    void conditionThatHoldsTurnsNothing();
    void eventEndsTheWait();
    void deadlineEndsAWaitWithoutEvents();
    void passLastsItsTime();
    void deletesObjectsDeletedLater();
    void tryChecksWaitForTheCondition();
};

// Each event posts the next, as a link's reply handler queues the next
// request: a wait that sleeps 10 ms after every turn takes a second for a
// hundred of them, one that only turns takes next to no time.
void tst_eventwait::postedEventsRunWithoutSleeps()
{
    int hops = 0;
    QObject chain; // takes the hop still posted along when the case ends
    std::function<void()> hop = [&] {
        if (++hops < 100)
            QMetaObject::invokeMethod(&chain, hop, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&chain, hop, Qt::QueuedConnection);
    QVERIFY(EventWait::For([&hops] { return hops == 100; }, 500));
}

void tst_eventwait::conditionThatHoldsTurnsNothing()
{
    bool fired = false;
    QObject pending; // takes the timer along when the case ends
    QTimer::singleShot(0, &pending, [&fired] { fired = true; });
    QVERIFY(EventWait::For([] { return true; }, 1000));
    QVERIFY(!fired);
}

void tst_eventwait::eventEndsTheWait()
{
    bool fired = false;
    QObject pending;
    QTimer::singleShot(50, Qt::PreciseTimer, &pending, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EventWait::For([&fired] { return fired; }, 10000));
    QVERIFY2(clock.elapsed() >= 50 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// No event at all comes: only the wait's own deadline wakes the loop.
void tst_eventwait::deadlineEndsAWaitWithoutEvents()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!EventWait::For([] { return false; }, 100));
    QVERIFY2(clock.elapsed() >= 100 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

void tst_eventwait::passLastsItsTime()
{
    int firings = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&firings] { ++firings; });
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    EventWait::Pass(150);
    QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(firings > 0);
}

void tst_eventwait::deletesObjectsDeletedLater()
{
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    EventWait::Pass(0);
    QVERIFY(doomed.isNull());
}

void tst_eventwait::tryChecksWaitForTheCondition()
{
    int count = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&count] { ++count; });
    tick.start(2);
    KV_TRY_COMPARE(count, 3);
    KV_TRY_VERIFY_WITH_TIMEOUT(count >= 10, 2000);
}

QTEST_GUILESS_MAIN(tst_eventwait)
#include "tst_eventwait.moc"
