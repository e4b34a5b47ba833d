/*
 * Drives the main window's firmware group against simulated devices the way an installer would.
 * UpdateWindow wraps a WindowFixture so the test answers and records its dialogs, and HexFile
 * writes the images to load. VerifyUpload then reads back what a simulated bootloader received and
 * checks it packet by packet. The slots cover a full update over USB and over TCP, each failure
 * status with its box followed by a retry, a USB unplug in mid-upload, the ways loading can end
 * with no file, and pressing update with nothing connected.
 */
#include <QtTest>

#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "link/Commands.h"
#include "sim/Gen2UsbDevice.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimUsbDevice.h"

// The firmware group as an installer uses it: pick a file, press the update
// button, watch the progress bar; the device restarts into its bootloader,
// takes the image, programs it and comes back as its application.
class tst_updatewindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void usbApplicationIsUpdatedEndToEnd();
    void tcpApplicationIsUpdatedEndToEnd();
    void failuresEndWithTheirBox_data();
    void failuresEndWithTheirBox();
    void lostLinkEndsTheUpdateAndPollingResumes();
    void noFileWarning_data();
    void noFileWarning();
    void nothingConnectedNothingHappens();

private:
    // Holds every hex file HexFile writes; QTemporaryDir removes it with the test object by
    // default.
    QTemporaryDir files;
};

namespace {

// The upload is expected in Pages pages of 4096 bytes, with the bootloader placed right after them
// at 4 × 4096 = 16384.
constexpr int Pages = 4;
constexpr uint32_t BootloaderOffset = Pages * 4096;
// The tail shared by every failure text; the data rows and the lost-link check append it to their
// own first sentence.
const QString Retry = QStringLiteral(". Try again please..\nDo not switch off power during update");

// The four bytes of v as they lie in memory, so the header comparison in VerifyUpload uses the
// host's byte order.
QByteArray U32(uint32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// The window, its dialogs answered by the test.
struct UpdateWindow {
    // The constructor body runs after every member is built, so handing &dialogs to the window is
    // valid there. From then on, the window's file and message dialogs go through ScriptedDialogs
    // instead of the screen.
    explicit UpdateWindow(WindowFixture& fixture) : run(fixture), probe(*fixture.window)
    {
        fixture.window->SetDialogs(&dialogs);
    }
    template <typename T> T* Find(const char* name) { return run.Find<T>(name); }
    // The name is queued before the click so the open dialog the click raises returns it; an empty
    // QString plays a cancelled dialog.
    void Load(const QString& file)
    {
        dialogs.fileNames << file;
        Find<QPushButton>("pushButtonLoadHexFile")->click();
    }
    void Update() { Find<QPushButton>("pushButtonUpdateFirmware")->click(); }
    // Only the firmware group; the network group and search button are checked separately where
    // needed.
    bool GroupsEnabled() { return Find<QGroupBox>("groupBoxFirmware")->isEnabled(); }

    // A reference, so the WindowFixture must outlive this object.
    WindowFixture& run;
    MainWindowProbe probe;
    ScriptedDialogs dialogs;
};

// What a bootloader received of an upload: each page's header and bytes,
// the closing commands and the image number programmed.
void VerifyUpload(const DeviceModel& boot, const QByteArray& image, const QVector<int>& after)
{
    // Splits the received log into data packets and the commands that come after the first of
    // them. Any connect sequence sent before the upload therefore never reaches rest.
    QVector<SimMessage> pages;
    QVector<int> rest;
    bool inUpload = false;
    for (const SimMessage& m : boot.Received()) {
        if (m.cmd >= cmdFwDataPacket0 && m.cmd <= cmdFwDataPacket8) {
            pages.append(m);
            inUpload = true;
        } else if (inUpload && m.cmd != CmdLedTest && m.cmd != CmdGetTimeDate) {
            rest.append(m.cmd);
        }
    }
    // Nine packets per page, so 4 pages give 36. A failed QCOMPARE here returns only from this
    // helper, but the test is still marked failed.
    QCOMPARE(pages.size(), Pages * 9);
    for (int p = 0; p < Pages; ++p) {
        const QByteArray& first = pages[p * 9].payload;
        QCOMPARE(int(pages[p * 9].cmd), int(cmdFwDataPacket0));
        // The first packet starts with a 16-byte header, then page data. For page p = 2 the header
        // is U32(2×4096 + 0x190000), U32(4), U32(2), U32(1).
        QCOMPARE(first.left(16), U32(p * 4096 + 0x190000) + U32(Pages) + U32(p) + U32(1));
        QByteArray page = first.mid(16);
        for (int k = 1; k < 9; ++k) {
            // The other eight packets must follow in command order, +1 to +8. Joined to the first
            // packet's tail, they must equal that 4096-byte slice of the image.
            QCOMPARE(int(pages[p * 9 + k].cmd), cmdFwDataPacket0 + k);
            page += pages[p * 9 + k].payload;
        }
        QCOMPARE(page, image.mid(p * 4096, 4096));
    }
    QCOMPARE(rest, after);
    // Each program command must carry U32(1), the image number the header's last field also holds.
    for (const SimMessage& m : boot.Received())
        if (m.cmd == cmdFwProgramStmFlash)
            QCOMPARE(m.payload, U32(1));
}

// The first argument of each valueChanged emission, in the order the spy caught them.
QVector<int> Changes(const QSignalSpy& spy)
{
    QVector<int> values;
    for (const QList<QVariant>& args : spy)
        values.append(args.at(0).toInt());
    return values;
}

} // namespace

void tst_updatewindow::initTestCase()
{
    QVERIFY(files.isValid());
}

// An image that fills the flash below a bootloader at BootloaderOffset once prepared.
static QString HexFile(const QTemporaryDir& dir, const char* name, int bytes = (Pages - 1) * 4096)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    FirmwareFixture::SaveHex(
        path, 0x08000000, FirmwareFixture::Image(bytes, 0x20010000, 0x08000405, 0x0309, FirmwareFixture::May14th2024));
    return path;
}

