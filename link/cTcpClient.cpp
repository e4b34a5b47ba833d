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
    : QObject(parent), serviceTimer(MakeTimer(this, "serviceTimer")), saveTimer(MakeTimer(this, "saveTimer")),
      pollTimer(MakeTimer(this, "pollTimer")), replyWatchdog(MakeTimer(this, "replyWatchdog")),
      delayTimer(MakeTimer(this, "delayTimer")), hostname(QStringLiteral("0.0.0.0")), port(DefaultPort),
      socket(new QTcpSocket(this))
{
    connect(serviceTimer, &QTimer::timeout, this, &cTcpClient::TimeOut);
    connect(saveTimer, &QTimer::timeout, this, &cTcpClient::SaveTimeOut);
    connect(pollTimer, &QTimer::timeout, this, &cTcpClient::PollTimeOut);
    connect(replyWatchdog, &QTimer::timeout, this, &cTcpClient::HeatBeatTimeOut);
    connect(delayTimer, &QTimer::timeout, this, &cTcpClient::DelayTimeOut);

    connect(socket, &QTcpSocket::connected, this, &cTcpClient::onConnected);
    connect(socket, &QTcpSocket::disconnected, this, &cTcpClient::onDisconnected);
    connect(socket, &QTcpSocket::readyRead, this, &cTcpClient::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onError(int(error)); });
    connect(socket, &QAbstractSocket::stateChanged, this, &cTcpClient::onStateChanged);
}

cTcpClient::~cTcpClient()
{
    if (connected)
        socket->disconnectFromHost();
    // Deleted here, while the slots its last notices reach are still whole.
    delete socket;
    delete serviceTimer;
    delete saveTimer;
    delete pollTimer;
    delete replyWatchdog;
    delete delayTimer;
}

void cTcpClient::setBootloaderConnected(bool on)
{
    bootloaderConnected = on;
    if (on)
        applicationConnected = false;
}

void cTcpClient::setApplicationConnected(bool on)
{
    applicationConnected = on;
    if (on)
        bootloaderConnected = false;
}

bool cTcpClient::Connecting() const
{
    const QAbstractSocket::SocketState state = socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void cTcpClient::connectToHost(QString address, ushort port)
{
    Log(QStringLiteral("cTcpClient::connectToServer host: %1, port: %2")
            .arg(EscapeLogText(address), QString::number(port)));
    // A delayed abort asked for the old connection must not cut the new one.
    delayTimer->stop();
    socket->abort();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    this->port = port;
    hostname = address;
}

void cTcpClient::disconnectFromHost(uint32_t delay)
{
    Log(QStringLiteral("cTcpClient::disconnectFromHost - delay: %1ms").arg(delay));
    if (delay == 0)
        socket->abort();
    else
        delayTimer->start(int(std::min<uint32_t>(delay, INT_MAX)));
}

bool cTcpClient::TcpStoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply)
{
    // Over TCP every frame waits for the next frame from the device.
    Q_UNUSED(WaitForReply);
    if (size < 0 || (size > 0 && !pData)) {
        Log(QStringLiteral("cTcpClient::TcpStoreMsgInTxBuff -> invalid message size: %1").arg(size));
        return false;
    }
    if (!connected)
        return false;
    const qint64 frameLength = qint64(size) + TcpFrame::HeaderSize;
    if (frameLength > TcpFrame::MaxSize) {
        Log(QStringLiteral("cTcpClient::TcpStoreMsgInTxBuff -> message to long: %1").arg(frameLength));
        return false;
    }
    if (txQueue.size() >= MaxQueuedFrames) {
        // A peer that keeps the queue full (every reply 50 queues a whole
        // connect sequence again) would write this line for nearly every
        // message; once per filling tells as much.
        if (!queueFullLogged)
            Log(QStringLiteral(" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full"));
        queueFullLogged = true;
        return false;
    }
    txQueue.append(TcpFrame::Build(Cmd, pData, size));
    return true;
}

bool cTcpClient::Pending(uint8_t cmd) const
{
    if (waiting && inFlightCommand == cmd)
        return true;
    for (const QByteArray& frame : txQueue)
        if (!frame.isEmpty() && uint8_t(frame.at(0)) == cmd)
            return true;
    return false;
}

