#include <csignal>
#include <type_traits>

#include <sys/resource.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include "sim/SimLoggedDays.h"
#include "tests/history/HistoryBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// While it lives, the process may write no file past `bytes`: a write that
// would go further fails as on a full disk (EFBIG, its signal ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : limit(bytes) { }
    bool Set()
    {
        if (getrlimit(RLIMIT_FSIZE, &before) != 0)
            return false;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit smaller = before;
        smaller.rlim_cur = limit;
        set = setrlimit(RLIMIT_FSIZE, &smaller) == 0;
        return set;
    }
    ~FileSizeLimit()
    {
        if (set)
            setrlimit(RLIMIT_FSIZE, &before);
        if (previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlim_t limit;
    rlimit before{};
    bool set = false;
    void (*previousHandler)(int) = SIG_ERR;
};

// The window with one device on the simulated HID bus, started with
// "-debug" so the delete buttons are there, its dialogs answered by the test.
template <typename Model> struct UsbHistory {
    UsbHistory() : run({QStringLiteral("-debug")}), probe(*run.window)
    {
        probe.TakeOverTicks();
        answers.pdfPath = run.dir.filePath(QStringLiteral("day.pdf"));
        run.window->SetDialogs(&answers);
        device = std::make_unique<SimUsbDevice<Model>>();
    }
    ~UsbHistory() { run.window->SetDialogs(nullptr); }

    bool Ready()
    {
        return EventWait::For([this] { return probe.ParamValid() && probe.InfoValid(); }, 15000)
            && Drain(probe, *device);
    }
    Model& model() { return device->model; }
    // Clicks and waits until everything it started has been answered and
    // taken in.
    bool ClickAndSettle(const char* button)
    {
        model().ClearReceived();
        Click(run, button);
        return Settle();
    }
    // The messages of a download follow each other one reply at a time, so
    // the queue is empty only once no reply asks for more.
    bool Settle()
    {
        // A first-generation device sends its day by itself, one message
        // after another: the bus can be empty between two of them. The
        // first drain makes sure the request has reached the device.
        if constexpr (std::is_same_v<Model, Gen1ApplicationModel>) {
            if (!Drain(probe, *device) || !EventWait::For([this] { return !model().SendingDay(); }, 30000))
                return false;
        }
        int before = -1;
        for (int round = 0; round < 200 && before != model().Received().size(); ++round) {
            before = model().Received().size();
            if (!Drain(probe, *device))
                return false;
            // The drain marker itself is one message more.
            before += 1;
        }
        return before == model().Received().size();
    }

    LogCapture log;
    WindowFixture run;
    MainWindowProbe probe;
    HistoryAnswers answers;
    std::unique_ptr<SimUsbDevice<Model>> device;
};

} // namespace

// A logged day downloaded from either generation over the simulated HID
// bus, exported, printed and deleted, as an installer does it.
class tst_loggeddayusb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void secondGenerationDay();
    void dayEnds_data();
    void dayEnds();
    void wrongSizes_data();
    void wrongSizes();
    void wrongSizeLegendEndsTheDay_data();
    void wrongSizeLegendEndsTheDay();
    void endlessDayStopsAt48();
    void repliesNoDownloadWaitsFor();
    void firstGenerationDay_data();
    void firstGenerationDay();
    void languageChangeAsksTheDayAgain();
    void historyWithoutDevice();
    void exportCsv();
    void exportAfterASavedSerial();
    void exportFailures();
    void printOnePage();
    void deleteAll();
    void resetSampleStore();
};