void tst_updatewindow::usbApplicationIsUpdatedEndToEnd()
{
    WindowFixture run;
    UpdateWindow w(run);
    Gen2UsbDevice device;
    device.Application().bootloaderAddress = BootloaderOffset;
    device.Plug();
    // The application's records must be read before loading, or the update would start with
    // nothing known of the device.
    QVERIFY(EventWait::For([&] { return Gen2RecordsTaken(w.probe, device.Application()); }, 15000));

    const QString hex = HexFile(files, "usb.hex");
    w.Load(hex);
    // The open dialog's kind, caption, default text and filter are fixed strings the window must
    // pass.
    QCOMPARE(w.dialogs.asked.size(), 1);
    QCOMPARE(w.dialogs.asked[0].kind, QStringLiteral("open"));
    QCOMPARE(w.dialogs.asked[0].caption, QStringLiteral("Open Hex File"));
    QCOMPARE(w.dialogs.asked[0].text, QStringLiteral("*.hex"));
    QCOMPARE(w.dialogs.asked[0].filter, QStringLiteral("Hex file (*.hex);;All Files (*)"));
    QCOMPARE(w.Find<QLineEdit>("lineEditHexFileName")->text(), hex);

    QSignalSpy progress(w.Find<QProgressBar>("progressBarFirmwareUpdate"), &QProgressBar::valueChanged);
    bool runningWhileShown = false;
    bool groupsHeldWhileShown = false;
    // Runs while the result box is up. The update must still count as running, and the firmware
    // group, network group and search button must all be disabled.
    w.dialogs.whileShown = [&] {
        runningWhileShown = w.probe.Updater().IsUpdateRunning();
        groupsHeldWhileShown = !w.GroupsEnabled() && !w.Find<QGroupBox>("groupBoxNetwork")->isEnabled()
            && !w.Find<QPushButton>("pushButtonSearchDevice")->isEnabled();
    };
    w.Update();
    KV_TRY_COMPARE_WITH_TIMEOUT(device.Application().ReceivedCount(CmdStartBootloader), 1, 10000);
    // Read after Update, when the updater holds the image it prepared from the file.
    const QByteArray image = w.probe.Updater().Image().ReadSegment().data;

    // The bootloader comes up in the application's place and the upload starts by itself.
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == Gen2UsbDevice::Firmware::Bootloader, 10000);
    KV_TRY_VERIFY_WITH_TIMEOUT(w.dialogs.Boxes().size() == 1, 30000);
    // Success comes with a Warning icon; failures elsewhere carry Critical.
    QCOMPARE(int(w.dialogs.Boxes()[0].icon), int(QMessageBox::Warning));
    QCOMPARE(w.dialogs.Boxes()[0].caption, QStringLiteral("Update finised"));
    QCOMPARE(w.dialogs.Boxes()[0].text, QStringLiteral("Update succesfull, new application is started...."));
    QVERIFY(runningWhileShown);
    QVERIFY(groupsHeldWhileShown);

    // Restarted into the new application, which connects and is read again.
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == Gen2UsbDevice::Firmware::Application, 10000);
    QVERIFY(EventWait::For([&] { return Gen2RecordsTaken(w.probe, device.Application()); }, 15000));
    Gen2BootloaderModel& boot = device.Bootloader();
    // A successful upload closes with image info, checksum, program and reboot, in that order.
    VerifyUpload(boot, image, {cmdINFO_IMG2, cmdFwCheckSum, cmdFwProgramStmFlash, CmdReboot});
    QCOMPARE(boot.UpdateErrors(), QStringList());
    QCOMPARE(boot.Flash(), image);
    QCOMPARE(device.Application().applicationInfo.version, uint16_t(0x0309));
    QVERIFY(!w.probe.Updater().IsUpdateRunning());
    QVERIFY(w.GroupsEnabled());
    QVERIFY(w.Find<QPushButton>("pushButtonSearchDevice")->isEnabled());
    const QVector<int> shown = Changes(progress);
    // indexOf gives -1 for a missing value, so 25 must exist and 50, 75 and 100 must each come
    // later than the one before. The failure message gives how many values were seen.
    QVERIFY2(shown.indexOf(25) >= 0 && shown.indexOf(25) < shown.indexOf(50) && shown.indexOf(50) < shown.indexOf(75)
                 && shown.indexOf(75) < shown.indexOf(100),
             qPrintable(QString::number(shown.size())));
    // After the update the bar is back at 0.
    QCOMPARE(w.Find<QProgressBar>("progressBarFirmwareUpdate")->value(), 0);
    QVERIFY(!w.Find<QLineEdit>("lineEditFlashValue")->text().isEmpty());

    // A later visit of the bootloader starts nothing: the image was sent.
    boot.ClearReceived();
    w.probe.Send(CmdStartBootloader);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == Gen2UsbDevice::Firmware::Bootloader, 10000);
    KV_TRY_VERIFY_WITH_TIMEOUT(boot.ReceivedCount(cmdFwGetBLDaddr) > 0, 10000);
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));
    QCOMPARE(boot.ReceivedCount(cmdFwDataPacket0), 0);
    QVERIFY(!w.probe.Updater().IsUpdateRunning());
}

