/*
 * Floods the network window's discovery port with hostile UDP datagrams once the good simulated
 * device has been found, then checks how the window holds up. Each row picks a datagram generator
 * and a source address for a DatagramFlood that runs on its own thread. While the flood runs, the
 * test waits for the window to settle on the good device and poll it ten more times. It then stops
 * the flood and checks the found-device count, the combo box, specific log line counts, the
 * longest event-loop wait, and the growth in peak resident memory.
 */
#include <memory>

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "link/Commands.h"
#include "link/DiscoveryDatagram.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/peers/DatagramFlood.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EventLoopWatch.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ProcessMemory.h"

namespace {

// The cap on the longest event-loop wait; a loop held by a flood shows waits of seconds.
constexpr qint64 LongestWaitMs = 2000;
const QString TooMany = QStringLiteral("UdpBroadcast::readyRead -> more than 64 devices answered");

// Writes n's four bytes, lowest first, into bytes 2 to 5; for example, n = 0x01020304 gives 0a 00
// 04 03 02 01, so every n yields a distinct MAC.
QByteArray FakeMac(quint32 n)
{
    QByteArray mac = QByteArray::fromHex("0a0000000000");
    for (int i = 0; i < 4; ++i)
        mac[2 + i] = char((n >> (8 * i)) & 0xFF);
    return mac;
}

QByteArray Reply(quint32 n, const QString& name = QStringLiteral("Kavrin_mkII"))
{
    return SimDiscoveryResponder::Reply(FakeMac(n), name);
}

// The datagrams of each kind of hostile responder. "device" sends from the
// good device's own address with its MAC.
DatagramFlood::Datagram Make(const QString& kind, const QByteArray& goodMac)
{
    if (kind == QLatin1String("oversize"))
        return [](quint32 n) { return Reply(n).leftJustified(65000, char(n)); };
    if (kind == QLatin1String("wrong sizes"))
        return [](quint32 n) {
            // The size cycles from 0 to 100 with n % 101, and ReplySize itself is replaced by
            // ReplySize + 1 so that no datagram has a reply's size. With truncation on, longer
            // replies are cut and shorter ones padded with 0x01.
            const int size = int(n % 101) == Discovery::ReplySize ? Discovery::ReplySize + 1 : int(n % 101);
            return Reply(n).leftJustified(size, '\x01', true);
        };
    if (kind == QLatin1String("foreign names"))
        return [](quint32 n) {
            // Each name differs from "Kavrin_mkII" in case or in length, or is another name.
            static const QString names[] = {QStringLiteral("Other_device"), QStringLiteral("kavrin_mkII"),
                                            QStringLiteral("Kavrin_mk"), QStringLiteral("KAVRIN_MKII")};
            return Reply(n, names[n % 4]);
        };
    if (kind == QLatin1String("valid"))
        return [](quint32 n) { return Reply(n); };
    if (kind == QLatin1String("the device changing"))
        return [goodMac](quint32 n) {
            // Its name, the bytes no one reads and the end of the datagram
            // change with every copy; the MAC stays the device's.
            QByteArray reply = SimDiscoveryResponder::Reply(
                goodMac, QStringLiteral("Kavrin_mkII\r\n%1\x7f\xff").arg(n).left(Discovery::NameSize));
            // The bytes before the MAC and the last byte are overwritten from n, and the name is
            // cut to NameSize characters.
            for (int i = 0; i < Discovery::MacOffset; ++i)
                reply[i] = char(n + i);
            reply[Discovery::ReplySize - 1] = char(n);
            return reply;
        };
    return {};
}

} // namespace

// Discovery responders that flood the window's search port or lie in their
// replies, once the good device on the network has answered: the window
// keeps its memory and its event loop, lists no more than it may, says so
// once, connects to the good device and keeps polling it while the flood
// goes on.
class tst_hostilediscovery : public QObject {
    Q_OBJECT

private slots:
    void floodingOrLyingResponders_data();
    void floodingOrLyingResponders();
};

