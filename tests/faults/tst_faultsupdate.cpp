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
// bootloader gone, silent, its answer lost or wrong at that step: the
// bootloader address of its connect sequence, the packets of the first and
// a later page, the read-back of the slot, the verification and the
// programming. Whatever the fault, the window keeps turning its event loop,
// shows no success, says that the update failed, leaves the device's
// application as it was (the update is the only thing that writes it), and
// once the installer has plugged the device in again or searched anew the
// next update goes through, the new application comes up, and the user's
// next edit reaches it. Over USB an answer that does not come is waited for
// 15 s and no longer: then the window says the update failed, drops the
// device and opens it again by itself, and the next update goes through. A bootloader that answers what was not asked (a
// verification or a programming nobody asked for yet, a status twice) gets
// the program command only after every page and the asked verification,
// shows no success it did not report, and is not restarted before.
class tst_faultsupdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usbDisconnect_data();
    void usbDisconnect() { Run(); }
    // One ctest case a row: each waits out the bound.
    void usbSilence_data();
    void usbSilence() { Run(); }
    void usbLostReply_data();
    void usbLostReply() { Run(); }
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
    void usbUnasked_data();
    void usbUnasked() { RunUnasked(); }
    void tcpUnasked_data();
    void tcpUnasked() { RunUnasked(); }

private:
    void Run();
    void RunUnasked();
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

// The bootloader link's and the update's bound for an answer, and the
// quarter of it a loaded machine may add.
constexpr int Bound = 15000;
constexpr int Spare = Bound / 4;

const QString Success = QStringLiteral("Update succesfull, new application is started....");
const QString Retry = QStringLiteral(". Try again please..\nDo not switch off power during update");

// The box an update with this fault ends with; empty where none is due
// (the fault struck before the update began, or the update got past it).
QString FailureText(const Step& step, Fault fault)
{
    if (step.cmd == cmdFwGetBLDaddr || (step.cmd == cmdINFO_IMG2 && fault == Fault::WrongSize))
        return QString();
    if (fault == Fault::WrongStatus && step.cmd == cmdFwCheckSum)
        return "Update failed, checksum fault detected" + Retry;
    if (fault == Fault::WrongStatus && step.cmd != cmdFwProgramStmFlash)
        return "Update failed, flash erase/write error(s) detected" + Retry;
    // The link lost or given up, or an answer that is no status.
    return "Update failed, unknown fault detected" + Retry;
}

void Rows(Link link, const QVector<Fault>& faults, Part part = Part::All)
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("failure");
    for (const Step& step : Steps(part))
        for (Fault fault : faults) {
            if (fault == Fault::WrongStatus && !step.status)
                continue;
            QTest::addRow("%s %s at %s", LinkName(link), FaultName(fault), step.name)
                << link << int(step.cmd) << step.after << step.replySize << fault << FailureText(step, fault);
        }
}

// A message the bootloader sends unasked, before its reply to one command.
void UnaskedRows(Link link)
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("status");
    const char* name = LinkName(link);
    QTest::addRow("%s unasked 188/0 before the last page", name)
        << link << int(cmdFwDataPacket8) << 0 << int(cmdFwCheckSum) << 0;
    QTest::addRow("%s unasked 189/0 inside a page", name)
        << link << int(cmdFwDataPacket4) << 1 << int(cmdFwProgramStmFlash) << 0;
    QTest::addRow("%s unasked 189/0 before the verification", name)
        << link << int(cmdFwCheckSum) << 0 << int(cmdFwProgramStmFlash) << 0;
    QTest::addRow("%s 198 twice", name) << link << int(cmdFwDataPacket8) << 1 << int(cmdFwDataPacket8) << 0;
    QTest::addRow("%s 188/0 twice", name) << link << int(cmdFwCheckSum) << 0 << int(cmdFwCheckSum) << 0;
}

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