void tst_updatewindow::tcpApplicationIsUpdatedEndToEnd()
{
    NetWindow net;
    // Added before Open so the window finds it over the network from the start.
    SimNetDevice& device = net.Add();
    device.Board().bootloaderAddress = BootloaderOffset;
    net.Open();
    QVERIFY(net.Settled(device));
    UpdateWindow w(*net.run);

    const QString hex = HexFile(files, "tcp.hex");
    w.Load(hex);
    bool runningWhileShown = false;
    w.dialogs.whileShown = [&] { runningWhileShown = w.probe.Updater().IsUpdateRunning(); };
    w.Update();
    const QByteArray image = w.probe.Updater().Image().ReadSegment().data;

    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == SimNetDevice::Firmware::Bootloader, 10000);
    KV_TRY_VERIFY_WITH_TIMEOUT(w.dialogs.Boxes().size() == 1, Patience * 2);
    QCOMPARE(w.dialogs.Boxes()[0].text, QStringLiteral("Update succesfull, new application is started...."));
    QVERIFY(runningWhileShown);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == SimNetDevice::Firmware::Application, 10000);
    QVERIFY(net.Settled(device));
    // The device now runs its application, so the bootloader that took the upload is read back
    // through FormerBootloader.
    Gen2BootloaderModel* boot = device.FormerBootloader();
    QVERIFY(boot != nullptr);
    VerifyUpload(*boot, image, {cmdINFO_IMG2, cmdFwCheckSum, cmdFwProgramStmFlash, CmdReboot});
    QCOMPARE(boot->UpdateErrors(), QStringList());
    QCOMPARE(boot->Flash(), image);
    QCOMPARE(device.Application()->applicationInfo.version, uint16_t(0x0309));
    QVERIFY(!w.probe.Updater().IsUpdateRunning());
    QVERIFY(w.GroupsEnabled());
    QCOMPARE(w.dialogs.Boxes().size(), 1);
}

