#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "firmware/cBootloader.h"
#include "link/Commands.h"
#include "sim/Gen1Device.h"
#include "sim/SimHidBus.h"
#include "sim/net/Gen2DualLinkDevice.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimUsbDevice.h"

// An update keeps the link it runs over. A mkII on USB and on the network at
// once, in its bootloader: the window finds it over one link and the update
// starts there; while it runs, the other link comes up (the search finds the
// device, a connection on its way comes through, the cable is plugged in).
// The update goes on over its own link to the end, the window names that link
// all along and sends nothing over the other, and once it has ended the kind
// is decided from the links then up. The link that carries the update still
// ends it when it goes, with the failure box, whatever is up beside it.
class tst_updatekeepslink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usbFirstNetworkDuringTheUpdate_data();
    void usbFirstNetworkDuringTheUpdate();
    void networkFirstUsbDuringTheUpdate();
    void lostLinkEndsTheUpdateBesideAnother_data();
    void lostLinkEndsTheUpdateBesideAnother();
    void firstGenerationUpdateKeepsItsLink_data();
    void firstGenerationUpdateKeepsItsLink();

private:
    QTemporaryDir files;
    QString hex;
};

namespace {

constexpr int Pages = 3;
constexpr uint32_t BootloaderOffset = Pages * 4096;
// The device holds its answer to the second page's first packet this long,
// so that the other link comes up while the update runs: over USB well
// inside the update's bound of 15 s for an answer (long enough for a
// search), over TCP inside the link's own 5 s (long enough for a rescan).
constexpr int UsbPauseMs = 6000;
constexpr int TcpPauseMs = 3000;
const QString Success = QStringLiteral("Update succesfull, new application is started....");
const QString Lost =
    QStringLiteral("Update failed, unknown fault detected. Try again please..\nDo not switch off power during update");
// The supervision has seen the other link come up.
const QString TcpUp = QStringLiteral("MainWindow::ConnectionChange() -> TCP          :  true");
const QString UsbUp = QStringLiteral("MainWindow::ConnectionChange() -> USB boot mkII:  true");

// A search of the window has ended with the device found; the TCP link is
// neither up nor on its way.
bool FoundNotConnected(NetWindow& net)
{
    return EventWait::For([&] { return !net.Searching() && net.Search().DevicesFound() > 0; }, Patience)
        && !net.Tcp().Connected() && !net.Tcp().Connecting();
}

// How the second link comes up during the update.
enum class Beside {
    Found,     // the search finds the device on the network
    Connected, // a TCP connection on its way when the update started comes through
};

// What the window shows and has sent when a box of the update comes up.
struct AtBox {
    QString text;
    QString connectText;
    QByteArray tcpBytes;
    bool tcpUp = false; // connected or on its way
    int usbReports = 0;
    bool running = false;
};

class DualBench {
public:
    // overTcp: the link the update is to run over.
    explicit DualBench(bool overTcp) : device(Gen2DualLinkDevice::Firmware::Bootloader, SimNetDevice::Numbered(1))
    {
        device.Bootloader().bootloaderAddress = BootloaderOffset;
        // Held back once: the second page's first packet.
        SimFault pause;
        pause.delayMs = overTcp ? TcpPauseMs : UsbPauseMs;
        pause.after = 1;
        pause.times = 1;
        device.Bootloader().SetFault(cmdFwDataPacket0, pause);
    }

    void Open()
    {
        net.Open();
        net.run->window->SetDialogs(&dialogs);
        dialogs.whileShown = [this] {
            AtBox seen;
            seen.text = dialogs.Boxes().last().text;
            seen.connectText = net.ConnectText();
            seen.tcpBytes = device.Tcp().ReceivedBytes();
            seen.tcpUp = net.Tcp().Connected() || net.Tcp().Connecting();
            seen.usbReports = UsbReports();
            seen.running = net.probe->Updater().IsUpdateRunning();
            boxes << seen;
        };
    }

    bool StartNetwork()
    {
        for (int tries = 0; tries < 100; ++tries)
            if (device.StartNetwork(NextLoopbackAddress(), SimTcpServer::DevicePort, net.port))
                return true;
        return false;
    }
    QString Address() { return device.Responder().DeviceAddress().toString(); }
    QString UsbText(const char* mode) { return QStringLiteral("Kavrin mkII: connected [USB - %1]").arg(mode); }
    QString TcpText(const char* mode)
    {
        return QStringLiteral("Kavrin mkII: connected [TCP IP: %1 - %2]").arg(Address(), QLatin1String(mode));
    }