void tst_loggeddayusb::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void tst_loggeddayusb::secondGenerationDay()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));

    // The day list, the newest day asked for by its listed word (weekday
    // byte included), its legend, 24 blocks and the end block.
    QCOMPARE(LoggedDayCommands(h.model()), Then(QStringLiteral("210 207 120"), QStringLiteral("121"), 25));
    for (const SimMessage& m : h.model().Received())
        if (m.cmd == CmdGetSampleDay)
            QCOMPARE(m.payload, QByteArray::fromHex("10032407"));
    QCOMPARE(ComboTexts(h.run), (QStringList{"10 March, 2024", "09 March, 2024", "08 March, 2024"}));
    CheckThirdMarchDay(h.run);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(ExportEnabled(h.run));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGetSampleDayList: no of days:  3")));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGetSampleDay: address: 196608")));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGraphLegend: length received: 32")));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGraphSamples: hour:  7")));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGraphSamples: header: 0x \"aa\"")));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGraphSamples: header: 0x \"0\"")));

    // Another day from the list: asked for by its own word.
    h.model().ClearReceived();
    h.run.Find<QComboBox>("comboBoxLogData")->setCurrentIndex(2);
    QVERIFY(h.Settle());
    QCOMPARE(LoggedDayCommands(h.model()), Then(QStringLiteral("207 120"), QStringLiteral("121"), 25));
    QCOMPARE(h.model().Received().first().payload, QByteArray::fromHex("08032405"));
    QCOMPARE(Graph(h.run)->Date(), QDate(2024, 3, 8));
    QCOMPARE(Graph(h.run)->Values(0).value(14 * 60 + 5), 59.0);
}

void tst_loggeddayusb::dayEnds_data()
{
    QTest::addColumn<bool>("samplesEnd");
    QTest::addColumn<bool>("zeroAddress");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<bool>("exportEnabled");
    QTest::addColumn<QString>("title");
    QTest::newRow("by 122") << true << false << Then(QStringLiteral("210 207 120"), QStringLiteral("121"), 25) << true
                            << "Sunday, 10 March 2024";
    QTest::newRow("day not found") << false << true << "210 207" << false << "No data found";
}

void tst_loggeddayusb::dayEnds()
{
    QFETCH(bool, samplesEnd);
    QFETCH(bool, zeroAddress);
    QFETCH(QString, commands);
    QFETCH(bool, exportEnabled);
    QFETCH(QString, title);
    UsbHistory<Gen2ApplicationModel> h;
    h.model().loggedDays.endWithSamplesEnd = samplesEnd;
    h.model().loggedDays.zeroAddress = zeroAddress;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QCOMPARE(LoggedDayCommands(h.model()), commands);
    QCOMPARE(ExportEnabled(h.run), exportEnabled);
    QCOMPARE(GraphTitle(h.run), title);
    if (zeroAddress) {
        QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGetSampleDay: date not found!")));
        QCOMPARE(Graph(h.run)->Values(0).value(14 * 60 + 5), 0.0);
    } else {
        CheckThirdMarchDay(h.run);
    }
}

// A reply of the wrong size is logged and ends the download there; what the
// graph held before it stays.
void tst_loggeddayusb::wrongSizes_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");
    QTest::newRow("day of 3") << int(CmdGetSampleDay) << 3 << "210 207"
                              << "ProcessMsg-> CmdGetSampleDay: invalid length received:  3"
                              << "No data found";
    QTest::newRow("legend of 31") << int(CmdGraphLegend) << 31 << "210 207 120"
                                  << "ProcessMsg-> CmdGraphLegend: invalid length received: 31"
                                  << "No data found";
    QTest::newRow("legend of 33") << int(CmdGraphLegend) << 33 << "210 207 120"
                                  << "ProcessMsg-> CmdGraphLegend: invalid length received: 33"
                                  << "No data found";
    QTest::newRow("short block") << int(CmdGraphSamples) << 387 << "210 207 120 121"
                                 << "ProcessMsg-> CmdGraphSamples: invalid length received: 387"
                                 << "Sunday, 10 March 2024";
}

void tst_loggeddayusb::wrongSizes()
{
    QFETCH(int, cmd);
    QFETCH(int, size);
    QFETCH(QString, commands);
    QFETCH(QString, line);
    QFETCH(QString, title);
    UsbHistory<Gen2ApplicationModel> h;
    SimFault cut;
    cut.replySize = size;
    cut.times = 1;
    h.model().SetFault(uint8_t(cmd), cut);
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QCOMPARE(LoggedDayCommands(h.model()), commands);
    QVERIFY2(h.log.Contains(line), qPrintable(h.log.Lines().join('\n')));
    QCOMPARE(GraphTitle(h.run), title);
    QVERIFY(!ExportEnabled(h.run));
    for (int series = 0; series < QSoundPressureGraph::SeriesCount; ++series)
        QCOMPARE(Graph(h.run)->Values(series), QVector<double>(QSoundPressureGraph::MinutesPerDay, 0.0));
}