void tst_updatewindow::failuresEndWithTheirBox_data()
{
    // failPage -1 and wrongSize 0 leave those faults off.
    QTest::addColumn<int>("failPage"); // -1: none
    QTest::addColumn<bool>("checksumFault");
    QTest::addColumn<int>("programStatus");
    QTest::addColumn<int>("wrongSize"); // a command whose one reply comes two bytes long; 0: none
    QTest::addColumn<QString>("text");
    // Each failure stops the closing sequence where it occurs. A page fault ends after image info,
    // and a checksum fault after the checksum. Status rows and a wrong program reply get as far as
    // the program command.
    QTest::addColumn<QVector<int>>("after"); // what follows the pages
    const QVector<int> verified{cmdINFO_IMG2, cmdFwCheckSum};
    const QVector<int> programmed{cmdINFO_IMG2, cmdFwCheckSum, cmdFwProgramStmFlash};
    const QString unknown = "Update failed, unknown fault detected" + Retry;
    QTest::newRow("page fault") << 1 << false << 0 << 0 << "Update failed, flash erase/write error(s) detected" + Retry
                                << QVector<int>{cmdINFO_IMG2};
    QTest::newRow("checksum mismatch") << -1 << true << 0 << 0 << "Update failed, checksum fault detected" + Retry
                                       << verified;
    // Program status 1, 2 and 3 each have their own text; 9 falls to the unknown-fault text.
    QTest::newRow("program 1") << -1 << false << 1 << 0 << "Update failed, checksum fault detected" + Retry
                               << programmed;
    QTest::newRow("program 2") << -1 << false << 2 << 0 << "Update failed, erase fault detected" + Retry << programmed;
    QTest::newRow("program 3") << -1 << false << 3 << 0 << "Update failed, programming fault detected" + Retry
                               << programmed;
    QTest::newRow("program 9") << -1 << false << 9 << 0 << unknown << programmed;
    QTest::newRow("verification of the wrong size") << -1 << false << 0 << int(cmdFwCheckSum) << unknown << verified;
    QTest::newRow("programming of the wrong size")
        << -1 << false << 0 << int(cmdFwProgramStmFlash) << unknown << programmed;
}

