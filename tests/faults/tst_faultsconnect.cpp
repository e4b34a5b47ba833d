#include <QtTest>

#include "tests/faults/FaultBench.h"
#include "tests/support/EventWait.h"

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Fault)

// Every step of the connect sequence over each link, with the device gone,
// silent or answering a reply of the wrong size at that step (no reply of
// the sequence is a status, so none can carry a wrong one). Whatever the
// fault, the window keeps turning its event loop, comes back to the device
// (by itself, or once the installer plugs the device in again or searches
// anew), shows what the device holds, writes nothing the user did not
// commit and then takes the user's next edit to the device.
class tst_faultsconnect : public QObject {
    Q_OBJECT

private slots:
    void usbGen2Loss_data();
    void usbGen2Loss() { Run(); }
    void usbGen2Replies_data();
    void usbGen2Replies() { Run(); }
    void usbGen1Loss_data();
    void usbGen1Loss() { Run(); }
    void usbGen1Replies_data();
    void usbGen1Replies() { Run(); }
    void tcpDisconnect_data();
    void tcpDisconnect() { Run(); }
    // A silent device costs the link's watchdog each time: two tables.
    void tcpSilenceRecords_data();
    void tcpSilenceRecords() { Run(); }
    void tcpSilenceFirmwareInfo_data();
    void tcpSilenceFirmwareInfo() { Run(); }
    void tcpReplies_data();
    void tcpReplies() { Run(); }

private:
    void Run();
};

namespace {

struct Step {
    uint8_t cmd;
    int replySize; // of the good reply
};

QVector<Step> Sequence(Link link)
{
    switch (link) {
    case Link::UsbGen2:
        return {{CmdGetParameters, 360},    {CmdGetInformation, 152},  {cmdINFO_APP, 40},         {cmdINFO_BOOT, 40},
                {cmdINFO_IMG1, 40},         {cmdINFO_IMG2, 40},        {cmdFwGetBLDaddr, 4},      {cmdINFO_SPI, 104},
                {CmdGetEthParameters, 112}, {CmdGetSerialNumberKv, 8}, {CmdGetMicSerialNumber, 6}};
    case Link::UsbGen1:
        return {{CmdGetParameters, 360},   {CmdGetInformation, 152},   {cmdINFO_APP, 40},      {cmdINFO_BOOT, 40},
                {CmdGetSerialNumberKv, 6}, {CmdGetMicSerialNumber, 6}, {CmdEnableLiveMode, 1}, {CmdGetMacAddress, 18}};
    case Link::Tcp:
        break;
    }
    // The mode probe first.
    return {{CmdGetSerialNumberKv, 8}, {CmdGetParameters, 360},    {CmdGetInformation, 152},  {cmdINFO_APP, 40},
            {cmdINFO_BOOT, 40},        {cmdINFO_IMG1, 40},         {cmdINFO_IMG2, 40},        {cmdFwGetBLDaddr, 4},
            {cmdINFO_SPI, 104},        {CmdGetEthParameters, 112}, {CmdGetMicSerialNumber, 6}};
}

bool IsFirmwareInfo(uint8_t cmd)
{
    return cmd == cmdINFO_APP || cmd == cmdINFO_BOOT || cmd == cmdINFO_IMG1 || cmd == cmdINFO_IMG2
        || cmd == cmdFwGetBLDaddr || cmd == cmdINFO_SPI;
}

enum class Steps { All, Records, FirmwareInfo };

void Rows(Link link, const QVector<Fault>& faults, Steps steps = Steps::All)
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    for (const Step& step : Sequence(link)) {
        if ((steps == Steps::Records && IsFirmwareInfo(step.cmd))
            || (steps == Steps::FirmwareInfo && !IsFirmwareInfo(step.cmd)))
            continue;
        for (Fault fault : faults)
            QTest::addRow("%s %s at %d", LinkName(link), FaultName(fault), int(step.cmd))
                << link << int(step.cmd) << step.replySize << fault;
    }
}

