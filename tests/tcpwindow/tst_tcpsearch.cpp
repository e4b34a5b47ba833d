#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

#include "link/Commands.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"

namespace {

QStringList Items(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A loopback address on which nothing serves the device port.
QHostAddress AddressWithoutDevice()
{
    for (;;) {
        const QHostAddress address = NextLoopbackAddress();
        QTcpServer probe;
        if (probe.listen(address, SimTcpServer::DevicePort))
            return address;
    }
}

} // namespace

// The window's device search end to end: what each end of a search leads to
// with no device, one, two, a device that refuses the connection, and a link
// that is already busy; and that the window's end starts no search.
class tst_tcpsearch : public QObject {
    Q_OBJECT

private slots:
    void silentNetwork();
    void twoDevicesFillTheDialog_data();
    void twoDevicesFillTheDialog();
    void refusedConnectionShowsTheError();
    void searchButtonAfterCancel();
    void searchButtonAfterARefusedConnect();
    void finishedSearchWhileTheLinkIsBusy_data();
    void finishedSearchWhileTheLinkIsBusy();
    void closingTheWindowStartsNoSearch();
    void silentDeviceLosesItsConnection();
};

// No answer: a request a second for as long as it lasts, and nothing else.
void tst_tcpsearch::silentNetwork()
{
    NetWindow net;
    DiscoveryNet::RequestListener listener(net.port);
    QCOMPARE(listener.Port(), net.port);
    net.Open();
    const QString before = net.ConnectText();

    KV_TRY_VERIFY_WITH_TIMEOUT(listener.datagrams.size() >= 6, Patience);
    for (const QByteArray& d : qAsConst(listener.datagrams))
        QCOMPARE(d, QByteArray::fromHex("ff010102"));
    // Each search waits out its second before the next request leaves. The
    // arrivals are stamped when this process gets to them: the first only
    // once the window is built and shown, so the timing starts at the second;
    // one late stamp after that shortens a single gap, and over four gaps it
    // costs the mean far less.
    const int first = 1;
    const int gaps = listener.arrivals.size() - 1 - first;
    for (int i = first + 1; i < listener.arrivals.size(); ++i) {
        const qint64 gap = listener.arrivals[i] - listener.arrivals[i - 1];
        QVERIFY2(gap >= 500, qPrintable(QStringLiteral("%1 ms between requests %2 and %3").arg(gap).arg(i).arg(i + 1)));
    }
    const qint64 mean = (listener.arrivals.last() - listener.arrivals.at(first)) / gaps;
    QVERIFY2(mean >= 850, qPrintable(QStringLiteral("%1 ms between requests on average").arg(mean)));
    QVERIFY(!net.Search().isVisible());
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("MainWindow::DeviceSearchTimeOut")), 0);
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::connectToServer")), 0);
    QCOMPARE(net.ConnectText(), before);
}

void tst_tcpsearch::twoDevicesFillTheDialog_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("the first reply") << 0;
    QTest::newRow("the second reply") << 1;
}

