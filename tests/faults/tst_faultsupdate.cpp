#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "sim/Gen2UsbDevice.h"
#include "tests/faults/FaultBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/ScriptedDialogs.h"

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Fault)

// Every step of a mkII's firmware update over USB and TCP, with the
// bootloader gone, silent or answering wrongly at that step: the
// bootloader address of its connect sequence, the packets of the first and
// a later page, the read-back of the slot, the verification and the
// programming. Whatever the fault, the window keeps turning its event loop,
// shows no success, leaves the device's application as it was (the update
// is the only thing that writes it), and once the installer has plugged
// the device in again or searched anew the next update goes through, the
// new application comes up, and the user's next edit reaches it.
class tst_faultsupdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usbDisconnect_data();
    void usbDisconnect() { Run(); }
    void usbSilence_data();
    void usbSilence() { Run(); }
    void usbWrongSize_data();
    void usbWrongSize() { Run(); }
    void usbWrongStatus_data();
    void usbWrongStatus() { Run(); }
    void tcpDisconnect_data();
    void tcpDisconnect() { Run(); }
    // A silent device costs the link's watchdog each time: three tables.
    void tcpSilenceConnect_data();
    void tcpSilenceConnect() { Run(); }
    void tcpSilencePages_data();
    void tcpSilencePages() { Run(); }
    void tcpSilenceClosing_data();
    void tcpSilenceClosing() { Run(); }
    void tcpWrongSize_data();
    void tcpWrongSize() { Run(); }
    void tcpWrongStatus_data();
    void tcpWrongStatus() { Run(); }

private:
    void Run();
    QTemporaryDir files;
    QString hex;
};

namespace {

constexpr int Pages = 3;
constexpr uint32_t BootloaderOffset = Pages * 4096;
constexpr uint16_t NewVersion = 0x0309;

struct Step {
    const char* name;
    uint8_t cmd;
    int after;
    int replySize;
    bool status; // the reply is a status byte
};

enum class Part { All, Connect, Pages, Closing };

QVector<Step> Steps(Part part)
{
    const QVector<Step> connect{{"the bootloader address", cmdFwGetBLDaddr, 0, 4, false}};
    const QVector<Step> pages{{"packet 0 of the first page", cmdFwDataPacket0, 0, 1, true},
                              {"packet 4 of the first page", cmdFwDataPacket4, 0, 1, true},
                              {"packet 8 of the first page", cmdFwDataPacket8, 0, 1, true},
                              {"packet 0 of the last page", cmdFwDataPacket0, Pages - 1, 1, true}};
    // The slot's information is read at connect too; its read-back is the second.
    const QVector<Step> closing{{"the read-back of the slot", cmdINFO_IMG2, 1, 40, false},
                                {"the verification", cmdFwCheckSum, 0, 1, true},
                                {"the programming", cmdFwProgramStmFlash, 0, 1, true}};
    switch (part) {
    case Part::Connect:
        return connect;
    case Part::Pages:
        return pages;
    case Part::Closing:
        return closing;
    case Part::All:
        break;
    }
    return connect + pages + closing;
}

void Rows(Link link, const QVector<Fault>& faults, Part part = Part::All)
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    for (const Step& step : Steps(part))
        for (Fault fault : faults) {
            if (fault == Fault::WrongStatus && !step.status)
                continue;
            QTest::addRow("%s %s at %s", LinkName(link), FaultName(fault), step.name)
                << link << int(step.cmd) << step.after << step.replySize << fault;
        }
}

const QString Success = QStringLiteral("Update succesfull, new application is started....");

// The window and a mkII that runs its bootloader, over USB or on the
// network, and the installer's dialogs answered by the test.
class UpdateBench {
public:
    explicit UpdateBench(Link which) : link(which), window(which == Link::Tcp)
    {
        if (link == Link::Tcp) {
            netDevice = &window.Net().Add(SimNetDevice::Firmware::Bootloader);
            netDevice->Board().bootloaderAddress = BootloaderOffset;
            return;
        }
        usbDevice = std::make_unique<Gen2UsbDevice>(Gen2UsbDevice::Firmware::Bootloader);
        usbDevice->Bootloader().bootloaderAddress = BootloaderOffset;
    }

    void Connect()
    {
        if (link == Link::Tcp)
            window.Net().Open();
        else
            usbDevice->Plug();
        Run().window->SetDialogs(&dialogs);
    }

    WindowFixture& Run() { return window.Run(); }
    MainWindowProbe& Probe() { return window.Probe(); }
    LogCapture& Log() { return window.Log(); }
    bool RunsBootloader()
    {
        return link == Link::Tcp ? netDevice->Runs() == SimNetDevice::Firmware::Bootloader
                                 : usbDevice->Runs() == Gen2UsbDevice::Firmware::Bootloader;
    }
    Gen2BootloaderModel& Boot()
    {
        if (link != Link::Tcp)
            return usbDevice->Bootloader();
        return RunsBootloader() ? *netDevice->Bootloader() : *netDevice->FormerBootloader();
    }
    Gen2ApplicationModel* App()
    {
        if (link != Link::Tcp)
            return &usbDevice->Application();
        return RunsBootloader() ? nullptr : netDevice->Application();
    }
    QString Text() { return Run().Find<QLabel>("labelConnectText")->text(); }
    QString Expected(const char* mode)
    {
        if (link == Link::Tcp)
            return QStringLiteral("Kavrin mkII: connected [TCP IP: %1 - %2]")
                .arg(NetWindow::Address(*netDevice), QLatin1String(mode));
        return QStringLiteral("Kavrin mkII: connected [USB - %1]").arg(QLatin1String(mode));
    }