namespace {

// The graph shows day `index` of the device's log whole, under its date:
// every display's level at sampled minutes of every hour.
bool ShowsWholeDay(const WindowFixture& run, int index, const QDate& date)
{
    QSoundPressureGraph* graph = Graph(run);
    if (graph->Date() != date)
        return false;
    for (int display = 0; display < 3; ++display)
        for (int hour = 0; hour < 24; ++hour)
            for (int minute : {0, 31, 59})
                if (graph->Values(2 * display).value(hour * 60 + minute)
                    != SimLoggedDays::Level(index, display, hour, minute))
                    return false;
    return true;
}

bool ShowsNoLevel(const WindowFixture& run)
{
    for (int series = 0; series < QSoundPressureGraph::SeriesCount; ++series)
        if (Graph(run)->Values(series) != QVector<double>(QSoundPressureGraph::MinutesPerDay, 0.0))
            return false;
    return true;
}

// A day is shown, the next day asked for gets a legend of the wrong size,
// the user asks for a third day. A mkII picks its days from the list, a
// first generation by date (the device sends the spoilt day's hour blocks
// all the same). With afterBlocks, the wrong legend comes in after that many
// hour blocks of the day, from the same link, in place of a spoilt one.
template <typename Model> void LegendEndsTheDay(int legendSize, int afterBlocks)
{
    constexpr bool gen1 = std::is_same_v<Model, Gen1ApplicationModel>;
    UsbHistory<Model> h;
    const WindowFixture& run = h.run;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QVERIFY(ExportEnabled(run));
    const QDate today = QDate::currentDate();
    const auto ask = [&](int index) {
        h.model().ClearReceived();
        if constexpr (gen1) {
            ShowPagesOf(run.Find<QWidget>("dateEditSampleDate"));
            run.Find<QDateEdit>("dateEditSampleDate")->setDate(today.addDays(index - 3));
        } else {
            // The list shows the newest day first.
            run.Find<QComboBox>("comboBoxLogData")->setCurrentIndex(2 - index);
        }
        return h.Settle();
    };
    const auto dateOf = [&](int index) { return gen1 ? today.addDays(index - 3) : QDate(2024, 3, 8 + index); };

    SimFault cut;
    cut.replySize = legendSize;
    cut.times = 1;
    int blocks = 0;
    QMetaObject::Connection late;
    if (afterBlocks == 0) {
        h.model().SetFault(CmdGraphLegend, cut);
    } else {
        cUsbHidLink* link = h.probe.UsbAppGen1();
        late = QObject::connect(link, &cUsbHidLink::MsgReceived, run.window.get(), [&, link](uint cmd, uint8_t*, uint) {
            if (cmd == CmdGraphSamples && ++blocks == afterBlocks) {
                QByteArray legend(legendSize, '\0');
                emit link->MsgReceived(CmdGraphLegend, reinterpret_cast<uint8_t*>(legend.data()), uint(legend.size()));
            }
        });
    }
    QVERIFY(ask(1));
    QObject::disconnect(late);
    QVERIFY(!h.model().FaultPending(CmdGraphLegend));
    QVERIFY(blocks == 0 || blocks == 24);
    QCOMPARE(LoggedDayCommands(h.model()), gen1 ? QStringLiteral("205") : QStringLiteral("207 120"));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGraphLegend: invalid length received: %1").arg(legendSize)));
    QCOMPARE(GraphTitle(run), QStringLiteral("No data found"));
    QVERIFY(!ExportEnabled(run));
    QVERIFY(ShowsNoLevel(run));

    QVERIFY(ask(0));
    QVERIFY(ShowsWholeDay(run, 0, dateOf(0)));
    QVERIFY(ExportEnabled(run));
}

} // namespace

void tst_loggeddayusb::wrongSizeLegendEndsTheDay_data()
{
    QTest::addColumn<bool>("firstGeneration");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("afterBlocks");
    QTest::newRow("mkII, 31 bytes") << false << 31 << 0;
    QTest::newRow("mkII, 33 bytes") << false << 33 << 0;
    QTest::newRow("first generation, 31 bytes") << true << 31 << 0;
    QTest::newRow("first generation, 33 bytes") << true << 33 << 0;
    QTest::newRow("first generation, 31 bytes after five blocks") << true << 31 << 5;
}

