#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Tells whether the event loop keeps turning while a peer floods the tool:
// every 50 ms it asks for a 0-ms timer and keeps the longest wait until that
// timer fired. A loop held by a flood shows as a wait of seconds.
class EventLoopWatch {
public:
    EventLoopWatch()
    {
        QObject::connect(&asker, &QTimer::timeout, [this] {
            if (waiting)
                return;
            waiting = true;
            asked.start();
            QTimer::singleShot(0, &asker, [this] {
                waiting = false;
                ++fired;
                longestMs = std::max(longestMs, asked.elapsed());
            });
        });
        asker.start(50);
    }

    // The longest wait so far, with the one still pending counted.
    qint64 LongestWaitMs() const { return waiting ? std::max(longestMs, asked.elapsed()) : longestMs; }
    int Fired() const { return fired; }

private:
    QTimer asker;
    QElapsedTimer asked;
    bool waiting = false;
    qint64 longestMs = 0;
    int fired = 0;
};
