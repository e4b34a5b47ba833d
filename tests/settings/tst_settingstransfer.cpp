#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/settings/SettingsBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LiveLevels.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ResultTexts.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WarningCapture.h"

namespace {

// The commands that change a device, as "21 24 71", from index `from` on.
QString Writes(const DeviceModel& model, int from)
{
    const QVector<int> writes{CmdSetParameters,      CmdFactoryParameters, CmdSetInforMation,
                              CmdFactoryInformation, CmdSetTimeDate,       CmdSetSerialNumber,
                              CmdSetMicSerialNumber, CmdSetEthParameters,  CmdFactoryEthParameters};
    QStringList parts;
    const QVector<SimMessage>& all = model.Received();
    for (int i = from; i < all.size(); ++i)
        if (writes.contains(all[i].cmd))
            parts << QString::number(all[i].cmd);
    return parts.join(QLatin1Char(' '));
}

// A configuration of its own, CRC bytes stamped as a device keeps them.
void Configure(ApplicationModel& model)
{
    model.parameters.display[2].thresholdGrYe = 74;
    model.parameters.sanctionDisplay = 1;
    model.parameters.eqBand[30] = 5;
    model.information.reserved8[20] ^= 0x3C;
    SimRecords::StampCrc(model.parameters);
    SimRecords::StampCrc(model.information);
}

// A site's network settings of its own, different from a factory record's in
// every field the file carries.
void ConfigureNetwork(typeNetconfData& n)
{
    n.dhcp = 1;
    n.port = 20999;
    SimRecords::SetText(n.ipAddress, sizeof n.ipAddress, "10.1.2.3");
    SimRecords::SetText(n.gateway, sizeof n.gateway, "10.1.2.254");
    SimRecords::SetText(n.subnetMask, sizeof n.subnetMask, "255.255.0.0");
    SimRecords::SetText(n.dns, sizeof n.dns, "10.1.2.253");
    SimRecords::SetText(n.macAddress, sizeof n.macAddress, "02-AA-BB-CC-DD-EE");
    SimRecords::SetText(n.deviceName, sizeof n.deviceName, "SITE-A");
    SimRecords::StampCrc(n);
}

QString Field(const char* text, size_t size)
{
    return QString::fromLatin1(text, int(qstrnlen(text, uint(size))));
}

// What a mkII holds after a file's network record went onto it: the file's
// DHCP and addresses, its own port, MAC text and name.
void ExpectNetworkTaken(const typeNetconfData& got, const typeNetconfData& filed, const typeNetconfData& own)
{
    QCOMPARE(int(got.dhcp), int(filed.dhcp));
    QCOMPARE(Field(got.ipAddress, sizeof got.ipAddress), Field(filed.ipAddress, sizeof filed.ipAddress));
    QCOMPARE(Field(got.gateway, sizeof got.gateway), Field(filed.gateway, sizeof filed.gateway));
    QCOMPARE(Field(got.subnetMask, sizeof got.subnetMask), Field(filed.subnetMask, sizeof filed.subnetMask));
    QCOMPARE(Field(got.dns, sizeof got.dns), Field(filed.dns, sizeof filed.dns));
    QCOMPARE(int(got.port), int(own.port));
    QCOMPARE(Field(got.macAddress, sizeof got.macAddress), Field(own.macAddress, sizeof own.macAddress));
    QCOMPARE(Field(got.deviceName, sizeof got.deviceName), Field(own.deviceName, sizeof own.deviceName));
}

// The window shows the device's own identity after the re-read.
void ExpectIdentityShown(const WindowFixture& run, const typeNetconfData& own)
{
    QCOMPARE(Text(run, "lineEditMacAddress"), Field(own.macAddress, sizeof own.macAddress));
    QCOMPARE(Text(run, "lineEditDnsName"), Field(own.deviceName, sizeof own.deviceName));
    QCOMPARE(Text(run, "lineEditPort"), QString::number(own.port));
}

struct Filed {
    typeParamData param;
    typeInfoData info;
    typeNetconfData netconf;
};

// Once the target has taken the file's records, later write-back ticks have
// nothing more to send: the window asks for the clock a few more times.
bool WriteBackSettled(const DeviceModel& model)
{
    const int clock = model.ReceivedCount(CmdGetTimeDate);
    return EventWait::For([&] { return model.ReceivedCount(CmdGetTimeDate) >= clock + 3; }, 15000);
}

// What a load shows, %1 the file's path: the information text, and the
// network text after it only where the network record was taken.
const QString InformationTaken = QStringLiteral("Information succesfull restored from file: %1");
const QString NetworkTaken = QStringLiteral("Network configuration succesfull restored from file: %1");

QStringList WithPath(const QStringList& texts, const QString& path)
{
    QStringList filled;
    for (const QString& text : texts)
        filled << text.arg(path);
    return filled;
}

// The load's verdicts in the log, in order; the CRC lines left out.
QStringList Verdicts(const LogCapture& log, int from)
{
    QStringList verdicts;
    for (int i = from; i < log.lines.size(); ++i)
        if (log.lines[i].startsWith(QLatin1String("on_pushButtonLoadSettings_clicked"))
            && !log.lines[i].contains(QLatin1String(" crc: ")))
            verdicts << log.lines[i].section(QLatin1String("> "), 1);
    return verdicts;
}

// A load's result as the user sees it and as the log tells it, with no
// warning for a file that loaded as meant. Runs the click itself.
void ExpectLoad(const WindowFixture& run, LogCapture& log, ScriptedDialogs& dialogs, const QString& path,
                const QStringList& shown, const QStringList& verdicts)
{
    run.Call("HideDebugInformation");
    const int from = log.lines.size();
    WarningCapture warnings;
    {
        ResultTexts texts(log, run.Find<QLabel>("labelResultText"));
        dialogs.fileNames << path;
        Click(run, "pushButtonLoadSettings");
        QCOMPARE(texts.Shown(), WithPath(shown, path));
    }
    QCOMPARE(Verdicts(log, from), verdicts);
    QCOMPARE(warnings.messages, QStringList());
}

const QStringList RecordsTaken{QStringLiteral("parameter structure succesfull restored"),
                               QStringLiteral("info structure succesfull restored")};
const QStringList NetworkRecordTaken =
    RecordsTaken + QStringList{QStringLiteral("network configuration structure succesfull restored")};
const QStringList NoNetworkInFile = RecordsTaken + QStringList{QStringLiteral("file holds no network configuration")};
const QStringList NoNetworkOnDevice =
    RecordsTaken + QStringList{QStringLiteral("network configuration not read, the device has none")};

// A source device on USB, its records configured, saved through the window's
// button; it is unplugged again afterwards. Over USB the window shows its
// text once its connect sequence is through.
template <typename Model>
Filed SaveFrom(const WindowFixture& run, MainWindowProbe& probe, ScriptedDialogs& dialogs, const QString& path)
{
    SimUsbDevice<Model> source(false);
    Configure(source.model);
    typeNetconfData net = SimRecords::Network();
    ConfigureNetwork(net);
    if (auto* mkII = dynamic_cast<Gen2ApplicationModel*>(&source.model))
        mkII->network = net;
    const Filed filed{source.model.parameters, source.model.information, net};
    source.frontEnd.Plug();
    const bool settled = EventWait::For(
        [&] {
            return probe.ParamValid() && probe.InfoValid()
                && (source.model.ReceivedCount(CmdGetMacAddress) > 0 || Gen2RecordsTaken(probe, source.model));
        },
        15000);
    if (!settled || !Drain(probe, source)) {
        qWarning("the source device never settled");
        return filed;
    }
    dialogs.fileNames << path;
    Click(run, "pushButtonSaveSettings");
    source.frontEnd.Unplug();
    if (!EventWait::For(
            [&] { return run.Find<QLabel>("labelConnectText")->text() == QStringLiteral("Kavrin disconnected"); },
            15000))
        qWarning("the window never showed the source device leave");
    return filed;
}

} // namespace

