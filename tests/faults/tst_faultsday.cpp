#include <functional>

#include <QtTest>

#include "sim/SimLoggedDays.h"
#include "tests/faults/FaultBench.h"
#include "tests/history/HistoryBench.h"
#include "tests/support/EventWait.h"

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Fault)

// Every step of a logged day's download over each link, with the device
// gone, silent or answering wrongly at that step: the day list, the day's
// address, the legend, the first and a later hour block (a mkII asks for
// each; a first-generation device sends them by itself after the request,
// and nothing when it answers the request with an error code).
// Whatever the fault, the window keeps turning its event loop, keeps or
// regains its link, never deletes or writes anything by itself, offers no
// export of a day that never came (and the export of what came of it), and
// the user's next download brings the whole day and the user's next edit
// reaches the device. A legend of the wrong size ends the day on either
// generation: without it the day has no date.
class tst_faultsday : public QObject {
    Q_OBJECT

private slots:
    void usbGen2_data();
    void usbGen2() { Run(); }
    void usbGen1_data();
    void usbGen1() { Run(); }
    void tcpDisconnect_data();
    void tcpDisconnect() { Run(); }
    void tcpSilence_data();
    void tcpSilence() { Run(); }
    void tcpReplies_data();
    void tcpReplies() { Run(); }

private:
    void Run();
};

namespace {

struct Step {
    const char* name;
    uint8_t cmd;
    int after; // messages of the command that pass before the fault strikes
    int replySize;
};

constexpr int FifthBlock = 4;

QVector<Step> Steps(Link link)
{
    if (link == Link::UsbGen1)
        return {{"the request", CmdGetSampleToDay, 0, 4},
                {"the legend", CmdGraphLegend, 0, 32},
                {"the first block", CmdGraphSamples, 0, 388},
                {"the fifth block", CmdGraphSamples, FifthBlock, 388}};
    return {{"the day list", CmdGetSampleDayList, 0, 12},
            {"the address", CmdGetSampleDay, 0, 4},
            {"the legend", CmdGraphLegend, 0, 32},
            {"the first block", CmdGraphSamples, 0, 388},
            {"the fifth block", CmdGraphSamples, FifthBlock, 388}};
}

void Rows(Link link, const QVector<Fault>& faults)
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("replySize");
    QTest::addColumn<Fault>("fault");
    for (const Step& step : Steps(link))
        for (Fault fault : faults) {
            // Only the first generation's answer to its request is a status
            // (an error code in place of the byte count).
            if (fault == Fault::WrongStatus && step.cmd != CmdGetSampleToDay)
                continue;
            QTest::addRow("%s %s at %s", LinkName(link), FaultName(fault), step.name)
                << link << int(step.cmd) << step.after << step.replySize << fault;
        }
}

// The day the window asks for: the last of a mkII's list, today on a
// first-generation device; and its index among the device's days.
int DayIndex(Link link)
{
    return link == Link::UsbGen1 ? 3 : 2;
}

QDate Day(Link link)
{
    return link == Link::UsbGen1 ? QDate::currentDate() : QDate(2024, 3, 10);
}

// The graph holds the hours that came (every display at the level the
// device logged) and nothing in the others.
bool HoursShown(FaultBench& bench, const std::function<bool(int)>& came)
{
    QSoundPressureGraph* graph = Graph(bench.Run());
    for (int display = 0; display < 3; ++display) {
        // Each display's levels, then its limits.
        const QVector<double> values = graph->Values(2 * display);
        for (int hour = 0; hour < 24; ++hour)
            for (int minute : {0, 31, 59}) {
                const double logged = SimLoggedDays::Level(DayIndex(bench.Which()), display, hour, minute);
                if (values.value(hour * 60 + minute) != (came(hour) ? logged : 0.0))
                    return false;
            }
    }
    return true;
}

bool WholeDayShown(FaultBench& bench)
{
    return Graph(bench.Run())->Date() == Day(bench.Which()) && HoursShown(bench, [](int) { return true; });
}

} // namespace

void tst_faultsday::usbGen2_data()
{
    Rows(Link::UsbGen2, {Fault::Disconnect, Fault::Silence, Fault::WrongSize});
}

void tst_faultsday::usbGen1_data()
{
    Rows(Link::UsbGen1, {Fault::Disconnect, Fault::Silence, Fault::WrongSize, Fault::WrongStatus});
}

void tst_faultsday::tcpDisconnect_data()
{
    Rows(Link::Tcp, {Fault::Disconnect});
}

void tst_faultsday::tcpSilence_data()
{
    Rows(Link::Tcp, {Fault::Silence});
}

