#include <QtTest>

#include "link/DiscoverySender.h"

namespace {

// "10.77.0.1/24" as an interface's address entry.
QList<QNetworkAddressEntry> Networks(const QStringList& list)
{
    QList<QNetworkAddressEntry> networks;
    for (const QString& text : list) {
        // Each string needs a slash; parts.at(1) on a string without one is out of range.
        const QStringList parts = text.split(QLatin1Char('/'));
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(parts.at(0)));
        // Setting the prefix length also sets the entry's netmask, which the containment test
        // relies on.
        entry.setPrefixLength(parts.at(1).toInt());
        networks.append(entry);
    }
    return networks;
}

} // namespace

class tst_discoverysender : public QObject {
    Q_OBJECT

private slots:
    void senderAccepted_data();
    void senderAccepted();
    void attachedNetworksOfThisMachine();
};

void tst_discoverysender::senderAccepted_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("networks");
    QTest::addColumn<bool>("accepted");

    const QStringList lan{"10.77.0.1/24"};
    QTest::newRow("device on the interface's /24") << "10.77.0.2" << lan << true;
    QTest::newRow("last host of the /24") << "10.77.0.254" << lan << true;
    QTest::newRow("neighbouring /24") << "10.77.1.2" << lan << false;
    QTest::newRow("far away") << "203.0.113.9" << lan << false;
    QTest::newRow("second interface") << "192.168.1.50" << QStringList{"10.77.0.1/24", "192.168.1.10/24"} << true;
    QTest::newRow("on neither interface") << "192.168.2.50" << QStringList{"10.77.0.1/24", "192.168.1.10/24"} << false;
    QTest::newRow("wide /8") << "10.200.3.4" << QStringList{"10.1.2.3/8"} << true;
    QTest::newRow("/30, inside") << "172.16.0.3" << QStringList{"172.16.0.1/30"} << true;
    QTest::newRow("/30, just past it") << "172.16.0.4" << QStringList{"172.16.0.1/30"} << false;
    // A /32 holds only the interface's own address, so even the link's peer falls outside it.
    QTest::newRow("/32 point-to-point, the peer") << "10.8.0.2" << QStringList{"10.8.0.1/32"} << false;
    QTest::newRow("no interface up") << "10.77.0.2" << QStringList{} << false;
    // Loopback needs no interface entry at all.
    QTest::newRow("loopback without interfaces") << "127.0.0.1" << QStringList{} << true;
    QTest::newRow("any loopback address") << "127.0.0.3" << lan << true;
    // IPv6 senders are refused, even loopback or one inside a listed IPv6 network.
    QTest::newRow("IPv6 loopback") << "::1" << lan << false;
    QTest::newRow("IPv6 on an IPv6 network") << "fd00::2" << QStringList{"fd00::1/64"} << false;
    // The embedded IPv4 address would lie on lan, but the mapped form is still refused.
    QTest::newRow("IPv4-mapped IPv6") << "::ffff:10.77.0.2" << lan << false;
    // An empty string gives a null QHostAddress.
    QTest::newRow("null sender") << "" << lan << false;
}

void tst_discoverysender::senderAccepted()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, networks);
    QFETCH(bool, accepted);

    QCOMPARE(Discovery::SenderAccepted(QHostAddress(sender), Networks(networks)), accepted);
}

// Inside the test namespace the veth pair sits on 10.77.0.0/24: a device
// there is taken, one on the next network is not.
void tst_discoverysender::attachedNetworksOfThisMachine()
{
    const QList<QNetworkAddressEntry> networks = Discovery::AttachedNetworks();
    // Every entry returned must be IPv4.
    for (const QNetworkAddressEntry& entry : networks)
        QCOMPARE(entry.ip().protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(Discovery::SenderAccepted(QHostAddress(QStringLiteral("10.77.0.2")), networks));
    // Any host on that /24 is taken, not just the device's own address.
    QVERIFY(Discovery::SenderAccepted(QHostAddress(QStringLiteral("10.77.0.99")), networks));
    // The second octet differs, so the address lies outside the /24.
    QVERIFY(!Discovery::SenderAccepted(QHostAddress(QStringLiteral("10.78.0.2")), networks));
}

QTEST_GUILESS_MAIN(tst_discoverysender)
#include "tst_discoverysender.moc"
