/*
 * Tests the two USB HID links, cApplication and cBootloaderMKII, against the simulated HID bus
 * singleton. Each test builds a link behind the shared cUsbHidLink base and drives it by calling
 * its tick slots directly. A UsbTestDevice supplies the device, and destroying it is used as an
 * unplug. Failures are injected per device id on the bus, and LogCapture collects the lines the
 * link logs. The data-driven tests run once per link kind.
 */
#include <memory>

#include <QtTest>

#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "sim/SimHidBus.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UsbTestDevice.h"

// Where the application link and the mkII bootloader link differ, and what
// both share: texts, connected state, ticks, properties. Ticks are called
// directly.
class tst_usbtwins : public QObject {
    Q_OBJECT

private slots:
    // Resets the singleton bus before every test so that devices, injected failures and handle
    // counts from an earlier test do not carry over.
    void init() { SimHidBus::Instance().Reset(); }

    void rescanAndLossTexts_data();
    void rescanAndLossTexts();
    void deviceTextsAreEscaped();
    void ticksWithoutDevice_data();
    void ticksWithoutDevice();
    void connectedFollowsTheDevice_data();
    void connectedFollowsTheDevice();
    void connectNoticeComesBeforeTheFirstSend();
    void bootloaderProperties();
    void bootloaderDeclaresTheUpdateSignals();
    void destructionClosesTheDeviceButKeepsTheLibrary();
};

namespace {

// Returns either concrete link behind the common base, so one test body can drive both kinds.
std::unique_ptr<cUsbHidLink> MakeLink(bool bootloader)
{
    if (bootloader)
        return std::make_unique<cBootloaderMKII>();
    return std::make_unique<cApplication>();
}

// The ids chosen per kind are the ones the rescan log reports in lowercase hex; for example,
// 0x16D0/0x0E9B shows as "16d0 0e9b".
std::unique_ptr<UsbTestDevice> MakeDevice(bool bootloader, const QString& serial = QStringLiteral("SER-1"))
{
    return bootloader ? std::make_unique<UsbTestDevice>(0x16D0, 0x0E9B, serial)
                      : std::make_unique<UsbTestDevice>(0x0483, 0x0003, serial);
}

// Shared data function: a test that uses it runs twice, as row "application" with bootloader false
// and row "bootloader" with true.
void Kinds()
{
    QTest::addColumn<bool>("bootloader");
    QTest::newRow("application") << false;
    QTest::newRow("bootloader") << true;
}

} // namespace

void tst_usbtwins::rescanAndLossTexts_data()
{
    Kinds();
}

void tst_usbtwins::rescanAndLossTexts()
{
    QFETCH(bool, bootloader);
    const QString role = bootloader ? "bootloader" : "application";
    const QString ids = bootloader ? "16d0 0e9b" : "0483 0003";
    auto device = MakeDevice(bootloader);
    auto link = MakeLink(bootloader);
    // Created after the link, so the comparisons cover only what the ticks log.
    LogCapture log;
    link->TimeOut();
    QCOMPARE(log.lines,
             (QStringList{"Device Found - type: " + ids, " Path          : /dev/hidraw-test,", " Serial number : SER-1",
                          " Manufacturer  : Kavrin", " Product       : Test device",
                          "UsbRescan-> " + role + " device connected!"}));
    // Cleared so that the second comparison sees only the line for the loss.
    log.Clear();
    // The next tick's read on this device fails, which is expected to produce exactly one
    // disconnect line naming the role.
    SimHidBus::Instance().FailRead(device->id);
    link->TimeOut();
    QCOMPARE(log.lines, QStringList{"UsbDisableOnError-> " + role + " device disconnected!"});
}