// A legend of the wrong size ends the day as an unknown day does: nothing
// of it is stored or offered for export (it would go out under the date of
// the day shown before), and the next day comes whole.
void tst_loggeddayusb::wrongSizeLegendEndsTheDay()
{
    QFETCH(bool, firstGeneration);
    QFETCH(int, size);
    QFETCH(int, afterBlocks);
    if (firstGeneration)
        LegendEndsTheDay<Gen1ApplicationModel>(size, afterBlocks);
    else
        LegendEndsTheDay<Gen2ApplicationModel>(size, afterBlocks);
}

void tst_loggeddayusb::endlessDayStopsAt48()
{
    UsbHistory<Gen2ApplicationModel> h;
    h.model().loggedDays.endlessValidBlocks = true;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QCOMPARE(LoggedDayCommands(h.model()), Then(QStringLiteral("210 207 120"), QStringLiteral("121"), 48));
    QVERIFY(ExportEnabled(h.run));
    CheckThirdMarchDay(h.run);
}

// A legend or block that comes while no download of its link waits for it
// (a late one, or from another link) changes nothing and asks for nothing.
void tst_loggeddayusb::repliesNoDownloadWaitsFor()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    const SimLoggedDays days = SimLoggedDays::Gen2Days();
    QByteArray legend = days.Legend(2);
    QByteArray block = days.Block(2, 5);
    const auto from = [&](cUsbHidLink* link, uint8_t cmd, QByteArray& payload) {
        emit link->MsgReceived(cmd, reinterpret_cast<uint8_t*>(payload.data()), uint(payload.size()));
    };
    h.model().ClearReceived();
    from(h.probe.UsbAppGen2(), CmdGraphLegend, legend);
    from(h.probe.UsbAppGen2(), CmdGraphSamples, block);
    QCOMPARE(GraphTitle(h.run), QStringLiteral("No date selected"));
    QCOMPARE(h.log.Count(QStringLiteral("ProcessMsg-> CmdGraphLegend: no download waits for it")), 1);
    QCOMPARE(h.log.Count(QStringLiteral("ProcessMsg-> CmdGraphSamples: no download waits for it")), 1);

    // While a day comes in over the mkII's link, the first generation's
    // link cannot add to it.
    h.model().loggedDays.days[1].hours = 3; // 9 March: hours 0 to 2
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    h.model().ClearReceived();
    // Right after the first hour, while the next one is asked for.
    bool sent = false;
    QObject::connect(h.probe.UsbAppGen2(), &cUsbHidLink::MsgReceived, h.run.window.get(),
                     [&](uint cmd, uint8_t*, uint) {
                         if (cmd == CmdGraphSamples && !sent) {
                             sent = true;
                             from(h.probe.UsbAppGen1(), CmdGraphSamples, block);
                         }
                     });
    h.run.Find<QComboBox>("comboBoxLogData")->setCurrentIndex(1);
    QVERIFY(h.Settle());
    QVERIFY(sent);
    QCOMPARE(Graph(h.run)->Values(0).value(2 * 60), 47.0);
    QCOMPARE(Graph(h.run)->Values(0).value(5 * 60), 0.0);
    QCOMPARE(Graph(h.run)->Date(), QDate(2024, 3, 9));
    QVERIFY(Drain(h.probe, *h.device));
    QCOMPARE(LoggedDayCommands(h.model()), Then(QStringLiteral("207 120"), QStringLiteral("121"), 4));
}

void tst_loggeddayusb::firstGenerationDay_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<bool>("found");
    QTest::newRow("today") << 0 << "206" << true;
    QTest::newRow("three days ago") << 3 << "205" << true;
    QTest::newRow("a day not logged") << 5 << "205" << false;
}

