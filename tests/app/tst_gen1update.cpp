/*
 * Runs a first-generation firmware update end to end through the real window and its timers,
 * against a simulated device whose bootloader faults are set per row. The test waits until the
 * window has read the application's parameters and info. It then sets the hex file and clicks the
 * update button, and waits for the bootloader link, its version text and progress above zero. Each
 * outcome branch then checks the flash contents or the failure state, the single message box, and
 * the connection text. Checks after the switch hold for every row.
 */
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QtTest>

#include "firmware/cBootloader.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "sim/Gen1Device.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowFixture.h"

// The first-generation update as the real window runs it, on the real
// timers: the update button sends the connected application 7 on its own
// link and starts the window's engine; the device restarts
// into its bootloader, takes the image (or fails) and the window shows what
// happened, staying usable.
class tst_gen1update : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void update_data();
    void update();
};

namespace {

// Compared verbatim with the texts the window passes to its message boxes.
const QString SuccessText = QStringLiteral("Update succesfull, new application is started....");
const QString ChecksumText =
    QStringLiteral("Update failed, checksum fault detected. Try again please..\nDo not switch off power during update");
const QString LostText =
    QStringLiteral("Update failed, unknown fault detected. Try again please..\nDo not switch off power during update");

// Keeps the icon and the parent of every box, which the scripted answerer drops.
class Boxes : public ScriptedDialogs {
public:
    // The base call records caption and text in asked. icons and parents are appended in the same
    // order, so index i of all three lists describes the same box.
    void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) override
    {
        ScriptedDialogs::Message(parent, icon, title, text);
        icons << icon;
        parents << parent;
    }
    QList<QMessageBox::Icon> icons;
    QList<QWidget*> parents;
};

// Selects which branch of update checks the result: a written image, a checksum failure reported
// by the device, or a link that drops during the write.
enum class Outcome { Success, Failure, Lost };

} // namespace

using Knob = std::function<void(Gen1BootloaderModel::Faults&)>;
// A Knob edits the simulated bootloader's faults before the device is plugged in; the empty lambda
// leaves it fault-free.
Q_DECLARE_METATYPE(Knob)
Q_DECLARE_METATYPE(Outcome)

void tst_gen1update::initTestCase()
{
    // Fixes the default locale, so locale-dependent formatting in the window cannot differ from
    // the expected texts on another machine.
    QLocale::setDefault(QLocale::c());
}

void tst_gen1update::update_data()
{
    QTest::addColumn<Knob>("knob");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("whole image") << Knob([](Gen1BootloaderModel::Faults&) {}) << Outcome::Success;
    QTest::newRow("checksum mismatch") << Knob([](Gen1BootloaderModel::Faults& f) { f.checksumMismatch = true; })
                                       << Outcome::Failure;
    // Both fault fields are set, so the bootloader's link drops partway through the write.
    QTest::newRow("unplugged mid-update") << Knob([](Gen1BootloaderModel::Faults& f) {
        f.loseLinkInWrite = 0x10000;
        f.loseLinkAfterReports = 40;
    }) << Outcome::Lost;
}

