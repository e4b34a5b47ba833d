#pragma once

#include <functional>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "link/cTcpClient.h"
#include "sim/net/SimTcpServer.h"
#include "tests/support/EventWait.h"
#include "tests/support/ScriptedDevice.h"

// A simulated device on 127.0.0.1 and the real client connected to it. With
// manual ticks the client's 10 ms service timer is stopped and the test calls
// TimeOut itself; the socket notices and the other timers run as in the tool.
class TcpLink {
public:
    struct Delivered {
        uint cmd;
        QByteArray payload;
    };

    ScriptedDevice device;
    SimTcpServer server{device};
    cTcpClient client;
    QVector<Delivered> delivered;
    std::function<void(uint)> onDelivered;
    QSignalSpy connects{&client, &cTcpClient::IsConnected};
    QSignalSpy disconnects{&client, &cTcpClient::IsDisConnected};

    TcpLink()
    {
        QObject::connect(&client, &cTcpClient::MsgReceived, [this](uint cmd, uint8_t* data, uint size) {
            delivered.append({cmd, QByteArray(reinterpret_cast<const char*>(data), int(size))});
            if (onDelivered)
                onDelivered(cmd);
        });
    }

    // The device answers cmd with these bytes instead of its reply; they are
    // written as soon as the message is there.
    void AnswerRaw(uint8_t cmd, const QByteArray& bytes)
    {
        SimFault silent;
        silent.noReply = true;
        device.SetFault(cmd, silent);
        QObject::connect(&server, &SimTcpServer::MessageReceived, [this, cmd, bytes](int received, const QByteArray&) {
            if (received == cmd && !bytes.isEmpty())
                server.SendRaw(bytes);
        });
    }

    bool Listen() { return server.Listen(QHostAddress::LocalHost, 0); }

    // Connects (again) and waits until both ends see the connection.
    bool Connect(bool manualTicks = true)
    {
        const int before = connects.count();
        client.connectToHost(QStringLiteral("127.0.0.1"), server.ServerPort());
        if (!EventWait::For([&] { return connects.count() > before && server.ConnectionCount() == 1; }))
            return false;
        if (manualTicks)
            client.findChild<QTimer*>(QStringLiteral("serviceTimer"))->stop();
        return true;
    }

    bool Start(bool manualTicks = true) { return Listen() && Connect(manualTicks); }

    void Queue(uint8_t cmd, QByteArray payload = QByteArray())
    {
        client.TcpStoreMsgInTxBuff(cmd, reinterpret_cast<uint8_t*>(payload.data()), payload.size(), true);
    }

    // One tick per turn of the event loop until pred holds. The loop turns
    // at least every millisecond: a tick may be due with no event to wake it.
    bool TickUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
    {
        QTimer turn;
        turn.start(1);
        return EventWait::For(
            [&] {
                client.TimeOut();
                return pred();
            },
            timeoutMs);
    }

    // Turns of the event loop with a tick each, for a stretch in which
    // something must NOT happen.
    void TickFor(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            EventWait::Pass(5);
            client.TimeOut();
        }
    }
};

inline QByteArray Pattern(int size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}