void tst_updatewindow::failuresEndWithTheirBox()
{
    QFETCH(int, failPage);
    QFETCH(bool, checksumFault);
    QFETCH(int, programStatus);
    QFETCH(int, wrongSize);
    QFETCH(QString, text);
    QFETCH(QVector<int>, after);
    WindowFixture run;
    UpdateWindow w(run);
    // The device starts in its bootloader, so Update skips the restart and uploads at once.
    Gen2UsbDevice device(Gen2UsbDevice::Firmware::Bootloader);
    Gen2BootloaderModel& boot = device.Bootloader();
    boot.bootloaderAddress = BootloaderOffset;
    boot.updateFaults.failing = {failPage, 3};
    boot.updateFaults.checksumFault = checksumFault;
    boot.updateFaults.programStatus = programStatus;
    // The chosen command's next reply comes two bytes long, once only; the rows expect the
    // unknown-fault box for it.
    if (wrongSize != 0) {
        SimFault longer;
        longer.replySize = 2;
        longer.times = 1;
        boot.SetFault(uint8_t(wrongSize), longer);
    }
    device.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(boot.ReceivedCount(cmdFwGetBLDaddr) > 0, 10000);
    // Clears the connect traffic so the spies and the upload check start from a quiet link.
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));

    QSignalSpy started(&w.probe.Updater(), &cFwUpdater::UpdateStarted);
    QSignalSpy finished(&w.probe.Updater(), &cFwUpdater::UpdateFinished);
    bool shownAfterTheReply = false;
    w.dialogs.whileShown = [&] {
        // Shown from the event loop, not from inside the link's delivery:
        // the link keeps ticking and the window answers its device.
        shownAfterTheReply = Drain(w.probe, boot, device.FrontEnd().BusId(), 5000);
    };
    const QString hex = HexFile(files, "fail.hex");
    w.Load(hex);
    w.Update();
    // The bootloader is there already: the upload starts at once.
    QCOMPARE(started.size(), 1);
    QVERIFY(!w.GroupsEnabled());
    KV_TRY_VERIFY_WITH_TIMEOUT(!w.probe.Updater().IsUpdateRunning() && w.dialogs.Boxes().size() == 1, 30000);
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));

    QCOMPARE(finished.size(), 1);
    // UpdateFinished fires once, with 1 as its first argument for each failure row.
    QCOMPARE(finished.at(0).at(0).value<quint32>(), 1u);
    const QByteArray image = w.probe.Updater().Image().ReadSegment().data;
    VerifyUpload(boot, image, after);
    QCOMPARE(w.dialogs.Boxes().size(), 1);
    QCOMPARE(int(w.dialogs.Boxes()[0].icon), int(QMessageBox::Critical));
    QCOMPARE(w.dialogs.Boxes()[0].caption, QStringLiteral("Update finised"));
    QCOMPARE(w.dialogs.Boxes()[0].text, text);
    QVERIFY(shownAfterTheReply);
    // Never restarted: the device stays in its bootloader for another try.
    QCOMPARE(boot.Restarts(), 0);
    QVERIFY(device.Runs() == Gen2UsbDevice::Firmware::Bootloader);
    QVERIFY(w.GroupsEnabled());

    // The installer tries again, and this time the device takes it.
    w.dialogs.whileShown = nullptr;
    // Both the update faults and the per-command faults are reset before the retry, and the file
    // is loaded again.
    boot.updateFaults = Gen2BootloaderModel::UpdateFaults();
    boot.ClearFaults();
    w.Load(hex);
    w.Update();
    KV_TRY_VERIFY_WITH_TIMEOUT(w.dialogs.Boxes().size() == 2, 30000);
    QCOMPARE(w.dialogs.Boxes()[1].text, QStringLiteral("Update succesfull, new application is started...."));
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Runs() == Gen2UsbDevice::Firmware::Application, 10000);
    QCOMPARE(device.Application().applicationInfo.version, uint16_t(0x0309));
}

void tst_updatewindow::lostLinkEndsTheUpdateAndPollingResumes()
{
    WindowFixture run;
    UpdateWindow w(run);
    // After this call the test fires the USB polling tick itself (see PollingTickUsb below).
    w.probe.TakeOverTicks();
    Gen2UsbDevice device(Gen2UsbDevice::Firmware::Bootloader);
    Gen2BootloaderModel& boot = device.Bootloader();
    boot.bootloaderAddress = BootloaderOffset;
    boot.updateFaults.silentFrom = {2, 0};
    device.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(boot.ReceivedCount(cmdFwGetBLDaddr) > 0, 10000);
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));
    w.Load(HexFile(files, "lost.hex"));
    w.Update();
    // Three first packets means the third page has started; the unplug below falls inside the
    // upload.
    KV_TRY_VERIFY_WITH_TIMEOUT(boot.ReceivedCount(cmdFwDataPacket0) == 3, 15000);
    QVERIFY(w.probe.Updater().IsUpdateRunning());
    // Starts true so the check below fails if the box never ran the lambda.
    bool runningWhileShown = true;
    w.dialogs.whileShown = [&] { runningWhileShown = w.probe.Updater().IsUpdateRunning(); };
    device.Unplug();
    KV_TRY_VERIFY_WITH_TIMEOUT(!w.probe.Updater().IsUpdateRunning(), 10000);
    // The installer is told, once the loss has been handled.
    KV_TRY_COMPARE_WITH_TIMEOUT(w.dialogs.Boxes().size(), 1, 10000);
    QCOMPARE(int(w.dialogs.Boxes()[0].icon), int(QMessageBox::Critical));
    QCOMPARE(w.dialogs.Boxes()[0].caption, QStringLiteral("Update finised"));
    QCOMPARE(w.dialogs.Boxes()[0].text, "Update failed, unknown fault detected" + Retry);
    QVERIFY(!runningWhileShown);

    // The next device connects with the firmware group back.
    SimUsbDevice<Gen2ApplicationModel> app;
    QVERIFY(EventWait::For([&] { return Gen2RecordsTaken(w.probe, app.model); }, 15000));
    QVERIFY(w.GroupsEnabled());
    QVERIFY(Drain(w.probe, app));
    // After the drain, one manual tick must bring exactly one live-values request and no further
    // box.
    app.model.ClearReceived();
    w.probe.PollingTickUsb();
    QVERIFY(Drain(w.probe, app));
    QCOMPARE(app.model.ReceivedCount(CmdGetLiveValues), 1);
    QCOMPARE(w.dialogs.Boxes().size(), 1);
}

