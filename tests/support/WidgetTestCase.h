#pragma once

#include <QObject>
#include <QStringList>

// Base of the widget test cases: a test fails when Qt reports a connection
// it could not make or a style sheet it could not parse while it ran.
class WidgetTestCase : public QObject {
    Q_OBJECT

public:
    // Warnings of that kind seen since the current test function began.
    static QStringList CaughtWarnings();

private slots:
    void init();
    void cleanup();
};