void tst_hostilediscovery::floodingOrLyingResponders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("listed"); // devices the search lists in the end
    QTest::addColumn<int>("tooManyLines");

    QTest::newRow("datagrams of 65000 bytes") << "oversize"
                                              << "127.0.0.77" << 1 << 0;
    QTest::newRow("every size but a reply's") << "wrong sizes"
                                              << "127.0.0.77" << 1 << 0;
    QTest::newRow("names that are not the device's") << "foreign names"
                                                     << "127.0.0.77" << 1 << 0;
    QTest::newRow("replies from beyond the attached networks") << "valid"
                                                               << "10.99.0.5" << 1 << 0;
    QTest::newRow("the device again, its reply changing") << "the device changing"
                                                          << "device" << 1 << 0;
    // Valid replies from one address, each with a new MAC, fill the list to MaxDevices and log the
    // limit line once.
    QTest::newRow("ever new devices") << "valid"
                                      << "127.0.0.77" << int(UdpBroadcast::MaxDevices) << 1;
}

void tst_hostilediscovery::floodingOrLyingResponders()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(int, listed);
    QFETCH(int, tooManyLines);

    NetWindow net;
    SimNetDevice& device = net.Add();
    net.Open();
    // The good device must be found before the flood starts, so that it is listed first.
    KV_TRY_VERIFY_WITH_TIMEOUT(net.Search().DevicesFound() >= 1, Patience);

    // ResetPeak runs only when ProcessMemory can report; otherwise the memory check at the end is
    // skipped.
    const bool peakKnown = ProcessMemory::Telling && ProcessMemory::ResetPeak();
    const long residentBefore = ProcessMemory::ResidentKb();
    EventLoopWatch loop;
    loop.Start();
    DatagramFlood flood;
    QString error;
    const QByteArray source = (from == QLatin1String("device") ? NetWindow::Address(device) : from).toLatin1();
    QVERIFY2(flood.Start(source.constData(), "127.0.0.1", net.port, Make(kind, device.Id().mac), &error),
             qPrintable(error));

    if (listed > 1) {
        // More than one device: the user picks the good one, listed first.
        KV_TRY_VERIFY_WITH_TIMEOUT(net.Search().isVisible(), Patience);
        auto* combo = net.Search().findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"));
        QCOMPARE(combo->itemData(0).toString(), NetWindow::Address(device));
        combo->setCurrentIndex(0);
        QTest::mouseClick(net.Search().findChild<QPushButton*>(QStringLiteral("pushButtonConnect")), Qt::LeftButton);
    }
    QVERIFY(net.Settled(device));
    // A baseline taken after the connect, so that ten further live-value polls show that polling
    // goes on during the flood.
    const int polls = device.Model().ReceivedCount(CmdGetLiveValues);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Model().ReceivedCount(CmdGetLiveValues) >= polls + 10, Patience);
    // Stopped before the checks so that the counts no longer change.
    flood.Stop();
    qInfo("%u datagrams sent", flood.Sent());

    QCOMPARE(net.Search().DevicesFound(), listed);
    QCOMPARE(net.Search().findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"))->count(), listed);
    QCOMPARE(net.Search().Devices().first().address, NetWindow::Address(device));
    QCOMPARE(net.log.CountStartingWith(TooMany), tooManyLines);
    // Equal to the limit-line count, so the window logs no other UdpBroadcast line.
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("UdpBroadcast::")), tooManyLines);
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::onDisConnected")), 0);
    QVERIFY2(loop.LongestGapMs() < LongestWaitMs, qPrintable(QString::number(loop.LongestGapMs())));
    if (peakKnown) {
        // Growth is the peak since the reset minus the resident size before the flood, and it must
        // stay under 4096 KB.
        const long growthKb = ProcessMemory::PeakKb() - residentBefore;
        qInfo("peak resident growth: %ld KB", growthKb);
        QVERIFY2(growthKb < 4096, qPrintable(QString::number(growthKb)));
    }
}

QTEST_MAIN(tst_hostilediscovery)
#include "tst_hostilediscovery.moc"
