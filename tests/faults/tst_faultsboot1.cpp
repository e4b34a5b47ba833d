#include <QElapsedTimer>
#include <QGroupBox>
#include <QProgressBar>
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
// device really holds, a failure is said in its box, and the next update
// goes through once the device is back (found again by itself after an
// unanswered command, plugged in again by the installer after a loss), the
// new application comes up and the user's next edit reaches it. A
// bootloader that sends a reply nobody asked for moves the update on by
// nothing: it gets the same commands in the same order as one that does not.
class tst_faultsboot1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void disconnect_data();
    void disconnect() { Run(); }
    void replies_data();
    void replies() { Run(); }
    // Each row waits out the update's bound for its reply: the rows run as
    // ctest cases of their own, side by side.
    void lostReply_data();
    void lostReply() { RunUnanswered(false); }
    void silence_data();
    void silence() { RunUnanswered(true); }
    void unasked_data();
    void unasked();

private:
    void Run();
    void RunUnanswered(bool staysSilent);
    QTemporaryDir files;
    QString hex;
    QByteArray prepared;            // the image the window sends
    uint32_t checksum = 0;          // and its checksum
    QVector<int> faultlessCommands; // what a bootloader without a fault gets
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

const QString Success = QStringLiteral("Update succesfull, new application is started....");
const QString Retry = QStringLiteral(". Try again please..\nDo not switch off power during update");
const QString Unknown = "Update failed, unknown fault detected" + Retry;
const QString Errors = "Update failed, flash erase/write error(s) detected" + Retry + "!";
const QString Checksum = "Update failed, checksum fault detected" + Retry;
const QString BootloaderText = QStringLiteral("Kavrin: connected [USB - Bootloader]");

// The box the update ends with, after this fault at this step.
QString Outcome(const Step& step, Fault fault)
{
    if (fault == Fault::Disconnect || fault == Fault::Silence)
        return Unknown;
    // An error count, or a count reply without its count, fails the flash.
    if (step.status)
        return Errors;
    if (fault == Fault::WrongSize && step.code == cBootloader::cmdCHECKSUM)
        return Checksum;
    // A text or a sync that is a byte short or long still moves it on.
    return Success;
}

void Rows(const QVector<Fault>& faults)
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("outcome");
    for (const Step& step : Steps)
        for (Fault fault : faults) {
            if (fault == Fault::WrongStatus && !step.status)
                continue;
            QTest::addRow("%s at %s", FaultName(fault), step.name)
                << int(step.code) << step.after << step.replySize << fault << Outcome(step, fault);
        }
}

void UnansweredRows(const QVector<Step>& steps)
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("after");
    for (const Step& step : steps)
        QTest::addRow("%s", step.name) << int(step.code) << step.after;
}

// The real window with a first-generation device that runs its
// bootloader, the installer's dialogs answered by the test.
class Boot1Bench {
public:
    Boot1Bench() : probe(*run.window), engine(*probe.UsbBootGen1())
    {
        run.window->SetDialogs(&dialogs);
        // The engine reads one reply per tick of its own 100 ms timer; more
        // ticks only shorten the wait (an update takes some 130 replies).
        QObject::connect(&fastTicks, &QTimer::timeout, &engine, &cBootloader::TimeOut);
        fastTicks.start(2);
    }

    QString Text() { return run.Find<QLabel>("labelConnectText")->text(); }
    int Progress() { return run.Find<QProgressBar>("progressBarFirmwareUpdate")->value(); }
    bool FirmwareGroupEnabled() { return run.Find<QGroupBox>("groupBoxFirmware")->isEnabled(); }
    bool BootloaderShown() { return Text() == BootloaderText && FirmwareGroupEnabled(); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Asked& box : dialogs.Boxes())
            texts << box.text;
        return texts;
    }

    void UserUpdates(const QString& file)
    {
        dialogs.fileNames << file;
        Click(run, "pushButtonLoadHexFile");
        Click(run, "pushButtonUpdateFirmware");
    }
    // The installer unplugs the device and plugs it in again; false when the
    // window did not notice it leave or come back.
    bool Replugged()
    {
        device.bootloader.Unplug();
        if (!EventWait::For([&] { return Text() == QStringLiteral("Kavrin disconnected"); }, Patience))
            return false;
        device.bootloader.Plug();
        return EventWait::For([&] { return BootloaderShown(); }, Patience);
    }
    // Updates once more and sees it go through.
    void UpdatesAgain(const QString& file)
    {
        const int boxes = dialogs.Boxes().size();
        UserUpdates(file);
        KV_TRY_VERIFY_WITH_TIMEOUT(dialogs.Boxes().size() > boxes, Patience * 2);
        QCOMPARE(dialogs.Boxes().last().text, Success);
        QCOMPARE(device.bootloader.Flash(), engine.Image().ReadSegment().data);
    }
    // The new application comes up, is read, and takes the user's edit.
    void NewApplicationTakesAnEdit()
    {
        KV_TRY_COMPARE_WITH_TIMEOUT(Text(), QStringLiteral("Kavrin: connected [USB - Application]"), Patience);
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

    LogCapture log;
    WindowFixture run;
    MainWindowProbe probe;
    ScriptedDialogs dialogs;
    Gen1Device device;
    cBootloader& engine;
    QTimer fastTicks;
};

} // namespace

