#pragma once

#include <cstdint>

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QVector>

#include "SimMessageHandler.h"

class QTcpServer;
class QTcpSocket;

// The simulated device's TCP side: accepts the tool's connections, cuts its
// frames, hands each message to the handler and writes the replies back as
// frames. The fault knobs bend that per command, so tests can see how the
// tool's link copes with a device that is slow, silent or garbled.
class SimTcpServer : public QObject {
    Q_OBJECT

public:
    struct Fault {
        enum Kind {
            None,
            NoReply, // the handler runs, its replies are dropped
            Late,    // the replies leave after delayMs
            Split,   // the replies' bytes in two writes: splitAt bytes now, the rest after delayMs
            Join,    // all replies of the message in a single write
            Raw,     // raw is written instead of the replies
            Close,   // the connection is closed instead of replying
        };
        Kind kind = None;
        int delayMs = 0;
        int splitAt = 0;
        QByteArray raw;
        int times = -1; // how many messages it applies to; -1: every one
    };
    static constexpr int AnyCommand = -1;
    static constexpr quint16 DevicePort = 20108;

    explicit SimTcpServer(QObject* parent = nullptr);
    ~SimTcpServer() override;

    bool Listen(const QHostAddress& address, quint16 port = DevicePort);
    QHostAddress ServerAddress() const;
    quint16 ServerPort() const;

    // Not owned; null answers nothing.
    void SetHandler(SimMessageHandler* handler) { m_Handler = handler; }
    // A fault for one command wins over one for AnyCommand.
    void SetFault(int cmd, const Fault& fault);
    void ClearFaults() { m_Faults.clear(); }

    // Written at once, in one write, to every open connection.
    void SendRaw(const QByteArray& bytes);
    void CloseConnections();
    int ConnectionCount() const { return m_Buffers.size(); }

    // Every message received and every byte received, across connections.
    const QVector<SimMessage>& Received() const { return m_Received; }
    QByteArray ReceivedBytes() const { return m_ReceivedBytes; }
    void ClearReceived();

signals:
    void ClientConnected();
    void ClientDisconnected();
    void MessageReceived(int cmd, QByteArray payload);

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Handle(QTcpSocket* socket, const SimMessage& message);
    Fault TakeFault(uint8_t cmd);

    QTcpServer* m_Server;
    SimMessageHandler* m_Handler = nullptr;
    QHash<int, Fault> m_Faults;
    QHash<QTcpSocket*, QByteArray> m_Buffers;
    QVector<SimMessage> m_Received;
    QByteArray m_ReceivedBytes;
};
