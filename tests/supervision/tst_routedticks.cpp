#include <memory>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include "link/Commands.h"
#include "sim/SimFault.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

constexpr int WriteBackPeriod = 500;
// Long enough that requests piling up on a link would show.
constexpr int TicksWatched = 4;

Usb Which(QChar c)
{
    return c == QLatin1Char('1') ? Usb::Gen1 : c == QLatin1Char('2') ? Usb::Gen2 : Usb::Boot2;
}

cUsbHidLink* LinkOf(MainWindowProbe& probe, QChar c)
{
    return c == QLatin1Char('1') ? probe.UsbAppGen1()
        : c == QLatin1Char('2')  ? probe.UsbAppGen2()
                                 : probe.UsbBootGen2();
}

// The device the window now talks to has had its connect sequence sent,
// answered and taken in.
bool Settled(MainWindowProbe& probe, UsbBench& usb, QChar routed)
{
    const Usb which = Which(routed);
    DeviceModel& model = usb.Model(which);
    const auto sequenceDone = [&] {
        switch (which) {
        case Usb::Gen1:
            return model.ReceivedCount(CmdGetMacAddress) > 0 && probe.ParamValid() && probe.InfoValid();
        case Usb::Gen2:
            return Gen2RecordsTaken(probe, model);
        case Usb::Boot2:
            break;
        }
        return model.ReceivedCount(CmdGetEthParameters) > 0;
    };
    return EventWait::For(sequenceDone, 15000) && usb.Drain(probe, which);
}

// Plugs the devices in this order, each once the one before it has been
// taken in; routedAfter[i] is the device the window talks to after the i-th.
bool PlugInOrder(MainWindowProbe& probe, UsbBench& usb, const QString& order, const QString& routedAfter)
{
    for (int i = 0; i < order.size(); ++i) {
        usb.Plug(Which(order.at(i)));
        if (!EventWait::For([&] { return SimHidBus::Instance().OpenHandles() == i + 1; }, 15000))
            return false;
        if (!Settled(probe, usb, routedAfter.at(i)))
            return false;
    }
    return true;
}

void EditSanctionDelaySlider(const WindowFixture& run, int seconds)
{
    auto* slider = run.Find<QSlider>("horizontalSliderSanctionDelay");
    ShowPagesOf(slider);
    EditBench::Commit(slider, seconds);
}

} // namespace

// With more than one link open, the window's own polling and write-back ticks
// run, and only the ticks of the link the window talks to send anything: a
// second link open beside it sends nothing of its own, neither to its own
// device nor on the routed link, and a slow device beside another never
// holds an edit back.
class tst_routedticks : public QObject {
    Q_OBJECT

private slots:
    void onlyTheRoutedUsbLinkTicks_data();
    void onlyTheRoutedUsbLinkTicks();
    void mkIIOnUsbAndTcp_data();
    void mkIIOnUsbAndTcp();
    void editArrivesBesideASlowDevice_data();
    void editArrivesBesideASlowDevice();
};

void tst_routedticks::onlyTheRoutedUsbLinkTicks_data()
{
    QTest::addColumn<QString>("order");       // 1 gen-1 application, 2 gen-2 application, B gen-2 bootloader
    QTest::addColumn<QString>("routedAfter"); // the device talked to after each plug

    // A bootloader's link carries no write-back, and the application's
    // clock request must never reach it.
    QTest::newRow("first generation, then a mkII bootloader") << "1B"
                                                              << "1B";
    QTest::newRow("mkII bootloader, then a first generation") << "B1"
                                                              << "BB";
    QTest::newRow("mkII application, then its bootloader") << "2B"
                                                           << "2B";
    QTest::newRow("both applications, first generation first") << "12"
                                                               << "11";
    QTest::newRow("both applications, mkII first") << "21"
                                                   << "21";
}

void tst_routedticks::onlyTheRoutedUsbLinkTicks()
{
    QFETCH(QString, order);
    QFETCH(QString, routedAfter);
    const QChar routed = routedAfter.back();

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    UsbBench usb;
    QVERIFY(PlugInOrder(probe, usb, order, routedAfter));
    std::vector<std::unique_ptr<QSignalSpy>> ticks;
    for (const QChar c : order)
        ticks.push_back(std::make_unique<QSignalSpy>(LinkOf(probe, c), &cUsbHidLink::SavingInterval));
    usb.ClearReceived();

    QVERIFY(EventWait::For(
        [&] {
            for (const auto& spy : ticks)
                if (spy->count() < TicksWatched)
                    return false;
            return true;
        },
        15000));
    QVERIFY(usb.Drain(probe, Which(routed)));

    for (int i = 0; i < order.size(); ++i) {
        const QChar c = order.at(i);
        const DeviceModel& model = usb.Model(Which(c));
        if (c != routed) {
            QCOMPARE(Commands(model), QString());
            continue;
        }
        if (c == QLatin1Char('B')) {
            QCOMPARE(Commands(model), QString());
            continue;
        }
        // One clock request per tick of its own link; one may have been on
        // its way when the count began.
        const int clocks = model.ReceivedCount(CmdGetTimeDate);
        QVERIFY2(clocks >= 1 && clocks <= ticks[size_t(i)]->count() + 1,
                 qPrintable(QStringLiteral("%1 clock requests in %2 ticks: %3")
                                .arg(clocks)
                                .arg(ticks[size_t(i)]->count())
                                .arg(Commands(model))));
        QCOMPARE(Commands(model).remove(QStringLiteral("30")).trimmed(), QString());
    }
}