void cTcpClient::TcpWriteNextMsg()
{
    if (txQueue.isEmpty() || waiting)
        return;
    const QByteArray frame = txQueue.takeFirst();
    if (txQueue.isEmpty())
        queueFullLogged = false;
    if (frame.size() > TcpFrame::MaxSize) {
        Log(QString::asprintf("cTcpClient::TcpWriteNextMsg -> message to large: %i", int(frame.size())));
        return;
    }
    replyWatchdog->start(ReplyTimeout);
    socket->write(frame);
    waiting = true;
    inFlightCommand = uint8_t(frame.at(0));
}

void cTcpClient::TimeOut()
{
    if (!connected)
        return;
    if (!waiting)
        TcpWriteNextMsg();
    if (rxBuffer.isEmpty())
        return;

    const int length = TcpFrame::AnnouncedLength(rxBuffer);
    if (length < 0) {
        if (!shortHeaderLogged)
            Log(QStringLiteral("cTcpClient::TimeOut -> invalid size received: %1").arg(rxBuffer.size()));
        shortHeaderLogged = true;
        return;
    }
    shortHeaderLogged = false;
    if (length > TcpFrame::MaxPayload) {
        // Without a marker the stream cannot be resynchronised past this frame.
        Log(QStringLiteral("cTcpClient::TimeOut -> frame too large: %1 bytes announced, connection aborted")
                .arg(length));
        AbortConnection();
        return;
    }
    if (rxBuffer.size() < length + TcpFrame::HeaderSize)
        return;

    const uint cmd = uint8_t(rxBuffer.at(0));
    std::array<uint8_t, TcpFrame::MaxSize> message;
    std::memcpy(message.data(), rxBuffer.constData() + TcpFrame::HeaderSize, size_t(length));
    // Taken off before delivery: the receiver may end the connection, or a
    // nested event loop may bring in more data, while it handles the message.
    rxBuffer.remove(0, length + TcpFrame::HeaderSize);
    waiting = false;
    emit MsgReceived(cmd, message.data(), uint(length));
}

void cTcpClient::PollTimeOut()
{
    if (connected)
        emit PollingInterval();
}

void cTcpClient::SaveTimeOut()
{
    if (connected)
        emit SavingInterval();
}

void cTcpClient::HeatBeatTimeOut()
{
    replyWatchdog->stop();
    Log(QStringLiteral("cTcpClient::HeatBeatTimeOut()"));
    AbortConnection();
}

void cTcpClient::DelayTimeOut()
{
    delayTimer->stop();
    AbortConnection();
}

void cTcpClient::AbortConnection()
{
    socket->abort();
}

void cTcpClient::onReadyRead()
{
    replyWatchdog->stop();
    // Read no more than one byte past the limit: that is enough to know the
    // peer sent more than any device does, and a flood never lands in memory.
    rxBuffer.append(socket->read(qint64(ReceiveBufferLimit) + 1 - rxBuffer.size()));
    if (rxBuffer.size() > ReceiveBufferLimit) {
        // Emptying the buffer would leave the stream cut at a random byte,
        // and without a marker no later frame could be found again.
        Log(QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!"));
        AbortConnection();
        return;
    }
    // A frame that is only partly here still waits for the device: if the
    // rest never comes, the stream is stuck and the connection has to go.
    if (TcpFrame::CompleteBytes(rxBuffer) < rxBuffer.size())
        replyWatchdog->start(ReplyTimeout);
}

void cTcpClient::onConnected()
{
    connected = true;
    serviceTimer->start(ServiceInterval);
    pollTimer->start(PollInterval);
    saveTimer->start(SaveInterval);
    waiting = false;
    txQueue.clear();
    queueFullLogged = false;
    rxBuffer.clear();
    shortHeaderLogged = false;
    Log(QStringLiteral("cTcpClient::onConnected"));
    emit IsConnected();
}

void cTcpClient::onDisconnected()
{
    connected = false;
    applicationConnected = false;
    bootloaderConnected = false;
    serviceTimer->stop();
    pollTimer->stop();
    saveTimer->stop();
    replyWatchdog->stop();
    txQueue.clear();
    queueFullLogged = false;
    rxBuffer.clear();
    shortHeaderLogged = false;
    waiting = false;
    Log(QStringLiteral("cTcpClient::onDisConnected"));
    emit IsDisConnected();
}

void cTcpClient::onError(int socketError)
{
    const QString text = socket->errorString();
    Log(QStringLiteral(" cTcpClient::onError -> code: %1 -> %2").arg(QString::number(socketError), text));
    emit Error(text);
}

void cTcpClient::onStateChanged(QAbstractSocket::SocketState socketState)
{
    Log(QStringLiteral("cTcpClient::onStateChanged-> new state: %1").arg(int(socketState)));
    emit StateChange(StateText(int(socketState)));
}