void tst_updatewindow::noFileWarning_data()
{
    QTest::addColumn<QString>("file");
    // The captions of every box shown, in order; a file too large for the flash brings an Error
    // box before the Caution.
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("cancelled dialog") << QString() << QStringList{"Caution"};
    QTest::newRow("not a hex file") << QStringLiteral("garbage") << QStringList{"Caution"};
    QTest::newRow("too large for the flash") << QStringLiteral("large") << QStringList{"Error", "Caution"};
}

void tst_updatewindow::noFileWarning()
{
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QString path;
    if (file == QLatin1String("garbage")) {
        // A one-line file the loader must reject.
        path = files.filePath("garbage.hex");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(":10000000ZZ\n");
    } else if (file == QLatin1String("large")) {
        path = HexFile(files, "large.hex", Pages * 4096 + 8);
    }
    WindowFixture run;
    UpdateWindow w(run);
    Gen2UsbDevice device(Gen2UsbDevice::Firmware::Bootloader);
    Gen2BootloaderModel& boot = device.Bootloader();
    boot.bootloaderAddress = BootloaderOffset;
    device.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(boot.ReceivedCount(cmdFwGetBLDaddr) > 0, 10000);
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));
    // Prefilled so the check below shows Load overwrites the name field with whatever path came
    // back, even an empty one.
    w.Find<QLineEdit>("lineEditHexFileName")->setText(QStringLiteral("stale.hex"));
    w.Load(path);
    QCOMPARE(w.Find<QLineEdit>("lineEditHexFileName")->text(), path);
    // Cleared so Commands(boot) shows only what Update itself sent, which must be nothing.
    boot.ClearReceived();
    w.Update();
    QStringList shown;
    for (const ScriptedDialogs::Asked& b : w.dialogs.Boxes())
        shown << b.caption;
    QCOMPARE(shown, titles);
    const ScriptedDialogs::Asked warning = w.dialogs.Boxes().last();
    QCOMPARE(int(warning.icon), int(QMessageBox::Warning));
    QCOMPARE(warning.text,
             QStringLiteral("WARNING - No firmware file loaded\n\nMake sure to select a firmware file (*.hex) first."));
    QVERIFY(Drain(w.probe, boot, device.FrontEnd().BusId()));
    QCOMPARE(Commands(boot), QString());
    QVERIFY(!w.probe.Updater().IsUpdateRunning());
    QVERIFY(!w.probe.Updater().FileOpened());
}

void tst_updatewindow::nothingConnectedNothingHappens()
{
    // No device is plugged in at any point.
    WindowFixture run;
    UpdateWindow w(run);
    w.Load(HexFile(files, "alone.hex"));
    // With no device, Update shows no box at all, and even a valid file is not left opened.
    w.Update();
    QCOMPARE(w.dialogs.Boxes().size(), 0);
    QVERIFY(!w.probe.Updater().FileOpened());
    QVERIFY(!w.probe.Updater().IsUpdateRunning());
}

QTEST_MAIN(tst_updatewindow)
#include "tst_updatewindow.moc"
