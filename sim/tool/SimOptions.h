#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include "link/DiscoveryDatagram.h"
#include "sim/net/SimTcpServer.h"

// What kavrin-sim is asked to serve.
struct SimOptions {
    static constexpr int MaxDevices = 64;

    int devices = 1;
    QList<QHostAddress> addresses; // device i serves on addresses[i]
    quint16 tcpPort = SimTcpServer::DevicePort;
    quint16 udpPort = Discovery::Port;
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
