#include "SimTcpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "TcpFrame.h"

namespace {

void WriteNow(QTcpSocket* socket, const QByteArray& bytes)
{
    if (bytes.isEmpty() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(bytes);
    socket->flush();
}

void WriteLater(QTcpSocket* socket, const QByteArray& bytes, int delayMs)
{
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, socket, [guard, bytes] {
        if (guard)
            WriteNow(guard, bytes);
    });
}

} // namespace

SimTcpServer::SimTcpServer(QObject* parent)
    : QObject(parent)
    , m_Server(new QTcpServer(this))
{
    connect(m_Server, &QTcpServer::newConnection, this, &SimTcpServer::OnNewConnection);
}

SimTcpServer::~SimTcpServer()
{
    // The sockets are the server's children; let them go without notices
    // reaching a half-destroyed object.
    for (QTcpSocket* socket : m_Buffers.keys())
        socket->disconnect(this);
}

bool SimTcpServer::Listen(const QHostAddress& address, quint16 port)
{
    return m_Server->listen(address, port);
}

QHostAddress SimTcpServer::ServerAddress() const
{
    return m_Server->serverAddress();
}

quint16 SimTcpServer::ServerPort() const
{
    return m_Server->serverPort();
}

void SimTcpServer::SetFault(int cmd, const Fault& fault)
{
    m_Faults.insert(cmd, fault);
}

void SimTcpServer::SendRaw(const QByteArray& bytes)
{
    for (QTcpSocket* socket : m_Buffers.keys())
        WriteNow(socket, bytes);
}

void SimTcpServer::CloseConnections()
{
    for (QTcpSocket* socket : m_Buffers.keys())
        socket->close();
}

void SimTcpServer::ClearReceived()
{
    m_Received.clear();
    m_ReceivedBytes.clear();
}

void SimTcpServer::OnNewConnection()
{
    while (QTcpSocket* socket = m_Server->nextPendingConnection()) {
        m_Buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_Buffers.remove(socket);
            socket->deleteLater();
            emit ClientDisconnected();
        });
        emit ClientConnected();
    }
}

void SimTcpServer::OnReadyRead(QTcpSocket* socket)
{
    auto it = m_Buffers.find(socket);
    if (it == m_Buffers.end())
        return;
    const QByteArray bytes = socket->readAll();
    m_ReceivedBytes += bytes;
    it->append(bytes);
    for (;;) {
        QByteArray& buffer = m_Buffers[socket];
        const int length = TcpFrame::AnnouncedLength(buffer);
        if (length < 0 || buffer.size() < TcpFrame::HeaderSize + length)
            return;
        SimMessage message;
        message.cmd = uint8_t(buffer.at(0));
        message.payload = buffer.mid(TcpFrame::HeaderSize, length);
        buffer.remove(0, TcpFrame::HeaderSize + length);
        Handle(socket, message);
        // The handler or a fault may have closed the connection.
        if (!m_Buffers.contains(socket) || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

SimTcpServer::Fault SimTcpServer::TakeFault(uint8_t cmd)
{
    auto it = m_Faults.find(cmd);
    if (it == m_Faults.end())
        it = m_Faults.find(AnyCommand);
    if (it == m_Faults.end())
        return Fault();
    const Fault fault = *it;
    if (it->times > 0 && --it->times == 0)
        m_Faults.erase(it);
    return fault;
}

void SimTcpServer::Handle(QTcpSocket* socket, const SimMessage& message)
{
    m_Received.append(message);
    emit MessageReceived(message.cmd, message.payload);

    QVector<SimMessage> replies;
    if (m_Handler)
        replies = m_Handler->HandleMessage(message.cmd, message.payload);
    QByteArray bytes;
    for (const SimMessage& reply : replies)
        bytes += TcpFrame::Build(reply.cmd, reply.payload);

    const Fault fault = TakeFault(message.cmd);
    switch (fault.kind) {
    case Fault::None:
        for (const SimMessage& reply : replies)
            WriteNow(socket, TcpFrame::Build(reply.cmd, reply.payload));
        break;
    case Fault::NoReply:
        break;
    case Fault::Late:
        WriteLater(socket, bytes, fault.delayMs);
        break;
    case Fault::Split:
        WriteNow(socket, bytes.left(fault.splitAt));
        WriteLater(socket, bytes.mid(fault.splitAt), fault.delayMs);
        break;
    case Fault::Join:
        WriteNow(socket, bytes);
        break;
    case Fault::Raw:
        WriteNow(socket, fault.raw);
        break;
    case Fault::Close:
        socket->close();
        break;
    }
}
