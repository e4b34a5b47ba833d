#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Tells whether the event loop kept turning while it ran: a short timer that
// fires again and again (10 ms, so that it does not spin a core), and the
// longest time between two of its firings. A
// slot that blocks (a busy wait, a blocking read, a box that is not answered)
// shows up as one long gap; the bound a test puts on it stays generous, since
// a loaded machine stretches every gap a little.
class EventLoopWatch : public QObject {
public:
    EventLoopWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.elapsed();
            if (now - last > longest)
                longest = now - last;
            last = now;
            ++firings;
        });
    }

    void Start()
    {
        longest = 0;
        firings = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    // The longest gap up to now, the time since the last firing included.
    qint64 LongestGapMs() const
    {
        const qint64 open = clock.isValid() ? clock.elapsed() - last : 0;
        return open > longest ? open : longest;
    }
    int Firings() const { return firings; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int firings = 0;
};
