#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "link/UdpBroadcast.h"
#include "link/cTcpClient.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/support/BracketTranslator.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WarningCapture.h"

using namespace DiscoveryNet;

namespace {

const QString Name = QStringLiteral("Kavrin_mkII");
// Long enough that no search ends by itself while a test looks at it.
constexpr int LongSearch = 60000;

// The dialog on a port of its own, looking for the name the window sets.
struct Dialog {
    UdpBroadcast dialog;
    QComboBox* combo;
    QLabel* info;
    QPushButton* connectButton;
    QPushButton* cancelButton;

    explicit Dialog(quint16 port, int delay = LongSearch)
        : dialog(nullptr, port), combo(dialog.findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"))),
          info(dialog.findChild<QLabel*>(QStringLiteral("labelInfo"))),
          connectButton(dialog.findChild<QPushButton*>(QStringLiteral("pushButtonConnect"))),
          cancelButton(dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel")))
    {
        dialog.setDeviceName(Name);
        dialog.setSearchDelay(delay);
    }

    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i) + QStringLiteral(" | ") + combo->itemData(i).toString();
        return items;
    }
    QStringList Devices() const
    {
        QStringList devices;
        for (const UdpBroadcast::FoundDevice& d : dialog.Devices())
            devices << d.address + QLatin1Char(' ') + d.mac;
        return devices;
    }
};

QString Item(const QString& address, int mac)
{
    return QStringLiteral("IP: %1, MAC: %2 | %1").arg(address, MacText(mac));
}

QByteArray Reply(int mac, const QString& name = Name)
{
    return SimDiscoveryResponder::Reply(Mac(mac), name);
}

// A Kavrin answering on the given address; port 0 takes a free one.
bool Start(SimDiscoveryResponder& device, int mac, const QString& address = QStringLiteral("10.77.0.2"),
           quint16 port = 0, const QString& name = Name)
{
    device.SetReply(Mac(mac), name);
    return device.Listen(QHostAddress(address), port);
}

// Sends from an address that no interface of the namespace holds, as a host
// beyond a router would. A transparent socket may use a source address that
// is not local; the namespace's own root may open one.
bool SendFromElsewhere(const char* from, const QByteArray& datagram, quint16 port, QString* error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, "10.77.0.1", &target.sin_addr);
    bool ok = fd >= 0 && ::setsockopt(fd, SOL_IP, IP_TRANSPARENT, &on, sizeof on) == 0
        && ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0
        && ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&target),
                    sizeof target)
            == datagram.size();
    if (!ok)
        *error = QString::fromLocal8Bit(strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

class tst_udpbroadcast : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void textsTranslatedAsTheDialog();
    void silentNetworkGivesARequestASecondAndNoDialog();
    void oneDeviceAnswers();
    void twoDevicesAnswerOneRequest();
    void devicesListedInReplyOrderAndConnectUsesTheChosenRow();
    void repliesArrivingTogetherAreAllRead();
    void sameDeviceTwiceIsListedOnce();
    void acceptedReplies_data();
    void acceptedReplies();
    void ignoredDatagrams_data();
    void ignoredDatagrams();
    void replyOutsideASearchIsIgnored();
    void replyFromBeyondTheAttachedNetworksIsIgnored();
    void aNoticeReadsAtMost64Datagrams();
    void aSearchListsAtMost64Devices();
    void floodLeavesTheEventLoopItsTurns();
    void errorInfoShowsTheDialog();
    void cancelHidesAndStartsNoSearch();
    void searchDeviceOnDisconnectedRestartsTheSearch();
};