void tst_usbtwins::deviceTextsAreEscaped()
{
    SimHidDeviceInfo info;
    info.vendorId = 0x0483;
    info.productId = 0x0003;
    // Each text holds control characters, and the expected lines show them escaped: a newline as
    // \n, a CR as \r, 0x01 as \x01 and 0x7f as \x7f.
    info.path = "/dev/hid\nraw";
    info.serial = QStringLiteral("A\r\nB");
    info.manufacturer = QStringLiteral("Ka\x01vrin");
    info.product = QStringLiteral("mk\x7fII");
    info.hasSerial = true;
    const int id = SimHidBus::Instance().Attach(info);
    cApplication link;
    LogCapture log;
    link.TimeOut();
    // mid(1, 4) skips the "Device Found" line and compares only the four device texts.
    QCOMPARE(log.lines.mid(1, 4),
             (QStringList{" Path          : /dev/hid\\nraw,", " Serial number : A\\r\\nB",
                          " Manufacturer  : Ka\\x01vrin", " Product       : mk\\x7fII"}));
    QVERIFY(link.Connected()); // the serial is used as it is, only the log line is escaped
    // This device was attached through the bus rather than through a UsbTestDevice, so it is
    // detached by its id.
    SimHidBus::Instance().Detach(id);
}

void tst_usbtwins::ticksWithoutDevice_data()
{
    Kinds();
}

void tst_usbtwins::ticksWithoutDevice()
{
    QFETCH(bool, bootloader);
    auto link = MakeLink(bootloader);
    QSignalSpy poll(link.get(), &cUsbHidLink::PollingInterval);
    QSignalSpy save(link.get(), &cUsbHidLink::SavingInterval);
    link->PollTimeOut();
    link->SaveTimeOut();
    // Without a device, only the bootloader emits a signal per tick. After the connect, each kind
    // emits one more: the bootloader goes from 1 to 2 and the application from 0 to 1.
    QCOMPARE(poll.count(), bootloader ? 1 : 0);
    QCOMPARE(save.count(), bootloader ? 1 : 0);

    auto device = MakeDevice(bootloader);
    link->TimeOut();
    link->PollTimeOut();
    link->SaveTimeOut();
    QCOMPARE(poll.count(), bootloader ? 2 : 1);
    QCOMPARE(save.count(), bootloader ? 2 : 1);
}

void tst_usbtwins::connectedFollowsTheDevice_data()
{
    Kinds();
}

// One notice per change of the connected state: a loss, the reopen that
// follows at once, and a rescan that finds nothing after an unplug.
void tst_usbtwins::connectedFollowsTheDevice()
{
    QFETCH(bool, bootloader);
    auto device = MakeDevice(bootloader);
    auto link = MakeLink(bootloader);
    QStringList notices;
    // Each lambda records Connected() at the time of its notice, so "up 1" and "down 0" also show
    // that the state changes before the signal.
    connect(link.get(), &cUsbHidLink::IsConnected, this,
            [&] { notices << "up " + QString::number(link->Connected()); });
    connect(link.get(), &cUsbHidLink::IsDisConnected, this,
            [&] { notices << "down " + QString::number(link->Connected()); });
    QVERIFY(!link->Connected());
    QVERIFY(!link->property("Connected").toBool());
    link->TimeOut();
    QVERIFY(link->Connected());
    QVERIFY(link->property("Connected").toBool());
    // A second tick while connected must add no notice.
    link->TimeOut();
    SimHidBus::Instance().FailWrite(device->id);
    // Queues command 20 with no payload so that the next tick writes it and hits the injected
    // write failure.
    link->UsbStoreMsgInTxBuff(20, nullptr, 0, true);
    link->TimeOut(); // the write fails
    QVERIFY(!link->Connected());
    link->TimeOut(); // reopened at once
    QVERIFY(link->Connected());
    device.reset();
    link->TimeOut(); // the read fails
    link->TimeOut(); // nothing listed
    // This extra tick checks that no second "down" notice comes while already disconnected.
    link->TimeOut();
    QCOMPARE(notices, (QStringList{"up 1", "down 0", "up 1", "down 0"}));
    QVERIFY(!link->Connected());
}

