/*
 * Exercises the simulated HID bus only through hidapi's C calls. Each test attaches devices to the
 * SimHidBus singleton, then drives them with hid_enumerate, hid_open, hid_read and hid_write. It
 * then checks both the hidapi return values and the bus's own record: call counts, written
 * reports, pending input and open handles. Fault knobs set on the bus (refused opens, failing
 * reads or writes, detaching) are checked the same way. init resets the singleton before every
 * test function and data row, so no device, handle, counter or queued input carries over into the
 * expected numbers of the next test.
 */
#include <cwchar>

#include <QtTest>

#include <hidapi.h>

#include "sim/SimHidBus.h"

// The simulated bus through hidapi's own C interface: the contract the
// transports rely on in the product must hold here too.
class tst_simhidbus : public QObject {
    Q_OBJECT

private slots:
    void init() { SimHidBus::Instance().Reset(); }

    void enumerationListsAttachedDevicesInPlugOrder();
    void enumerationFilters_data();
    void enumerationFilters();
    void openBySerial();
    void refusedOpen_data();
    void refusedOpen();
    void writeAndNonBlockingRead();
    void readCutsToTheBufferLength();
    void blockingReadWithoutInputFails();
    void unpluggedDeviceFailsHandlesAndLeavesTheList();
    void failingStep_data();
    void failingStep();
    void inputIsKeptOnlyWhileOpenAndUpTo64Reports();
    void detachAfterReads();
    void initAndExitAreCounted();

private:
    static int Plug(unsigned short vid, unsigned short pid, const QString& serial, bool hasSerial = true);
    static hid_device* OpenNonBlocking(const wchar_t* serial);
};

// Opens the matching device with the vendor and product ids most tests plug and the given serial,
// then makes the handle non-blocking. In that mode a read with nothing queued returns 0 instead of
// failing. A refused open returns null and the mode is left alone.
hid_device* tst_simhidbus::OpenNonBlocking(const wchar_t* serial)
{
    hid_device* dev = hid_open(0x0483, 0x0003, serial);
    if (dev != nullptr)
        hid_set_nonblocking(dev, 1);
    return dev;
}

// Attaches a device whose path, serial and product string are all built from serial, and returns
// the id the bus gives it. That id is what every per-device query and fault knob below takes. With
// hasSerial false the enumeration entry carries no serial number.
int tst_simhidbus::Plug(unsigned short vid, unsigned short pid, const QString& serial, bool hasSerial)
{
    SimHidDeviceInfo info;
    info.vendorId = vid;
    info.productId = pid;
    // For serial "A" the path becomes /dev/hidraw-A, which the enumeration test reads back.
    info.path = "/dev/hidraw-" + serial.toLatin1();
    info.serial = serial;
    info.hasSerial = hasSerial;
    info.manufacturer = QStringLiteral("Kavrin");
    info.product = "Product " + serial;
    return SimHidBus::Instance().Attach(info);
}

void tst_simhidbus::enumerationListsAttachedDevicesInPlugOrder()
{
    Plug(0x0483, 0x0003, "A");
    // The second device has no serial, so its entry's serial_number pointer must be null rather
    // than an empty string.
    Plug(0x0483, 0x0003, "B", false);
    hid_device_info* list = hid_enumerate(0x0483, 0x0003);
    QVERIFY(list != nullptr);
    QCOMPARE(int(list->vendor_id), 0x0483);
    QCOMPARE(int(list->product_id), 0x0003);
    QCOMPARE(QByteArray(list->path), QByteArray("/dev/hidraw-A"));
    QCOMPARE(QString::fromWCharArray(list->serial_number), QString("A"));
    QCOMPARE(QString::fromWCharArray(list->manufacturer_string), QString("Kavrin"));
    QCOMPARE(QString::fromWCharArray(list->product_string), QString("Product A"));
    QCOMPARE(int(list->bus_type), int(HID_API_BUS_USB));
    QVERIFY(list->next != nullptr);
    QCOMPARE(list->next->serial_number, static_cast<wchar_t*>(nullptr));
    QCOMPARE(list->next->next, static_cast<hid_device_info*>(nullptr));
    hid_free_enumeration(list);
    // Enumeration calls are counted per vendor and product pair, so the one hid_enumerate above
    // gives 1.
    QCOMPARE(SimHidBus::Instance().EnumerateCalls(0x0483, 0x0003), 1);
}

