#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include "link/Commands.h"
#include "sim/Gen2ApplicationModel.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LiveLevels.h"
#include "tests/support/NetWindow.h"

Q_DECLARE_METATYPE(SimNetDevice::Firmware)

namespace {

QString Padded(const QString& address)
{
    QStringList groups;
    for (const QString& g : address.split(QLatin1Char('.')))
        groups << g.rightJustified(3, QLatin1Char('0'));
    return groups.join(QLatin1Char('.'));
}

} // namespace

// The window on the network with real timers and sockets: its search finds a
// simulated mkII, the TCP link connects without the dialog, the mode probe
// tells application from bootloader, and from then on the device is polled,
// written to, rebooted and lost over TCP as an installer would see it.
class tst_tcpwindow : public QObject {
    Q_OBJECT

private slots:
    void connectsToTheOneDeviceFound_data();
    void connectsToTheOneDeviceFound();
    void editReachesTheDeviceOverTcp();
    void lostConnectionSearchesAgain();
    void searchButtonEndsTheConnection();
    void rebootClosesTheLinkHalfASecondLater();
};

void tst_tcpwindow::connectsToTheOneDeviceFound_data()
{
    QTest::addColumn<SimNetDevice::Firmware>("firmware");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("serialShown");
    QTest::addColumn<bool>("controlsEnabled");

    QTest::newRow("application") << SimNetDevice::Firmware::Application << "Application"
                                 << "50 20 23 242 241 181 182 180 253 70 53"
                                 << "24000001" << true;
    // The bootloader's own text follows the kind's "Bootloader": the probe
    // runs before the serial number is shown.
    QTest::newRow("bootloader") << SimNetDevice::Firmware::Bootloader << "Bootloader"
                                << "50 242 241 181 182 180 253 70"
                                << "Kavrin mkII bootloader" << false;
}