    // The bootloader is connected, its connect sequence sent since message
    // `from`, no update runs, and the link carries what the window sends.
    bool BootloaderReady(int from, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        const bool shown = EventWait::For(
            [&] {
                if (!RunsBootloader() || Text() != Expected("Bootloader") || Probe().Updater().IsUpdateRunning())
                    return false;
                const QVector<SimMessage>& got = Boot().Received();
                for (int i = from; i < got.size(); ++i)
                    if (got[i].cmd == CmdGetEthParameters)
                        return true;
                return false;
            },
            timeoutMs);
        if (!shown)
            return false;
        const int left = int(qMax<qint64>(500, timeoutMs - waited.elapsed()));
        if (link != Link::Tcp)
            return Drain(Probe(), Boot(), usbDevice->FrontEnd().BusId(), left);
        // Over TCP every frame waits for one back: a question the bootloader answers.
        const int before = Boot().ReceivedCount(cmdINFO_BOOT);
        Probe().Send(cmdINFO_BOOT, QByteArray(), true);
        return EventWait::For([&] { return Boot().ReceivedCount(cmdINFO_BOOT) > before; }, left);
    }

    // The window has shown the link's loss since the log line `from`.
    bool LossShown(int from)
    {
        const QString lost = link == Link::Tcp
            ? QStringLiteral("MainWindow::ConnectionChange() -> TCP          :  false")
            : QStringLiteral("MainWindow::ConnectionChange() -> USB boot mkII:  false");
        return EventWait::For([&] { return Log().Lines().indexOf(lost, from) >= 0; }, Patience);
    }

    // Plugs the device in again, or searches the network anew; false when
    // the window did not notice the device leave.
    bool UserReconnects()
    {
        if (link == Link::Tcp) {
            // While an update runs the network group, search button and all,
            // is held; then only a restart of the device ends its connection.
            if (Run().Find<QPushButton>("pushButtonSearchDevice")->isEnabled())
                Click(Run(), "pushButtonSearchDevice");
            else
                netDevice->Tcp().CloseConnections();
            return true;
        }
        usbDevice->Unplug();
        const bool noticed = EventWait::For([&] { return Text() == QStringLiteral("Kavrin disconnected"); }, Patience);
        usbDevice->Plug();
        return noticed;
    }

    void UserUpdates(const QString& file)
    {
        dialogs.fileNames << file;
        Click(Run(), "pushButtonLoadHexFile");
        Click(Run(), "pushButtonUpdateFirmware");
    }

    Link link;
    ScriptedDialogs dialogs;
    LinkWindow window;
    SimNetDevice* netDevice = nullptr;
    std::unique_ptr<Gen2UsbDevice> usbDevice;
};

} // namespace

void tst_faultsupdate::initTestCase()
{
    QVERIFY(files.isValid());
    hex = files.filePath(QStringLiteral("new.hex"));
    QVERIFY(FirmwareFixture::SaveHex(hex, 0x08000000,
                                     FirmwareFixture::Image((Pages - 1) * 4096 + 100, 0x20010000, 0x08000405,
                                                            NewVersion, FirmwareFixture::May14th2024)));
}

void tst_faultsupdate::usbDisconnect_data()
{
    Rows(Link::UsbGen2, {Fault::Disconnect});
}

void tst_faultsupdate::usbSilence_data()
{
    Rows(Link::UsbGen2, {Fault::Silence});
}

void tst_faultsupdate::usbWrongSize_data()
{
    Rows(Link::UsbGen2, {Fault::WrongSize});
}

void tst_faultsupdate::usbWrongStatus_data()
{
    Rows(Link::UsbGen2, {Fault::WrongStatus});
}

void tst_faultsupdate::tcpDisconnect_data()
{
    Rows(Link::Tcp, {Fault::Disconnect});
}

void tst_faultsupdate::tcpSilenceConnect_data()
{
    Rows(Link::Tcp, {Fault::Silence}, Part::Connect);
}

void tst_faultsupdate::tcpSilencePages_data()
{
    Rows(Link::Tcp, {Fault::Silence}, Part::Pages);
}

void tst_faultsupdate::tcpSilenceClosing_data()
{
    Rows(Link::Tcp, {Fault::Silence}, Part::Closing);
}

void tst_faultsupdate::tcpWrongSize_data()
{
    Rows(Link::Tcp, {Fault::WrongSize});
}

