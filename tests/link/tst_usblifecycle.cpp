#include <memory>

#include <QElapsedTimer>
#include <QtTest>

#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UsbTestDevice.h"

// The link's life on the simulated bus with its real timers: connect, loss,
// reopen, rescans, which device is opened. Waits are bounded and end on a
// condition; time bounds are loose where a loaded machine makes ticks late
// and strict only where lateness cannot help (a rescan never comes early).
class tst_usblifecycle : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readOrWriteErrorReconnectsAtOnce_data();
    void readOrWriteErrorReconnectsAtOnce();
    void unplugGivesOneNoticeThenSlowRescans();
    void lastListedDeviceIsOpenedBySerial();
    void deviceWithoutSerialIsNotOpened_data();
    void deviceWithoutSerialIsNotOpened();
    void refusedOpenIsRetriedASecondLater();
    void refusedOpenIsNamedOncePerDevice();
    void pollingDisabledStopsServiceTicksOnly();
    void enablingPollingStartsTheFirstRescan_data();
    void enablingPollingStartsTheFirstRescan();
    void bootloaderPollingDisabledStopsEveryTick();

private:
    std::unique_ptr<Gen2ApplicationModel> model;
    std::unique_ptr<HidFrontEnd> frontEnd;
    std::unique_ptr<cApplication> link;
};

void tst_usblifecycle::init()
{
    SimHidBus::Instance().Reset();
    model = std::make_unique<Gen2ApplicationModel>();
    frontEnd = std::make_unique<HidFrontEnd>(*model);
    link = std::make_unique<cApplication>();
    link->setPID(3);
}

void tst_usblifecycle::cleanup()
{
    link.reset();
    frontEnd.reset();
    model.reset();
}

void tst_usblifecycle::readOrWriteErrorReconnectsAtOnce_data()
{
    QTest::addColumn<bool>("readError");
    QTest::newRow("read error") << true;
    QTest::newRow("write error") << false;
}

// The device is still attached: the link drops it, says so, and the next fast
// tick opens it again, long before a rescan tick would. The connect sequence
// queued in the new notice goes out; what was queued before the error is lost.
void tst_usblifecycle::readOrWriteErrorReconnectsAtOnce()
{
    QFETCH(bool, readError);
    frontEnd->Plug();
    QStringList notices;
    QElapsedTimer clock;
    qint64 downAt = -1, upAgainAt = -1;
    int replies20 = 0;
    connect(link.get(), &cApplication::IsConnected, this, [&] {
        notices << "up";
        if (downAt >= 0)
            upAgainAt = clock.elapsed();
        link->UsbStoreMsgInTxBuff(20, nullptr, 0, true);
    });
    connect(link.get(), &cApplication::IsDisConnected, this, [&] {
        notices << "down";
        downAt = clock.elapsed();
    });
    connect(link.get(), &cApplication::MsgReceived, this, [&](uint cmd, uint8_t*, uint size) {
        if (cmd == 20 && size == 360)
            ++replies20;
    });
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(replies20, 1, 5000);

    clock.start();
    SimHidBus& bus = SimHidBus::Instance();
    if (readError) {
        bus.FailRead(frontEnd->BusId());
    } else {
        bus.FailWrite(frontEnd->BusId());
        link->UsbStoreMsgInTxBuff(23, nullptr, 0, true);
    }
    KV_TRY_COMPARE_WITH_TIMEOUT(notices.size(), 3, 5000);
    QCOMPARE(notices, (QStringList{"up", "down", "up"}));
    QVERIFY2(upAgainAt - downAt < 500, qPrintable(QString::number(upAgainAt - downAt)));
    KV_TRY_COMPARE_WITH_TIMEOUT(replies20, 2, 5000);
    QCOMPARE(model->ReceivedCount(23), 0);
    QCOMPARE(model->ReceivedCount(20), 2);
    QVERIFY(frontEnd->ProtocolErrors().isEmpty());
}

void tst_usblifecycle::unplugGivesOneNoticeThenSlowRescans()
{
    frontEnd->Plug();
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    QSignalSpy down(link.get(), &cApplication::IsDisConnected);
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);

    SimHidBus& bus = SimHidBus::Instance();
    const int before = bus.EnumerateCalls(0x0483, 0x0003);
    frontEnd->Unplug();
    QElapsedTimer clock;
    clock.start();
    KV_TRY_COMPARE_WITH_TIMEOUT(down.count(), 1, 5000);
    // The first rescan follows the loss at once, then one a second.
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.EnumerateCalls(0x0483, 0x0003) >= before + 1, 5000);
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.EnumerateCalls(0x0483, 0x0003) >= before + 3, 8000);
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(down.count(), 1);
    QCOMPARE(up.count(), 1);
    QVERIFY(!link->Connected());

    frontEnd->Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 2, 5000);
    QVERIFY(link->Connected());
}