void tst_routedticks::mkIIOnUsbAndTcp_data()
{
    QTest::addColumn<bool>("usbFirst");
    QTest::newRow("USB first, then found on the network") << true;
    QTest::newRow("on the network first, then USB") << false;
}

// TCP ranks above USB: the window talks to the device over the network, and
// the USB link beside it adds no write-back of its own there.
void tst_routedticks::mkIIOnUsbAndTcp()
{
    QFETCH(bool, usbFirst);
    NetWindow net;
    SimNetDevice* network = usbFirst ? nullptr : &net.Add();
    net.Open();
    MainWindowProbe& probe = *net.probe;
    SimUsbDevice<Gen2ApplicationModel> usb(false);
    if (usbFirst) {
        usb.frontEnd.Plug();
        QVERIFY(Gen2Settled(probe, usb.model));
        network = &net.Add();
        QVERIFY(net.Settled(*network));
    } else {
        QVERIFY(net.Settled(*network));
        const int sequences = network->Model().ReceivedCount(CmdGetMicSerialNumber);
        usb.frontEnd.Plug();
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 1, Patience);
        // The link change sends the network device's sequence again.
        KV_TRY_VERIFY_WITH_TIMEOUT(network->Model().ReceivedCount(CmdGetMicSerialNumber) > sequences
                                       && Gen2RecordsTaken(probe, network->Model()),
                                   Patience);
    }
    QCOMPARE(net.ConnectText(), NetWindow::ApplicationText(*network));
    QSignalSpy tcpTicks(&net.Tcp(), &cTcpClient::SavingInterval);
    QSignalSpy usbTicks(probe.UsbAppGen2(), &cUsbHidLink::SavingInterval);
    network->Model().ClearReceived();
    usb.model.ClearReceived();

    KV_TRY_VERIFY_WITH_TIMEOUT(tcpTicks.count() >= TicksWatched && usbTicks.count() >= TicksWatched, Patience);
    const int clocks = network->Model().ReceivedCount(CmdGetTimeDate);
    const int ticks = tcpTicks.count();
    // Each tick of the TCP link asks once (one may have been on its way when
    // the count began); a tick may find the last request still unanswered.
    QVERIFY2(clocks >= ticks / 2 && clocks <= ticks + 1,
             qPrintable(QStringLiteral("%1 clock requests in %2 write-back ticks").arg(clocks).arg(ticks)));
    QCOMPARE(Commands(usb.model), QString());
}

void tst_routedticks::editArrivesBesideASlowDevice_data()
{
    QTest::addColumn<bool>("mkIIFirst");
    QTest::addColumn<QChar>("slow"); // the device whose clock answer is late

    QTest::newRow("first generation slow, plugged in first") << false << QChar('1');
    QTest::newRow("first generation slow, plugged in second") << true << QChar('1');
    QTest::newRow("mkII slow, plugged in first") << true << QChar('2');
    QTest::newRow("mkII slow, plugged in second") << false << QChar('2');
}

// Both generations on USB: the window talks to the first generation. A
// device that answers its clock request 1.4 s late, and releases the
// request only with that answer, holds each request in flight that long;
// a tick that found one unanswered on the routed link must not add another,
// or the requests pile up and an edit waits behind them.
void tst_routedticks::editArrivesBesideASlowDevice()
{
    QFETCH(bool, mkIIFirst);
    QFETCH(QChar, slow);
    constexpr int ClockLate = 1400;
    // One late answer and one write-back period, with as much again to spare.
    constexpr int EditWithin = 2 * (ClockLate + WriteBackPeriod);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    UsbBench usb;
    SimFault late;
    late.delayMs = ClockLate;
    late.noAcknowledge = true;
    usb.Model(Which(slow)).SetFault(CmdGetTimeDate, late);
    QVERIFY(PlugInOrder(probe, usb, mkIIFirst ? QStringLiteral("21") : QStringLiteral("12"),
                        mkIIFirst ? QStringLiteral("21") : QStringLiteral("11")));
    Gen1ApplicationModel& gen1 = usb.Gen1();
    // The write-back runs a while first, so that clock requests piling up
    // would stand in the edit's way.
    const int clocks = gen1.ReceivedCount(CmdGetTimeDate);
    KV_TRY_VERIFY_WITH_TIMEOUT(gen1.ReceivedCount(CmdGetTimeDate) >= clocks + 3, 15000);

    QElapsedTimer clock;
    clock.start();
    EditSanctionDelaySlider(run, 90);
    KV_TRY_VERIFY_WITH_TIMEOUT(gen1.parameters.sanctionDelay == 90 * 16, EditWithin + 10000);
    QVERIFY2(clock.elapsed() <= EditWithin, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(int(usb.Gen2().parameters.sanctionDelay), 10 * 16);
}

QTEST_MAIN(tst_routedticks)
#include "tst_routedticks.moc"