// A configuration saved from one simulated device and loaded onto another,
// through the window's own buttons and its real write-back ticks: the second
// device gets each changed record once and ends up holding the first one's
// settings, but keeps its own network identity; a file from a first
// generation, which has no network record of a mkII's kind, never touches a
// mkII's network settings, and a first generation takes no network record
// at all. Each load says what it took: the information text, followed by
// the network text only where a network record was taken.
class tst_settingstransfer : public QObject {
    Q_OBJECT

private slots:
    void overUsb_data();
    void overUsb();
    void overTcp_data();
    void overTcp();
    void firstGenerationTakesNoNetworkRecord_data();
    void firstGenerationTakesNoNetworkRecord();
};

void tst_settingstransfer::overUsb_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QString>("writes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("verdicts");
    QTest::newRow("mkII onto another mkII")
        << 2 << 2 << "21 24 71" << QStringList{InformationTaken, NetworkTaken} << NetworkRecordTaken;
    // The first generation's network record is read only; the file's is not sent.
    QTest::newRow("mkII onto a first generation")
        << 2 << 1 << "21 24" << QStringList{InformationTaken} << NoNetworkOnDevice;
    QTest::newRow("first generation onto a mkII")
        << 1 << 2 << "21 24" << QStringList{InformationTaken} << NoNetworkInFile;
    QTest::newRow("first generation onto a first generation")
        << 1 << 1 << "21 24" << QStringList{InformationTaken} << NoNetworkOnDevice;
}

