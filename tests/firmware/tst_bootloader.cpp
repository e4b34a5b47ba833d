#include <functional>

#include <QtTest>

#include "firmware/cBootloader.h"
#include "link/Commands.h"
#include "link/cApplication.h"
#include "sim/Gen1BootloaderModel.h"
#include "sim/Gen1Device.h"
#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/LogCapture.h"

// The first generation's update engine against the bootloader model on the
// simulated HID bus. The engine's tick is called by hand (one reply per
// tick, as its timer would), except where the device restarts between its
// application and its bootloader, which runs on the real timers.
class tst_bootloader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullUpdateWritesTheImageAndStartsIt();
    void sectorMap_data();
    void sectorMap();
    void failuresAreNeverShownAsSuccess_data();
    void failuresAreNeverShownAsSuccess();
    void unplugMidUpdateEndsIt();
    void rescanFindsOpensAndLosesTheDevice();
    void startBeforeTheDeviceIsOpenWaitsForIt();
    void commandSevenRestartsIntoTheBootloaderAndBack();

private:
    QString hexPath;
    QByteArray image; // the prepared image: 0xE0000 bytes from 0x08000000
};

namespace {

constexpr int Chunk = 0x4000;

// Everything the engine tells its owner, in order.
struct EngineLog {
    explicit EngineLog(cBootloader& engine)
    {
        QObject::connect(&engine, &cBootloader::setProgressBar, [this](int v) { progress << v; });
        QObject::connect(&engine, &cBootloader::IsConnected, [this] { events << "connected"; });
        QObject::connect(&engine, &cBootloader::IsDisConnected, [this] { events << "disconnected"; });
        QObject::connect(&engine, &cBootloader::BootloaderInfo, [this](const QString& t) { events << "boot " + t; });
        QObject::connect(&engine, &cBootloader::ApplicationInfo, [this](const QString& t) { events << "app " + t; });
        QObject::connect(&engine, &cBootloader::UpdateStarted, [this] { events << "started"; });
        QObject::connect(&engine, &cBootloader::UpdateFinished, [this] { events << "finished"; });
        QObject::connect(&engine, &cBootloader::MessageRequested, [this](const FwMessage& m) { boxes << m; });
    }
    QList<int> progress;
    QStringList events;
    QList<FwMessage> boxes;
};

// Ticks the engine until done() holds or maxTicks have run; the boxes the
// engine asks for after a tick come in between.
bool Tick(cBootloader& engine, const std::function<bool()>& done, int maxTicks = 2000)
{
    for (int i = 0; i < maxTicks; ++i) {
        if (done())
            return true;
        engine.TimeOut();
        QCoreApplication::processEvents();
    }
    return done();
}

QString Codes(const Gen1BootloaderModel& model)
{
    QStringList parts;
    for (const Gen1BootloaderModel::Command& c : model.Received()) {
        QString p = QString::number(c.code);
        if (c.code == 246)
            p += QStringLiteral("@%1/%2").arg(c.address, 0, 16).arg(c.value);
        else if (c.code == 247)
            p += QStringLiteral(":%1").arg(c.value);
        parts << p;
    }
    return parts.join(QLatin1Char(' '));
}

bool Blank(const QByteArray& bytes)
{
    return bytes == QByteArray(bytes.size(), char(0xFF));
}

const QString SuccessText = QStringLiteral("Update succesfull, new application is started....");
const QString ErrorsText = QStringLiteral(
    "Update failed, flash erase/write error(s) detected. Try again please..\nDo not switch off power during update!");
const QString ChecksumText =
    QStringLiteral("Update failed, checksum fault detected. Try again please..\nDo not switch off power during update");
const QString LostText =
    QStringLiteral("Update failed, unknown fault detected. Try again please..\nDo not switch off power during update");

} // namespace

using Knob = std::function<void(Gen1BootloaderModel::Faults&)>;
Q_DECLARE_METATYPE(Knob)

void tst_bootloader::initTestCase()
{
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    hexPath = dir.filePath("gen1.hex");
    // Code in sectors 0 and 4 (two chunks there, so the second needs no
    // erase); the chunks of sectors 1 to 3 are blank and skipped.
    QByteArray code = FirmwareFixture::Image(0x18000, 0x20020000, 0x08000405, 0x0105, FirmwareFixture::May14th2024);
    code.replace(Chunk, 3 * Chunk, QByteArray(3 * Chunk, char(0xFF)));
    QVERIFY(FirmwareFixture::SaveHex(hexPath, 0x08000000, code));
    cBootloader prepared;
    QVERIFY(prepared.OpenFile(hexPath));
    image = prepared.Image().ReadSegment().data;
    QCOMPARE(image.size(), int(cBootloader::ApplicationArea));
}