void tst_udpbroadcast::construction()
{
    RequestListener net;
    WarningCapture warnings;
    UdpBroadcast dialog(nullptr, net.Port());
    // Both buttons found their by-name slots, and nothing else complained.
    QCOMPARE(warnings.messages, QStringList());

    QCOMPARE(dialog.parent(), nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("UdpBroadcast"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kavrin devices found"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelInfo"))->text(), QString());

    QCOMPARE(dialog.property("DeviceName").toString(), QStringLiteral("none"));
    QCOMPARE(dialog.property("SearchDelay").toInt(), 1000);
    QCOMPARE(dialog.property("DevicesFound").toInt(), 0);
    QCOMPARE(dialog.Port(), net.Port());
    const QMetaObject* meta = dialog.metaObject();
    QVERIFY(!meta->property(meta->indexOfProperty("DevicesFound")).isWritable());
    QVERIFY(dialog.setProperty("DeviceName", Name));
    QVERIFY(dialog.setProperty("SearchDelay", 250));
    QCOMPARE(dialog.DeviceName(), Name);
    QCOMPARE(dialog.SearchDelay(), 250);

    // Nothing is sent before the first search.
    QCOMPARE(net.datagrams.size(), 0);
}

void tst_udpbroadcast::textsTranslatedAsTheDialog()
{
    RequestListener net;
    BracketTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    translator.contexts.clear();
    UdpBroadcast dialog(nullptr, net.Port());
    dialog.setErrorInfo(QStringLiteral("Connection refused"));
    const QString title = dialog.windowTitle();
    const QString info = dialog.findChild<QLabel*>(QStringLiteral("labelInfo"))->text();
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translator.contexts, QSet<QByteArray>{"UdpBroadcast"});
    QCOMPARE(title, QStringLiteral("[Kavrin devices found]"));
    // The error text is the link's own, joined untranslated.
    QCOMPARE(info, QStringLiteral("[Error: ]Connection refused"));
}

// The window searches again after each empty search; the dialog's part is
// one request per search, the end of the search after SearchDelay and never
// a dialog on screen.
void tst_udpbroadcast::silentNetworkGivesARequestASecondAndNoDialog()
{
    RequestListener net;
    Dialog d(net.Port(), UdpBroadcast::DefaultSearchDelay);
    int ends = 0;
    bool everShown = false;
    QVector<int> requestsAtEnd;
    QVector<int> foundAtEnd;
    connect(&d.dialog, &UdpBroadcast::SearchTimeOut, this, [&] {
        ++ends;
        everShown = everShown || d.dialog.isVisible();
        requestsAtEnd << net.datagrams.size();
        foundAtEnd << d.dialog.DevicesFound();
        if (ends < 3)
            d.dialog.SearchDevice();
    });

    d.dialog.SearchDevice();
    // A search under way sends nothing more.
    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(ends, 3, 20000);
    KV_TRY_COMPARE_WITH_TIMEOUT(net.datagrams.size(), 3, 5000);

    for (const QByteArray& request : qAsConst(net.datagrams))
        QCOMPARE(request, Discovery::DiscoveryRequest());
    QCOMPARE(requestsAtEnd, (QVector<int>{1, 2, 3}));
    // Its own request came back to the dialog's socket too, and is no device.
    QCOMPARE(foundAtEnd, (QVector<int>{0, 0, 0}));
    for (int i = 1; i < net.arrivals.size(); ++i)
        QVERIFY2(net.arrivals[i] - net.arrivals[i - 1] >= 750,
                 qPrintable(QString::number(net.arrivals[i] - net.arrivals[i - 1])));
    QVERIFY(!everShown);
    QVERIFY(!d.dialog.isVisible());
}

void tst_udpbroadcast::oneDeviceAnswers()
{
    SimDiscoveryResponder device;
    QVERIFY2(Start(device, 7), qPrintable(device.ErrorString()));
    Dialog d(device.Port(), UdpBroadcast::DefaultSearchDelay);
    QSignalSpy ends(&d.dialog, &UdpBroadcast::SearchTimeOut);
    QSignalSpy connects(&d.dialog, &UdpBroadcast::connectToServer);

    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);

    QCOMPARE(device.RequestsAnswered(), 1);
    QCOMPARE(d.dialog.DevicesFound(), 1);
    QCOMPARE(d.dialog.property("DevicesFound").toInt(), 1);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 7)});
    QCOMPARE(d.combo->itemText(0), QStringLiteral("IP: 10.77.0.2, MAC: 02-4b-56-00-00-07"));
    QCOMPARE(d.Devices(), QStringList{"10.77.0.2 02-4b-56-00-00-07"});
    // Deciding is the window's: the dialog neither shows itself nor connects.
    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(connects.count(), 0);
}