void tst_loggeddayusb::firstGenerationDay()
{
    QFETCH(int, daysBack);
    QFETCH(QString, commands);
    QFETCH(bool, found);
    UsbHistory<Gen1ApplicationModel> h;
    QVERIFY(h.Ready());
    const QDate day = QDate::currentDate().addDays(-daysBack);

    // The history button asks for the date field's day (today after the
    // connect), the field itself for the day picked in it.
    if (daysBack == 0) {
        QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    } else {
        h.model().ClearReceived();
        ShowPagesOf(h.run.Find<QWidget>("dateEditSampleDate"));
        h.run.Find<QDateEdit>("dateEditSampleDate")->setDate(day);
        QVERIFY(h.Settle());
    }
    // The day comes by itself: nothing else is asked.
    QCOMPARE(LoggedDayCommands(h.model()), commands);
    const QByteArray asked = h.model().Received().first().payload;
    if (daysBack == 0)
        QCOMPARE(asked, QByteArray());
    else
        QCOMPARE(asked, "Samples_" + day.toString(QStringLiteral("ddMMyy")).toLatin1() + ".spl");

    const int dayIndex = 3 - daysBack;
    QCOMPARE(ExportEnabled(h.run), found);
    if (!found) {
        QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGetSampleFile: error code: 2")));
        QCOMPARE(GraphTitle(h.run), QStringLiteral("No data found"));
        return;
    }
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> %1: number of bytes read: 9344")
                               .arg(daysBack == 0 ? "CmdGetSampleToDay" : "CmdGetSampleFile")));
    QCOMPARE(Graph(h.run)->Date(), day);
    // Levels: 40 + (5 day + 10 group + hour + minute) mod 60.
    QCOMPARE(Graph(h.run)->Values(0).value(0), double(40 + (5 * dayIndex) % 60));
    QCOMPARE(Graph(h.run)->Values(2).value(23 * 60 + 59), double(40 + (5 * dayIndex + 10 + 82) % 60));
}

void tst_loggeddayusb::languageChangeAsksTheDayAgain()
{
    UsbHistory<Gen1ApplicationModel> h;
    QVERIFY(h.Ready());
    const QDate day = QDate::currentDate().addDays(-3);
    ShowPagesOf(h.run.Find<QWidget>("dateEditSampleDate"));
    h.run.Find<QDateEdit>("dateEditSampleDate")->setDate(day);
    QVERIFY(h.Settle());

    h.model().ClearReceived();
    h.run.Find<QComboBox>("comboBoxLanguage")->setCurrentIndex(1);
    QVERIFY(EventWait::For([&] { return h.model().Received().size() > 0; }, 15000));
    QVERIFY(h.Settle());
    // One request for the same day, and the day is drawn again.
    QCOMPARE(LoggedDayCommands(h.model()), QStringLiteral("205"));
    QCOMPARE(h.model().Received().first().payload,
             "Samples_" + day.toString(QStringLiteral("ddMMyy")).toLatin1() + ".spl");
    QCOMPARE(Graph(h.run)->Date(), day);
    QVERIFY(ExportEnabled(h.run));
}

void tst_loggeddayusb::historyWithoutDevice()
{
    UsbHistory<Gen2ApplicationModel> h;
    h.device->frontEnd.Unplug();
    QVERIFY(EventWait::For([&] { return !h.probe.UsbAppGen2()->Connected(); }, 15000));
    const QString before = GraphTitle(h.run);
    h.log.Clear();
    Click(h.run, "pushButtonHistory");
    QCOMPARE(GraphTitle(h.run), before);
    QVERIFY(!h.log.Contains(QStringLiteral("StoreMsgInTxBuff-> no device connected")));
}

void tst_loggeddayusb::exportCsv()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    // Hidden series are exported all the same.
    h.run.Find<QCheckBox>("checkBoxGraphDisplay2")->setChecked(false);
    Graph(h.run)->serialNumber = QStringLiteral("=9\r\n;1");
    Graph(h.run)->setCompany(QStringLiteral("-Sound;\nLight"));

    h.answers.saveAs = h.run.dir.filePath(QStringLiteral("day.csv"));
    Click(h.run, "pushButtonExportGraph");
    const QString serial = h.run.Find<QLineEdit>("lineEditSerialNumber")->text();
    QCOMPARE(h.answers.saveAsked,
             QStringList{QStringLiteral("Save file|KAVRN-[%1-100324]|Comma separated values *.csv").arg(serial)});
    QFile file(h.answers.saveAs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains('\r'));
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 1455);
    QCOMPARE(lines[0], QByteArray("Date;10-03-2024"));
    QCOMPARE(lines[1], QByteArray("Serial Number;'=91"));
    QCOMPARE(lines[3], QByteArray("Installer;'-SoundLight"));
    QCOMPARE(lines[14 + 14 * 60 + 5], QByteArray("14:05:00;69;84;79;89;89;94;99;49"));
    QVERIFY(h.log.Contains(QStringLiteral("customPlot->ExportGraphDataToCSV-> filename: ") + h.answers.saveAs));
}