void tst_faultsday::tcpReplies_data()
{
    Rows(Link::Tcp, {Fault::WrongSize});
}

void tst_faultsday::Run()
{
    QFETCH(Link, link);
    QFETCH(int, cmd);
    QFETCH(int, after);
    QFETCH(int, replySize);
    QFETCH(Fault, fault);

    FaultBench bench(link);
    bench.Connect();
    QVERIFY(bench.Settled(0, Patience));
    const HeldRecords before = HeldRecords::Of(bench);
    SimFault spoil = Spoil(fault, replySize);
    spoil.after = after;
    bench.Model().SetFault(uint8_t(cmd), spoil);
    // The hour whose block the fault spoils, -1 for none.
    const int spoiltHour = cmd == CmdGraphSamples ? after : -1;
    const int logFrom = bench.Log().Lines().size();
    EventLoopWatch watch;
    watch.Start();
    Click(bench.Run(), "pushButtonHistory");

    KV_TRY_VERIFY_WITH_TIMEOUT(!bench.Model().FaultPending(uint8_t(cmd)), Patience);
    // A lost TCP reply costs the connection (the link's watchdog); the
    // search finds the device again by itself.
    if (fault == Fault::Disconnect || (link == Link::Tcp && fault == Fault::Silence)) {
        QVERIFY(bench.LossShown(logFrom));
        bench.PlugBackIn();
        QVERIFY(bench.Settled(-1, Patience));
        // A day that was asked for and lost before its first hour is not
        // offered for export, not even after the device is back.
        if (cmd != CmdGetSampleDayList && !(cmd == CmdGraphSamples && after > 0))
            QVERIFY(!ExportEnabled(bench.Run()));
    } else if (fault == Fault::WrongStatus || (fault == Fault::WrongSize && cmd == CmdGraphLegend)) {
        // The device found no such day (it sends none), or its legend names
        // none: nothing of that day is shown or offered for export, also
        // once a first-generation device has sent the rest of it.
        if (link == Link::UsbGen1)
            KV_TRY_VERIFY_WITH_TIMEOUT(!static_cast<Gen1ApplicationModel&>(bench.App()).SendingDay(), Patience);
        QVERIFY(bench.Settled(-1, Patience));
        QCOMPARE(GraphTitle(bench.Run()), QStringLiteral("No data found"));
        QVERIFY(!ExportEnabled(bench.Run()));
        QVERIFY(HoursShown(bench, [](int) { return false; }));
    } else if (link == Link::UsbGen1) {
        // A first-generation device sends the rest of its day by itself,
        // whatever went wrong before; that much can be exported.
        KV_TRY_VERIFY_WITH_TIMEOUT(HoursShown(bench, [&](int hour) { return hour != spoiltHour; }), Patience);
        QVERIFY(ExportEnabled(bench.Run()));
    } else if (cmd == CmdGraphSamples && after > 0) {
        // A mkII's day ends at the block that went wrong; the hours before it
        // came and can be exported.
        QVERIFY(bench.Settled(-1, Patience));
        QVERIFY(HoursShown(bench, [&](int hour) { return hour < spoiltHour; }));
        QVERIFY(ExportEnabled(bench.Run()));
    } else if (cmd != CmdGetSampleDayList) {
        // Nothing to export of a mkII day that did not come.
        QVERIFY(bench.Settled(-1, Patience));
        QVERIFY(!ExportEnabled(bench.Run()));
    }
    QVERIFY(bench.Settled(-1, Patience));
    QVERIFY2(watch.LongestGapMs() < 5000, qPrintable(QString::number(watch.LongestGapMs())));

    // The user asks again and gets the whole day.
    Click(bench.Run(), "pushButtonHistory");
    KV_TRY_VERIFY2_WITH_TIMEOUT(WholeDayShown(bench), qPrintable(LoggedDayCommands(bench.Model())), Patience);
    KV_TRY_VERIFY_WITH_TIMEOUT(ExportEnabled(bench.Run()), Patience);

    // And the user's next edit reaches the device, with nothing else written.
    ExpectOnlyTheUserEdit(bench, before, {CmdResetSampleCntr, CmdDeleteAllSamples});
    if (QTest::currentTestFailed())
        return;

    const QString result = bench.Run().Find<QLabel>("labelResultText")->text();
    QCOMPARE(SuccessClaims(bench.Log().Lines() << result,
                           {QStringLiteral("ProcessMsg-> CmdSetParameters: Settings succesfull saved!")}),
             QStringList());
}

QTEST_MAIN(tst_faultsday)
#include "tst_faultsday.moc"