void tst_settingstransfer::overUsb()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QString, writes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, verdicts);
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("site.s89"));
    LogCapture log;
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    ScriptedDialogs dialogs;
    run.window->SetDialogs(&dialogs);

    const Filed filed = from == 2 ? SaveFrom<Gen2ApplicationModel>(run, probe, dialogs, path)
                                  : SaveFrom<Gen1ApplicationModel>(run, probe, dialogs, path);
    const QByteArray file = ReadFile(path);
    QCOMPARE(file.size(), 629);
    // Only a network record that came from a mkII is filed as one.
    QCOMPARE(int(uint8_t(file[516])), from == 2 ? 2 : 0);
    QCOMPARE(run.Find<QLabel>("labelConnectText")->text(), QStringLiteral("Kavrin disconnected"));

    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> gen2;
    ApplicationModel* target = nullptr;
    if (onto == 1) {
        gen1 = std::make_unique<SimUsbDevice<Gen1ApplicationModel>>();
        target = &gen1->model;
        KV_TRY_VERIFY_WITH_TIMEOUT(
            probe.ParamValid() && probe.InfoValid() && target->ReceivedCount(CmdGetMacAddress) > 0, 15000);
    } else {
        gen2 = std::make_unique<SimUsbDevice<Gen2ApplicationModel>>();
        target = &gen2->model;
        QVERIFY(Gen2Settled(probe, *target));
    }
    QVERIFY(!SameRecord(target->parameters, filed.param));
    const typeNetconfData own = gen2 ? gen2->model.network : typeNetconfData{};
    const int since = target->Received().size();

    ExpectLoad(run, log, dialogs, path, shown, verdicts);
    if (QTest::currentTestFailed())
        return;

    KV_TRY_COMPARE_WITH_TIMEOUT(Writes(*target, since), writes, 15000);
    QVERIFY(WriteBackSettled(*target));
    QCOMPARE(Writes(*target, since), writes);
    QCOMPARE(RecordBytes(target->parameters), RecordBytes(filed.param));
    QCOMPARE(RecordBytes(target->information), RecordBytes(filed.info));
    if (gen2 && from == 2) {
        ExpectNetworkTaken(gen2->model.network, filed.netconf, own);
        ExpectIdentityShown(run, own);
        // The file's DHCP setting came with the record.
        QVERIFY(run.Find<QCheckBox>("checkBoxDHCP")->isChecked());
    } else if (gen2) {
        QCOMPARE(RecordBytes(gen2->model.network), RecordBytes(own));
        ExpectIdentityShown(run, own);
    }
    // The re-read brought the loaded values into the controls.
    QCOMPARE(run.Find<QSlider>("horizontalSliderGrYe_3")->value(), 74);
}

void tst_settingstransfer::overTcp_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("writes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("verdicts");
    QTest::newRow("mkII file") << 2 << "21 24 71" << QStringList{InformationTaken, NetworkTaken} << NetworkRecordTaken;
    QTest::newRow("first-generation file") << 1 << "21 24" << QStringList{InformationTaken} << NoNetworkInFile;
}