void tst_simhidbus::enumerationFilters_data()
{
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("vendor and product") << 0x0483 << 0x0002 << QStringList{"G1"};
    // A zero id acts as a wildcard, and filtering keeps plug order: both ids zero list G1, BL, G2,
    // not sorted by vendor.
    QTest::newRow("any product") << 0x0483 << 0 << QStringList{"G1", "G2"};
    QTest::newRow("any vendor") << 0 << 0x0E9B << QStringList{"BL"};
    QTest::newRow("everything") << 0 << 0 << QStringList{"G1", "BL", "G2"};
    QTest::newRow("nothing matches") << 0x1234 << 0x0001 << QStringList{};
}

void tst_simhidbus::enumerationFilters()
{
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(QStringList, listed);
    Plug(0x0483, 0x0002, "G1");
    Plug(0x16D0, 0x0E9B, "BL");
    Plug(0x0483, 0x0003, "G2");
    hid_device_info* list = hid_enumerate(ushort(vid), ushort(pid));
    QStringList got;
    for (hid_device_info* d = list; d != nullptr; d = d->next)
        got << QString::fromWCharArray(d->serial_number);
    hid_free_enumeration(list);
    QCOMPARE(got, listed);
    // An enumeration that finds nothing also leaves a non-empty message in the global error slot.
    if (listed.isEmpty())
        QVERIFY(std::wcslen(hid_error(nullptr)) > 0);
}

void tst_simhidbus::openBySerial()
{
    const int a = Plug(0x0483, 0x0003, "A");
    const int b = Plug(0x0483, 0x0003, "B");
    hid_device* devB = hid_open(0x0483, 0x0003, L"B");
    QVERIFY(devB != nullptr);
    // A null serial opens the first matching device in plug order, here A, which is why A's open
    // count below is 1.
    hid_device* first = hid_open(0x0483, 0x0003, nullptr);
    QVERIFY(first != nullptr);
    // An unknown serial fails, and so does a known serial under another product id.
    QCOMPARE(hid_open(0x0483, 0x0003, L"C"), static_cast<hid_device*>(nullptr));
    QCOMPARE(hid_open(0x0483, 0x0002, L"A"), static_cast<hid_device*>(nullptr));
    QCOMPARE(SimHidBus::Instance().OpenCalls(a), 1);
    QCOMPARE(SimHidBus::Instance().OpenCalls(b), 1);
    // Only the two successful opens hold handles; the failed ones add none.
    QCOMPARE(SimHidBus::Instance().OpenHandles(), 2);
    // 65 bytes: the leading report-id byte 0 and 64 report bytes; hid_write returns the whole
    // length.
    const unsigned char report[65] = {0, 2, 20, 0x11};
    QCOMPARE(hid_write(devB, report, 65), 65);
    // A write is recorded on the device its handle was opened on, so only B has a report.
    QCOMPARE(SimHidBus::Instance().Written(b).size(), 1);
    QCOMPARE(SimHidBus::Instance().Written(a).size(), 0);
    hid_close(devB);
    hid_close(first);
    QCOMPARE(SimHidBus::Instance().OpenHandles(), 0);
}

void tst_simhidbus::refusedOpen_data()
{
    QTest::addColumn<QString>("reason"); // "" for the knob's default
    QTest::addColumn<QString>("error");
    QTest::newRow("no access rights") << ""
                                      << "Permission denied";
    QTest::newRow("held by another program") << "Device or resource busy"
                                             << "Device or resource busy";
}