    // The window names the bootloader on this link, has sent its connect
    // sequence there and takes what it sends next.
    bool BootloaderReady(bool overTcp)
    {
        Gen2BootloaderModel& boot = device.Bootloader();
        if (!EventWait::For(
                [&] {
                    return net.ConnectText() == (overTcp ? TcpText("Bootloader") : UsbText("Bootloader"))
                        && boot.ReceivedCount(CmdGetEthParameters) > 0;
                },
                Patience))
            return false;
        if (!overTcp)
            return Drain(*net.probe, boot, device.FrontEnd().BusId());
        const int before = boot.ReceivedCount(cmdINFO_BOOT);
        net.probe->Send(cmdINFO_BOOT, QByteArray(), true);
        return EventWait::For([&] { return boot.ReceivedCount(cmdINFO_BOOT) > before; }, Patience);
    }

    void UserUpdates()
    {
        dialogs.fileNames << hexFile;
        Click(*net.run, "pushButtonLoadHexFile");
        Click(*net.run, "pushButtonUpdateFirmware");
    }

    // The update has reached its pause: the second page's first packet is
    // at the device, its answer held back.
    bool Paused()
    {
        return EventWait::For([&] { return !device.Bootloader().FaultPending(cmdFwDataPacket0); }, Patience);
    }
    bool Logged(const QString& line, int from = 0)
    {
        return EventWait::For([&] { return net.log.Lines().indexOf(line, from) >= 0; }, Patience);
    }
    int UsbReports() { return device.Plugged() ? SimHidBus::Instance().Written(device.FrontEnd().BusId()).size() : 0; }

    // The update's device as its new application, connected over TCP (which
    // ranks above USB) with its records read.
    bool NewApplicationOverTcp()
    {
        return EventWait::For(
            [&] {
                return device.Runs() == Gen2DualLinkDevice::Firmware::Application
                    && net.ConnectText() == TcpText("Application")
                    && Gen2RecordsTaken(*net.probe, device.Application());
            },
            Patience * 2);
    }

    NetWindow net;
    Gen2DualLinkDevice device;
    ScriptedDialogs dialogs;
    QVector<AtBox> boxes;
    QString hexFile;
};

} // namespace

Q_DECLARE_METATYPE(Beside)

void tst_updatekeepslink::initTestCase()
{
    QVERIFY(files.isValid());
    hex = files.filePath(QStringLiteral("new.hex"));
    QVERIFY(FirmwareFixture::SaveHex(hex, 0x08000000,
                                     FirmwareFixture::Image((Pages - 1) * 4096 + 100, 0x20010000, 0x08000405, 0x0309,
                                                            FirmwareFixture::May14th2024)));
}

void tst_updatekeepslink::usbFirstNetworkDuringTheUpdate_data()
{
    QTest::addColumn<Beside>("beside");
    QTest::newRow("found by the search") << Beside::Found;
    QTest::newRow("connected beside") << Beside::Connected;
}