void tst_faultsupdate::tcpWrongStatus_data()
{
    Rows(Link::Tcp, {Fault::WrongStatus});
}

void tst_faultsupdate::Run()
{
    QFETCH(Link, link);
    QFETCH(int, cmd);
    QFETCH(int, after);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);

    UpdateBench bench(link);
    const QByteArray oldFlash = bench.Boot().Flash();
    SimFault spoil = Spoil(fault, replySize);
    spoil.after = after;
    bench.Boot().SetFault(uint8_t(cmd), spoil);
    EventLoopWatch watch;
    bench.Connect();
    watch.Start();
    if (cmd == cmdFwGetBLDaddr)
        KV_TRY_VERIFY_WITH_TIMEOUT(!bench.Boot().FaultPending(uint8_t(cmd)), Patience);
    else
        QVERIFY(bench.BootloaderReady(0, Patience));

    // The installer starts the update; the fault strikes on its way (or
    // struck at the connect already).
    const int logFrom = cmd == cmdFwGetBLDaddr ? 0 : bench.Log().Lines().size();
    bench.UserUpdates(hex);
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.Boot().FaultPending(uint8_t(cmd)), Patience);
    if (fault == Fault::Disconnect || (link == Link::Tcp && fault == Fault::Silence)) {
        QVERIFY(bench.LossShown(logFrom));
        // The update is over: nothing of it will answer.
        KV_TRY_VERIFY_WITH_TIMEOUT(!bench.Probe().Updater().IsUpdateRunning(), Patience);
    }
    if (link != Link::Tcp && !bench.usbDevice->FrontEnd().Plugged())
        bench.usbDevice->Plug();
    // Whatever came of it, a success is shown only for an image the device
    // has programmed, and only then does it leave its bootloader. An update
    // whose reply never comes stays under way (it has no time-out of its
    // own); any other ends.
    if (!EventWait::For([&] { return !bench.Probe().Updater().IsUpdateRunning(); }, link == Link::Tcp ? 8000 : 1500))
        qDebug("the update waits for a reply that does not come");
    const QByteArray prepared = bench.Probe().Updater().Image().ReadSegment().data;
    bool succeeded = false;
    for (const ScriptedDialogs::Asked& box : bench.dialogs.Boxes()) {
        if (box.text == Success) {
            QCOMPARE(bench.Boot().Flash(), prepared);
            succeeded = true;
            continue;
        }
        QVERIFY2(box.icon == QMessageBox::Critical || box.caption == QLatin1String("Caution"),
                 qPrintable(box.caption + QLatin1Char(' ') + box.text));
    }
    if (!succeeded) {
        QVERIFY(bench.RunsBootloader());
        QCOMPARE(bench.Boot().Restarts(), 0);
        // The programming itself may have gone through before its answer was lost.
        if (cmd != cmdFwProgramStmFlash)
            QVERIFY(bench.Boot().Flash() == oldFlash);
    }
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    if (!succeeded) {
        // The installer plugs the device in again (or searches anew) and
        // updates once more: this time it goes through.
        const int again = bench.Boot().Received().size();
        QVERIFY(bench.UserReconnects());
        QVERIFY2(bench.BootloaderReady(again, Patience), qPrintable(bench.Text()));
        QVERIFY(bench.Run().Find<QGroupBox>("groupBoxFirmware")->isEnabled());
        const int boxes = bench.dialogs.Boxes().size();
        bench.UserUpdates(hex);
        KV_TRY_VERIFY_WITH_TIMEOUT(bench.dialogs.Boxes().size() > boxes, Patience * 2);
        QCOMPARE(bench.dialogs.Boxes().last().text, Success);
    }
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.RunsBootloader(), Patience);
    QCOMPARE(bench.Boot().Flash(), bench.Probe().Updater().Image().ReadSegment().data);

    // The new application comes up, is read, and takes the user's edit.
    Gen2ApplicationModel* app = bench.App();
    QVERIFY(app != nullptr);
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Text() == bench.Expected("Application") && Gen2RecordsTaken(bench.Probe(), *app),
                               Patience);
    QCOMPARE(app->applicationInfo.version, NewVersion);
    const QByteArray information = RecordBytes(app->information);
    const QByteArray network = RecordBytes(app->network);
    auto* spin = bench.Run().Find<QSpinBox>("spinBoxYeRd_3");
    const int edited = spin->value() == 111 ? 112 : 111;
    EditBench::Commit(spin, edited);
    KV_TRY_COMPARE_WITH_TIMEOUT(int(app->parameters.display[2].thresholdYeRd), edited, Patience);
    QCOMPARE(RecordBytes(app->information), information);
    QCOMPARE(RecordBytes(app->network), network);
    for (const SimMessage& m : bench.Boot().Received())
        QVERIFY2(m.cmd != CmdSetParameters && m.cmd != CmdSetInforMation && m.cmd != CmdSetEthParameters,
                 qPrintable(QString::number(m.cmd)));
}

QTEST_MAIN(tst_faultsupdate)
#include "tst_faultsupdate.moc"