void tst_faultsboot1::initTestCase()
{
    QVERIFY(files.isValid());
    hex = files.filePath(QStringLiteral("new.hex"));
    QVERIFY(FirmwareFixture::SaveHex(
        hex, 0x08000000,
        FirmwareFixture::Image(0x7F00, 0x20020000, 0x08000405, NewVersion, FirmwareFixture::May14th2024)));
    // What the update sends, and what a bootloader that answers every
    // command at once gets from it, command by command.
    Gen1BootloaderModel model;
    model.Plug();
    cBootloader engine;
    QVERIFY(engine.OpenFile(hex));
    prepared = engine.Image().ReadSegment().data;
    checksum = engine.Checksum();
    engine.TimeOut();
    engine.StartUpdate();
    for (int i = 0; i < 1000 && model.Plugged(); ++i) {
        engine.TimeOut();
        QCoreApplication::processEvents();
    }
    QVERIFY(!model.Plugged());
    QCOMPARE(model.Flash(), prepared);
    faultlessCommands = model.ReceivedCodes();
}

void tst_faultsboot1::disconnect_data()
{
    Rows({Fault::Disconnect});
}

void tst_faultsboot1::replies_data()
{
    Rows({Fault::WrongSize, Fault::WrongStatus});
}

void tst_faultsboot1::lostReply_data()
{
    UnansweredRows(Steps);
}

void tst_faultsboot1::silence_data()
{
    UnansweredRows({Steps[0], Steps[4], Steps[9]});
}

void tst_faultsboot1::Run()
{
    QFETCH(int, code);
    QFETCH(int, after);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);
    QFETCH(QString, outcome);

    Boot1Bench bench;
    SimFault spoil = Spoil(fault, replySize);
    spoil.after = after;
    bench.device.bootloader.SetFault(uint8_t(code), spoil);
    bench.device.bootloader.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.BootloaderShown(), Patience);
    EventLoopWatch watch;
    watch.Start();
    bench.UserUpdates(hex);
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.device.bootloader.FaultPending(uint8_t(code)), Patience);

    // What the update came to: its box, once the engine has had its say.
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.dialogs.Boxes().isEmpty(), Patience * 2);
    QCOMPARE(bench.BoxTexts(), QStringList{outcome});
    const ScriptedDialogs::Asked box = bench.dialogs.Boxes()[0];
    QCOMPARE(box.caption, QStringLiteral("Update finised"));
    QCOMPARE(int(box.icon), int(outcome == Success ? QMessageBox::Warning : QMessageBox::Critical));
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    if (outcome == Success) {
        // Only for an image the device holds, checksum and all.
        QCOMPARE(bench.device.bootloader.Flash(), prepared);
    } else {
        QVERIFY(!bench.device.bootloader.ReceivedCodes().contains(248));
        KV_TRY_COMPARE_WITH_TIMEOUT(bench.Progress(), 0, Patience);
        if (fault == Fault::Disconnect) {
            // Gone, and said so: the update is over, the group waits for the
            // bootloader to be found again.
            QVERIFY(!bench.engine.UpdateRunning());
            QCOMPARE(bench.Text(), QStringLiteral("Kavrin disconnected"));
            QVERIFY(!bench.FirmwareGroupEnabled());
        }
        // The installer plugs the device in again and updates once more.
        QVERIFY(bench.Replugged());
        bench.UpdatesAgain(hex);
        if (QTest::currentTestFailed())
            return;
    }
    bench.NewApplicationTakesAnEdit();
}