void tst_bootloader::init()
{
    SimHidBus::Instance().Reset();
}

void tst_bootloader::fullUpdateWritesTheImageAndStartsIt()
{
    Gen1BootloaderModel model;
    model.Plug();
    QSignalSpy started(&model, &Gen1BootloaderModel::ApplicationStarted);
    cBootloader engine;
    EngineLog log(engine);
    QVERIFY(engine.OpenFile(hexPath));
    engine.TimeOut(); // finds and opens the device
    QVERIFY(engine.Connected());
    engine.StartUpdate();
    QVERIFY(engine.UpdateRunning());

    QVERIFY(Tick(engine, [&] { return !model.Plugged(); }));
    QCOMPARE(started.count(), 1);
    QCOMPARE(model.ProtocolErrors(), QStringList());
    QCOMPARE(model.Flash(), image);

    // The beginning, spelled out: the bootloader's and the old application's
    // texts, then each sector erased at its first chunk and each chunk
    // written in 256 reports or skipped when blank.
    const QString codes = Codes(model);
    QVERIFY2(codes.startsWith("241 242 243 240 247:0 240 246@0/16384 240 247:8 240 240 247:16 240 240 247:24 240 240 "
                              "247:32 240 246@10000/16384 240 246@14000/16384 240 240 240 247:40 240 240"),
             qPrintable(codes));
    QVERIFY2(codes.endsWith("245 242 243 248"), qPrintable(codes));
    for (int sector = 0; sector <= 10; ++sector)
        QCOMPARE(model.Erases(sector * 8), 1);
    QCOMPARE(model.Erases(88), 0);
    int writes = 0;
    for (const Gen1BootloaderModel::Command& c : model.Received()) {
        if (c.code != 246)
            continue;
        ++writes;
        QCOMPARE(c.dataReports, 256);
        QVERIFY(!Blank(image.mid(int(c.address), Chunk)));
    }
    int nonBlank = 0;
    for (int at = 0; at < image.size(); at += Chunk)
        nonBlank += Blank(image.mid(at, Chunk)) ? 0 : 1;
    QCOMPARE(writes, nonBlank);
    QCOMPARE(model.DataReports(), 256 * nonBlank);

    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].icon, FwMessage::Icon::Warning);
    QCOMPARE(log.boxes[0].title, QStringLiteral("Update finised"));
    QCOMPARE(log.boxes[0].text, SuccessText);
    const QStringList expected{"connected",
                               "started",
                               "boot 1.02 build at: 04/03/2019",
                               "app 1.04 build at: 01/09/2021",
                               "app 1.05 build at: 14/05/2024",
                               "finished"};
    QCOMPARE(log.events, expected);
    // Progress runs up to the whole area, then back to 0 after the box.
    QCOMPARE(log.progress.value(log.progress.size() - 2), 100);
    QCOMPARE(log.progress.last(), 0);
    QVERIFY(std::is_sorted(log.progress.begin(), log.progress.end() - 1));
    QVERIFY(!engine.UpdateRunning());
    QCOMPARE(engine.BytesDone(), cBootloader::ApplicationArea);
}

void tst_bootloader::sectorMap_data()
{
    QTest::addColumn<uint>("address");
    QTest::addColumn<int>("code");
    QTest::newRow("flash start") << 0x08000000u << 0;
    QTest::newRow("end of sector 0") << 0x08003FFFu << 0;
    QTest::newRow("sector 1") << 0x08004000u << 8;
    QTest::newRow("sector 3") << 0x0800C000u << 24;
    QTest::newRow("sector 4") << 0x08010000u << 32;
    QTest::newRow("sector 4 again") << 0x08014000u << 32;
    QTest::newRow("sector 5") << 0x08020000u << 40;
    QTest::newRow("sector 10 end") << 0x080DFFFFu << 80;
    QTest::newRow("bootloader sector") << 0x080E0000u << 88;
    QTest::newRow("last flash byte") << 0x080FFFFFu << 88;
    QTest::newRow("beyond the flash") << 0x08100000u << -1;
    QTest::newRow("below the flash") << 0x00004000u << -1;
}

void tst_bootloader::sectorMap()
{
    QFETCH(uint, address);
    QFETCH(int, code);
    QCOMPARE(cBootloader::SectorCode(address), code);
}

