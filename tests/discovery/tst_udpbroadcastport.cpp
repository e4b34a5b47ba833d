#include <QComboBox>
#include <QtTest>

#include "link/UdpBroadcast.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EventWait.h"

using namespace DiscoveryNet;

// The dialog as the window builds it, on the real discovery port, against a
// device that listens where a Kavrin does. Runs alone: every other test
// keeps off this port.
class tst_udpbroadcastport : public QObject {
    Q_OBJECT

private slots:
    void findsADeviceOnTheDiscoveryPort();
};

void tst_udpbroadcastport::findsADeviceOnTheDiscoveryPort()
{
    SimDiscoveryResponder device;
    device.SetReply(Mac(0x42), QStringLiteral("Kavrin_mkII"));
    QVERIFY2(device.Listen(QHostAddress(QStringLiteral("10.77.0.2")), Discovery::Port),
             qPrintable(device.ErrorString()));
    UdpBroadcast dialog;
    QCOMPARE(dialog.Port(), quint16(1500));
    dialog.setDeviceName(QStringLiteral("Kavrin_mkII"));
    dialog.setSearchDelay(1000);
    QSignalSpy ends(&dialog, &UdpBroadcast::SearchTimeOut);

    dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(device.RequestsAnswered(), 1);
    QCOMPARE(dialog.DevicesFound(), 1);
    QCOMPARE(dialog.Devices().at(0).address, QStringLiteral("10.77.0.2"));
    QCOMPARE(dialog.Devices().at(0).mac, MacText(0x42));
    QCOMPARE(dialog.findChild<QComboBox*>()->itemData(0).toString(), QStringLiteral("10.77.0.2"));
}

QTEST_MAIN(tst_udpbroadcastport)
#include "tst_udpbroadcastport.moc"
