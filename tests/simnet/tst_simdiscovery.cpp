#include <memory>
#include <vector>

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include "link/DiscoveryDatagram.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EventWait.h"

namespace {

struct Reply {
    QHostAddress from;
    QByteArray datagram;
};

// A socket bound as the tool binds its own: any IPv4 address, the discovery
// port, address shared. It broadcasts the request from that port and keeps
// every datagram that is not its own request looping back.
struct ToolSocket {
    QUdpSocket socket;
    QVector<Reply> replies;

    bool Bind(quint16 port)
    {
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                if (d.data() != Discovery::DiscoveryRequest())
                    replies.append({d.senderAddress(), d.data()});
            }
        });
        return socket.bind(QHostAddress::AnyIPv4, port,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }

    bool Broadcast(const QByteArray& datagram, quint16 port)
    {
        return socket.writeDatagram(datagram, QHostAddress::Broadcast, port) == datagram.size();
    }
};

} // namespace

// The discovery responder against a real broadcast in the namespace, as the
// tool sends it. Each test uses a discovery port of its own (the responder
// takes a free one), so tests running side by side in the namespace do not
// answer each other.
class tst_simdiscovery : public QObject {
    Q_OBJECT

private slots:
    void replyLayout();
    void answersTheBroadcastFromTheDeviceAddress_data();
    void answersTheBroadcastFromTheDeviceAddress();
    void everyDeviceAnswersOnce();
    void ignoresEverythingButTheRequest_data();
    void ignoresEverythingButTheRequest();
};

void tst_simdiscovery::replyLayout()
{
    const QByteArray reply = SimDiscoveryResponder::Reply(DiscoveryNet::Mac(0x2a), QStringLiteral("Kavrin_mkII-42"));
    // Written out byte by byte: nine bytes of its own, the MAC address at 9,
    // four more of its own, the name from 19, zero-padded to 36 bytes.
    QCOMPARE(reply,
             QByteArray::fromHex("a0a1a2a3a4a5a6a7a8"
                                 "024b5600002a"
                                 "bfc0c1c2"
                                 "4b617672696e5f6d6b49492d3432000000"));
    const auto parsed = Discovery::ParseDiscoveryReply(reply);
    QVERIFY(parsed);
    QCOMPARE(parsed->mac, QStringLiteral("02-4b-56-00-00-2a"));
    QCOMPARE(parsed->name, QStringLiteral("Kavrin_mkII-42"));
    QVERIFY(parsed->Matches(QStringLiteral("Kavrin_mkII")));
    // The bytes the tool does not read are not left zero, so a tool that read
    // them would be caught.
    QVERIFY(!reply.left(Discovery::MacOffset).contains('\0'));

    // A name of 17 characters fills the field without a terminator; a longer
    // one is cut to it.
    const QByteArray full = SimDiscoveryResponder::Reply(DiscoveryNet::Mac(1), QStringLiteral("Kavrin_mkII-12345678"));
    QCOMPARE(full.size(), Discovery::ReplySize);
    QCOMPARE(Discovery::ParseDiscoveryReply(full)->name, QStringLiteral("Kavrin_mkII-12345"));
}

void tst_simdiscovery::answersTheBroadcastFromTheDeviceAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("toolFirst");
    // Bound to the any address, a responder started after the tool would take
    // the unicast reply meant for the tool; both orders must work.
    QTest::newRow("namespace address, responder first") << "10.77.0.2" << false;
    QTest::newRow("namespace address, tool first") << "10.77.0.2" << true;
    QTest::newRow("loopback address") << "127.0.0.2" << true;
}