void tst_usblifecycle::lastListedDeviceIsOpenedBySerial()
{
    Gen2ApplicationModel second;
    second.usbSerial = QStringLiteral("KM24000099");
    HidFrontEnd secondEnd(second);
    frontEnd->Plug();
    secondEnd.Plug();
    LogCapture log;
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    connect(link.get(), &cApplication::IsConnected, this, [&] { link->UsbStoreMsgInTxBuff(23, nullptr, 0, true); });
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(second.ReceivedCount(23), 1, 5000);
    QCOMPARE(model->Received().size(), 0);
    QCOMPARE(SimHidBus::Instance().OpenCalls(frontEnd->BusId()), 0);
    QCOMPARE(SimHidBus::Instance().OpenCalls(secondEnd.BusId()), 1);
    QCOMPARE(log.CountStartingWith("Device Found - type: 0483 0003"), 2);
    QCOMPARE(log.Count(" Serial number : KM24000099"), 1);
    QCOMPARE(up.count(), 1);
}

void tst_usblifecycle::deviceWithoutSerialIsNotOpened_data()
{
    QTest::addColumn<QStringList>("serials"); // "-" for no serial-number string at all
    QTest::addColumn<int>("opened");          // index of the device opened, -1 none
    QTest::newRow("no serial string") << QStringList{"-"} << -1;
    QTest::newRow("empty serial string") << QStringList{""} << -1;
    QTest::newRow("last listed has none") << QStringList{"KM-A", "-"} << -1;
    QTest::newRow("last listed has one") << QStringList{"-", "KM-B"} << 1;
}

void tst_usblifecycle::deviceWithoutSerialIsNotOpened()
{
    QFETCH(QStringList, serials);
    QFETCH(int, opened);
    std::vector<std::unique_ptr<UsbTestDevice>> devices;
    for (const QString& s : serials) {
        devices.push_back(std::make_unique<UsbTestDevice>(0x0483, 0x0003, s == "-" ? QString() : s));
        if (s == "-") {
            SimHidBus::Instance().Detach(devices.back()->id);
            SimHidDeviceInfo info;
            info.vendorId = 0x0483;
            info.productId = 0x0003;
            info.path = "/dev/hidraw-noserial";
            info.hasSerial = false;
            devices.back()->id = SimHidBus::Instance().Attach(info);
        }
    }
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    link->setPollUsbEnabled(true);
    SimHidBus& bus = SimHidBus::Instance();
    if (opened >= 0) {
        KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        for (int i = 0; i < int(devices.size()); ++i)
            QCOMPARE(bus.OpenCalls(devices[size_t(i)]->id), i == opened ? 1 : 0);
        return;
    }
    // The clock starts once the first call has been seen, which on a busy
    // machine can be well after it was made: a quarter of the second spare.
    QElapsedTimer clock;
    clock.start();
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.EnumerateCalls(0x0483, 0x0003) >= 2, 8000);
    QVERIFY2(clock.elapsed() >= 750, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(up.count(), 0);
    for (const auto& d : devices)
        QCOMPARE(bus.OpenCalls(d->id), 0);
}

void tst_usblifecycle::refusedOpenIsRetriedASecondLater()
{
    frontEnd->Plug();
    SimHidBus& bus = SimHidBus::Instance();
    bus.RefuseOpen(frontEnd->BusId(), 1);
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    QSignalSpy down(link.get(), &cApplication::IsDisConnected);
    LogCapture log;
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(bus.OpenCalls(frontEnd->BusId()), 1, 5000);
    // Started once the first open has been seen: a quarter of the second spare.
    QElapsedTimer clock;
    clock.start();
    KV_TRY_COMPARE_WITH_TIMEOUT(bus.OpenCalls(frontEnd->BusId()), 2, 8000);
    QVERIFY2(clock.elapsed() >= 750, qPrintable(QString::number(clock.elapsed())));
    KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
    QCOMPARE(down.count(), 0);
    QCOMPARE(log.CountStartingWith("Device Found"), 2);
    QCOMPARE(log.Count("UsbRescan-> application device connected!"), 1);
}

