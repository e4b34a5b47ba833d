#pragma once

#include <cstdint>

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// The TCP link to a second-generation device. Every message travels as one
// TcpFrame; one frame is in flight at a time and the next leaves only after a
// frame has come back. A 10 ms tick sends, then cuts at most one received
// frame and hands it to MsgReceived. A device that stays silent for 5 s after
// a write loses its connection.
class cTcpClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool BootloaderConnected READ BootloaderConnected WRITE setBootloaderConnected)
    Q_PROPERTY(bool ApplicationConnected READ ApplicationConnected WRITE setApplicationConnected)
    Q_PROPERTY(QString Hostname READ Hostname)
    Q_PROPERTY(ushort Port READ Port)
    Q_PROPERTY(bool Connected READ Connected)

public:
    static constexpr ushort DefaultPort = 20108;
    static constexpr int MaxQueuedFrames = 100;
    static constexpr int ReceiveBufferLimit = 16347;
    static constexpr int ServiceInterval = 10;
    static constexpr int PollInterval = 100;
    static constexpr int SaveInterval = 500;
    static constexpr int ReplyTimeout = 5000;

    explicit cTcpClient(QObject* parent = nullptr);
    ~cTcpClient() override;

    bool BootloaderConnected() const { return bootloaderConnected; }
    void setBootloaderConnected(bool on);
    bool ApplicationConnected() const { return applicationConnected; }
    void setApplicationConnected(bool on);
    QString Hostname() const { return hostname; }
    ushort Port() const { return port; }
    bool Connected() const { return connected; }
    // A connection was asked for and is not up yet (host lookup or the
    // handshake); false once it is up, has failed or was aborted.
    bool Connecting() const;
    // A message with this command waits in the queue or is in flight.
    bool Pending(uint8_t cmd) const;

signals:
    void IsConnected();
    void IsDisConnected();
    void Error(QString msg);
    void StateChange(QString msg);
    void PollingInterval();
    void SavingInterval();
    // pData belongs to the link and is valid only during the call.
    void MsgReceived(uint Cmd, uint8_t* pData, uint size);

public slots:
    void connectToHost(QString address, ushort port);
    void disconnectFromHost(uint32_t delay);
    // False when the message was refused: no connection, too long, or the queue full.
    bool TcpStoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply);

    void TimeOut();
    void PollTimeOut();
    void SaveTimeOut();
    void HeatBeatTimeOut();
    void DelayTimeOut();

    void onReadyRead();
    void onConnected();
    void onDisconnected();
    void onError(int socketError);
    void onStateChanged(QAbstractSocket::SocketState socketState);

private:
    void TcpWriteNextMsg();
    void AbortConnection();

    QTimer* serviceTimer;
    QTimer* saveTimer;
    QTimer* pollTimer;
    QTimer* replyWatchdog;
    QTimer* delayTimer;
    QString hostname;
    ushort port;
    bool connected = false;
    bool applicationConnected = false;
    bool bootloaderConnected = false;
    bool waiting = false;
    uint8_t inFlightCommand = 0;
    bool shortHeaderLogged = false;
    bool queueFullLogged = false; // until the queue has emptied again
    QTcpSocket* socket;
    QByteArray rxBuffer;
    QList<QByteArray> txQueue;
};