// The situation of a mkII restarted into its bootloader on both links whose
// USB side the window found first.
void tst_updatekeepslink::usbFirstNetworkDuringTheUpdate()
{
    QFETCH(Beside, beside);
    DualBench bench(false);
    bench.hexFile = hex;
    bench.Open();
    bench.device.Plug();
    QVERIFY(bench.BootloaderReady(false));

    bench.UserUpdates();
    QVERIFY(bench.net.probe->Updater().IsUpdateRunning());
    QVERIFY(bench.Paused());
    const int from = bench.net.log.Lines().size();
    QVERIFY(bench.StartNetwork());
    if (beside == Beside::Found) {
        QVERIFY(FoundNotConnected(bench.net));
    } else {
        bench.net.Tcp().connectToHost(bench.Address(), SimTcpServer::DevicePort);
        QVERIFY(bench.Logged(TcpUp, from));
    }
    // Still in the pause: the other link came up during the update.
    QCOMPARE(bench.net.probe->Updater().PageIndex(), 1u);
    QCOMPARE(bench.net.ConnectText(), bench.UsbText("Bootloader"));

    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.boxes.isEmpty(), Patience * 2);
    const AtBox& box = bench.boxes.first();
    QCOMPARE(box.text, Success);
    QVERIFY(box.running);
    // Over USB to its end, named all along; nothing went over the network.
    QCOMPARE(box.connectText, bench.UsbText("Bootloader"));
    QCOMPARE(box.tcpBytes, QByteArray());
    // A finished search connected nothing.
    QCOMPARE(box.tcpUp, beside == Beside::Connected);
    QCOMPARE(bench.device.Bootloader().Flash(), bench.net.probe->Updater().Image().ReadSegment().data);
    QCOMPARE(bench.device.Bootloader().UpdateErrors(), QStringList());
    QCOMPARE(bench.net.log.Count(QStringLiteral("update ended, the link was lost; errors: 0")), 0);

    // Then the kind is decided anew: the restarted device is taken over the
    // network, which ranks first.
    QVERIFY2(bench.NewApplicationOverTcp(), qPrintable(bench.net.ConnectText()));
    QCOMPARE(bench.boxes.size(), 1);
    QCOMPARE(bench.device.Application().applicationInfo.version, uint16_t(0x0309));
}

// A first-generation update runs over its own bootloader link, which ranks
// below every TCP kind: a mkII the search finds on the network meanwhile is
// connected only once the update has ended.
void tst_updatekeepslink::firstGenerationUpdateKeepsItsLink_data()
{
    QTest::addColumn<int>("fault"); // 0: none, 1: a write error, 2: a checksum that does not match
    QTest::addColumn<QString>("box");
    QTest::newRow("success") << 0 << Success;
    QTest::newRow("write errors")
        << 1
        << QStringLiteral("Update failed, flash erase/write error(s) detected. Try again please..\nDo not switch off "
                          "power during update!");
    QTest::newRow("checksum fault")
        << 2
        << QStringLiteral(
               "Update failed, checksum fault detected. Try again please..\nDo not switch off power during update");
}

// Whichever way the update ends, the link held while it ran is decided once
// its box is closed, and the search button is free again, though after a
// failure the firmware group waits for the bootloader to be found again.
void tst_updatekeepslink::firstGenerationUpdateKeepsItsLink()
{
    QFETCH(int, fault);
    QFETCH(QString, box);
    NetWindow net;
    net.Open();
    ScriptedDialogs dialogs;
    net.run->window->SetDialogs(&dialogs);
    QString textAtBox;
    bool tcpAtBox = true;
    dialogs.whileShown = [&] {
        textAtBox = net.ConnectText();
        tcpAtBox = net.Tcp().Connected() || net.Tcp().Connecting();
    };
    const QString gen1Hex = files.filePath(QStringLiteral("gen1.hex"));
    QByteArray code = FirmwareFixture::Image(0x14000, 0x20020000, 0x08000405, 0x0105, FirmwareFixture::May14th2024);
    code.replace(0x4000, 0xC000, QByteArray(0xC000, char(0xFF)));
    QVERIFY(FirmwareFixture::SaveHex(gen1Hex, 0x08000000, code));
    Gen1Device device;
    device.bootloader.faults.writeErrorsAt = fault == 1 ? 0 : -1;
    device.bootloader.faults.checksumMismatch = fault == 2;
    device.Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(net.ConnectText(), QStringLiteral("Kavrin: connected [USB - Application]"), Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(net.probe->ParamValid() && net.probe->InfoValid(), Patience);

    dialogs.fileNames << gen1Hex;
    Click(*net.run, "pushButtonLoadHexFile");
    Click(*net.run, "pushButtonUpdateFirmware");
    QVERIFY(net.probe->UsbBootGen1()->UpdateRunning());
    SimNetDevice& mkII = net.Add();
    QVERIFY(FoundNotConnected(net));
    QVERIFY(net.probe->UsbBootGen1()->UpdateRunning());

    KV_TRY_VERIFY_WITH_TIMEOUT(!dialogs.Boxes().isEmpty(), Patience * 3);
    QCOMPARE(dialogs.Boxes().first().text, box);
    QCOMPARE(textAtBox, QStringLiteral("Kavrin: connected [USB - Bootloader]"));
    QVERIFY(!tcpAtBox);
    if (fault == 0)
        QCOMPARE(device.bootloader.Flash(), net.probe->UsbBootGen1()->Image().ReadSegment().data);
    // Once it has ended, the device found meanwhile is connected.
    QVERIFY2(net.Settled(mkII), qPrintable(net.ConnectText()));
    QVERIFY(net.run->Find<QPushButton>("pushButtonSearchDevice")->isEnabled());
    QCOMPARE(dialogs.Boxes().size(), 1);
}

// The other order: the network found first, the cable plugged in during the
// update.
void tst_updatekeepslink::networkFirstUsbDuringTheUpdate()
{
    DualBench bench(true);
    bench.hexFile = hex;
    QVERIFY(bench.StartNetwork());
    bench.Open();
    QVERIFY(bench.BootloaderReady(true));

    bench.UserUpdates();
    QVERIFY(bench.net.probe->Updater().IsUpdateRunning());
    QVERIFY(bench.Paused());
    const int from = bench.net.log.Lines().size();
    bench.device.Plug();
    QVERIFY(bench.Logged(UsbUp, from));
    QCOMPARE(bench.net.probe->Updater().PageIndex(), 1u);
    QCOMPARE(bench.net.ConnectText(), bench.TcpText("Bootloader"));

    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.boxes.isEmpty(), Patience * 2);
    const AtBox& box = bench.boxes.first();
    QCOMPARE(box.text, Success);
    QCOMPARE(box.connectText, bench.TcpText("Bootloader"));
    // Not one report went over USB: not even the bootloader's connect sequence.
    QCOMPARE(box.usbReports, 0);
    QCOMPARE(bench.device.Bootloader().Flash(), bench.net.probe->Updater().Image().ReadSegment().data);
    QCOMPARE(bench.device.Bootloader().UpdateErrors(), QStringList());

    QVERIFY2(bench.NewApplicationOverTcp(), qPrintable(bench.net.ConnectText()));
    QCOMPARE(bench.boxes.size(), 1);
}