void tst_udpbroadcast::twoDevicesAnswerOneRequest()
{
    SimDiscoveryResponder first;
    QVERIFY2(Start(first, 1, "10.77.0.2", 0, "Kavrin_mkII-1"), qPrintable(first.ErrorString()));
    SimDiscoveryResponder second;
    QVERIFY2(Start(second, 2, "127.0.0.3", first.Port(), "Kavrin_mkII-2"), qPrintable(second.ErrorString()));
    Dialog d(first.Port());

    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 2, 10000);
    QCOMPARE(first.RequestsAnswered(), 1);
    QCOMPARE(second.RequestsAnswered(), 1);
    QStringList items = d.Items();
    QStringList devices = d.Devices();
    // Each row of the combo is the list entry at its index, whichever came first.
    if (devices.first().startsWith(QLatin1String("127."))) {
        items.swapItemsAt(0, 1);
        devices.swapItemsAt(0, 1);
    }
    QCOMPARE(items, (QStringList{Item("10.77.0.2", 1), Item("127.0.0.3", 2)}));
    QCOMPARE(devices, (QStringList{"10.77.0.2 " + MacText(1), "127.0.0.3 " + MacText(2)}));
}

void tst_udpbroadcast::devicesListedInReplyOrderAndConnectUsesTheChosenRow()
{
    RequestListener net;
    Dialog d(net.Port());
    QSignalSpy connects(&d.dialog, &UdpBroadcast::connectToServer);
    DeviceSocket hall(QStringLiteral("10.77.0.2"));
    DeviceSocket bar(QStringLiteral("127.0.0.3"));

    d.dialog.SearchDevice();
    // The higher MAC answers first: the list keeps arrival order, not any sort.
    QVERIFY(hall.Send(Reply(9, QStringLiteral("Kavrin_mkII-9")), net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    QVERIFY(bar.Send(Reply(3, QStringLiteral("Kavrin_mkII-3")), net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 2, 5000);
    QCOMPARE(d.Items(), (QStringList{Item("10.77.0.2", 9), Item("127.0.0.3", 3)}));
    QCOMPARE(d.Devices(), (QStringList{"10.77.0.2 " + MacText(9), "127.0.0.3 " + MacText(3)}));

    d.dialog.show();
    d.combo->setCurrentIndex(1);
    QTest::mouseClick(d.connectButton, Qt::LeftButton);
    d.combo->setCurrentIndex(0);
    QTest::mouseClick(d.connectButton, Qt::LeftButton);
    QCOMPARE(connects.count(), 2);
    QCOMPARE(connects[0], (QVariantList{QStringLiteral("127.0.0.3"), QVariant::fromValue(ushort(20108))}));
    QCOMPARE(connects[1], (QVariantList{QStringLiteral("10.77.0.2"), QVariant::fromValue(cTcpClient::DefaultPort)}));
    // The dialog stays up until the link is.
    QVERIFY(d.dialog.isVisible());
}

void tst_udpbroadcast::repliesArrivingTogetherAreAllRead()
{
    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket relay(QStringLiteral("10.77.0.2"));

    d.dialog.SearchDevice();
    for (int mac : {4, 5, 6})
        QVERIFY(relay.Send(Reply(mac), net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 3, 5000);
    QCOMPARE(d.Items(), (QStringList{Item("10.77.0.2", 4), Item("10.77.0.2", 5), Item("10.77.0.2", 6)}));
}

// For example a device on two interfaces: the first reply counts, whatever
// address the second one comes from.
void tst_udpbroadcast::sameDeviceTwiceIsListedOnce()
{
    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket lan(QStringLiteral("10.77.0.2"));
    DeviceSocket loop(QStringLiteral("127.0.0.3"));

    d.dialog.SearchDevice();
    QVERIFY(lan.Send(Reply(5), net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    QVERIFY(loop.Send(Reply(5), net.Port()));
    QVERIFY(lan.Send(Reply(5), net.Port()));
    QVERIFY(loop.Send(Reply(6), net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 2, 5000);
    QCOMPARE(d.Items(), (QStringList{Item("10.77.0.2", 5), Item("127.0.0.3", 6)}));
}

void tst_udpbroadcast::acceptedReplies_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("datagram");

    QTest::newRow("the name itself") << "10.77.0.2" << Reply(1);
    QTest::newRow("more before and after the name") << "10.77.0.2" << Reply(1, QStringLiteral("Hall_Kavrin_mkII_2"));
    QTest::newRow("17 characters without a zero") << "10.77.0.2" << Reply(1, QStringLiteral("Kavrin_mkII_Hall2"));
    QTest::newRow("from a loopback address") << "127.0.0.9" << Reply(1);
}

// Real datagrams: sizes, names and senders as the dialog meets them.
void tst_udpbroadcast::acceptedReplies()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, datagram);

    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket device(from);
    d.dialog.SearchDevice();
    QVERIFY(device.Send(datagram, net.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    QCOMPARE(d.Items(), QStringList{Item(from, 1)});
}

void tst_udpbroadcast::ignoredDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");

    QTest::newRow("35 bytes") << Reply(2).left(35);
    QTest::newRow("37 bytes") << Reply(2) + QByteArray(1, '\0');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("the request") << Discovery::DiscoveryRequest();
    QTest::newRow("foreign name") << Reply(2, QStringLiteral("Other_device"));
    QTest::newRow("name differing only in case") << Reply(2, QStringLiteral("kavrin_MKII"));
    QTest::newRow("name cut short") << Reply(2, QStringLiteral("Kavrin_mk"));
    QTest::newRow("name after a zero byte") << Reply(2, QStringLiteral("X")).replace(21, 11, Name.toLatin1());
}

// Each stray datagram is followed by a good reply from the same sender; the
// stray one would arrive first, so the list shows whether it was taken.
void tst_udpbroadcast::ignoredDatagrams()
{
    QFETCH(QByteArray, datagram);

    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket device(QStringLiteral("10.77.0.2"));
    d.dialog.SearchDevice();
    QVERIFY(device.Send(datagram, net.Port()));
    QVERIFY(device.Send(Reply(1), net.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(d.dialog.DevicesFound() >= 1, 5000);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});
}

void tst_udpbroadcast::replyOutsideASearchIsIgnored()
{
    SimDiscoveryResponder device;
    QVERIFY2(Start(device, 1), qPrintable(device.ErrorString()));
    Dialog d(device.Port());
    auto* socket = d.dialog.findChild<QUdpSocket*>();
    QVERIFY(socket);
    DeviceSocket late(QStringLiteral("10.77.0.2"));

    // Before any search.
    QVERIFY(late.Send(Reply(2), device.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(!socket->hasPendingDatagrams(), 5000);
    QCOMPARE(d.dialog.DevicesFound(), 0);
    QCOMPARE(d.combo->count(), 0);

    // After a search has ended, the window reads the list as it was.
    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    d.dialog.TimeOut();
    QVERIFY(late.Send(Reply(3), device.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(!socket->hasPendingDatagrams(), 5000);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});

    // A reply left unread from before a search answers no part of it.
    socket->blockSignals(true);
    QVERIFY(late.Send(Reply(4), device.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(socket->hasPendingDatagrams(), 5000);
    socket->blockSignals(false);
    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(device.RequestsAnswered(), 2, 5000);
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    QVERIFY(late.Send(Reply(5), device.Port()));
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 2, 5000);
    QCOMPARE(d.Items(), (QStringList{Item("10.77.0.2", 1), Item("10.77.0.2", 5)}));
}

void tst_udpbroadcast::replyFromBeyondTheAttachedNetworksIsIgnored()
{
    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket device(QStringLiteral("10.77.0.2"));
    d.dialog.SearchDevice();

    QString error;
    QVERIFY2(SendFromElsewhere("10.99.0.5", Reply(2), net.Port(), &error), qPrintable(error));
    QVERIFY(device.Send(Reply(1), net.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(d.dialog.DevicesFound() >= 1, 5000);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});
}

// What waits beyond the bound is read on a later turn of the event loop,
// without a further datagram arriving to announce it.
void tst_udpbroadcast::aNoticeReadsAtMost64Datagrams()
{
    RequestListener net;
    Dialog d(net.Port());
    auto* socket = d.dialog.findChild<QUdpSocket*>();
    QVERIFY(socket);
    DeviceSocket device(QStringLiteral("127.0.0.3"));
    d.dialog.SearchDevice();
    // The dialog's own request has come back and been read.
    KV_TRY_COMPARE_WITH_TIMEOUT(net.datagrams.size(), 1, 5000);
    KV_TRY_VERIFY_WITH_TIMEOUT(!socket->hasPendingDatagrams(), 5000);
    socket->blockSignals(true);
    for (int i = 0; i < 40; ++i)
        QVERIFY(device.Send(Reply(1, QStringLiteral("Other_device")), net.Port()));
    for (int mac = 1; mac <= 60; ++mac)
        QVERIFY(device.Send(Reply(mac), net.Port()));
    KV_TRY_VERIFY_WITH_TIMEOUT(socket->hasPendingDatagrams(), 5000);

    d.dialog.readyRead();
    QCOMPARE(d.dialog.DevicesFound(), 64 - 40);
    QVERIFY(socket->hasPendingDatagrams());
    socket->blockSignals(false);
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 60, 10000);
    QCOMPARE(d.Devices().first(), QStringLiteral("127.0.0.3 ") + MacText(1));
    QCOMPARE(d.Devices().last(), QStringLiteral("127.0.0.3 ") + MacText(60));
}

void tst_udpbroadcast::aSearchListsAtMost64Devices()
{
    RequestListener net;
    Dialog d(net.Port());
    DeviceSocket device(QStringLiteral("127.0.0.3"));
    LogCapture log;
    const QString dropped = QStringLiteral("UdpBroadcast::readyRead -> more than 64 devices answered");

    for (int round = 1; round <= 2; ++round) {
        d.dialog.SearchDeviceOnDisconnected();
        for (int mac = 1; mac <= 100; ++mac)
            QVERIFY(device.Send(Reply(mac), net.Port()));
        KV_TRY_COMPARE_WITH_TIMEOUT(log.CountStartingWith(dropped), round, 10000);
        KV_TRY_VERIFY_WITH_TIMEOUT(!d.dialog.findChild<QUdpSocket*>()->hasPendingDatagrams(), 10000);
        QCOMPARE(d.dialog.DevicesFound(), 64);
        QCOMPARE(d.combo->count(), 64);
        QCOMPARE(d.Devices().last(), QStringLiteral("127.0.0.3 ") + MacText(64));
        // One line per search, however many more answer.
        QCOMPARE(log.CountStartingWith(dropped), round);
    }
}

// Two senders keep the port full for a while with replies of ever new
// devices, as a hostile host would; the window's timers still get their
// turns all along.
void tst_udpbroadcast::floodLeavesTheEventLoopItsTurns()
{
    RequestListener net;
    Dialog d(net.Port());
    d.dialog.SearchDevice();
    std::atomic<bool> stop{false};
    const quint16 port = net.Port();
    const auto flood = [&stop, port](char sender) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        QByteArray reply = SimDiscoveryResponder::Reply(QByteArray(6, sender), Name);
        for (quint32 n = 0; !stop.load(); ++n) {
            std::memcpy(reply.data() + Discovery::MacOffset + 2, &n, sizeof n);
            ::sendto(fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr*>(&target),
                     sizeof target);
        }
        ::close(fd);
    };
    std::vector<std::thread> senders;
    for (char sender : {'\x0a', '\x0b'})
        senders.emplace_back(flood, sender);

    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    // Twenty ticks are due in two seconds; a starved loop gets next to none.
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    stop = true;
    for (std::thread& sender : senders)
        sender.join();
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QCOMPARE(d.dialog.DevicesFound(), 64);
}

void tst_udpbroadcast::errorInfoShowsTheDialog()
{
    RequestListener net;
    Dialog d(net.Port());
    QSignalSpy connects(&d.dialog, &UdpBroadcast::connectToServer);

    d.dialog.setErrorInfo(QStringLiteral("Connection refused"));
    QCOMPARE(d.info->text(), QStringLiteral("Error: Connection refused"));
    QVERIFY(d.dialog.isVisible());
    QVERIFY(EventWait::ForWindowExposed(&d.dialog));

    // Connect empties the line; with no device listed it asks for nothing.
    QTest::mouseClick(d.connectButton, Qt::LeftButton);
    QCOMPARE(d.info->text(), QString());
    QCOMPARE(connects.count(), 0);
    QVERIFY(d.dialog.isVisible());

    d.dialog.setErrorInfo(QStringLiteral("The remote host closed the connection"));
    QCOMPARE(d.info->text(), QStringLiteral("Error: The remote host closed the connection"));
    QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    QCOMPARE(d.info->text(), QString());
    QVERIFY(!d.dialog.isVisible());
}

// A search empties the list at once; after Cancel the last search's list
// is still there, so none has started.
// Cancel hides the dialog and starts no search by itself; the next search is
// the user's (the window's search button), and it finds the device again.
void tst_udpbroadcast::cancelHidesAndStartsNoSearch()
{
    SimDiscoveryResponder device;
    QVERIFY2(Start(device, 1), qPrintable(device.ErrorString()));
    Dialog d(device.Port(), 300);
    QSignalSpy ends(&d.dialog, &UdpBroadcast::SearchTimeOut);
    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    KV_TRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    d.dialog.setErrorInfo(QStringLiteral("Connection refused"));
    QVERIFY(d.dialog.isVisible());

    QTest::mouseClick(d.cancelButton, Qt::LeftButton);
    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(d.info->text(), QString());
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});
    QCOMPARE(d.dialog.DevicesFound(), 1);
    const auto* timer = d.dialog.findChild<QTimer*>(QStringLiteral("searchTimer"));
    QVERIFY(!timer->isActive());
    QCOMPARE(device.RequestsAnswered(), 1);

    d.dialog.SearchDevice();
    QVERIFY(timer->isActive());
    KV_TRY_COMPARE_WITH_TIMEOUT(device.RequestsAnswered(), 2, 5000);
    KV_TRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, 5000);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});
    QCOMPARE(d.dialog.DevicesFound(), 1);
    QVERIFY(!d.dialog.isVisible());
}

void tst_udpbroadcast::searchDeviceOnDisconnectedRestartsTheSearch()
{
    SimDiscoveryResponder device;
    QVERIFY2(Start(device, 1), qPrintable(device.ErrorString()));
    Dialog d(device.Port());
    QSignalSpy ends(&d.dialog, &UdpBroadcast::SearchTimeOut);

    d.dialog.SearchDevice();
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    // A plain search call while one runs changes nothing.
    d.dialog.SearchDevice();
    QCOMPARE(d.dialog.DevicesFound(), 1);

    d.dialog.SearchDeviceOnDisconnected();
    QCOMPARE(d.dialog.DevicesFound(), 0);
    QCOMPARE(d.combo->count(), 0);
    KV_TRY_COMPARE_WITH_TIMEOUT(device.RequestsAnswered(), 2, 5000);
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);

    // With no search running it starts one.
    d.dialog.TimeOut();
    d.dialog.SearchDeviceOnDisconnected();
    QCOMPARE(d.dialog.DevicesFound(), 0);
    KV_TRY_COMPARE_WITH_TIMEOUT(device.RequestsAnswered(), 3, 5000);
    KV_TRY_COMPARE_WITH_TIMEOUT(d.dialog.DevicesFound(), 1, 5000);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(d.Items(), QStringList{Item("10.77.0.2", 1)});
}

QTEST_MAIN(tst_udpbroadcast)
#include "tst_udpbroadcast.moc"