// A reply that does not come: one lost on its way (the device did what it
// was asked), or a bootloader that answers nothing more from that step on
// until it is switched off and on. Either way the update ends within its
// bound with the failure box and a warning naming the reply, the device is
// opened again by itself, and an update from there goes through.
void tst_faultsboot1::RunUnanswered(bool staysSilent)
{
    QFETCH(int, code);
    QFETCH(int, after);

    Boot1Bench bench;
    Gen1BootloaderModel& boot = bench.device.bootloader;
    SimFault lost = Spoil(Fault::Silence, 0);
    lost.after = after;
    if (staysSilent) {
        boot.faults.silentFrom = code;
        boot.faults.silentAfter = after;
    } else {
        boot.SetFault(uint8_t(code), lost);
    }
    boot.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.BootloaderShown(), Patience);
    EventLoopWatch watch;
    watch.Start();
    bench.UserUpdates(hex);
    // The command whose reply does not come has reached the device.
    const auto struck = [&] {
        if (!staysSilent)
            return !boot.FaultPending(uint8_t(code));
        return boot.ReceivedCodes().count(code) > after;
    };
    KV_TRY_VERIFY_WITH_TIMEOUT(struck(), Patience);
    QElapsedTimer waited;
    waited.start();
    const int logFrom = bench.log.lines.size();
    const QString opened = QStringLiteral("UsbRescan-> bootloader device connected!");

    // Within the bound, with a quarter to spare, and not before most of it.
    constexpr int Bound = cBootloader::ReplyTimeoutMs;
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.dialogs.Boxes().isEmpty(), Bound + Bound / 4);
    const qint64 took = waited.elapsed();
    QVERIFY2(took >= Bound - Bound / 4, qPrintable(QString::number(took)));
    QCOMPARE(bench.BoxTexts(), QStringList{Unknown});
    QCOMPARE(bench.dialogs.Boxes()[0].caption, QStringLiteral("Update finised"));
    QCOMPARE(int(bench.dialogs.Boxes()[0].icon), int(QMessageBox::Critical));
    const QString warning = QStringLiteral("UsbReplyTimeOut-> bootloader: no reply to %1 (%2) within 15000 ms, "
                                           "device dropped")
                                .arg(QLatin1String(cBootloader::CommandName(uint8_t(code))))
                                .arg(code);
    QCOMPARE(bench.log.Count(warning), 1);
    QVERIFY(!boot.ReceivedCodes().contains(248));
    KV_TRY_COMPARE_WITH_TIMEOUT(bench.Progress(), 0, Patience);

    // Closed and opened again by the rescan, with no update running: the
    // installer can start again at once.
    const QString closed = QStringLiteral("MainWindow::ConnectionChange() -> USB boot     :  false");
    const auto reopened = [&] {
        const int lost = bench.log.lines.indexOf(closed, logFrom);
        return lost >= 0 && bench.log.lines.indexOf(opened, lost) > lost;
    };
    KV_TRY_VERIFY_WITH_TIMEOUT(reopened(), Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.BootloaderShown() && bench.engine.Connected(), Patience);
    QVERIFY(!bench.engine.UpdateRunning());
    QVERIFY(boot.Plugged());
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    if (staysSilent) {
        // A hung bootloader answers again only once it is switched off and on.
        boot.faults.silentFrom = -1;
        QVERIFY(bench.Replugged());
    }
    bench.UpdatesAgain(hex);
    if (QTest::currentTestFailed())
        return;
    bench.NewApplicationTakesAnEdit();
}

void tst_faultsboot1::unasked_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("withChecksum"); // the payload: the image's checksum, else one 0 byte
    QTest::newRow("unasked 245 with the image's checksum before the first sync's reply") << 240 << 0 << 245 << true;
    QTest::newRow("unasked 245 with the image's checksum before the finish's reply") << 243 << 0 << 245 << true;
    QTest::newRow("unasked 240 before the first erase's reply") << 247 << 0 << 240 << false;
    QTest::newRow("unasked 243 before the first write's reply") << 246 << 0 << 243 << false;
    QTest::newRow("unasked 243 before the new application's information") << 242 << 1 << 243 << false;
    QTest::newRow("unasked 246 before a sync's reply") << 240 << 2 << 246 << false;
    QTest::newRow("unasked 247 before the checksum's reply") << 245 << 0 << 247 << false;
}

void tst_faultsboot1::unasked()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, code);
    QFETCH(bool, withChecksum);

    Boot1Bench bench;
    Gen1BootloaderModel& boot = bench.device.bootloader;
    Gen1BootloaderModel::Unasked& unasked = boot.faults.unasked;
    unasked.before = uint8_t(before);
    unasked.after = after;
    unasked.code = uint8_t(code);
    unasked.payload = withChecksum ? RecordBytes(checksum) : QByteArray(1, '\0');
    boot.Plug();
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.BootloaderShown(), Patience);
    // What the device holds whenever a box comes up.
    QVector<QByteArray> flashAtBox;
    bench.dialogs.whileShown = [&] { flashAtBox << boot.Flash(); };
    EventLoopWatch watch;
    watch.Start();
    bench.UserUpdates(hex);
    KV_TRY_VERIFY_WITH_TIMEOUT(unasked.sent, Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.dialogs.Boxes().isEmpty(), Patience * 2);
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    // Its one box is the success of the image it holds; the unasked report
    // moved nothing: the device got each command in the order of an update
    // without it, the application start last and once.
    QCOMPARE(bench.BoxTexts(), QStringList{Success});
    QCOMPARE(flashAtBox, QVector<QByteArray>{prepared});
    bench.NewApplicationTakesAnEdit();
    QCOMPARE(boot.ReceivedCodes(), faultlessCommands);
    QVERIFY(bench.log.CountStartingWith(QStringLiteral("UsbRead-> reply %1 not awaited").arg(code)) >= 1);
}

QTEST_MAIN(tst_faultsboot1)
#include "tst_faultsboot1.moc"
