#include <memory>
#include <vector>

#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

// Devices that answer every message with its own command, so that no wait
// flag ever holds a link: what reaches which device shows only the routing.
struct EchoDevice {
    EchoDevice(unsigned short vendorId, unsigned short productId, const char* serial)
        : frontEnd(model, Info(vendorId, productId, serial))
    {
        frontEnd.Plug();
    }
    static SimHidDeviceInfo Info(unsigned short vendorId, unsigned short productId, const char* serial)
    {
        SimHidDeviceInfo info;
        info.vendorId = vendorId;
        info.productId = productId;
        info.path = QByteArray("/dev/hidraw-") + serial;
        info.serial = QString::fromLatin1(serial);
        info.manufacturer = QStringLiteral("Kavrin");
        info.product = QStringLiteral("echo");
        return info;
    }

    ScriptedDevice model;
    HidFrontEnd frontEnd;
};

// Which devices are on the bus: 1 gen-1 application, 2 gen-2 application,
// B gen-2 bootloader.
class EchoBench {
public:
    explicit EchoBench(const QString& which)
    {
        for (const QChar c : which) {
            if (c == QLatin1Char('1'))
                devices[0] = std::make_unique<EchoDevice>(0x0483, 0x0002, "GEN1");
            else if (c == QLatin1Char('2'))
                devices[1] = std::make_unique<EchoDevice>(0x0483, 0x0003, "GEN2");
            else if (c == QLatin1Char('B'))
                devices[2] = std::make_unique<EchoDevice>(0x16D0, 0x0E9B, "BOOT2");
        }
    }
    EchoDevice* Device(QChar which) const
    {
        return which == QLatin1Char('1') ? devices[0].get()
            : which == QLatin1Char('2')  ? devices[1].get()
                                         : devices[2].get();
    }
    int Count() const { return int(bool(devices[0])) + int(bool(devices[1])) + int(bool(devices[2])); }
    void ClearReceived()
    {
        for (const auto& d : devices)
            if (d)
                d->model.ClearReceived();
    }
    // How many messages with this command and payload each device got, as "1:0 2:1 B:0".
    QString Got(uint8_t cmd, const QByteArray& payload) const
    {
        QStringList parts;
        for (const char* name : {"1", "2", "B"}) {
            const EchoDevice* d = Device(QLatin1Char(name[0]));
            int n = 0;
            if (d)
                for (const SimMessage& m : d->model.Received())
                    n += m.cmd == cmd && m.payload == payload ? 1 : 0;
            parts << QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(n);
        }
        return parts.join(QLatin1Char(' '));
    }

private:
    std::unique_ptr<EchoDevice> devices[3];
};

// "1:0 2:1 B:0" for one receiver "2"; all zero for none.
QString Only(const QString& receiver)
{
    QStringList parts;
    for (const char* name : {"1", "2", "B"})
        parts << QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(receiver == QLatin1String(name) ? 1 : 0);
    return parts.join(QLatin1Char(' '));
}

bool DrainAt(MainWindowProbe& probe, const EchoDevice& device)
{
    return Drain(probe, device.model, device.frontEnd.BusId());
}

} // namespace

// Where an outgoing message goes with each combination of USB links up,
// and when the polling tick asks for live values: to the link of the
// connection kind, the device the connection text names, and nowhere else.
class tst_routing : public QObject {
    Q_OBJECT

private slots:
    void route_data();
    void route();
    void polling_data();
    void polling();
    void pollingResumesOnTheLivePage();
};

void tst_routing::route_data()
{
    QTest::addColumn<QString>("plugged");
    QTest::addColumn<QString>("receiver"); // "" for nobody

    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("gen-1 application") << "1"
                                       << "1";
    QTest::newRow("gen-2 application") << "2"
                                       << "2";
    QTest::newRow("gen-2 bootloader") << "B"
                                      << "B";
    // With two devices up, the one the connection kind names.
    QTest::newRow("both applications") << "12"
                                       << "1";
    QTest::newRow("gen-1 application and gen-2 bootloader") << "1B"
                                                            << "B";
    QTest::newRow("gen-2 application and bootloader") << "2B"
                                                      << "B";
    QTest::newRow("all three") << "12B"
                               << "B";
}

void tst_routing::route()
{
    QFETCH(QString, plugged);
    QFETCH(QString, receiver);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    EchoBench bench(plugged);
    KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), bench.Count(), 15000);
    const QByteArray payload("route me");
    LogCapture log;

    probe.Send(CmdDebug, payload, true);

    QCOMPARE(log.Count(QStringLiteral("StoreMsgInTxBuff-> no device connected")), receiver.isEmpty() ? 1 : 0);
    if (receiver.isEmpty())
        return;
    QVERIFY(DrainAt(probe, *bench.Device(receiver.at(0))));
    QCOMPARE(bench.Got(CmdDebug, payload), Only(receiver));
}

void tst_routing::polling_data()
{
    QTest::addColumn<QString>("plugged");
    QTest::addColumn<bool>("livePage");
    QTest::addColumn<QString>("routed"); // the device the window talks to
    QTest::addColumn<QString>("asked");  // who was asked for live values, "" for nobody

    QTest::newRow("gen-2 application, live page") << "2" << true << "2"
                                                  << "2";
    QTest::newRow("gen-2 application, other page") << "2" << false << "2"
                                                   << "";
    // The first generation streams by itself once live mode is on.
    QTest::newRow("gen-1 application, live page") << "1" << true << "1"
                                                  << "";
    QTest::newRow("gen-2 bootloader, live page") << "B" << true << "B"
                                                 << "";
    // The window talks to the first generation; the second is not polled
    // beside it.
    QTest::newRow("both applications, live page") << "12" << true << "1"
                                                  << "";
}

void tst_routing::polling()
{
    QFETCH(QString, plugged);
    QFETCH(bool, livePage);
    QFETCH(QString, routed);
    QFETCH(QString, asked);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    EchoBench bench(plugged);
    KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), bench.Count(), 15000);
    EchoDevice* device = bench.Device(routed.at(0));
    QVERIFY(DrainAt(probe, *device));
    QVERIFY(run.Call("ShowPageMenuControl", Q_ARG(int, livePage ? 0 : 1)));
    bench.ClearReceived();
    LogCapture log;

    probe.PollingTickUsb();
    // Without a TCP link its tick asks nobody.
    probe.PollingTickTcp();

    QVERIFY(DrainAt(probe, *device));
    QCOMPARE(bench.Got(CmdGetLiveValues, QByteArray()), Only(asked));
    QCOMPARE(Commands(device->model), asked.isEmpty() ? QString() : QStringLiteral("80"));
    QCOMPARE(log.Count(QStringLiteral("StoreMsgInTxBuff-> no device connected")), 0);
}

void tst_routing::pollingResumesOnTheLivePage()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    EchoBench bench(QStringLiteral("2"));
    EchoDevice* device = bench.Device(QLatin1Char('2'));
    KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 1, 15000);
    QVERIFY(run.Call("ShowPageMenuControl", Q_ARG(int, 4)));
    probe.PollingTickUsb();
    QVERIFY(DrainAt(probe, *device));
    bench.ClearReceived();

    QVERIFY(run.Call("ShowPageMenuControl", Q_ARG(int, 0)));
    probe.PollingTickUsb();
    QVERIFY(DrainAt(probe, *device));
    QCOMPARE(Commands(device->model), QStringLiteral("80"));
}

QTEST_MAIN(tst_routing)
#include "tst_routing.moc"