void tst_simdiscovery::answersTheBroadcastFromTheDeviceAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, toolFirst);

    SimDiscoveryResponder responder;
    responder.SetReply(DiscoveryNet::Mac(7), QStringLiteral("Kavrin_mkII"));
    ToolSocket tool;
    quint16 port = 0;
    if (toolFirst) {
        QVERIFY(tool.Bind(0));
        port = tool.socket.localPort();
        QVERIFY2(responder.Listen(QHostAddress(address), port), qPrintable(responder.ErrorString()));
    } else {
        QVERIFY2(responder.Listen(QHostAddress(address), 0), qPrintable(responder.ErrorString()));
        port = responder.Port();
        QVERIFY(tool.Bind(port));
    }
    QCOMPARE(responder.Port(), port);

    QVERIFY(tool.Broadcast(Discovery::DiscoveryRequest(), port));
    KV_TRY_VERIFY_WITH_TIMEOUT(!tool.replies.isEmpty(), 5000);
    QCOMPARE(tool.replies[0].from, QHostAddress(address));
    QCOMPARE(tool.replies[0].datagram, responder.ReplyDatagram());
    QCOMPARE(Discovery::ParseDiscoveryReply(tool.replies[0].datagram)->mac, QStringLiteral("02-4b-56-00-00-07"));
    QCOMPARE(responder.RequestsAnswered(), 1);
}

// Two devices on two addresses hear the one broadcast and each answers it once.
void tst_simdiscovery::everyDeviceAnswersOnce()
{
    ToolSocket tool;
    QVERIFY(tool.Bind(0));
    const quint16 port = tool.socket.localPort();
    const QStringList addresses{"10.77.0.2", "127.0.0.3"};
    std::vector<std::unique_ptr<SimDiscoveryResponder>> devices;
    for (int i = 0; i < addresses.size(); ++i) {
        devices.push_back(std::make_unique<SimDiscoveryResponder>());
        devices.back()->SetReply(DiscoveryNet::Mac(i + 1), QStringLiteral("Kavrin_mkII-%1").arg(i + 1));
        QVERIFY2(devices.back()->Listen(QHostAddress(addresses[i]), port), qPrintable(devices.back()->ErrorString()));
    }

    QVERIFY(tool.Broadcast(Discovery::DiscoveryRequest(), port));
    KV_TRY_VERIFY_WITH_TIMEOUT(tool.replies.size() >= 2, 5000);
    QMap<QString, QString> macBySender;
    for (const Reply& r : tool.replies)
        macBySender.insert(r.from.toString(), Discovery::ParseDiscoveryReply(r.datagram)->mac);
    QCOMPARE(macBySender.value("10.77.0.2"), QStringLiteral("02-4b-56-00-00-01"));
    QCOMPARE(macBySender.value("127.0.0.3"), QStringLiteral("02-4b-56-00-00-02"));
    for (const auto& d : devices)
        QCOMPARE(d->RequestsAnswered(), 1);
    QCOMPARE(tool.replies.size(), 2);
}

void tst_simdiscovery::ignoresEverythingButTheRequest_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("first three bytes") << QByteArray::fromHex("ff0101");
    QTest::newRow("request and one more byte") << QByteArray::fromHex("ff01010200");
    QTest::newRow("last byte differs") << QByteArray::fromHex("ff010103");
    QTest::newRow("a device's reply") << SimDiscoveryResponder::Reply(DiscoveryNet::Mac(9),
                                                                      QStringLiteral("Kavrin_mkII"));
}

// Only the exact 4-byte request is answered. The real request sent after the
// stray datagram shows the responder has read past it.
void tst_simdiscovery::ignoresEverythingButTheRequest()
{
    QFETCH(QByteArray, datagram);

    SimDiscoveryResponder responder;
    QVERIFY2(responder.Listen(QHostAddress(QStringLiteral("10.77.0.2")), 0), qPrintable(responder.ErrorString()));
    ToolSocket tool;
    QVERIFY(tool.Bind(responder.Port()));
    QSignalSpy answered(&responder, &SimDiscoveryResponder::Answered);

    QVERIFY(tool.Broadcast(datagram, responder.Port()));
    QVERIFY(tool.Broadcast(Discovery::DiscoveryRequest(), responder.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(answered.count() >= 1, 5000);
    KV_TRY_VERIFY_WITH_TIMEOUT(!tool.replies.isEmpty(), 5000);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(responder.RequestsAnswered(), 1);
    // The stray datagram itself comes back to the tool's socket, being a
    // broadcast; the one reply is the device's.
    int fromDevice = 0;
    for (const Reply& r : tool.replies)
        fromDevice += r.from == QHostAddress(QStringLiteral("10.77.0.2")) ? 1 : 0;
    QCOMPARE(fromDevice, 1);
}

QTEST_GUILESS_MAIN(tst_simdiscovery)
#include "tst_simdiscovery.moc"
