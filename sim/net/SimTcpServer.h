#pragma once

#include <cstdint>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include "sim/SimMessage.h"

class DeviceModel;
class QTcpServer;
class QTcpSocket;
class QTimer;

// The device's TCP side for one model: accepts the tool's connection, cuts
// its frames, hands each whole message to the model and puts every message
// the model sends on the stream as a frame. The model's delivery hints become
// bytes on the stream: pieces of pieceBytes written pieceGapMs apart, a
// message held back and written together with the next, or only cutAfter
// bytes of it and then the connection closed. Everything else a fault does
// (no reply, late, wrong size or status) the model does itself.
// It serves one connection at a time: a new one takes the place of the old
// (the tool aborts its old connection before it connects anew) and counts as
// the device being reached anew.
class SimTcpServer : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DevicePort = 20108;

    explicit SimTcpServer(DeviceModel& model, QObject* parent = nullptr);
    ~SimTcpServer() override;

    bool Listen(const QHostAddress& address, quint16 port = DevicePort);
    QString ErrorString() const;
    QHostAddress ServerAddress() const;
    quint16 ServerPort() const;
    DeviceModel& Model() { return *model; }
    // Serves another model from now on; the connection is dropped.
    void SetModel(DeviceModel& next);
    // Off for a device that is reached over another link too: a connection
    // then restarts nothing in it.
    void SetPowersUpModel(bool on) { powersUpModel = on; }

    // Written at once, in one write, past any paced pieces: for bytes that no
    // well-behaved device sends.
    void SendRaw(const QByteArray& bytes);
    void CloseConnections();
    int ConnectionCount() const { return socket ? 1 : 0; }

    // Every byte received, across connections; the messages are the model's Received().
    QByteArray ReceivedBytes() const { return receivedBytes; }
    void ClearReceived() { receivedBytes.clear(); }

signals:
    void ClientConnected();
    void ClientDisconnected();
    void MessageReceived(int cmd, QByteArray payload);

private:
    struct Piece {
        QByteArray bytes;
        int gapMs = -1; // >= 0: wait this long before writing it
        bool close = false;
    };

    void OnNewConnection();
    void OnReadyRead();
    void OnDisconnected();
    void Deliver(const SimOutgoing& out);
    void WriteNextPieces();
    void DropOutput();

    DeviceModel* model;
    bool powersUpModel = true;
    QTcpServer* server;
    QTimer* pieceTimer;
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    QByteArray held;
    QList<Piece> pending;
    QByteArray receivedBytes;
};
