#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>

// The yardsticks show their window the way the tool's start-up shows its
// own: maximised, then sized to the primary screen's available area and
// shown again; then the event loop runs until the probe closes the window.
inline int ShowLikeToolAndRun(QApplication& application, QMainWindow& window)
{
    window.showMaximized();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window.resize(available.width(), available.height());
    }
    window.show();
    return application.exec();
}