// The device answers a saved serial number with its eight bytes, NUL-padded;
// the file's default name and its body carry the number alone.
void tst_loggeddayusb::exportAfterASavedSerial()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    auto* edit = h.run.Find<QLineEdit>("lineEditSetSerialNumber");
    ShowPagesOf(edit);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("123456"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(h.ClickAndSettle("pushButtonSaveSerialNumber"));
    QCOMPARE(h.model().deviceSerial, QByteArray("123456\0\0", 8));
    QCOMPARE(h.run.Find<QLineEdit>("lineEditSerialNumber")->text(), QStringLiteral("123456"));
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));

    h.answers.saveAs = h.run.dir.filePath(QStringLiteral("day.csv"));
    Click(h.run, "pushButtonExportGraph");
    QCOMPARE(h.answers.saveAsked,
             QStringList{QStringLiteral("Save file|KAVRN-[123456-100324]|Comma separated values *.csv")});
    QFile file(h.answers.saveAs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(1), QByteArray("Serial Number;123456"));
}

void tst_loggeddayusb::exportFailures()
{
    UsbHistory<Gen2ApplicationModel> h;
    // Cancelled: logged only, nothing written, nothing shown.
    h.answers.saveAs.clear();
    Click(h.run, "pushButtonExportGraph");
    QVERIFY(h.log.Contains(QStringLiteral("customPlot->ExportGraphDataToCSV-> filename: ")));
    QVERIFY(h.log.Contains(QStringLiteral("customPlot->ExportGraphDataToCSV-> write failed!")));
    QVERIFY(h.run.Find<QLabel>("labelResultText")->isHidden());
    QCOMPARE(QDir(h.run.dir.path()).entryList(QStringList{"*.csv"}), QStringList());

    // A folder that is not there: logged and shown, and nothing left behind.
    h.log.Clear();
    h.answers.saveAs = h.run.dir.filePath(QStringLiteral("gone/day.csv"));
    Click(h.run, "pushButtonExportGraph");
    QVERIFY(h.log.Contains(QStringLiteral("customPlot->ExportGraphDataToCSV-> write failed!")));
    QCOMPARE(h.run.Find<QLabel>("labelResultText")->text(), QStringLiteral("Export failed"));

    // A file that opens but cannot be written whole (here the process may
    // write no file past 4 KB, as on a full disk): logged with the reason and
    // shown, and the file there before is left as it was, with no half day
    // or scratch file beside it.
    h.log.Clear();
    h.run.Find<QLabel>("labelResultText")->clear();
    h.answers.saveAs = h.run.dir.filePath(QStringLiteral("old.csv"));
    {
        QFile old(h.answers.saveAs);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
    }
    const QStringList filesBefore = QDir(h.run.dir.path()).entryList(QDir::Files);
    {
        FileSizeLimit full(4096);
        QVERIFY(full.Set());
        Click(h.run, "pushButtonExportGraph");
    }
    const QString failed = QStringLiteral("customPlot->ExportGraphDataToCSV-> write failed: ");
    QVERIFY2(h.log.CountStartingWith(failed) == 1, qPrintable(h.log.Lines().join('\n')));
    // With the reason.
    QVERIFY(!h.log.Contains(failed) && !h.log.Contains(failed.trimmed()));
    QCOMPARE(h.run.Find<QLabel>("labelResultText")->text(), QStringLiteral("Export failed"));
    QCOMPARE(QDir(h.run.dir.path()).entryList(QDir::Files), filesBefore);
    {
        QFile old(h.answers.saveAs);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray(1000, 'x'));
    }

    // An existing file is replaced whole.
    {
        QFile old(h.answers.saveAs);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    Click(h.run, "pushButtonExportGraph");
    QFile file(h.answers.saveAs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("Date;"));
    QVERIFY(!text.contains('x'));
    QVERIFY(text.endsWith("23:59:00;0;0;0;0;0;0;0;0\n"));
}