// Two answers: the dialog lists them in the order they came, and Connect
// takes the row the user chose.
void tst_tcpsearch::twoDevicesFillTheDialog()
{
    QFETCH(int, row);
    QVector<SimNetDevice*> replyOrder;
    NetWindow net;
    for (int n = 0; n < 2; ++n) {
        SimNetDevice& device = net.Add();
        QObject::connect(&device.Responder(), &SimDiscoveryResponder::Answered, [&replyOrder, &device] {
            if (!replyOrder.contains(&device))
                replyOrder << &device;
        });
    }
    net.Open();

    KV_TRY_VERIFY_WITH_TIMEOUT(net.Search().isVisible(), Patience);
    QCOMPARE(replyOrder.size(), 2);
    auto* combo = net.Search().findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"));
    QStringList expected;
    for (int i = 0; i < 2; ++i) {
        SimNetDevice& d = *replyOrder[i];
        const QString address = NetWindow::Address(d);
        const QString mac = QString::fromLatin1(d.Id().mac.toHex('-'));
        expected << QStringLiteral("IP: %1, MAC: %2").arg(address, mac);
        QVERIFY(net.log.Contains(
            QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:%1, IP:  %2").arg(i + 1).arg(address)));
        QVERIFY(net.log.Contains(
            QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:%1, MAC: %2").arg(i + 1).arg(mac)));
    }
    QCOMPARE(Items(combo), expected);
    // The user decides; until then nothing connects and no search runs.
    QVERIFY(!net.Searching());
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::connectToServer")), 0);

    SimNetDevice& chosen = *replyOrder[row];
    SimNetDevice& other = *replyOrder[1 - row];
    QSignalSpy reached(&chosen.Tcp(), &SimTcpServer::ClientConnected);
    combo->setCurrentIndex(row);
    QTest::mouseClick(net.Search().findChild<QPushButton*>(QStringLiteral("pushButtonConnect")), Qt::LeftButton);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), NetWindow::ApplicationText(chosen), Patience);
    QVERIFY(!net.Search().isVisible());
    QCOMPARE(reached.count(), 1);
    QCOMPARE(other.Tcp().ConnectionCount(), 0);
    QCOMPARE(other.Model().Received().size(), 0);
    QVERIFY(net.Settled(chosen));
}

// The one device found does not take the connection: the dialog opens with
// the error under the list, and no search runs until a connection has ended.
void tst_tcpsearch::refusedConnectionShowsTheError()
{
    NetWindow net;
    SimDiscoveryResponder responder;
    responder.SetReply(DiscoveryNet::Mac(7), QStringLiteral("Kavrin_mkII"));
    const QHostAddress address = AddressWithoutDevice();
    QVERIFY2(responder.Listen(address, net.port), qPrintable(responder.ErrorString()));
    net.Open();
    const QString before = net.ConnectText();

    KV_TRY_VERIFY_WITH_TIMEOUT(net.Search().isVisible(), Patience);
    QCOMPARE(net.Search().findChild<QLabel*>(QStringLiteral("labelInfo"))->text(),
             QStringLiteral("Error: Connection refused"));
    QCOMPARE(Items(net.Search().findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"))),
             QStringList{QStringLiteral("IP: %1, MAC: %2").arg(address.toString(), DiscoveryNet::MacText(7))});
    QVERIFY(
        net.log.Contains(QStringLiteral("cTcpClient::connectToServer host: %1, port: 20108").arg(address.toString())));
    QVERIFY(!net.Searching());
    QCOMPARE(responder.RequestsAnswered(), 1);
    QCOMPARE(net.ConnectText(), before);
}

// The device the window was connected to is gone (a reboot, a cable), so
// the window shows no device and its network group is disabled; the search
// that follows finds two others, and the user cancels the list. Nothing
// searches by itself then; the search button does, and finds the device
// that is left.
void tst_tcpsearch::searchButtonAfterCancel()
{
    NetWindow net;
    SimNetDevice& first = net.Add();
    net.Open();
    QVERIFY(net.Settled(first));
    net.Add();
    SimNetDevice& left = net.Add();
    net.devices.front().reset();
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin disconnected"), Patience);
    // The dialog also comes up with the lost connection's error; the list
    // is there once the search has ended.
    KV_TRY_VERIFY_WITH_TIMEOUT(net.Search().isVisible() && !net.Searching() && net.Search().DevicesFound() == 2,
                               Patience);
    QTest::mouseClick(net.Search().findChild<QPushButton*>(QStringLiteral("pushButtonCancel")), Qt::LeftButton);
    QVERIFY(!net.Search().isVisible());
    QVERIFY(!net.Searching());
    QVERIFY(!net.Tcp().Connected() && !net.Tcp().Connecting());

    net.devices[1].reset();
    const int answered = left.Responder().RequestsAnswered();
    Click(*net.run, "pushButtonSearchDevice");
    QVERIFY(net.Searching());
    KV_TRY_VERIFY_WITH_TIMEOUT(left.Responder().RequestsAnswered() > answered, Patience);
    QVERIFY(net.Settled(left));
    QVERIFY(!net.Search().isVisible());
}

// The device the window was connected to restarts; the search finds it
// while it does not take connections yet, and the connect is refused. Once
// it listens, the search button finds it and the window connects again.
void tst_tcpsearch::searchButtonAfterARefusedConnect()
{
    NetWindow net;
    SimNetDevice& before = net.Add();
    net.Open();
    QVERIFY(net.Settled(before));
    auto responder = std::make_unique<SimDiscoveryResponder>();
    responder->SetReply(DiscoveryNet::Mac(7), QStringLiteral("Kavrin_mkII"));
    const QHostAddress address = AddressWithoutDevice();
    QVERIFY2(responder->Listen(address, net.port), qPrintable(responder->ErrorString()));
    net.devices.front().reset();
    KV_TRY_COMPARE_WITH_TIMEOUT(net.Search().findChild<QLabel*>(QStringLiteral("labelInfo"))->text(),
                                QStringLiteral("Error: Connection refused"), Patience);
    QVERIFY(net.Search().isVisible());
    QCOMPARE(net.ConnectText(), QStringLiteral("Kavrin disconnected"));
    QTest::mouseClick(net.Search().findChild<QPushButton*>(QStringLiteral("pushButtonCancel")), Qt::LeftButton);
    QVERIFY(!net.Searching());

    responder.reset();
    SimNetDevice device(SimNetDevice::Firmware::Application, SimNetDevice::Numbered(7));
    QVERIFY2(device.Start(address, SimTcpServer::DevicePort, net.port), qPrintable(device.ErrorString()));
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    Click(*net.run, "pushButtonSearchDevice");
    QVERIFY(net.Searching());
    QVERIFY(net.Settled(device));
    QCOMPARE(reached.count(), 1);
}

void tst_tcpsearch::finishedSearchWhileTheLinkIsBusy_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected to the device") << true;
    QTest::newRow("connecting elsewhere") << false;
}

// A search that ends while the link is up or on its way changes nothing:
// connecting anew would abort the link, and the abort would search again.
void tst_tcpsearch::finishedSearchWhileTheLinkIsBusy()
{
    QFETCH(bool, connected);
    QStringList busyAtDecision;
    NetWindow net;
    SimNetDevice& device = net.Add();
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    net.Open();
    // An address on the namespace's own network that nobody holds: the
    // handshake waits there for seconds.
    const QString elsewhere = QStringLiteral("10.77.0.99");
    if (connected) {
        QVERIFY(net.Settled(device));
        net.log.Clear();
        net.Search().SearchDevice();
    } else {
        net.Tcp().connectToHost(elsewhere, cTcpClient::DefaultPort);
    }
    const QString decision =
        QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:1, IP:  ") + NetWindow::Address(device);
    net.log.onLine = [&](const QString& line) {
        if (line == decision)
            busyAtDecision << QStringLiteral("connected %1, connecting %2")
                                  .arg(QVariant(net.Tcp().Connected()).toString(),
                                       QVariant(net.Tcp().Connecting()).toString());
    };
    KV_TRY_VERIFY_WITH_TIMEOUT(!busyAtDecision.isEmpty(), Patience);
    net.log.onLine = nullptr;
    QCOMPARE(busyAtDecision,
             QStringList{connected ? QStringLiteral("connected true, connecting false")
                                   : QStringLiteral("connected false, connecting true")});

    QVERIFY(!net.Searching());
    QVERIFY(!net.Search().isVisible());
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::disconnectFromHost")), 0);
    const QStringList connects = net.log.lines.filter(QStringLiteral("cTcpClient::connectToServer"));
    if (connected) {
        QVERIFY(connects.isEmpty());
        QCOMPARE(reached.count(), 1);
        QCOMPARE(net.ConnectText(), NetWindow::ApplicationText(device));
    } else {
        QCOMPARE(connects,
                 QStringList{QStringLiteral("cTcpClient::connectToServer host: %1, port: 20108").arg(elsewhere)});
        QCOMPARE(reached.count(), 0);
    }
}

// The link reports its loss while the window takes it down; neither the
// supervision nor the search hears of it.
void tst_tcpsearch::closingTheWindowStartsNoSearch()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    QVERIFY(net.Settled(device));
    const int answered = device.Responder().RequestsAnswered();

    net.log.Clear();
    net.probe.reset();
    net.run.reset();
    QVERIFY(net.log.Contains(QStringLiteral("cTcpClient::onDisConnected")));
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("MainWindow::")), 0);

    // A request of the test's own: had the window sent one on its way out,
    // the device would have answered it first.
    QUdpSocket marker;
    const QByteArray request = QByteArray::fromHex("ff010102");
    QCOMPARE(marker.writeDatagram(request, QHostAddress::Broadcast, net.port), qint64(request.size()));
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Responder().RequestsAnswered() > answered, Patience);
    QCOMPARE(device.Responder().RequestsAnswered(), answered + 1);
    KV_TRY_COMPARE_WITH_TIMEOUT(device.Tcp().ConnectionCount(), 0, Patience);
}

// A device that stops answering loses its connection after 5 s, and the
// search finds it again.
void tst_tcpsearch::silentDeviceLosesItsConnection()
{
    NetWindow net;
    SimNetDevice& device = net.Add();
    QSignalSpy reached(&device.Tcp(), &SimTcpServer::ClientConnected);
    net.Open();
    QVERIFY(net.Settled(device));

    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    device.Model().SetFault(CmdGetLiveValues, silent);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin disconnected"), Patience);
    QVERIFY(net.log.Contains(QStringLiteral("cTcpClient::HeatBeatTimeOut()")));
    KV_TRY_COMPARE_WITH_TIMEOUT(reached.count(), 2, Patience);
    QVERIFY(net.Settled(device));
}

QTEST_MAIN(tst_tcpsearch)
#include "tst_tcpsearch.moc"