void tst_settingstransfer::overTcp()
{
    QFETCH(int, from);
    QFETCH(QString, writes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, verdicts);
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("site.s89"));
    NetWindow net;
    Filed filed{};
    ScriptedDialogs dialogs;
    if (from == 2) {
        SimNetDevice& source = net.Add();
        Configure(*source.Application());
        ConfigureNetwork(source.Board().network);
        filed = Filed{source.Application()->parameters, source.Application()->information, source.Board().network};
        net.Open();
        net.run->window->SetDialogs(&dialogs);
        QVERIFY(net.Settled(source));
        dialogs.fileNames << path;
        Click(*net.run, "pushButtonSaveSettings");
        // The first device leaves the network; the window finds the second one.
        net.devices.front().reset();
    } else {
        net.Open();
        net.run->window->SetDialogs(&dialogs);
        filed = SaveFrom<Gen1ApplicationModel>(*net.run, *net.probe, dialogs, path);
    }
    const QByteArray file = ReadFile(path);
    QCOMPARE(file.size(), 629);
    QCOMPARE(int(uint8_t(file[516])), from == 2 ? 2 : 0);

    SimNetDevice& target = net.Add();
    QVERIFY(net.Settled(target));
    const typeNetconfData own = target.Board().network;
    QVERIFY(!SameRecord(own, filed.netconf));
    const int since = target.Model().Received().size();

    ExpectLoad(*net.run, net.log, dialogs, path, shown, verdicts);
    if (QTest::currentTestFailed())
        return;

    KV_TRY_COMPARE_WITH_TIMEOUT(Writes(target.Model(), since), writes, Patience);
    QVERIFY(WriteBackSettled(target.Model()));
    QCOMPARE(Writes(target.Model(), since), writes);
    QCOMPARE(RecordBytes(target.Application()->parameters), RecordBytes(filed.param));
    QCOMPARE(RecordBytes(target.Application()->information), RecordBytes(filed.info));
    if (from == 2) {
        ExpectNetworkTaken(target.Board().network, filed.netconf, own);
    } else {
        QCOMPARE(RecordBytes(target.Board().network), RecordBytes(own));
    }
    ExpectIdentityShown(*net.run, own);
    QCOMPARE(net.run->Find<QSlider>("horizontalSliderGrYe_3")->value(), 74);
}

void tst_settingstransfer::firstGenerationTakesNoNetworkRecord_data()
{
    QTest::addColumn<int>("offset"); // -1: none
    QTest::addColumn<int>("value");  // -1: the byte flipped
    QTest::newRow("intact") << -1 << 0;
    QTest::newRow("network version 1") << 516 << 1;
    QTest::newRow("network crc byte") << 628 << -1;
}

// A first generation has no network record of a mkII's kind: whatever a
// file's network record holds, it is neither read nor named, and the load
// ends with the information text.
void tst_settingstransfer::firstGenerationTakesNoNetworkRecord()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("site.s89"));
    FileRecords filed;
    QByteArray file = filed.File();
    if (offset >= 0)
        file[offset] = char(value < 0 ? uint8_t(file[offset]) ^ 0x01 : value);
    QVERIFY(WriteFile(path, file));

    LogCapture log;
    ConnectedWindow<Gen1ApplicationModel> gen1;
    ScriptedDialogs dialogs;
    gen1.run.window->SetDialogs(&dialogs);
    QVERIFY(gen1.Ready());
    const typeNetconfData networkBefore = gen1.probe.Netconf();

    ExpectLoad(gen1.run, log, dialogs, path, {InformationTaken}, NoNetworkOnDevice);
    gen1.run.window->SetDialogs(nullptr);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(SameRecord(gen1.probe.Param(), filed.param));
    QVERIFY(SameRecord(gen1.probe.Info(), filed.info));
    QVERIFY(SameRecord(gen1.probe.Netconf(), networkBefore));
    // The device gets the two records and nothing of the network.
    QCOMPARE(gen1.Tick(), QStringLiteral("30 21 20 24"));
}

QTEST_MAIN(tst_settingstransfer)
#include "tst_settingstransfer.moc"