// A listed device that cannot be opened (no access rights) is named once
// with the system's reason, not on every rescan; plugged in again it is
// named again, with the reason it fails for then.
void tst_usblifecycle::refusedOpenIsNamedOncePerDevice()
{
    SimHidBus& bus = SimHidBus::Instance();
    frontEnd->Plug();
    bus.RefuseOpen(frontEnd->BusId(), 1000);
    const QString path = QString::fromLatin1(frontEnd->Info().path);
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    LogCapture log;
    link->setPollUsbEnabled(true);
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.OpenCalls(frontEnd->BusId()) >= 3, 10000);
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbOpenLastListed -> ")), 1);
    QCOMPARE(log.Count(QStringLiteral("UsbOpenLastListed -> cannot open 0483:0003 %1: Permission denied").arg(path)),
             1);

    frontEnd->Unplug();
    const int scans = bus.EnumerateCalls(0x0483, 0x0003);
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.EnumerateCalls(0x0483, 0x0003) > scans, 5000);
    frontEnd->Plug();
    bus.RefuseOpen(frontEnd->BusId(), 1000, QStringLiteral("Device or resource busy"));
    KV_TRY_VERIFY_WITH_TIMEOUT(bus.OpenCalls(frontEnd->BusId()) >= 2, 10000);
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbOpenLastListed -> ")), 2);
    QCOMPARE(log.lines.filter(QStringLiteral("UsbOpenLastListed -> ")).last(),
             QStringLiteral("UsbOpenLastListed -> cannot open 0483:0003 %1: Device or resource busy").arg(path));

    bus.RefuseOpen(frontEnd->BusId(), 0);
    KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
    QCOMPARE(log.CountStartingWith(QStringLiteral("UsbOpenLastListed -> ")), 2);
}

// Switched off on an open device: no reads and no writes, the device stays
// open and the polling and write-back ticks go on. Switched on again, what
// was queued goes out.
void tst_usblifecycle::pollingDisabledStopsServiceTicksOnly()
{
    frontEnd->Plug();
    QSignalSpy up(link.get(), &cApplication::IsConnected);
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
    link->setPollUsbEnabled(false);
    SimHidBus& bus = SimHidBus::Instance();
    const int reads = bus.ReadCalls(frontEnd->BusId());
    const int writes = bus.WriteCalls(frontEnd->BusId());
    link->UsbStoreMsgInTxBuff(23, nullptr, 0, true);
    QSignalSpy poll(link.get(), &cApplication::PollingInterval);
    QSignalSpy save(link.get(), &cApplication::SavingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(save.count() >= 2, 8000);
    QVERIFY(poll.count() >= 5);
    QCOMPARE(bus.ReadCalls(frontEnd->BusId()), reads);
    QCOMPARE(bus.WriteCalls(frontEnd->BusId()), writes);
    QVERIFY(link->Connected());

    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(model->ReceivedCount(23), 1, 5000);
}

void tst_usblifecycle::enablingPollingStartsTheFirstRescan_data()
{
    QTest::addColumn<bool>("bootloader");
    QTest::newRow("application: 100 ms") << false;
    QTest::newRow("bootloader: 1000 ms") << true;
}

void tst_usblifecycle::enablingPollingStartsTheFirstRescan()
{
    QFETCH(bool, bootloader);
    std::unique_ptr<cUsbHidLink> l;
    if (bootloader)
        l = std::make_unique<cBootloaderMKII>();
    else
        l = std::make_unique<cApplication>();
    const unsigned short vendor = bootloader ? 0x16D0 : 0x0483;
    const unsigned short product = bootloader ? 0x0E9B : 0x0003;
    QElapsedTimer clock;
    clock.start();
    l->setPollUsbEnabled(true);
    KV_TRY_VERIFY_WITH_TIMEOUT(SimHidBus::Instance().EnumerateCalls(vendor, product) >= 1, 8000);
    const qint64 first = clock.elapsed();
    if (bootloader)
        QVERIFY2(first >= 900, qPrintable(QString::number(first)));
    else
        QVERIFY2(first >= 90 && first < 900, qPrintable(QString::number(first)));
}

// An open application link shows time passing while the bootloader link,
// switched off, must stay silent.
void tst_usblifecycle::bootloaderPollingDisabledStopsEveryTick()
{
    UsbTestDevice bootDevice(0x16D0, 0x0E9B, QStringLiteral("BL-1"));
    cBootloaderMKII boot;
    boot.TimeOut(); // opens: every tick of the link runs now
    QVERIFY(boot.Connected());
    boot.setPollUsbEnabled(false);
    QSignalSpy bootPoll(&boot, &cBootloaderMKII::PollingInterval);
    QSignalSpy bootSave(&boot, &cBootloaderMKII::SavingInterval);
    const int reads = SimHidBus::Instance().ReadCalls(bootDevice.id);

    frontEnd->Plug();
    QSignalSpy witnessSave(link.get(), &cApplication::SavingInterval);
    link->setPollUsbEnabled(true);
    KV_TRY_VERIFY_WITH_TIMEOUT(witnessSave.count() >= 2, 8000);
    QCOMPARE(bootPoll.count(), 0);
    QCOMPARE(bootSave.count(), 0);
    QCOMPARE(SimHidBus::Instance().ReadCalls(bootDevice.id), reads);
    QVERIFY(boot.Connected());
}

QTEST_GUILESS_MAIN(tst_usblifecycle)
#include "tst_usblifecycle.moc"
