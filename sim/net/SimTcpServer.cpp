#include "sim/net/SimTcpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "sim/DeviceModel.h"

namespace {

// A frame as the device reads and writes it: command, a zero byte, the
// payload length low byte first, the payload.
constexpr int HeaderBytes = 4;

QByteArray Frame(uint8_t cmd, const QByteArray& payload)
{
    QByteArray frame;
    frame.append(char(cmd));
    frame.append('\0');
    frame.append(char(payload.size() & 0xFF));
    frame.append(char((payload.size() >> 8) & 0xFF));
    return frame + payload;
}

// The payload length the frame at the front announces; -1 while its header
// is not all there.
int Announced(const QByteArray& stream)
{
    if (stream.size() < HeaderBytes)
        return -1;
    return int(uint8_t(stream.at(2))) | (int(uint8_t(stream.at(3))) << 8);
}

} // namespace

SimTcpServer::SimTcpServer(DeviceModel& deviceModel, QObject* parent)
    : QObject(parent), model(&deviceModel), server(new QTcpServer(this)), pieceTimer(new QTimer(this))
{
    pieceTimer->setSingleShot(true);
    connect(pieceTimer, &QTimer::timeout, this, &SimTcpServer::WriteNextPieces);
    connect(server, &QTcpServer::newConnection, this, &SimTcpServer::OnNewConnection);
    connect(model, &DeviceModel::Outgoing, this, &SimTcpServer::Deliver);
}

SimTcpServer::~SimTcpServer()
{
    // The socket is the server's child; let it go without its notices
    // reaching a half-destroyed object.
    if (socket)
        socket->disconnect(this);
}

bool SimTcpServer::Listen(const QHostAddress& address, quint16 port)
{
    return server->listen(address, port);
}

QString SimTcpServer::ErrorString() const
{
    return server->errorString();
}

QHostAddress SimTcpServer::ServerAddress() const
{
    return server->serverAddress();
}

quint16 SimTcpServer::ServerPort() const
{
    return server->serverPort();
}

void SimTcpServer::SendRaw(const QByteArray& bytes)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(bytes);
        socket->flush();
    }
}

void SimTcpServer::CloseConnections()
{
    if (socket)
        socket->close();
}

void SimTcpServer::SetModel(DeviceModel& next)
{
    // The device restarts into other firmware: the connection does not survive it.
    disconnect(model, &DeviceModel::Outgoing, this, &SimTcpServer::Deliver);
    model = &next;
    connect(model, &DeviceModel::Outgoing, this, &SimTcpServer::Deliver);
    DropOutput();
    if (socket)
        socket->abort();
}

void SimTcpServer::DropOutput()
{
    buffer.clear();
    held.clear();
    pending.clear();
    pieceTimer->stop();
}

void SimTcpServer::OnNewConnection()
{
    while (QTcpSocket* next = server->nextPendingConnection()) {
        if (socket) {
            QTcpSocket* old = socket;
            old->disconnect(this);
            old->abort();
            old->deleteLater();
            emit ClientDisconnected();
        }
        DropOutput();
        socket = next;
        connect(next, &QTcpSocket::readyRead, this, &SimTcpServer::OnReadyRead);
        connect(next, &QTcpSocket::disconnected, this, &SimTcpServer::OnDisconnected);
        // Nothing the device meant for an earlier connection reaches this one.
        if (powersUpModel)
            model->PoweredUp();
        else
            model->DropRepliesTo(this);
        emit ClientConnected();
    }
}

void SimTcpServer::OnDisconnected()
{
    if (!socket)
        return;
    socket->disconnect(this);
    socket->deleteLater();
    socket = nullptr;
    DropOutput();
    emit ClientDisconnected();
}

void SimTcpServer::OnReadyRead()
{
    const QByteArray bytes = socket->readAll();
    receivedBytes += bytes;
    buffer += bytes;
    QTcpSocket* const reading = socket;
    for (;;) {
        const int length = Announced(buffer);
        if (length < 0 || buffer.size() < HeaderBytes + length)
            return;
        const uint8_t cmd = uint8_t(buffer.at(0));
        const QByteArray payload = buffer.mid(HeaderBytes, length);
        buffer.remove(0, HeaderBytes + length);
        emit MessageReceived(cmd, payload);
        model->Receive(cmd, payload, this);
        // A reply may have closed the connection.
        if (socket != reading || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void SimTcpServer::Deliver(const SimOutgoing& out)
{
    // Nothing goes out after a cut, nor an answer to what came over another link.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState || (out.to != nullptr && out.to != this))
        return;
    QByteArray bytes = Frame(out.message.cmd, out.message.payload);
    const SimDelivery& d = out.delivery;
    if (d.joinWithNext) {
        held += bytes;
        return;
    }
    bytes.prepend(held);
    held.clear();
    const bool cut = d.cutAfter >= 0 && d.cutAfter < bytes.size();
    if (cut)
        bytes.truncate(d.cutAfter);
    const int step = d.pieceGapMs >= 0 ? qMax(1, d.pieceBytes) : qMax(1, bytes.size());
    for (int at = 0; at < bytes.size(); at += step)
        pending.append(Piece{bytes.mid(at, step), at == 0 ? -1 : d.pieceGapMs, false});
    if (cut)
        pending.append(Piece{QByteArray(), -1, true});
    WriteNextPieces();
}

// Writes pieces in order until one has to wait for its gap; a message that
// comes while pieces still wait goes out after them, as from a device whose
// stack sends its bytes in order.
void SimTcpServer::WriteNextPieces()
{
    while (!pending.isEmpty() && !pieceTimer->isActive() && socket
           && socket->state() == QAbstractSocket::ConnectedState) {
        Piece& next = pending.first();
        if (next.gapMs >= 0) {
            pieceTimer->start(next.gapMs);
            next.gapMs = -1;
            return;
        }
        const Piece piece = pending.takeFirst();
        if (piece.close) {
            // Graceful, so the bytes before the cut still reach the tool.
            pending.clear();
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece.bytes);
        socket->flush();
    }
}
