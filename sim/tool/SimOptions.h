#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// What kavrin-sim is asked to serve.
struct SimOptions {
    static constexpr int MaxDevices = 64;

    int devices = 1;
    QList<QHostAddress> addresses; // device i serves on addresses[i]
    quint16 tcpPort = 20108;
    quint16 udpPort = 1500;
    bool bootloader = false;
    QString logFile; // empty: standard error
    bool allowOutsideNetns = false;
    bool help = false;

    // The help text, with the note that the simulator runs only inside the
    // private network namespace.
    static QString HelpText();
    // Reads the command line (arguments()[0] is the program); false with a
    // one-line error for anything it cannot serve.
    bool Parse(const QStringList& arguments, QString& error);
};