void tst_gen1update::update()
{
    QFETCH(Knob, knob);
    QFETCH(Outcome, outcome);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    Boxes boxes;
    run.window->SetDialogs(&boxes);
    const QString hex = run.dir.filePath("gen1.hex");
    QByteArray code = FirmwareFixture::Image(0x14000, 0x20020000, 0x08000405, 0x0105, FirmwareFixture::May14th2024);
    // Overwrites 0xC000 bytes starting at offset 0x4000 with 0xFF. In the 0x14000-byte image,
    // bytes 0x4000 to 0xFFFF become 0xFF and the rest stay as built.
    code.replace(0x4000, 0xC000, QByteArray(0xC000, char(0xFF)));
    QVERIFY(FirmwareFixture::SaveHex(hex, 0x08000000, code));

    Gen1Device device;
    // Faults are applied before Plug, so they are in force from the device's first exchange.
    knob(device.bootloader.faults);
    device.Plug();
    auto* connectText = run.Find<QLabel>("labelConnectText");
    // The update starts only after both parameter and info reads have finished, so the window
    // treats the device as a connected application.
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid() && probe.InfoValid(), 15000);
    QCOMPARE(connectText->text(), QStringLiteral("Kavrin: connected [USB - Application]"));

    // Capture begins after the connection, so the log counts below cover only the update and what
    // follows.
    LogCapture log;
    cBootloader& engine = *probe.UsbBootGen1();
    run.Find<QLineEdit>("lineEditHexFileName")->setText(hex);
    Click(run, "pushButtonUpdateFirmware");
    // The segment the engine loaded on the click; on success the device's flash must equal it byte
    // for byte.
    const QByteArray image = engine.Image().ReadSegment().data;

    KV_TRY_VERIFY_WITH_TIMEOUT(engine.Connected(), 15000);
    KV_TRY_COMPARE_WITH_TIMEOUT(connectText->text(), QStringLiteral("Kavrin: connected [USB - Bootloader]"), 5000);
    QCOMPARE(run.Find<QLineEdit>("lineEditSerialNumber")->text(), QStringLiteral("Bootloader"));
    // The application must receive the start-bootloader command exactly once for the restart.
    QCOMPARE(device.application.ReceivedCount(CmdStartBootloader), 1);
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLineEdit>("lineEditBlValue")->text(),
                                QStringLiteral("1.02 build at: 04/03/2019"), 5000);
    // Progress above zero shows the write had begun before any outcome is checked.
    KV_TRY_VERIFY_WITH_TIMEOUT(run.Find<QProgressBar>("progressBarFirmwareUpdate")->value() > 0, 30000);

    switch (outcome) {
    case Outcome::Success:
        // Allows up to 120 s for the whole image to be written and the device to restart into its
        // application once.
        KV_TRY_VERIFY_WITH_TIMEOUT(device.RestartsIntoApplication() == 1, 120000);
        QCOMPARE(device.bootloader.Flash(), image);
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Update finised"));
        QCOMPARE(boxes.asked[0].text, SuccessText);
        QCOMPARE(boxes.icons[0], QMessageBox::Warning);
        QCOMPARE(boxes.parents[0], nullptr);
        // Back as the new application, read in again.
        KV_TRY_COMPARE_WITH_TIMEOUT(connectText->text(), QStringLiteral("Kavrin: connected [USB - Application]"),
                                    15000);
        KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLineEdit>("lineEditAppValue")->text(),
                                    QStringLiteral("1.05 build at: 14/05/2024"), 15000);
        break;
    case Outcome::Failure:
        KV_TRY_COMPARE_WITH_TIMEOUT(boxes.asked.size(), 1, 120000);
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Update finised"));
        QCOMPARE(boxes.asked[0].text, ChecksumText);
        QCOMPARE(boxes.icons[0], QMessageBox::Critical);
        // Code 248 must never have reached the bootloader in this case.
        QVERIFY(!device.bootloader.ReceivedCodes().contains(248));
        // The device keeps its bootloader, and the window shows it.
        QCOMPARE(connectText->text(), QStringLiteral("Kavrin: connected [USB - Bootloader]"));
        // The engine still counts the update as running after the checksum failure, and the device
        // stays in its bootloader.
        QVERIFY(engine.UpdateRunning());
        break;
    case Outcome::Lost:
        KV_TRY_VERIFY_WITH_TIMEOUT(!engine.Connected(), 60000);
        QVERIFY(!engine.UpdateRunning());
        QCOMPARE(log.Count("UsbDisableOnError-> bootloader device disconnected!"), 1);
        KV_TRY_VERIFY_WITH_TIMEOUT(!connectText->text().contains(QStringLiteral("Bootloader")), 5000);
        // The installer is told, and the bar no longer shows a part written.
        KV_TRY_COMPARE_WITH_TIMEOUT(boxes.asked.size(), 1, 5000);
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Update finised"));
        QCOMPARE(boxes.asked[0].text, LostText);
        QCOMPARE(boxes.icons[0], QMessageBox::Critical);
        QCOMPARE(boxes.parents[0], nullptr);
        KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QProgressBar>("progressBarFirmwareUpdate")->value(), 0, 5000);
        // The window goes on: the device comes back as its (old) application
        // and is connected and read as before.
        probe.ParamValid() = false;
        // Only the application side is plugged back in, simulating a device that restarts into its
        // previous firmware.
        device.applicationFront.Plug();
        KV_TRY_COMPARE_WITH_TIMEOUT(connectText->text(), QStringLiteral("Kavrin: connected [USB - Application]"),
                                    15000);
        KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid(), 15000);
        break;
    }
    // No outcome may leave protocol errors in the bootloader model.
    QCOMPARE(device.bootloader.ProtocolErrors(), QStringList());
    // Nothing of the device protocol was routed to the bootloader, nor logged as lost.
    QCOMPARE(log.Count("StoreMsgInTxBuff-> no device connected"), 0);
    // Every outcome ends with the progress bar back at 0.
    QCOMPARE(run.Find<QProgressBar>("progressBarFirmwareUpdate")->value(), 0);
}

QTEST_MAIN(tst_gen1update)
#include "tst_gen1update.moc"