// The supervision queues its connect sequence inside IsConnected; the first
// fast tick must send it even though the open cleared the in-flight state.
void tst_usbtwins::connectNoticeComesBeforeTheFirstSend()
{
    UsbTestDevice device;
    cApplication link;
    bool openInsideNotice = false;
    connect(&link, &cApplication::IsConnected, this, [&] {
        // Checks that Connected() is already true while IsConnected is being emitted.
        openInsideNotice = link.Connected();
        link.UsbStoreMsgInTxBuff(20, nullptr, 0, true);
    });
    link.TimeOut();
    QVERIFY(openInsideNotice);
    // Nothing is sent on the tick that opens the device; the message queued inside the notice goes
    // out on the next tick.
    QCOMPARE(device.Written().size(), 0);
    link.TimeOut();
    QCOMPARE(device.Written().size(), 1);
    // The byte at index 2 of the written report carries the command, here 20.
    QCOMPARE(int(uint8_t(device.Written()[0][2])), 20);
}

void tst_usbtwins::bootloaderProperties()
{
    cBootloaderMKII boot;
    cApplication app;
    QCOMPARE(app.property("PID").toUInt(), 0x0003u);
    QCOMPARE(boot.property("PID").toUInt(), 0x0E9Bu);
    QCOMPARE(app.property("PollUsbEnabled").toBool(), false);
    QCOMPARE(boot.property("UpdateRunning").toBool(), false);
    QCOMPARE(boot.property("BootloaderAddress").toUInt(), 0u);
    QCOMPARE(boot.property("ImageNo").toUInt(), 1u);
    // Setting 0x00060000 through the property reads back as 0x08060000, while
    // setBootloaderAddress(0x08010000) below is kept as given.
    QVERIFY(boot.setProperty("BootloaderAddress", 0x00060000u));
    QCOMPARE(boot.BootloaderAddress(), 0x08060000u);
    boot.setBootloaderAddress(0x08010000u);
    QCOMPARE(boot.BootloaderAddress(), 0x08010000u);
    boot.setImageNo(0);
    QCOMPARE(boot.ImageNo(), 0u);
    // 5 is not taken, so the 0 set before remains; 0 and 1 are taken.
    boot.setImageNo(5);
    QCOMPARE(boot.ImageNo(), 0u);
    boot.setImageNo(1);
    QCOMPARE(boot.ImageNo(), 1u);
    // UpdateRunning and Connected are read-only properties, so setProperty returns false.
    QVERIFY(!boot.setProperty("UpdateRunning", true));
    QVERIFY(!app.setProperty("Connected", true));
    app.setPID(2);
    QCOMPARE(app.property("PID").toUInt(), 2u);
}

void tst_usbtwins::bootloaderDeclaresTheUpdateSignals()
{
    const QMetaObject* mo = &cBootloaderMKII::staticMetaObject;
    // Looked up through the moc metadata; normalizedSignature makes the spelling of each signature
    // match how moc stores it.
    for (const char* signature :
         {"setProgressBar(int)", "BootloaderInfo(QString)", "ApplicationInfo(QString)", "UpdateStarted()",
          "UpdateFinished(uint)", "BootloaderLogging(QString)", "IsConnected()", "IsDisConnected()",
          "MsgReceived(uint,uint8_t*,uint)", "PollingInterval()", "SavingInterval()"})
        QVERIFY2(mo->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0, signature);
    for (const char* slot : {"TimeOut()", "PollTimeOut()", "SaveTimeOut()"})
        QVERIFY2(mo->indexOfSlot(slot) >= 0, slot);
}

void tst_usbtwins::destructionClosesTheDeviceButKeepsTheLibrary()
{
    UsbTestDevice device;
    {
        cApplication app;
        app.TimeOut();
        QVERIFY(app.Connected());
        QCOMPARE(SimHidBus::Instance().OpenHandles(), 1);
    }
    QCOMPARE(SimHidBus::Instance().OpenHandles(), 0);
    QCOMPARE(SimHidBus::Instance().ExitCalls(), 0);
}

QTEST_GUILESS_MAIN(tst_usbtwins)
#include "tst_usbtwins.moc"
