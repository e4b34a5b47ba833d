#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/settings/SettingsBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"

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

} // namespace

// A configuration saved from one simulated device and loaded onto another,
// through the window's own buttons and its real write-back ticks: the second
// device gets each changed record once and ends up holding the first one's.
class tst_settingstransfer : public QObject {
    Q_OBJECT

private slots:
    void overUsb_data();
    void overUsb();
    void overTcp();
};

void tst_settingstransfer::overUsb_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("writes");
    QTest::newRow("onto another mkII") << 2 << "21 24 71";
    // The first generation's network record is read only; the file's is not sent.
    QTest::newRow("onto a first generation") << 1 << "21 24";
}

void tst_settingstransfer::overUsb()
{
    QFETCH(int, generation);
    QFETCH(QString, writes);
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("site.s89"));
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    ScriptedDialogs dialogs;
    run.window->SetDialogs(&dialogs);

    auto source = std::make_unique<SimUsbDevice<Gen2ApplicationModel>>(false);
    Configure(source->model);
    SimRecords::SetText(source->model.network.deviceName, sizeof source->model.network.deviceName, "SITE-A");
    SimRecords::StampCrc(source->model.network);
    const Filed filed{source->model.parameters, source->model.information, source->model.network};
    source->frontEnd.Plug();
    QVERIFY(Gen2Settled(probe, source->model));
    dialogs.fileNames << path;
    Click(run, "pushButtonSaveSettings");
    QCOMPARE(ReadFile(path).size(), 629);
    source->frontEnd.Unplug();
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(), QStringLiteral("Kavrin disconnected"),
                                15000);

    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> gen2;
    ApplicationModel* target = nullptr;
    if (generation == 1) {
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
    const int from = target->Received().size();

    dialogs.fileNames << path;
    Click(run, "pushButtonLoadSettings");

    KV_TRY_COMPARE_WITH_TIMEOUT(Writes(*target, from), writes, 15000);
    QVERIFY(WriteBackSettled(*target));
    QCOMPARE(Writes(*target, from), writes);
    QCOMPARE(RecordBytes(target->parameters), RecordBytes(filed.param));
    QCOMPARE(RecordBytes(target->information), RecordBytes(filed.info));
    if (gen2)
        QCOMPARE(RecordBytes(gen2->model.network), RecordBytes(filed.netconf));
    // The re-read brought the loaded values into the controls.
    QCOMPARE(run.Find<QSlider>("horizontalSliderGrYe_3")->value(), 74);
}

void tst_settingstransfer::overTcp()
{
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("site.s89"));
    NetWindow net;
    SimNetDevice& source = net.Add();
    Configure(*source.Application());
    SimRecords::StampCrc(source.Board().network);
    const Filed filed{source.Application()->parameters, source.Application()->information, source.Board().network};
    net.Open();
    ScriptedDialogs dialogs;
    net.run->window->SetDialogs(&dialogs);
    QVERIFY(net.Settled(source));
    dialogs.fileNames << path;
    Click(*net.run, "pushButtonSaveSettings");
    QCOMPARE(ReadFile(path).size(), 629);

    // The first device leaves the network; the window finds the second one.
    net.devices.front().reset();
    SimNetDevice& target = net.Add();
    QVERIFY(net.Settled(target));
    QVERIFY(!SameRecord(target.Board().network, filed.netconf));
    const int from = target.Model().Received().size();

    dialogs.fileNames << path;
    Click(*net.run, "pushButtonLoadSettings");

    KV_TRY_COMPARE_WITH_TIMEOUT(Writes(target.Model(), from), QStringLiteral("21 24 71"), Patience);
    QVERIFY(WriteBackSettled(target.Model()));
    QCOMPARE(Writes(target.Model(), from), QStringLiteral("21 24 71"));
    QCOMPARE(RecordBytes(target.Application()->parameters), RecordBytes(filed.param));
    QCOMPARE(RecordBytes(target.Application()->information), RecordBytes(filed.info));
    QCOMPARE(RecordBytes(target.Board().network), RecordBytes(filed.netconf));
    QCOMPARE(net.run->Find<QSlider>("horizontalSliderGrYe_3")->value(), 74);
}

QTEST_MAIN(tst_settingstransfer)
#include "tst_settingstransfer.moc"
