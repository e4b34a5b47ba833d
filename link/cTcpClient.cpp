#include "link/cTcpClient.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include <QDebug>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include "link/LogText.h"
#include "link/TcpFrame.h"

namespace {

void Log(const QString& line)
{
    qDebug().noquote() << line;
}

QString StateText(int state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return QStringLiteral("Niet verbonden");
    case QAbstractSocket::HostLookupState:
        return QStringLiteral("Host opzoeken");
    case QAbstractSocket::ConnectingState:
        return QStringLiteral("Verbinden....");
    case QAbstractSocket::ConnectedState:
        return QStringLiteral("Verbonden");
    case QAbstractSocket::BoundState:
        return QStringLiteral("Binden");
    case QAbstractSocket::ListeningState:
        return QStringLiteral("Luisteren");
    case QAbstractSocket::ClosingState:
        return QStringLiteral("Sluiten");
    default:
        return QStringLiteral("onbekend");
    }
}

QTimer* MakeTimer(QObject* owner, const char* name)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    return timer;
}

} // namespace

cTcpClient::cTcpClient(QObject* parent)
    : QObject(parent), m_ServiceTimer(MakeTimer(this, "serviceTimer")), m_SaveTimer(MakeTimer(this, "saveTimer")),
      m_PollTimer(MakeTimer(this, "pollTimer")), m_ReplyWatchdog(MakeTimer(this, "replyWatchdog")),
      m_DelayTimer(MakeTimer(this, "delayTimer")), m_Hostname(QStringLiteral("0.0.0.0")), m_Port(DefaultPort),
      m_Socket(new QTcpSocket(this))
{
    connect(m_ServiceTimer, &QTimer::timeout, this, &cTcpClient::TimeOut);
    connect(m_SaveTimer, &QTimer::timeout, this, &cTcpClient::SaveTimeOut);
    connect(m_PollTimer, &QTimer::timeout, this, &cTcpClient::PollTimeOut);
    connect(m_ReplyWatchdog, &QTimer::timeout, this, &cTcpClient::HeatBeatTimeOut);
    connect(m_DelayTimer, &QTimer::timeout, this, &cTcpClient::DelayTimeOut);

    connect(m_Socket, &QTcpSocket::connected, this, &cTcpClient::onConnected);
    connect(m_Socket, &QTcpSocket::disconnected, this, &cTcpClient::onDisconnected);
    connect(m_Socket, &QTcpSocket::readyRead, this, &cTcpClient::onReadyRead);
    connect(m_Socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onError(int(error)); });
    connect(m_Socket, &QAbstractSocket::stateChanged, this, &cTcpClient::onStateChanged);
}

cTcpClient::~cTcpClient()
{
    if (m_Connected)
        m_Socket->disconnectFromHost();
    // Deleted here, while the slots its last notices reach are still whole.
    delete m_Socket;
    delete m_ServiceTimer;
    delete m_SaveTimer;
    delete m_PollTimer;
    delete m_ReplyWatchdog;
    delete m_DelayTimer;
}

void cTcpClient::setBootloaderConnected(bool on)
{
    m_BootloaderConnected = on;
    if (on)
        m_ApplicationConnected = false;
}

void cTcpClient::setApplicationConnected(bool on)
{
    m_ApplicationConnected = on;
    if (on)
        m_BootloaderConnected = false;
}

bool cTcpClient::Connecting() const
{
    const QAbstractSocket::SocketState state = m_Socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void cTcpClient::connectToHost(QString address, ushort port)
{
    Log(QStringLiteral("cTcpClient::connectToServer host: %1, port: %2")
            .arg(EscapeLogText(address), QString::number(port)));
    // A delayed abort asked for the old connection must not cut the new one.
    m_DelayTimer->stop();
    m_Socket->abort();
    m_Socket->setProxy(QNetworkProxy::NoProxy);
    m_Socket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    m_Port = port;
    m_Hostname = address;
}

void cTcpClient::disconnectFromHost(uint32_t delay)
{
    Log(QStringLiteral("cTcpClient::disconnectFromHost - delay: %1ms").arg(delay));
    if (delay == 0)
        m_Socket->abort();
    else
        m_DelayTimer->start(int(std::min<uint32_t>(delay, INT_MAX)));
}

bool cTcpClient::TcpStoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply)
{
    // Over TCP every frame waits for the next frame from the device.
    Q_UNUSED(WaitForReply);
    if (size < 0 || (size > 0 && !pData)) {
        Log(QStringLiteral("cTcpClient::TcpStoreMsgInTxBuff -> invalid message size: %1").arg(size));
        return false;
    }
    if (!m_Connected)
        return false;
    const qint64 frameLength = qint64(size) + TcpFrame::HeaderSize;
    if (frameLength > TcpFrame::MaxSize) {
        Log(QStringLiteral("cTcpClient::TcpStoreMsgInTxBuff -> message to long: %1").arg(frameLength));
        return false;
    }
    if (m_TxQueue.size() >= MaxQueuedFrames) {
        // A peer that keeps the queue full (every reply 50 queues a whole
        // connect sequence again) would write this line for nearly every
        // message; once per filling tells as much.
        if (!m_QueueFullLogged)
            Log(QStringLiteral(" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full"));
        m_QueueFullLogged = true;
        return false;
    }
    m_TxQueue.append(TcpFrame::Build(Cmd, pData, size));
    return true;
}

