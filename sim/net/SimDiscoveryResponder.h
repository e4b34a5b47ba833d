#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

// The device's side of LAN discovery: answers every discovery request
// (exactly FF 01 01 02) with the device's 36-byte reply, sent straight back
// to the request's sender. Anything else is ignored.
//
// Two sockets. One receives: bound to the broadcast address 255.255.255.255
// with address sharing, so it gets the tool's broadcast (a socket bound to a
// unicast address gets no broadcast on Linux) but never a unicast datagram;
// bound to the any address instead it could take the replies meant for a
// tool that shares the port on the same machine. The other sends, bound to
// the device's address, so the reply's sender address is where the tool then
// connects by TCP.
class SimDiscoveryResponder : public QObject {
    Q_OBJECT

public:
    explicit SimDiscoveryResponder(QObject* parent = nullptr);

    // The reply: MAC at bytes 9..14, the name (Latin-1, at most 17 characters,
    // zero-padded) from byte 19; the bytes the tool does not read carry a fixed
    // pattern of their own.
    static QByteArray Reply(const QByteArray& mac, const QString& name);
    void SetReply(const QByteArray& mac, const QString& name) { reply = Reply(mac, name); }
    QByteArray ReplyDatagram() const { return reply; }

    // Starts answering requests to port (0: any free port) as the device at
    // deviceAddress.
    bool Listen(const QHostAddress& deviceAddress, quint16 port);
    QString ErrorString() const { return error; }
    QHostAddress DeviceAddress() const { return deviceAddress; }
    quint16 Port() const;

    int RequestsAnswered() const { return answered; }

signals:
    void Answered(QHostAddress to, quint16 port);

private:
    void ReadPending();

    QUdpSocket* receiver;
    QUdpSocket* sender;
    QByteArray reply;
    QHostAddress deviceAddress;
    QString error;
    int answered = 0;
};
