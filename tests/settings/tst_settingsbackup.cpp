#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "sim/Gen2Board.h"
#include "tests/settings/SettingsBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// The devices a backup is made from: a mkII or a first generation on USB, a
// mkII on the network.
enum class Device { UsbMkII, UsbGen1, NetMkII };

// How long each record reply of a slow device takes: long enough for the
// test to look at the window between the two replies on a loaded machine,
// well inside the links' 5 s bound on an unanswered message.
constexpr int SlowReplyMs = 1200;

// The window on a discovery port of its own, with whatever devices a test
// plugs in or puts on the network; each is told apart by its own records.
class BackupBench {
public:
    struct Target {
        ApplicationModel* app = nullptr;
        const typeNetconfData* network = nullptr; // null for a first generation
        QString connectText;
    };

    BackupBench()
    {
        net.Open();
        net.run->window->SetDialogs(&dialogs);
        path = place.filePath(QStringLiteral("backup.s89"));
    }
    ~BackupBench() { net.run->window->SetDialogs(nullptr); }

    const WindowFixture& Run() const { return *net.run; }
    MainWindowProbe& Probe() { return *net.probe; }
    QPushButton* Backup() const { return Run().Find<QPushButton>("pushButtonSaveSettings"); }

    // A device of its own kind and records; a slow one answers each record
    // request SlowReplyMs late.
    Target Connect(Device device, bool slow, int records)
    {
        Target t;
        DeviceModel* model = nullptr;
        switch (device) {
        case Device::UsbMkII: {
            mkII.push_back(std::make_unique<SimUsbDevice<Gen2ApplicationModel>>(false));
            Gen2ApplicationModel& m = mkII.back()->model;
            t = {&m, &m.network, QStringLiteral("Kavrin mkII: connected [USB - Application]")};
            model = &m;
            break;
        }
        case Device::UsbGen1:
            gen1 = std::make_unique<SimUsbDevice<Gen1ApplicationModel>>(false);
            t = {&gen1->model, nullptr, QStringLiteral("Kavrin: connected [USB - Application]")};
            model = &gen1->model;
            break;
        case Device::NetMkII: {
            SimNetDevice& d = net.Add();
            t = {d.Application(), &d.Board().network, NetWindow::ApplicationText(d)};
            model = &d.Model();
            break;
        }
        }
        Distinguish(*t.app, records);
        if (slow) {
            SimFault late;
            late.delayMs = SlowReplyMs;
            model->SetFault(CmdGetParameters, late);
            model->SetFault(CmdGetInformation, late);
        }
        if (device == Device::UsbMkII)
            mkII.back()->frontEnd.Plug();
        else if (device == Device::UsbGen1)
            gen1->frontEnd.Plug();
        return t;
    }
    void UnplugFirstMkII() { mkII.front()->frontEnd.Unplug(); }

    QString ConnectText() const { return Run().Find<QLabel>("labelConnectText")->text(); }
    bool Shows(const Target& t) { return ConnectText() == t.connectText; }
    // Every record of the device is in, a mkII's network record too, so that
    // a backup carries it.
    bool RecordsIn(const Target& t)
    {
        return EventWait::For(
            [&] {
                return Shows(t) && Probe().ParamValid() && Probe().InfoValid()
                    && (t.network == nullptr || Probe().NetconfValid());
            },
            Patience);
    }

    // Backup clicked: the file it wrote, or an empty one when no file dialog
    // came up.
    QByteArray Save()
    {
        QFile::remove(path);
        dialogs.asked.clear();
        dialogs.fileNames = QStringList{path};
        Click(Run(), "pushButtonSaveSettings");
        const bool asked = !dialogs.asked.isEmpty();
        dialogs.fileNames.clear();
        return asked ? ReadFile(path) : QByteArray();
    }

private:
    // Every device gets records of its own, CRC bytes stamped as a device
    // keeps them, so that a file shows whose records it holds.
    static void Distinguish(ApplicationModel& app, int n)
    {
        app.parameters.display[2].thresholdGrYe = uint8_t(70 + n);
        app.parameters.eqBand[30] = uint8_t(n);
        app.information.reserved8[20] = uint8_t(0x30 + n);
        SimRecords::StampCrc(app.parameters);
        SimRecords::StampCrc(app.information);
    }

    NetWindow net;
    ScriptedDialogs dialogs;
    QTemporaryDir place;
    QString path;
    std::vector<std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>>> mkII;
    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
};

