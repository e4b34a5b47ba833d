#include <QLabel>
#include <QtTest>

#include "link/DiscoveryDatagram.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"

// The window as it ships, on the real discovery port and the device port,
// against a device on the namespace's own network rather than on loopback.
// Runs alone: every other test keeps off the discovery port.
class tst_tcpwindowport : public QObject {
    Q_OBJECT

private slots:
    void findsTheDeviceOnTheLocalNetwork();
};

void tst_tcpwindowport::findsTheDeviceOnTheLocalNetwork()
{
    SimNetDevice device(SimNetDevice::Firmware::Application, SimNetDevice::Numbered(1));
    QVERIFY2(device.Start(QHostAddress(QStringLiteral("10.77.0.2"))), qPrintable(device.ErrorString()));
    QCOMPARE(device.Tcp().ServerPort(), quint16(20108));
    QCOMPARE(device.Responder().Port(), quint16(1500));
    WindowFixture run({}, Discovery::Port);
    MainWindowProbe probe(*run.window);
    QCOMPARE(probe.DeviceSearch()->Port(), quint16(1500));

    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin mkII: connected [TCP IP: 10.77.0.2 - Application]"), Patience);
    QCOMPARE(device.Responder().RequestsAnswered(), 1);
    QCOMPARE(probe.TcpLink()->Port(), quint16(20108));
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid() && probe.InfoValid() && probe.NetconfValid(), Patience);
}

QTEST_MAIN(tst_tcpwindowport)
#include "tst_tcpwindowport.moc"