// The refusal's reason is what hid_error(NULL) gives after the failed open,
// as hidapi gives the system's; a good open clears it.
void tst_simhidbus::refusedOpen()
{
    QFETCH(QString, reason);
    QFETCH(QString, error);
    const int a = Plug(0x0483, 0x0003, "A");
    // Two refusals are set, so opens one and two fail and the third succeeds. All three count as
    // open calls.
    if (reason.isEmpty())
        SimHidBus::Instance().RefuseOpen(a, 2);
    else
        SimHidBus::Instance().RefuseOpen(a, 2, reason);
    QCOMPARE(hid_open(0x0483, 0x0003, L"A"), static_cast<hid_device*>(nullptr));
    QCOMPARE(QString::fromWCharArray(hid_error(nullptr)), error);
    QCOMPARE(hid_open(0x0483, 0x0003, L"A"), static_cast<hid_device*>(nullptr));
    QCOMPARE(QString::fromWCharArray(hid_error(nullptr)), error);
    hid_device* dev = hid_open(0x0483, 0x0003, L"A");
    QVERIFY(dev != nullptr);
    // A good open resets the global error to Success, and the new handle's own error reads the
    // same.
    QCOMPARE(QString::fromWCharArray(hid_error(nullptr)), QString("Success"));
    QCOMPARE(QString::fromWCharArray(hid_error(dev)), QString("Success"));
    hid_close(dev);
    QCOMPARE(SimHidBus::Instance().OpenCalls(a), 3);
}

void tst_simhidbus::writeAndNonBlockingRead()
{
    const int a = Plug(0x0483, 0x0003, "A");
    hid_device* dev = hid_open(0x0483, 0x0003, L"A");
    QCOMPARE(hid_set_nonblocking(dev, 1), 0);
    unsigned char buffer[65] = {};
    // A non-blocking read with nothing queued returns 0, not -1.
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 0);
    unsigned char report[65] = {0, 2, 23, 0x11, 1, 0x7E};
    QCOMPARE(hid_write(dev, report, sizeof report), 65);
    QCOMPARE(SimHidBus::Instance().Written(a).first(), QByteArray(reinterpret_cast<const char*>(report), 65));
    // 4 header bytes plus 60 filler bytes make one 64-byte input report, which hid_read returns
    // whole.
    SimHidBus::Instance().PushInput(a, QByteArray::fromHex("02170001") + QByteArray(60, 'x'));
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 64);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), 4), QByteArray::fromHex("02170001"));
    // With the queue empty the timed read returns 0 and still counts as a read: two hid_read calls
    // plus this one give three.
    QCOMPARE(hid_read_timeout(dev, buffer, sizeof buffer, 50), 0);
    QCOMPARE(SimHidBus::Instance().ReadCalls(a), 3);
    QCOMPARE(SimHidBus::Instance().WriteCalls(a), 1);
    hid_close(dev);
}

void tst_simhidbus::readCutsToTheBufferLength()
{
    const int a = Plug(0x0483, 0x0003, "A");
    hid_device* dev = OpenNonBlocking(L"A");
    SimHidBus::Instance().PushInput(a, QByteArray(64, 'r'));
    unsigned char buffer[16] = {};
    // A 64-byte report read into 16 bytes returns 16. The remaining 48 bytes are discarded, not
    // left queued.
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 16);
    QCOMPARE(SimHidBus::Instance().PendingInput(a), 0);
    hid_close(dev);
}

void tst_simhidbus::blockingReadWithoutInputFails()
{
    Plug(0x0483, 0x0003, "A");
    hid_device* dev = hid_open(0x0483, 0x0003, L"A");
    unsigned char buffer[65];
    // Instead of waiting, the simulation warns and returns -1. ignoreMessage declares that exact
    // warning as expected output of the test.
    QTest::ignoreMessage(QtWarningMsg, "simulated HID bus: blocking read with no input report pending");
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), -1);
    hid_close(dev);
}

void tst_simhidbus::unpluggedDeviceFailsHandlesAndLeavesTheList()
{
    const int a = Plug(0x0483, 0x0003, "A");
    hid_device* dev = OpenNonBlocking(L"A");
    SimHidBus::Instance().PushInput(a, QByteArray(64, 'r'));
    SimHidBus::Instance().Detach(a);
    unsigned char buffer[65] = {};
    // The report queued before the detach is not delivered. The read fails and sets an error on
    // the handle.
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), -1);
    QVERIFY(std::wcslen(hid_error(dev)) > 0);
    QCOMPARE(hid_write(dev, buffer, sizeof buffer), -1);
    QCOMPARE(hid_enumerate(0x0483, 0x0003), static_cast<hid_device_info*>(nullptr));
    QCOMPARE(hid_open(0x0483, 0x0003, L"A"), static_cast<hid_device*>(nullptr));
    // Closing a handle of a detached device still releases it, bringing open handles back to 0.
    hid_close(dev);
    QCOMPARE(SimHidBus::Instance().OpenHandles(), 0);
}