// The file holds the device's own records as it sent them, and a network
// record only where one came from it.
void ExpectFileOf(const QByteArray& file, const BackupBench::Target& t)
{
    QCOMPARE(file.size(), 629);
    QCOMPARE(file.mid(3, 360), RecordBytes(t.app->parameters));
    QCOMPARE(file.mid(364, 152), RecordBytes(t.app->information));
    if (t.network != nullptr)
        QCOMPARE(file.mid(516, 113), QByteArray(1, '\2') + RecordBytes(*t.network));
    else
        QCOMPARE(int(file[516]), 0);
}

// A slow device connects: Backup is not offered at the connect, nor once
// only the parameter record came; once the information record came too, a
// backup holds the device's records.
void ExpectBackupOnlyOnceBothCame(BackupBench& bench, const BackupBench::Target& t)
{
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Shows(t), Patience);
    QVERIFY(!bench.Probe().ParamValid());
    QVERIFY(!bench.Backup()->isEnabled());
    QCOMPARE(bench.Save(), QByteArray());

    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Probe().ParamValid(), Patience);
    QVERIFY2(!bench.Probe().InfoValid(), "the information reply came too soon to look between the two");
    QVERIFY(!bench.Backup()->isEnabled());
    QCOMPARE(bench.Save(), QByteArray());

    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Probe().InfoValid(), Patience);
    QVERIFY(bench.Backup()->isEnabled());
    QVERIFY(bench.RecordsIn(t));
    ExpectFileOf(bench.Save(), t);
}

} // namespace

Q_DECLARE_METATYPE(Device)

// The system page's Backup button: offered only once the parameter and the
// information records have come from the device now connected, so that a
// settings file never holds blank records or another device's, each with a
// valid CRC, which a load would write to a device.
class tst_settingsbackup : public QObject {
    Q_OBJECT

private slots:
    void beforeTheRecords_data();
    void beforeTheRecords();
    void afterADeviceChange_data();
    void afterADeviceChange();
};

void tst_settingsbackup::beforeTheRecords_data()
{
    QTest::addColumn<Device>("device");
    QTest::newRow("mkII on USB") << Device::UsbMkII;
    QTest::newRow("first generation on USB") << Device::UsbGen1;
    QTest::newRow("mkII on the network") << Device::NetMkII;
}

void tst_settingsbackup::beforeTheRecords()
{
    QFETCH(Device, device);
    BackupBench bench;
    QVERIFY(!bench.Backup()->isEnabled());
    const BackupBench::Target t = bench.Connect(device, true, 1);
    ExpectBackupOnlyOnceBothCame(bench, t);
}

void tst_settingsbackup::afterADeviceChange_data()
{
    QTest::addColumn<Device>("first");
    QTest::addColumn<Device>("second");
    QTest::addColumn<bool>("firstLeaves");
    QTest::newRow("another mkII after the first left") << Device::UsbMkII << Device::UsbMkII << true;
    // The first generation takes over the connection; the mkII stays plugged in.
    QTest::newRow("a first generation beside a mkII") << Device::UsbMkII << Device::UsbGen1 << false;
    // The network device takes over; the controls stay enabled throughout.
    QTest::newRow("a mkII on the network beside one on USB") << Device::UsbMkII << Device::NetMkII << false;
}

// One device's records are in and Backup is offered; another device takes
// over: Backup is withdrawn until that device's records came, and the file
// then holds the new device's records.
void tst_settingsbackup::afterADeviceChange()
{
    QFETCH(Device, first);
    QFETCH(Device, second);
    QFETCH(bool, firstLeaves);
    BackupBench bench;
    const BackupBench::Target a = bench.Connect(first, false, 1);
    QVERIFY(bench.RecordsIn(a));
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Backup()->isEnabled(), Patience);
    ExpectFileOf(bench.Save(), a);
    if (QTest::currentTestFailed())
        return;

    if (firstLeaves) {
        bench.UnplugFirstMkII();
        KV_TRY_COMPARE_WITH_TIMEOUT(bench.ConnectText(), QStringLiteral("Kavrin disconnected"), Patience);
        QVERIFY(!bench.Backup()->isEnabled());
    }
    const BackupBench::Target b = bench.Connect(second, true, 2);
    ExpectBackupOnlyOnceBothCame(bench, b);
}

QTEST_MAIN(tst_settingsbackup)
#include "tst_settingsbackup.moc"