void tst_bootloader::failuresAreNeverShownAsSuccess_data()
{
    QTest::addColumn<Knob>("knob");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checksumAsked");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("erase error") << Knob([](Gen1BootloaderModel::Faults& f) { f.eraseErrorsAt = 16; })
                                 << "Update finised" << ErrorsText << false
                                 << "UsbRead->cmdSYNC flash erase/write errors detected: 1";
    QTest::newRow("three write errors") << Knob([](Gen1BootloaderModel::Faults& f) {
        f.writeErrorsAt = 0x10000;
        f.writeErrors = 3;
    }) << "Update finised" << ErrorsText << false
                                        << "UsbRead->cmdSYNC flash erase/write errors detected: 3";
    QTest::newRow("checksum mismatch") << Knob([](Gen1BootloaderModel::Faults& f) { f.checksumMismatch = true; })
                                       << "Update finised" << ChecksumText << true << "UsbRead->cmdCHECKSUM";
}

void tst_bootloader::failuresAreNeverShownAsSuccess()
{
    QFETCH(Knob, knob);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, checksumAsked);
    QFETCH(QString, logLine);

    Gen1BootloaderModel model;
    knob(model.faults);
    model.Plug();
    cBootloader engine;
    EngineLog log(engine);
    LogCapture logged;
    QVERIFY(engine.OpenFile(hexPath));
    engine.TimeOut();
    engine.StartUpdate();
    QVERIFY(Tick(engine, [&] { return !log.boxes.isEmpty(); }));
    // Nothing more happens once the box is shown.
    for (int i = 0; i < 20; ++i) {
        engine.TimeOut();
        QCoreApplication::processEvents();
    }

    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].icon, FwMessage::Icon::Critical);
    QCOMPARE(log.boxes[0].title, title);
    QCOMPARE(log.boxes[0].text, text);
    const QVector<int> codes = model.ReceivedCodes();
    QCOMPARE(codes.contains(245), checksumAsked);
    QVERIFY(!codes.contains(248));
    if (!checksumAsked) // the whole image was still sent
        QCOMPARE(codes.last(), 240);
    QVERIFY(model.Plugged());
    QVERIFY(!log.events.contains("finished"));
    QCOMPARE(log.progress.last(), 0);
    // The device keeps its bootloader; the update stays failed until the
    // device is lost or a new update starts.
    QVERIFY(engine.UpdateRunning());
    QVERIFY(engine.Connected());
    QCOMPARE(logged.CountStartingWith(logLine), 1);

    // Its box has said how it ended: losing the device now says nothing more.
    model.Unplug();
    QVERIFY(Tick(
        engine, [&] { return !engine.Connected(); }, 5));
    QCoreApplication::processEvents();
    QCOMPARE(log.boxes.size(), 1);

    // Started again, without preparing the file anew: from the first chunk.
    model.faults = Gen1BootloaderModel::Faults();
    model.Plug();
    QVERIFY(Tick(
        engine, [&] { return engine.Connected(); }, 5));
    engine.StartUpdate();
    QVERIFY(Tick(engine, [&] { return !model.Plugged(); }));
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(log.boxes[1].text, SuccessText);
    QCOMPARE(model.Flash(), image);
    QCOMPARE(engine.BytesDone(), cBootloader::ApplicationArea);
    QCOMPARE(model.ProtocolErrors(), QStringList());
}

void tst_bootloader::unplugMidUpdateEndsIt()
{
    Gen1BootloaderModel model;
    model.faults.loseLinkInWrite = 0x10000;
    model.faults.loseLinkAfterReports = 100;
    model.Plug();
    cBootloader engine;
    EngineLog log(engine);
    LogCapture logged;
    int boxesAtTheLoss = -1;
    int progressAtTheLoss = -1;
    QObject::connect(&engine, &cBootloader::IsDisConnected, [&] {
        boxesAtTheLoss = log.boxes.size();
        progressAtTheLoss = log.progress.size();
    });
    QVERIFY(engine.OpenFile(hexPath));
    engine.TimeOut();
    engine.StartUpdate();
    QVERIFY(Tick(engine, [&] { return !engine.Connected(); }));

    QCOMPARE(log.events.last(), QStringLiteral("disconnected"));
    QVERIFY(!engine.UpdateRunning());
    QCOMPARE(logged.Count("UsbDisableOnError-> bootloader device disconnected!"), 1);
    // The box comes once the tick that lost the device is over, and the bar
    // goes back to 0 after it.
    QCOMPARE(boxesAtTheLoss, 0);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].icon, FwMessage::Icon::Critical);
    QCOMPARE(log.boxes[0].title, QStringLiteral("Update finised"));
    QCOMPARE(log.boxes[0].text, LostText);
    QCOMPARE(log.progress.mid(progressAtTheLoss), QList<int>{0});
    // The device is gone: the next ticks search for it at the slow pace, and
    // nothing more is said or claimed.
    engine.TimeOut();
    QCoreApplication::processEvents();
    QCOMPARE(engine.ServiceInterval(), 1000);
    QCOMPARE(log.boxes.size(), 1);
    QVERIFY(!log.events.contains("finished"));
    QCOMPARE(log.events.count("disconnected"), 1);
}

