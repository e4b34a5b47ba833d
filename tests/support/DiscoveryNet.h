#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QString>
#include <QUdpSocket>
#include <QVector>

#include "link/DiscoveryDatagram.h"

namespace DiscoveryNet {

inline QByteArray Mac(int last)
{
    return QByteArray::fromHex("024b560000") + char(last);
}

inline QString MacText(int last)
{
    return QStringLiteral("02-4b-56-00-00-%1").arg(last, 2, 16, QLatin1Char('0'));
}

// Hears the broadcasts to a port of its own (a free one unless given), as a
// device that never answers does, and so keeps that port for one test while
// it lives.
struct RequestListener {
    QUdpSocket socket;
    QVector<QByteArray> datagrams;
    QVector<qint64> arrivals; // ms since the listener was bound
    QElapsedTimer clock;

    explicit RequestListener(quint16 port = 0)
    {
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                datagrams.append(socket.receiveDatagram().data());
                arrivals.append(clock.elapsed());
            }
        });
        socket.bind(QHostAddress::Broadcast, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        clock.start();
    }
    quint16 Port() const { return socket.localPort(); }
};

// A device's socket on one of the machine's addresses that sends whatever a
// test gives it straight to the tool's port, unasked.
struct DeviceSocket {
    QUdpSocket socket;
    QHostAddress address;

    explicit DeviceSocket(const QString& from) : address(from) { socket.bind(address, 0); }
    bool Send(const QByteArray& datagram, quint16 port)
    {
        // The tool listens on every address; pick one the sender reaches
        // without leaving its own network.
        const QHostAddress to =
            address.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QStringLiteral("10.77.0.1"));
        return socket.writeDatagram(datagram, to, port) == datagram.size();
    }
};

} // namespace DiscoveryNet
