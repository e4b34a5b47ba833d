#pragma once

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>

#include "link/cTcpClient.h"
#include "sim/net/SimTcpServer.h"

// What the benchmarks over loopback TCP share: a log that keeps the link's
// trace lines out of what is measured, and the real client connected to a
// simulated device.
namespace BenchTcp {

// Traces would only slow down what is measured; warnings and worse still show.
inline void QuietLog(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Starts server on 127.0.0.1 and connects client to it; false (with the
// reason on standard error) when either fails within 5 s.
inline bool Connect(SimTcpServer& server, cTcpClient& client)
{
    if (!server.Listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return false;
    }
    client.connectToHost(QStringLiteral("127.0.0.1"), server.ServerPort());
    QElapsedTimer wait;
    wait.start();
    while (!client.Connected() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!client.Connected()) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return false;
    }
    return true;
}

} // namespace BenchTcp