bool cTcpClient::Pending(uint8_t cmd) const
{
    if (m_Waiting && m_InFlightCommand == cmd)
        return true;
    for (const QByteArray& frame : m_TxQueue)
        if (!frame.isEmpty() && uint8_t(frame.at(0)) == cmd)
            return true;
    return false;
}

void cTcpClient::TcpWriteNextMsg()
{
    if (m_TxQueue.isEmpty() || m_Waiting)
        return;
    const QByteArray frame = m_TxQueue.takeFirst();
    if (m_TxQueue.isEmpty())
        m_QueueFullLogged = false;
    if (frame.size() > TcpFrame::MaxSize) {
        Log(QString::asprintf("cTcpClient::TcpWriteNextMsg -> message to large: %i", int(frame.size())));
        return;
    }
    m_ReplyWatchdog->start(ReplyTimeout);
    m_Socket->write(frame);
    m_Waiting = true;
    m_InFlightCommand = uint8_t(frame.at(0));
}

void cTcpClient::TimeOut()
{
    if (!m_Connected)
        return;
    if (!m_Waiting)
        TcpWriteNextMsg();
    if (m_RxBuffer.isEmpty())
        return;

    const int length = TcpFrame::AnnouncedLength(m_RxBuffer);
    if (length < 0) {
        if (!m_ShortHeaderLogged)
            Log(QStringLiteral("cTcpClient::TimeOut -> invalid size received: %1").arg(m_RxBuffer.size()));
        m_ShortHeaderLogged = true;
        return;
    }
    m_ShortHeaderLogged = false;
    if (length > TcpFrame::MaxPayload) {
        // Without a marker the stream cannot be resynchronised past this frame.
        Log(QStringLiteral("cTcpClient::TimeOut -> frame too large: %1 bytes announced, connection aborted")
                .arg(length));
        AbortConnection();
        return;
    }
    if (m_RxBuffer.size() < length + TcpFrame::HeaderSize)
        return;

    const uint cmd = uint8_t(m_RxBuffer.at(0));
    std::array<uint8_t, TcpFrame::MaxSize> message;
    std::memcpy(message.data(), m_RxBuffer.constData() + TcpFrame::HeaderSize, size_t(length));
    // Taken off before delivery: the receiver may end the connection, or a
    // nested event loop may bring in more data, while it handles the message.
    m_RxBuffer.remove(0, length + TcpFrame::HeaderSize);
    m_Waiting = false;
    emit MsgReceived(cmd, message.data(), uint(length));
}

void cTcpClient::PollTimeOut()
{
    if (m_Connected)
        emit PollingInterval();
}

void cTcpClient::SaveTimeOut()
{
    if (m_Connected)
        emit SavingInterval();
}

void cTcpClient::HeatBeatTimeOut()
{
    m_ReplyWatchdog->stop();
    Log(QStringLiteral("cTcpClient::HeatBeatTimeOut()"));
    AbortConnection();
}

void cTcpClient::DelayTimeOut()
{
    m_DelayTimer->stop();
    AbortConnection();
}

void cTcpClient::AbortConnection()
{
    m_Socket->abort();
}

void cTcpClient::onReadyRead()
{
    m_ReplyWatchdog->stop();
    // Read no more than one byte past the limit: that is enough to know the
    // peer sent more than any device does, and a flood never lands in memory.
    m_RxBuffer.append(m_Socket->read(qint64(ReceiveBufferLimit) + 1 - m_RxBuffer.size()));
    if (m_RxBuffer.size() > ReceiveBufferLimit) {
        // Emptying the buffer would leave the stream cut at a random byte,
        // and without a marker no later frame could be found again.
        Log(QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!"));
        AbortConnection();
        return;
    }
    // A frame that is only partly here still waits for the device: if the
    // rest never comes, the stream is stuck and the connection has to go.
    if (TcpFrame::CompleteBytes(m_RxBuffer) < m_RxBuffer.size())
        m_ReplyWatchdog->start(ReplyTimeout);
}

void cTcpClient::onConnected()
{
    m_Connected = true;
    m_ServiceTimer->start(ServiceInterval);
    m_PollTimer->start(PollInterval);
    m_SaveTimer->start(SaveInterval);
    m_Waiting = false;
    m_TxQueue.clear();
    m_QueueFullLogged = false;
    m_RxBuffer.clear();
    m_ShortHeaderLogged = false;
    Log(QStringLiteral("cTcpClient::onConnected"));
    emit IsConnected();
}

void cTcpClient::onDisconnected()
{
    m_Connected = false;
    m_ApplicationConnected = false;
    m_BootloaderConnected = false;
    m_ServiceTimer->stop();
    m_PollTimer->stop();
    m_SaveTimer->stop();
    m_ReplyWatchdog->stop();
    m_TxQueue.clear();
    m_QueueFullLogged = false;
    m_RxBuffer.clear();
    m_ShortHeaderLogged = false;
    m_Waiting = false;
    Log(QStringLiteral("cTcpClient::onDisConnected"));
    emit IsDisConnected();
}

void cTcpClient::onError(int socketError)
{
    const QString text = m_Socket->errorString();
    Log(QStringLiteral(" cTcpClient::onError -> code: %1 -> %2").arg(QString::number(socketError), text));
    emit Error(text);
}

void cTcpClient::onStateChanged(QAbstractSocket::SocketState socketState)
{
    Log(QStringLiteral("cTcpClient::onStateChanged-> new state: %1").arg(int(socketState)));
    emit StateChange(StateText(int(socketState)));
}