int FirstIndexOf(const DeviceModel& model, uint8_t cmd)
{
    const QVector<SimMessage>& got = model.Received();
    for (int i = 0; i < got.size(); ++i)
        if (got[i].cmd == cmd)
            return i;
    return int(got.size());
}

} // namespace

void tst_faultsconnect::usbGen2Loss_data()
{
    Rows(Link::UsbGen2, {Fault::Disconnect, Fault::Silence});
}

void tst_faultsconnect::usbGen2Replies_data()
{
    Rows(Link::UsbGen2, {Fault::WrongSize});
}

void tst_faultsconnect::usbGen1Loss_data()
{
    Rows(Link::UsbGen1, {Fault::Disconnect, Fault::Silence});
}

void tst_faultsconnect::usbGen1Replies_data()
{
    Rows(Link::UsbGen1, {Fault::WrongSize});
}

void tst_faultsconnect::tcpDisconnect_data()
{
    Rows(Link::Tcp, {Fault::Disconnect});
}

void tst_faultsconnect::tcpSilenceRecords_data()
{
    Rows(Link::Tcp, {Fault::Silence}, Steps::Records);
}

void tst_faultsconnect::tcpSilenceFirmwareInfo_data()
{
    Rows(Link::Tcp, {Fault::Silence}, Steps::FirmwareInfo);
}

void tst_faultsconnect::tcpReplies_data()
{
    Rows(Link::Tcp, {Fault::WrongSize});
}

void tst_faultsconnect::Run()
{
    QFETCH(Link, link);
    QFETCH(int, cmd);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);

    FaultBench bench(link);
    const HeldRecords before = HeldRecords::Of(bench);
    bench.Model().SetFault(uint8_t(cmd), Spoil(fault, replySize));
    EventLoopWatch watch;
    bench.Connect();
    watch.Start();

    // The fault has struck once the device has used it up.
    KV_TRY_VERIFY_WITH_TIMEOUT(bench.Model().FaultFor(uint8_t(cmd)) == nullptr, Patience);
    const int from = FirstIndexOf(bench.Model(), uint8_t(cmd));
    if (fault == Fault::Disconnect) {
        // The loss is shown, not hidden behind the old connection text.
        QVERIFY(bench.LossShown());
        bench.PlugBackIn();
    }
    // A lost TCP reply ends the connection after the link's watchdog (5 s);
    // the search finds the device again a second later. Anything else the
    // window gets over by itself at once, or not at all.
    const int byItselfMs = link == Link::Tcp && fault == Fault::Silence ? 9000 : 1200;
    if (!bench.Settled(from, byItselfMs)) {
        const int again = bench.Model().Received().size();
        QVERIFY(bench.UserReconnects());
        QVERIFY2(bench.Settled(again, Patience), qPrintable(bench.ConnectText()));
    }
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));
    QVERIFY(watch.Firings() > 0);

    // What the window holds is what the device holds.
    MainWindowProbe& probe = bench.Probe();
    QCOMPARE(RecordBytes(probe.Param()), RecordBytes(bench.App().parameters));
    QCOMPARE(RecordBytes(probe.Info()), RecordBytes(bench.App().information));
    if (typeNetconfData* network = bench.Network())
        QCOMPARE(RecordBytes(probe.Netconf()), RecordBytes(*network));

    // Recovered: the user's next edit reaches the device, and nothing else was written.
    ExpectOnlyTheUserEdit(bench, before);
    if (QTest::currentTestFailed())
        return;

    // No failure reads as a success.
    const QString result = bench.Run().Find<QLabel>("labelResultText")->text();
    QCOMPARE(SuccessClaims(bench.Log().Lines() << result,
                           {QStringLiteral("ProcessMsg-> CmdSetParameters: Settings succesfull saved!")}),
             QStringList());
}

QTEST_MAIN(tst_faultsconnect)
#include "tst_faultsconnect.moc"