namespace {

// The numbers of a PDF array such as "/MediaBox [0 0 842 595]".
QList<double> PdfBox(const QByteArray& pdf, const QByteArray& key)
{
    const int at = pdf.indexOf(key);
    if (at < 0)
        return {};
    const int open = pdf.indexOf('[', at);
    const int close = pdf.indexOf(']', open);
    QList<double> numbers;
    for (const QByteArray& n : pdf.mid(open + 1, close - open - 1).simplified().split(' '))
        numbers << n.toDouble();
    return numbers;
}

// The page's drawing, uncompressed: Qt writes it as one deflate stream.
QByteArray PageContent(const QByteArray& pdf)
{
    QByteArray biggest;
    int at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        const int start = at + 7;
        const int end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const QByteArray raw = pdf.mid(start, end - start);
        const int dictionary = pdf.lastIndexOf("<<", at);
        if (dictionary < 0 || !pdf.mid(dictionary, at - dictionary).contains("/FlateDecode")) {
            at = end;
            continue;
        }
        // qUncompress wants the expected size in front; a generous one does.
        QByteArray sized(4, '\0');
        sized[0] = char(0x01);
        const QByteArray plain = qUncompress(sized + raw);
        if (plain.size() > biggest.size() && plain.contains(" re") && plain.contains(" cm"))
            biggest = plain;
        at = end;
    }
    return biggest;
}

} // namespace

void tst_loggeddayusb::printOnePage()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QSoundPressureGraph* graph = Graph(h.run);
    graph->resize(1000, 500);
    QVERIFY(!graph->legend->visible());
    graph->replot();
    const QRect screenPlot = graph->axisRect()->outerRect();

    // How the graph is laid out for each drawing: the page shows the legend
    // of every series, whole, inside the drawing and clear of the plot.
    struct Layout {
        QRect viewport, legend, plot;
        QSize legendNeeds;
        int items;
    };
    QVector<Layout> layouts;
    const QMetaObject::Connection laidOut = connect(graph, &QCustomPlot::afterLayout, this, [&] {
        if (!graph->legend->visible())
            return;
        int items = 0;
        for (int i = 0; i < graph->legend->itemCount(); ++i)
            items += graph->legend->item(i) != nullptr ? 1 : 0;
        layouts.append({graph->viewport(), graph->legend->outerRect(), graph->axisRect()->outerRect(),
                        graph->legend->minimumOuterSizeHint(), items});
    });
    Click(h.run, "pushButtonPrintGraph");
    disconnect(laidOut);
    QCOMPARE(h.answers.prints, 1);
    QCOMPARE(layouts.size(), 1);
    const Layout& printed = layouts[0];
    QCOMPARE(printed.viewport, QRect(0, 0, 1000, 500));
    QCOMPARE(printed.items, QSoundPressureGraph::SeriesCount);
    QVERIFY2(printed.viewport.contains(printed.legend),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(printed.legend.x())
                            .arg(printed.legend.y())
                            .arg(printed.legend.width())
                            .arg(printed.legend.height())));
    QVERIFY(printed.legend.width() >= printed.legendNeeds.width());
    QVERIFY(printed.legend.height() >= printed.legendNeeds.height());
    QVERIFY(!printed.legend.intersects(printed.plot));
    QVERIFY(printed.plot.height() > 250);
    // The screen is as it was: no legend, the plot where it was.
    QVERIFY(!graph->legend->visible());
    QCOMPARE(graph->axisRect()->outerRect(), screenPlot);
    QFile file(h.answers.pdfPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // One page, A4 landscape (842 x 595 points) although the dialog asked for
    // Letter portrait.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/")
                 + pdf.count("/Type /Page>"),
             1);
    const QList<double> box = PdfBox(pdf, "/MediaBox");
    QCOMPARE(box.size(), 4);
    QVERIFY2(qAbs(box[2] - 841.9) < 1.0 && qAbs(box[3] - 595.3) < 1.0,
             qPrintable(QStringLiteral("%1 x %2").arg(box[2]).arg(box[3])));
    // Not blank: the day's eight series, the axes and the legend are drawn.
    const QByteArray content = PageContent(pdf);
    QVERIFY2(content.size() > 20000, qPrintable(QString::number(content.size())));
    QVERIFY(content.count(" l\n") > 1000);

    // The graph's background (its screen size, 1000 x 500) is drawn under a
    // scale that makes it as wide as the page inside the margins: the first
    // transform maps device pixels to points and sets the margin.
    const QList<QByteArray> page = content.left(content.indexOf(" cm")).simplified().split(' ');
    QVERIFY(page.size() >= 6);
    const double pointsPerPixel = page[page.size() - 6].toDouble();
    const double margin = page[page.size() - 2].toDouble();
    const int background = content.indexOf("0 0 1000 500 re");
    QVERIFY(background > 0);
    const QByteArray before = content.left(background);
    const int cm = before.lastIndexOf(" cm");
    const QList<QByteArray> graphScale =
        before.mid(before.lastIndexOf('\n', cm) + 1, cm - before.lastIndexOf('\n', cm) - 1).simplified().split(' ');
    QVERIFY(graphScale.size() == 6);
    const double scale = graphScale[0].toDouble();
    QCOMPARE(graphScale[3].toDouble(), scale);
    const double printedWidth = 1000 * scale * pointsPerPixel;
    QVERIFY2(qAbs(printedWidth + 2 * margin - box[2]) < 2.0, qPrintable(QString::number(printedWidth)));
    QVERIFY(500 * scale * pointsPerPixel < box[3]);
}