void tst_simhidbus::failingStep_data()
{
    QTest::addColumn<bool>("reads");
    QTest::addColumn<int>("after");
    QTest::newRow("first read") << true << 0;
    // after counts the successful steps before the failing one. 2 means reads one and two succeed
    // and read three fails.
    QTest::newRow("third read") << true << 2;
    QTest::newRow("first write") << false << 0;
    QTest::newRow("second write") << false << 1;
}

// The chosen step fails once; the device stays attached and the handle
// works again afterwards.
void tst_simhidbus::failingStep()
{
    QFETCH(bool, reads);
    QFETCH(int, after);
    const int a = Plug(0x0483, 0x0003, "A");
    hid_device* dev = OpenNonBlocking(L"A");
    if (reads)
        SimHidBus::Instance().FailRead(a, after);
    else
        SimHidBus::Instance().FailWrite(a, after);
    unsigned char buffer[65] = {};
    QVector<int> results;
    // after + 2 steps cover the good steps, the failing one and one more that shows recovery. For
    // the second write this expects 65, -1, 65. Reads give 0 because nothing is queued on a
    // non-blocking handle.
    for (int i = 0; i < after + 2; ++i)
        results << (reads ? hid_read(dev, buffer, sizeof buffer) : hid_write(dev, buffer, sizeof buffer));
    QVector<int> expected(after + 2, reads ? 0 : 65);
    expected[after] = -1;
    QCOMPARE(results, expected);
    QVERIFY(SimHidBus::Instance().Attached(a));
    hid_close(dev);
}

void tst_simhidbus::inputIsKeptOnlyWhileOpenAndUpTo64Reports()
{
    const int a = Plug(0x0483, 0x0003, "A");
    SimHidBus& bus = SimHidBus::Instance();
    // Input pushed while no handle is open is dropped, not kept for a later open.
    bus.PushInput(a, QByteArray(64, 'n'));
    QCOMPARE(bus.PendingInput(a), 0);
    hid_device* dev = OpenNonBlocking(L"A");
    // 70 pushes against a cap of 64 reports: reports 0 to 63 stay and 64 to 69 are dropped, so the
    // first read holds byte value 0.
    for (int i = 0; i < 70; ++i)
        bus.PushInput(a, QByteArray(64, char(i)));
    QCOMPARE(bus.PendingInput(a), 64);
    unsigned char buffer[65] = {};
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 64);
    QCOMPARE(int(buffer[0]), 0); // the oldest are kept, the newest dropped
    hid_close(dev);
    // Closing the handle discards the 63 reports still queued.
    QCOMPARE(bus.PendingInput(a), 0);
}

void tst_simhidbus::detachAfterReads()
{
    const int a = Plug(0x0483, 0x0003, "A");
    hid_device* dev = OpenNonBlocking(L"A");
    for (int i = 0; i < 3; ++i)
        SimHidBus::Instance().PushInput(a, QByteArray(64, 'p'));
    // The device detaches once two reads have completed, so the third read fails although a third
    // report is still pending.
    SimHidBus::Instance().DetachAfterReads(a, 2);
    unsigned char buffer[65] = {};
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 64);
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), 64);
    QCOMPARE(hid_read(dev, buffer, sizeof buffer), -1);
    QVERIFY(!SimHidBus::Instance().Attached(a));
    hid_close(dev);
}

void tst_simhidbus::initAndExitAreCounted()
{
    Plug(0x0483, 0x0003, "A");
    QCOMPARE(hid_init(), 0);
    hid_device* dev = hid_open(0x0483, 0x0003, L"A");
    // hid_exit succeeds with a handle still open, and the bus notes how many handles were open at
    // that moment.
    QCOMPARE(hid_exit(), 0);
    QCOMPARE(SimHidBus::Instance().HandlesOpenAtLastExit(), 1);
    hid_close(dev);
    QCOMPARE(hid_exit(), 0);
    // Only the explicit hid_init counts; the hid_open in between adds no init call.
    QCOMPARE(SimHidBus::Instance().InitCalls(), 1);
    QCOMPARE(SimHidBus::Instance().ExitCalls(), 2);
    QCOMPARE(SimHidBus::Instance().HandlesOpenAtLastExit(), 0);
}

QTEST_GUILESS_MAIN(tst_simhidbus)
#include "tst_simhidbus.moc"
