#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "firmware/cBootloader.h"
#include "sim/Gen1Device.h"
#include "tests/faults/FaultBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/ScriptedDialogs.h"

Q_DECLARE_METATYPE(Fault)

// Every step of a first-generation update through its USB bootloader, with
// the bootloader gone, silent or answering wrongly at that step: the
// information requests, the finish command before and after writing, an
// erase, a write, a sync and the checksum. Whatever the fault, the window
// keeps turning its event loop, a success is shown only for an image the
// device really holds, and once the installer has plugged the device in
// again the next update goes through, the new application comes up and the
// user's next edit reaches it.
class tst_faultsboot1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void disconnect_data();
    void disconnect() { Run(); }
    void silence_data();
    void silence() { Run(); }
    void replies_data();
    void replies() { Run(); }

private:
    void Run();
    QTemporaryDir files;
    QString hex;
};

namespace {

constexpr uint16_t NewVersion = 0x0107;

struct Step {
    const char* name;
    uint8_t code;
    int after;
    int replySize;
    bool status; // the reply's first byte is an error count
};

const QVector<Step> Steps{
    {"the bootloader's information", 241, 0, 40, false},
    {"the old application's information", 242, 0, 40, false},
    {"the first finish", 243, 0, 0, false},
    {"the first erase", 247, 0, 1, true},
    {"a later erase", 247, 3, 1, true},
    {"the first write", 246, 0, 1, true},
    {"the first sync", 240, 0, 0, false},
    {"the checksum", 245, 0, 4, false},
    {"the new application's information", 242, 1, 40, false},
    {"the closing finish", 243, 1, 0, false},
};

void Rows(const QVector<Fault>& faults)
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    for (const Step& step : Steps)
        for (Fault fault : faults) {
            if (fault == Fault::WrongStatus && !step.status)
                continue;
            QTest::addRow("%s at %s", FaultName(fault), step.name)
                << int(step.code) << step.after << step.replySize << fault;
        }
}

const QString Success = QStringLiteral("Update succesfull, new application is started....");
const QString BootloaderText = QStringLiteral("Kavrin: connected [USB - Bootloader]");

} // namespace

void tst_faultsboot1::initTestCase()
{
    QVERIFY(files.isValid());
    hex = files.filePath(QStringLiteral("new.hex"));
    QVERIFY(FirmwareFixture::SaveHex(
        hex, 0x08000000,
        FirmwareFixture::Image(0x7F00, 0x20020000, 0x08000405, NewVersion, FirmwareFixture::May14th2024)));
}

void tst_faultsboot1::disconnect_data()
{
    Rows({Fault::Disconnect});
}

void tst_faultsboot1::silence_data()
{
    Rows({Fault::Silence});
}

void tst_faultsboot1::replies_data()
{
    Rows({Fault::WrongSize, Fault::WrongStatus});
}

void tst_faultsboot1::Run()
{
    QFETCH(int, code);
    QFETCH(int, after);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);

    LogCapture log;
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    ScriptedDialogs dialogs;
    run.window->SetDialogs(&dialogs);
    Gen1Device device;
    cBootloader& engine = *probe.UsbBootGen1();
    // The engine reads one reply per tick of its own 100 ms timer; more
    // ticks only shorten the wait (an update takes some 130 replies).
    QTimer fastTicks;
    QObject::connect(&fastTicks, &QTimer::timeout, &engine, &cBootloader::TimeOut);
    fastTicks.start(2);
    const auto text = [&] { return run.Find<QLabel>("labelConnectText")->text(); };
    const auto userUpdates = [&] {
        dialogs.fileNames << hex;
        Click(run, "pushButtonLoadHexFile");
        Click(run, "pushButtonUpdateFirmware");
    };

    SimFault spoil = Spoil(fault, replySize);
    spoil.after = after;
    device.bootloader.SetFault(uint8_t(code), spoil);
    device.bootloader.Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(text(), BootloaderText, Patience);
    EventLoopWatch watch;
    watch.Start();
    userUpdates();
    KV_TRY_VERIFY_WITH_TIMEOUT(!device.bootloader.FaultPending(uint8_t(code)), Patience);
    if (fault == Fault::Disconnect) {
        KV_TRY_VERIFY_WITH_TIMEOUT(
            log.Contains(QStringLiteral("MainWindow::ConnectionChange() -> USB boot     :  false")), Patience);
        KV_TRY_VERIFY_WITH_TIMEOUT(!engine.UpdateRunning(), Patience);
    }
    // What the update came to, once the engine has had its say.
    KV_TRY_VERIFY_WITH_TIMEOUT(!engine.UpdateRunning() || !dialogs.Boxes().isEmpty() || fault == Fault::Silence,
                               Patience);
    EventWait::Pass(300);
    const QByteArray prepared = engine.Image().ReadSegment().data;
    bool succeeded = false;
    for (const ScriptedDialogs::Asked& box : dialogs.Boxes()) {
        if (box.text == Success) {
            // Only for an image the device holds, checksum and all.
            QCOMPARE(device.bootloader.Flash(), prepared);
            succeeded = true;
            continue;
        }
        QCOMPARE(int(box.icon), int(QMessageBox::Critical));
    }
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    if (!succeeded) {
        // The installer plugs the device in again and updates once more.
        device.bootloader.Unplug();
        KV_TRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("Kavrin disconnected"), Patience);
        device.bootloader.Plug();
        KV_TRY_COMPARE_WITH_TIMEOUT(text(), BootloaderText, Patience);
        KV_TRY_VERIFY_WITH_TIMEOUT(run.Find<QGroupBox>("groupBoxFirmware")->isEnabled(), Patience);
        const int boxes = dialogs.Boxes().size();
        userUpdates();
        KV_TRY_VERIFY_WITH_TIMEOUT(dialogs.Boxes().size() > boxes, Patience * 2);
        QCOMPARE(dialogs.Boxes().last().text, Success);
        QCOMPARE(device.bootloader.Flash(), engine.Image().ReadSegment().data);
    }

    // The new application comes up, is read, and takes the user's edit.
    KV_TRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("Kavrin: connected [USB - Application]"), Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid() && probe.InfoValid(), Patience);
    QCOMPARE(device.application.applicationInfo.version, NewVersion);
    QCOMPARE(device.bootloader.ProtocolErrors(), QStringList());
    const QByteArray information = RecordBytes(device.application.information);
    auto* spin = run.Find<QSpinBox>("spinBoxYeRd_3");
    const int edited = spin->value() == 111 ? 112 : 111;
    EditBench::Commit(spin, edited);
    KV_TRY_COMPARE_WITH_TIMEOUT(int(device.application.parameters.display[2].thresholdYeRd), edited, Patience);
    QCOMPARE(RecordBytes(device.application.information), information);
}

QTEST_MAIN(tst_faultsboot1)
#include "tst_faultsboot1.moc"