void tst_loggeddayusb::deleteAll()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QVERIFY(ExportEnabled(h.run));

    QVERIFY(h.ClickAndSettle("pushButtonDeleteSamples_2"));
    QCOMPARE(LoggedDayCommands(h.model()), QStringLiteral("208"));
    QCOMPARE(h.model().Received().first().payload, QByteArray(1, char(0x55)));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdDeleteAllSamples: reply: 0")));
    QCOMPARE(ComboTexts(h.run), QStringList());
    QVERIFY(!ExportEnabled(h.run));
    QCOMPARE(GraphTitle(h.run), QStringLiteral("No data found"));
    QCOMPARE(Graph(h.run)->Values(0), QVector<double>(QSoundPressureGraph::MinutesPerDay, 0.0));

    // The device holds no day now: the list reply is empty and only logged.
    QVERIFY(h.ClickAndSettle("pushButtonHistory"));
    QCOMPARE(LoggedDayCommands(h.model()), QStringLiteral("210"));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdGetSampleDayList: no sample data found!")));

    // With the list empty already, export is disabled all the same.
    h.run.Find<QPushButton>("pushButtonExportGraph")->setEnabled(true);
    QVERIFY(h.ClickAndSettle("pushButtonDeleteSamples_2"));
    QVERIFY(!ExportEnabled(h.run));

    // An empty reply is not read.
    h.log.Clear();
    h.probe.Reply(CmdDeleteAllSamples, QByteArray());
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdDeleteAllSamples: invalid length received: 0")));
}

void tst_loggeddayusb::resetSampleStore()
{
    UsbHistory<Gen2ApplicationModel> h;
    QVERIFY(h.Ready());
    // The button sits in a group shown in service or calibration mode.
    h.run.Find<QWidget>("groupBoxDeleteSamples")->show();
    QVERIFY(h.ClickAndSettle("pushButtonDeleteSamples"));
    QCOMPARE(LoggedDayCommands(h.model()), QStringLiteral("201"));
    QVERIFY(h.log.Contains(QStringLiteral("ProcessMsg-> CmdResetSampleCntr: flash erased!")));
    KV_TRY_COMPARE(h.answers.messages, QStringList{QStringLiteral("Flash Erased|Data in spi flash is deleted.")});

    // Any reply shows the box, even an empty one.
    h.probe.Reply(CmdResetSampleCntr, QByteArray());
    KV_TRY_COMPARE(h.answers.messages.size(), 2);
}

QTEST_MAIN(tst_loggeddayusb)
#include "tst_loggeddayusb.moc"