void tst_tcpwindow::connectsToTheOneDeviceFound()
{
    QFETCH(SimNetDevice::Firmware, firmware);
    QFETCH(QString, mode);
    QFETCH(QString, sequence);
    QFETCH(QString, serialShown);
    QFETCH(bool, controlsEnabled);

    // What the supervision shows at the moment the link comes up, before any reply.
    QStringList shownAtConnect;
    NetWindow net;
    SimNetDevice& device = net.Add(firmware);
    const QString address = NetWindow::Address(device);
    net.Open();
    QObject::connect(&net.Tcp(), &cTcpClient::IsConnected, [&] { shownAtConnect << net.ConnectText(); });

    const QString connected = QStringLiteral("Kavrin mkII: connected [TCP IP: %1 - %2]").arg(address, mode);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), connected, Patience);
    QCOMPARE(shownAtConnect, QStringList{QStringLiteral("Kavrin: connected [TCP - ...]")});
    QCOMPARE(device.Responder().RequestsAnswered(), 1);
    QVERIFY(net.log.Contains(QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:1, IP:  ") + address));
    QVERIFY(net.log.Contains(QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:1, MAC: 02-4b-56-00-00-01")));
    QCOMPARE(net.log.Count(QStringLiteral("cTcpClient::connectToServer host: %1, port: 20108").arg(address)), 1);
    QVERIFY(!net.Search().isVisible());
    QVERIFY(!net.Searching());

    // The probe first, then the sequence of the mode it found.
    KV_TRY_COMPARE_WITH_TIMEOUT(WithoutTicks(device.Model()), sequence, Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(Text(*net.run, "lineEditDnsName"), QStringLiteral("Kavrin_mkII-1"), Patience);
    QCOMPARE(Text(*net.run, "lineEditMacAddress"), QStringLiteral("02-4B-56-00-00-01"));
    QCOMPARE(Text(*net.run, "lineEditIpAddress"), Padded(address));
    QCOMPARE(Text(*net.run, "lineEditPort"), QStringLiteral("20108"));
    QCOMPARE(Text(*net.run, "lineEditSerialNumber"), serialShown);
    QVERIFY(net.run->Find<QGroupBox>("groupBoxNetwork")->isEnabled());
    QVERIFY(net.run->Find<QGroupBox>("groupBoxFirmware")->isEnabled());
    QCOMPARE(net.run->Find<QGroupBox>("groupBoxDisplay_1")->isEnabled(), controlsEnabled);

    // Each polling tick asks for the live levels (application only), each
    // write-back tick for the clock (in every mode).
    QSignalSpy polls(&net.Tcp(), &cTcpClient::PollingInterval);
    QSignalSpy saves(&net.Tcp(), &cTcpClient::SavingInterval);
    const int liveBefore = device.Model().ReceivedCount(CmdGetLiveValues);
    const int clockBefore = device.Model().ReceivedCount(CmdGetTimeDate);
    KV_TRY_VERIFY_WITH_TIMEOUT(saves.count() >= 4, Patience);
    const int live = device.Model().ReceivedCount(CmdGetLiveValues) - liveBefore;
    const int clock = device.Model().ReceivedCount(CmdGetTimeDate) - clockBefore;
    const QString counts =
        QStringLiteral("%1 live requests on %2 polling ticks, %3 clock requests on %4 write-back ticks")
            .arg(live)
            .arg(polls.count())
            .arg(clock)
            .arg(saves.count());
    // Requests queued before the spies started may still arrive (more of
    // them on a busy machine), and the last few queued may not have left yet;
    // a tick that asked twice would still be far outside.
    QVERIFY2(clock >= saves.count() - 2 && clock <= saves.count() + 2, qPrintable(counts));
    if (controlsEnabled) {
        QVERIFY2(live >= polls.count() - 4 && live <= polls.count() + 4, qPrintable(counts));
        KV_TRY_VERIFY_WITH_TIMEOUT(ShowsLiveLevels(*net.run, *net.probe), Patience);
        QCOMPARE(net.run->Find<QStackedWidget>("stackedWidgetControls")->currentIndex(), 0);
        KV_TRY_VERIFY_WITH_TIMEOUT(!Text(*net.run, "lineEditTimeValue").isEmpty(), Patience);
        QCOMPARE(RecordBytes(net.probe->Param()), RecordBytes(device.Application()->parameters));
        QCOMPARE(RecordBytes(net.probe->Info()), RecordBytes(device.Application()->information));
    } else {
        QVERIFY2(live == 0, qPrintable(counts));
    }
    // Nothing that came from the device went back to it.
    for (uint8_t set : {CmdSetParameters, CmdSetInforMation, CmdSetEthParameters})
        QCOMPARE(device.Model().ReceivedCount(set), 0);
}

void tst_tcpwindow::editReachesTheDeviceOverTcp()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    QVERIFY(net.Settled(device));

    const int from = device.Model().Received().size();
    EditBench::Commit(net.run->Find<QWidget>("spinBoxYeRd_3"), 111);
    KV_TRY_COMPARE_WITH_TIMEOUT(int(device.Application()->parameters.display[2].thresholdYeRd), 111, Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(WithoutTicks(device.Model(), from).startsWith(QLatin1String("21 20")), Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(net.probe->ParamValid(), Patience);
    QCOMPARE(RecordBytes(net.probe->ParamShadow()), RecordBytes(device.Application()->parameters));
    QCOMPARE(net.run->Find<QSpinBox>("spinBoxYeRd_3")->value(), 111);

    // Once written, it stays written.
    QSignalSpy saves(&net.Tcp(), &cTcpClient::SavingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(saves.count() >= 3, Patience);
    QCOMPARE(WithoutTicks(device.Model(), from), QStringLiteral("21 20"));
}

// The link's loss reaches the supervision before the search starts again,
// and the search finds the device again.
void tst_tcpwindow::lostConnectionSearchesAgain()
{
    QStringList searchingWhenShownLost;
    NetWindow net;
    SimNetDevice& device = net.Add();
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    net.Open();
    QVERIFY(net.Settled(device));
    const int requests = device.Responder().RequestsAnswered();

    net.log.onLine = [&](const QString& line) {
        if (line == QLatin1String("MainWindow::ConnectionChange() -> TCP          :  false"))
            searchingWhenShownLost << QVariant(net.Searching()).toString() + QLatin1Char(' ') + net.ConnectText();
    };
    device.Tcp().CloseConnections();
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin disconnected"), Patience);
    net.log.onLine = nullptr;
    QCOMPARE(
        searchingWhenShownLost,
        QStringList{
            QStringLiteral("false Kavrin mkII: connected [TCP IP: %1 - Application]").arg(NetWindow::Address(device))});
    QVERIFY(!net.run->Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());

    KV_TRY_VERIFY_WITH_TIMEOUT(device.Responder().RequestsAnswered() > requests, Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(reached.count(), 2, Patience);
    QVERIFY(net.Settled(device));
}

void tst_tcpwindow::searchButtonEndsTheConnection()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    net.Open();

    // With no connection it changes nothing: the first search goes on.
    QVERIFY(net.Searching());
    QVERIFY(net.run->Call("on_pushButtonSearchDevice_clicked"));
    QVERIFY(net.Searching());
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::disconnectFromHost")), 0);

    QVERIFY(net.Settled(device));
    QCOMPARE(reached.count(), 1);
    const int requests = device.Responder().RequestsAnswered();
    Click(*net.run, "pushButtonSearchDevice");
    // At once, not a moment later: the abort's notice does it all.
    QVERIFY(net.log.Contains(QStringLiteral("cTcpClient::disconnectFromHost - delay: 0ms")));
    QCOMPARE(net.ConnectText(), QStringLiteral("Kavrin disconnected"));
    QVERIFY(net.Searching());
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Responder().RequestsAnswered() > requests, Patience);
    KV_TRY_COMPARE_WITH_TIMEOUT(reached.count(), 2, Patience);
    QVERIFY(net.Settled(device));
}

void tst_tcpwindow::rebootClosesTheLinkHalfASecondLater()
{
    QElapsedTimer sinceClick;
    qint64 rebootArrived = -1;
    qint64 closed = -1;
    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    QVERIFY(net.Settled(device));

    QObject::connect(&device.Tcp(), &SimTcpServer::MessageReceived, [&](int cmd, const QByteArray&) {
        if (cmd == CmdReboot && rebootArrived < 0)
            rebootArrived = sinceClick.elapsed();
    });
    QObject::connect(&device.Tcp(), &SimTcpServer::ClientDisconnected, [&] {
        if (closed < 0)
            closed = sinceClick.elapsed();
    });
    sinceClick.start();
    Click(*net.run, "pushButtonReboot");
    QVERIFY(net.log.Contains(QStringLiteral("cTcpClient::disconnectFromHost - delay: 500ms")));
    KV_TRY_VERIFY_WITH_TIMEOUT(closed >= 0, Patience);
    const QString times =
        QStringLiteral("reboot arrived after %1 ms, closed after %2 ms").arg(rebootArrived).arg(closed);
    QVERIFY2(rebootArrived >= 0 && rebootArrived < closed, qPrintable(times));
    // Timers may run a little early (coarse timers) but never by much; the
    // reply watchdog would take 5 s.
    QVERIFY2(closed >= 450 && closed < 4500, qPrintable(times));
    QCOMPARE(device.Model().ReceivedCount(CmdReboot), 1);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin disconnected"), Patience);
}

QTEST_MAIN(tst_tcpwindow)
#include "tst_tcpwindow.moc"