void tst_bootloader::rescanFindsOpensAndLosesTheDevice()
{
    cBootloader engine;
    EngineLog log(engine);
    engine.setPollUsbEnabled(true);
    QCOMPARE(engine.ServiceInterval(), 100);
    engine.TimeOut();
    QCOMPARE(engine.ServiceInterval(), 1000);
    QVERIFY(log.events.isEmpty());

    // Listed but not opened: searched again at the slow pace, nothing reported.
    Gen1BootloaderModel model;
    model.Plug();
    SimHidBus::Instance().RefuseOpen(model.BusId(), 2);
    {
        LogCapture lines;
        engine.TimeOut();
        QVERIFY(!engine.Connected());
        QCOMPARE(engine.ServiceInterval(), 1000);
        engine.TimeOut();
        // Named once with the reason, not on every rescan.
        QCOMPARE(lines.CountStartingWith(QStringLiteral("UsbOpenLastListed -> cannot open 16d0:0e9a ")), 1);
        QVERIFY(lines.lines.filter(QStringLiteral("UsbOpenLastListed -> ")).first().endsWith(": Permission denied"));
    }
    QVERIFY(!engine.Connected());
    QVERIFY(log.events.isEmpty());

    engine.TimeOut();
    QVERIFY(engine.Connected());
    QCOMPARE(engine.ServiceInterval(), 100);
    QCOMPARE(log.events, QStringList{"connected"});

    // A failed read closes the device and reports the loss once.
    SimHidBus::Instance().FailRead(model.BusId());
    engine.TimeOut();
    QVERIFY(!engine.Connected());
    QCOMPARE(log.events, (QStringList{"connected", "disconnected"}));
    // Found again on the next tick.
    engine.TimeOut();
    QVERIFY(engine.Connected());
    QCOMPARE(log.events.count("connected"), 2);
    QCOMPARE(SimHidBus::Instance().OpenHandles(), 1);
    // The engine takes its device down, never the HID library.
    const int exits = SimHidBus::Instance().ExitCalls();
    engine.setPollUsbEnabled(false);
    {
        cBootloader gone;
    }
    QCOMPARE(SimHidBus::Instance().ExitCalls(), exits);
}

void tst_bootloader::startBeforeTheDeviceIsOpenWaitsForIt()
{
    cBootloader engine;
    EngineLog log(engine);
    QVERIFY(engine.OpenFile(hexPath));
    engine.StartUpdate();
    engine.TimeOut();
    QVERIFY(!engine.Connected());
    Gen1BootloaderModel model;
    model.Plug();
    engine.TimeOut(); // opens
    QVERIFY(model.Received().isEmpty());
    engine.TimeOut(); // the start request goes out, its reply is read
    QCOMPARE(model.ReceivedCodes(), (QVector<int>{241, 242}));
    QCOMPARE(log.events.mid(0, 3), (QStringList{"started", "connected", "boot 1.02 build at: 04/03/2019"}));
}

// The device as a whole: 7 on the application's own link restarts it into
// its bootloader, the engine finds that and updates it, and the device
// comes back as the new application, all on the real timers.
void tst_bootloader::commandSevenRestartsIntoTheBootloaderAndBack()
{
    Gen1Device device;
    device.Plug();
    cApplication application;
    application.setPID(2);
    application.setPollUsbEnabled(true);
    cBootloader engine;
    EngineLog log(engine);
    engine.setPollUsbEnabled(true);
    KV_TRY_VERIFY_WITH_TIMEOUT(application.Connected(), 10000);

    QVERIFY(engine.OpenFile(hexPath));
    application.UsbStoreMsgInTxBuff(CmdStartBootloader, nullptr, 0, false);
    engine.StartUpdate();
    KV_TRY_VERIFY_WITH_TIMEOUT(engine.Connected(), 10000);
    QVERIFY(!application.Connected());
    QCOMPARE(device.application.ReceivedCommands().count(CmdStartBootloader), 1);

    KV_TRY_VERIFY_WITH_TIMEOUT(device.RestartsIntoApplication() == 1, 120000);
    KV_TRY_VERIFY_WITH_TIMEOUT(application.Connected(), 10000);
    QVERIFY(!engine.Connected());
    QCOMPARE(device.RestartsIntoBootloader(), 1);
    QCOMPARE(device.bootloader.Flash(), image);
    QCOMPARE(device.bootloader.ProtocolErrors(), QStringList());
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, SuccessText);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&device.application.applicationInfo), 40), image.right(40));
}

QTEST_GUILESS_MAIN(tst_bootloader)
#include "tst_bootloader.moc"