void tst_updatekeepslink::lostLinkEndsTheUpdateBesideAnother_data()
{
    QTest::addColumn<bool>("overTcp"); // the link that carries the update
    QTest::newRow("USB lost, the network beside") << false;
    QTest::newRow("network lost, USB beside") << true;
}

// The update's own link goes while the other is up: the update ends with the
// failure box, the kind is decided from what is left, and the update goes
// through when the user tries again there.
void tst_updatekeepslink::lostLinkEndsTheUpdateBesideAnother()
{
    QFETCH(bool, overTcp);
    DualBench bench(overTcp);
    bench.hexFile = hex;
    if (overTcp)
        QVERIFY(bench.StartNetwork());
    bench.Open();
    if (!overTcp)
        bench.device.Plug();
    QVERIFY(bench.BootloaderReady(overTcp));
    bench.UserUpdates();
    QVERIFY(bench.Paused());
    const int from = bench.net.log.Lines().size();
    if (overTcp) {
        bench.device.Plug();
    } else {
        QVERIFY(bench.StartNetwork());
        bench.net.Tcp().connectToHost(bench.Address(), SimTcpServer::DevicePort);
    }
    QVERIFY(bench.Logged(overTcp ? UsbUp : TcpUp, from));
    QVERIFY(bench.net.probe->Updater().IsUpdateRunning());

    if (overTcp)
        bench.device.Tcp().CloseConnections();
    else
        bench.device.Unplug();
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.boxes.isEmpty(), Patience);
    QCOMPARE(bench.boxes.first().text, Lost);
    QVERIFY(!bench.boxes.first().running);
    QCOMPARE(bench.dialogs.Boxes().first().caption, QStringLiteral("Update finised"));
    QCOMPARE(int(bench.dialogs.Boxes().first().icon), int(QMessageBox::Critical));
    QCOMPARE(bench.device.Bootloader().Restarts(), 0);

    // Decided from the links left (the network one connected anew after its
    // loss), and the update goes through when the user starts it again.
    QVERIFY(bench.BootloaderReady(true));
    bench.UserUpdates();
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.boxes.size() == 2, Patience * 2);
    QCOMPARE(bench.boxes.last().text, Success);
    QCOMPARE(bench.device.Bootloader().Flash(), bench.net.probe->Updater().Image().ReadSegment().data);
}

QTEST_MAIN(tst_updatekeepslink)
#include "tst_updatekeepslink.moc"