void tst_faultsupdate::usbLostReply_data()
{
    Rows(Link::UsbGen2, {Fault::LostReply});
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

void tst_faultsupdate::usbUnasked_data()
{
    UnaskedRows(Link::UsbGen2);
}

void tst_faultsupdate::tcpUnasked_data()
{
    UnaskedRows(Link::Tcp);
}

void tst_faultsupdate::Run()
{
    QFETCH(Link, link);
    QFETCH(int, cmd);
    QFETCH(int, after);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);
    QFETCH(QString, failure);

    // When the device last sent anything, and what the window did when it
    // gave up the device (over USB).
    QElapsedTimer clock;
    clock.start();
    qint64 lastReplyAt = -1;
    qint64 replyBeforeLoss = -1;
    qint64 lossAt = -1;
    qint64 boxAt = -1;
    int receivedAtLoss = -1;
    UpdateBench bench(link);
    const QByteArray oldFlash = bench.Boot().Flash();
    SimFault spoil = Spoil(fault, replySize);
    spoil.after = after;
    bench.Boot().SetFault(uint8_t(cmd), spoil);
    // Over USB a reply that never comes (a silent or lost answer, a packet's
    // status that is no status) is given up after the bound.
    const bool packet = cmd >= cmdFwDataPacket0 && cmd <= cmdFwDataPacket8;
    const bool overdue = link != Link::Tcp
        && (fault == Fault::Silence || fault == Fault::LostReply || (fault == Fault::WrongSize && packet));
    if (overdue) {
        Gen2BootloaderModel& boot = bench.Boot();
        QObject::connect(&boot, &DeviceModel::Outgoing, &boot, [&] { lastReplyAt = clock.elapsed(); });
        bench.Log().onLine = [&](const QString& line) {
            if (lossAt < 0 && line == QLatin1String("MainWindow::ConnectionChange() -> USB boot mkII:  false")) {
                lossAt = clock.elapsed();
                replyBeforeLoss = lastReplyAt;
                receivedAtLoss = boot.Received().size();
            }
        };
        bench.dialogs.whileShown = [&] {
            if (boxAt < 0 && bench.dialogs.Boxes().last().caption == QLatin1String("Update finised"))
                boxAt = clock.elapsed();
        };
    }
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
    if (overdue) {
        // Given up within the bound, after the last answer the device gave,
        // with one warning naming the answer that did not come; the failure
        // box follows, and the device is opened again without a hand on it.
        KV_TRY_VERIFY_WITH_TIMEOUT(lossAt >= 0, Bound + Spare + 5000);
        const qint64 waited = lossAt - replyBeforeLoss;
        QVERIFY2(replyBeforeLoss >= 0 && waited >= Bound - Spare && waited <= Bound + Spare,
                 qPrintable(QString::number(waited)));
        QStringList warnings;
        for (const QString& line : bench.Log().Lines())
            if (line.startsWith(QLatin1String("UpdateReplyTimeOut-> "))
                || line.startsWith(QLatin1String("UsbReleaseTimeOut-> ")))
                warnings << line;
        QVERIFY2(warnings.size() == 1, qPrintable(warnings.join(QLatin1Char('\n'))));
        QVERIFY2(warnings[0].contains(QStringLiteral("no answer to cmd %1 ").arg(cmd)), qPrintable(warnings[0]));
        if (!failure.isEmpty()) {
            KV_TRY_VERIFY_WITH_TIMEOUT(boxAt >= 0, Patience);
            QVERIFY2(boxAt - replyBeforeLoss <= Bound + Spare, qPrintable(QString::number(boxAt - replyBeforeLoss)));
        }
        QVERIFY(!bench.Probe().Updater().IsUpdateRunning());
        QVERIFY(bench.usbDevice->FrontEnd().Plugged());
        QVERIFY2(bench.BootloaderReady(receivedAtLoss, Patience), qPrintable(bench.Text()));
    }
    // Whatever came of it, a success is shown only for an image the device
    // has programmed, and only then does it leave its bootloader. Over TCP a
    // packet's status that is no status leaves the update waiting (the link
    // has its answer) until the installer searches anew; any other ends,
    // however long the pages after the fault take on a busy machine.
    const bool waits = link == Link::Tcp && fault == Fault::WrongSize && packet;
    if (!EventWait::For([&] { return !bench.Probe().Updater().IsUpdateRunning(); }, waits ? 1500 : Patience * 2))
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
        // The installer plugs the device in again (or searches anew), unless
        // the window did so by itself, and updates once more: this time it
        // goes through.
        const int again = bench.Boot().Received().size();
        if (!overdue) {
            QVERIFY(bench.UserReconnects());
            QVERIFY2(bench.BootloaderReady(again, Patience), qPrintable(bench.Text()));
        }
        QVERIFY(bench.Run().Find<QGroupBox>("groupBoxFirmware")->isEnabled());
        // By then the window has said that the update failed, and how.
        QStringList failures;
        for (const ScriptedDialogs::Asked& box : bench.dialogs.Boxes())
            if (box.caption == QLatin1String("Update finised"))
                failures << box.text;
        QCOMPARE(failures, failure.isEmpty() ? QStringList() : QStringList{failure});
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

void tst_faultsupdate::RunUnasked()
{
    QFETCH(Link, link);
    QFETCH(int, before);
    QFETCH(int, page);
    QFETCH(int, cmd);
    QFETCH(int, status);

    UpdateBench bench(link);
    Gen2BootloaderModel::Unasked& unasked = bench.Boot().updateFaults.unasked;
    unasked.before = uint8_t(before);
    unasked.page = page;
    unasked.cmd = uint8_t(cmd);
    unasked.status = uint8_t(status);
    EventLoopWatch watch;
    bench.Connect();
    watch.Start();
    QVERIFY(bench.BootloaderReady(0, Patience));
    // What the device has programmed whenever a box comes up.
    QVector<QByteArray> flashAtBox;
    bench.dialogs.whileShown = [&] { flashAtBox << bench.Boot().Flash(); };
    Gen2BootloaderModel& boot = bench.Boot();
    bench.UserUpdates(hex);
    KV_TRY_VERIFY_WITH_TIMEOUT(unasked.sent, Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.Probe().Updater().IsUpdateRunning() && !bench.dialogs.Boxes().isEmpty(),
                               Patience * 2);
    const QByteArray prepared = bench.Probe().Updater().Image().ReadSegment().data;

    // The program command came only after every page and the verification
    // it asked for, once; the restart only after that.
    const QVector<int> got = boot.ReceivedCommands();
    const int program = got.indexOf(cmdFwProgramStmFlash);
    QVERIFY(program > 0);
    QCOMPARE(got.count(cmdFwProgramStmFlash), 1);
    QCOMPARE(got.mid(0, program).count(cmdFwDataPacket8), Pages);
    QVERIFY(got.indexOf(cmdFwCheckSum) >= 0 && got.indexOf(cmdFwCheckSum) < program);
    QVERIFY(got.indexOf(CmdReboot) < 0 || got.indexOf(CmdReboot) > program);
    // The one box is the device's own answer to the programming.
    QCOMPARE(bench.dialogs.Boxes().size(), 1);
    QCOMPARE(bench.dialogs.Boxes()[0].text, Success);
    QCOMPARE(flashAtBox.size(), 1);
    QCOMPARE(flashAtBox[0], prepared);
    QCOMPARE(boot.UpdateErrors(), QStringList());
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    // The device restarts into the new application, and an update from
    // there goes through again.
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.RunsBootloader(), Patience);
    Gen2ApplicationModel* app = bench.App();
    QVERIFY(app != nullptr);
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Text() == bench.Expected("Application") && Gen2RecordsTaken(bench.Probe(), *app),
                               Patience);
    QCOMPARE(app->applicationInfo.version, NewVersion);
    bench.UserUpdates(hex);
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.dialogs.Boxes().size() == 2, Patience * 3);
    QCOMPARE(bench.dialogs.Boxes().last().text, Success);
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Text() == bench.Expected("Application"), Patience);
}

QTEST_MAIN(tst_faultsupdate)
#include "tst_faultsupdate.moc"
