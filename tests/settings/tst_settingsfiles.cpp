/*
 * Loads and saves settings files through the system page of a window connected over USB to a
 * simulated second-generation device, with ScriptedDialogs supplying the file names. The fixture
 * is built once in initTestCase, and Reset puts the factory records back before every test, so
 * each test starts with device and window agreeing. Load writes bytes to a temporary path and
 * clicks Load. Each test then checks the shown result, the warnings and log lines, which working
 * records changed, and the commands the next write-back Tick sends. Damaged files come from
 * FileRecords, changed one byte at a time at offsets of the file layout.
 */
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "link/Crc8.h"
#include "tests/settings/SettingsBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WarningCapture.h"

namespace {

// Returns a changed copy; the argument is taken by value, so the source bytes stay intact for
// other rows.
QByteArray Damaged(QByteArray file, int offset, uint8_t value)
{
    file[offset] = char(value);
    return file;
}
// Flips the lowest bit of one byte, which is enough to break the CRC of the record that holds it.
QByteArray Flipped(const QByteArray& file, int offset)
{
    return Damaged(file, offset, uint8_t(file[offset]) ^ 0x01);
}
// Formats one byte the way the load warnings print a CRC byte: two lowercase hex digits after 0x.
QString Hex(const QByteArray& file, int offset)
{
    return QString::asprintf("0x%02x", unsigned(uint8_t(file[offset])));
}

// The set commands one write-back tick sends for the records a load changed.
QString WriteBackOf(const QString& changed)
{
    // Every tick starts with 30, and each changed record adds its commands in record order. So
    // "param info" gives "30 21 20 24", and an empty list gives "30" alone.
    QString sent = QStringLiteral("30");
    if (changed.contains(QLatin1String("param")))
        sent += QLatin1String(" 21 20");
    if (changed.contains(QLatin1String("info")))
        sent += QLatin1String(" 24");
    if (changed.contains(QLatin1String("netconf")))
        sent += QLatin1String(" 71 70");
    return sent;
}

// Comes before each load warning; load compares the whole message as this prefix plus the row's
// warning.
const char* const Prefix = "on_pushButtonLoadSettings_clicked-> ";

QString CrcLine(uint8_t crc)
{
    // The line logged for each record's CRC, with two spaces before crc.
    return QString::asprintf("on_pushButtonLoadSettings_clicked->  crc: 0x%02x", unsigned(crc));
}

} // namespace

// Saving and loading settings files through the system page's buttons, the
// file dialogs answered by the test, against a second-generation device on
// USB whose write-back ticks the test runs: what the user is shown, what is
// logged as a warning, which working records a file changes and what the next
// write-back tick therefore sends.
class tst_settingsfiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void load_data();
    void load();
    void loadLogsEachRecordsCrc();
    void loadCancelledOrUnreadable();
    void saveFilesTheWorkingRecordsAndStampsTheirCrc();
    void saveThatFailsLeavesNoFile_data();
    void saveThatFailsLeavesNoFile();
    void saveCancelled();

private:
    // The window's records are the device's again, as after a connect.
    bool Reset();
    bool Load(const QByteArray& bytes);

    std::unique_ptr<ConnectedWindow<Gen2ApplicationModel>> c;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QString path;
    Gen2ApplicationModel factory; // the records the device started with
};

void tst_settingsfiles::initTestCase()
{
    // One connected window serves every test function; init resets its records between them.
    c = std::make_unique<ConnectedWindow<Gen2ApplicationModel>>();
    c->run.window->SetDialogs(&dialogs);
    QVERIFY(c->Ready());
    // The network record must already be in, since a save writes it and a load compares against
    // it.
    QVERIFY(c->probe.NetconfValid());
    path = dir.filePath(QStringLiteral("device.s89"));
}

void tst_settingsfiles::init()
{
    // Each test starts with the factory records in both device and window, no dialogs recorded and
    // the debug view hidden.
    QVERIFY(Reset());
    dialogs.asked.clear();
    c->run.Call("HideDebugInformation");
}

void tst_settingsfiles::cleanupTestCase()
{
    c->run.window->SetDialogs(nullptr);
    c.reset();
}

bool tst_settingsfiles::Reset()
{
    // Puts the factory records back on the device, rereads all three, and succeeds only if the
    // window holds them and marks each one valid.
    Gen2ApplicationModel& model = c->device->model;
    model.parameters = factory.parameters;
    model.information = factory.information;
    model.network = factory.network;
    return c->Reread(CmdGetParameters) && c->Reread(CmdGetInformation) && c->Reread(CmdGetEthParameters)
        && SameRecord(c->probe.Param(), factory.parameters) && SameRecord(c->probe.Info(), factory.information)
        && SameRecord(c->probe.Netconf(), factory.network) && c->probe.ParamValid() && c->probe.InfoValid()
        && c->probe.NetconfValid();
}

bool tst_settingsfiles::Load(const QByteArray& bytes)
{
    // Returns true only when the file dialog took the queued name. A file that cannot be written
    // returns false without a click.
    if (!WriteFile(path, bytes))
        return false;
    dialogs.fileNames = QStringList{path};
    Click(c->run, "pushButtonLoadSettings");
    return dialogs.fileNames.isEmpty();
}

void tst_settingsfiles::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");   // %1: the file's path
    QTest::addColumn<QString>("warning"); // after the prefix; "" for none
    QTest::addColumn<QString>("changed"); // the working records that now hold the file's

    // The layout, as the rows use it: magic at byte 0, format at 1 and parameter version at 2. The
    // parameter record is bytes 3 to 362 with its CRC at 362. The information version is at 363,
    // its record at 364 to 515 with CRC at 515. The network version is at 516, its record at 517
    // to 628 with CRC at 628: 629 bytes in all.
    const QByteArray good = FileRecords().File();
    const QString network = QStringLiteral("Network configuration succesfull restored from file: %1");
    const QString all = QStringLiteral("param info netconf");

    QTest::newRow("intact") << good << network << "" << all;
    // Bytes past 629 are ignored and format 0 is accepted; both still load all three records.
    QTest::newRow("bytes after the file") << good + QByteArray(100, '\xA5') << network << "" << all;
    QTest::newRow("format 0") << Damaged(good, 1, 0) << network << "" << all;
    QTest::newRow("magic") << Damaged(good, 0, 0x54) << "Settings not restored, no magic number detected."
                           << "Magic number invalid"
                           << "";
    QTest::newRow("empty") << QByteArray() << "Settings not restored, no magic number detected."
                           << "Magic number invalid"
                           << "";
    QTest::newRow("format 19") << Damaged(good, 1, 19) << "Settings not restored, file has newer structure version."
                               << "Data is from a newer version"
                               << "";
    QTest::newRow("parameter version") << Damaged(good, 2, 7)
                                       << "Settings not restored due to invalid structure version."
                                       << "Wrong typeParamData version"
                                       << "";
    // One byte short of 629 is already refused, before any record is taken.
    QTest::newRow("628 bytes") << good.left(628) << "Settings not restored, file is too short."
                               << "File too short: 628 bytes"
                               << "";
    QTest::newRow("header only") << good.left(3) << "Settings not restored, file is too short."
                                 << "File too short: 3 bytes"
                                 << "";
    // A damaged data byte leaves the stored CRC byte as written, so the warning prints the good
    // file's byte 362. When the CRC byte itself is flipped, the warning prints the flipped value.
    QTest::newRow("parameter byte") << Flipped(good, 3 + 16) << "Settings not restored due to crc fault."
                                    << "CRC error in parameter structure detected, crc file: " + Hex(good, 362) << "";
    QTest::newRow("parameter crc byte") << Flipped(good, 362) << "Settings not restored due to crc fault."
                                        << "CRC error in parameter structure detected, crc file: "
            + Hex(Flipped(good, 362), 362)
                                        << "";
    // A refusal from the information record on keeps the records taken before it; here the
    // parameters already hold the file's.
    QTest::newRow("information version") << Damaged(good, 363, 4)
                                         << "Information not restored due to invalid structure version."
                                         << "Wrong typeInfoData version"
                                         << "param";
    QTest::newRow("information byte") << Flipped(good, 364 + 8) << "Information not restored due to crc fault."
                                      << "CRC error in info structure detected, crc file: " + Hex(good, 515) << "param";
    // Saved without a network record: the load ends with the other two.
    QTest::newRow("network version 0") << Damaged(good, 516, 0) << "Information succesfull restored from file: %1"
                                       << ""
                                       << "param info";
    // A network version of 1 is refused while 0 means none was saved; in both cases the parameter
    // and information records are kept.
    QTest::newRow("network version") << Damaged(good, 516, 1)
                                     << "Network configuration not restored due to invalid structure version."
                                     << "Wrong typeNetconfData version"
                                     << "param info";
    // Byte 607 lies inside the network record, so the warning prints the unchanged stored CRC at
    // 628.
    QTest::newRow("network byte") << Flipped(good, 517 + 90) << "Network configuration not restored due to crc fault."
                                  << "CRC error in network configuration structure detected, crc file: "
            + Hex(good, 628) << "param info";
    QTest::newRow("network crc byte") << Flipped(good, 628) << "Network configuration not restored due to crc fault."
                                      << "CRC error in network configuration structure detected, crc file: "
            + Hex(Flipped(good, 628), 628)
                                      << "param info";
}

void tst_settingsfiles::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    QFETCH(QString, changed);
    // File() stamps the CRC bytes into filed's records, so they compare equal to what a load takes
    // from the file.
    FileRecords filed;
    filed.File();

    WarningCapture warnings;
    QVERIFY(Load(file));

    // Messages that carry %1 get the loaded path filled in.
    QCOMPARE(ShownResult(*c->run.window), shown.contains(QLatin1String("%1")) ? shown.arg(path) : shown);
    QCOMPARE(warnings.messages, warning.isEmpty() ? QStringList() : QStringList{Prefix + warning});
    // Each record must equal the file's when the row lists it and the factory's otherwise. A
    // mismatch logs which of the two cases failed, so the QVERIFY failure can be told apart.
    const auto holds = [&](const char* name, bool fromFile, bool fromFactory) {
        const bool expected = changed.contains(QLatin1String(name));
        if (expected ? fromFile : fromFactory)
            return true;
        qWarning("%s holds %s", name, expected ? "not the file's record" : "a changed record");
        return false;
    };
    QVERIFY(
        holds("param", SameRecord(c->probe.Param(), filed.param), SameRecord(c->probe.Param(), factory.parameters)));
    QVERIFY(holds("info", SameRecord(c->probe.Info(), filed.info), SameRecord(c->probe.Info(), factory.information)));
    QVERIFY(holds("netconf", SameRecord(c->probe.Netconf(), filed.netconf),
                  SameRecord(c->probe.Netconf(), factory.network)));

    // Only what the file changed reaches the device, with the file's bytes.
    QCOMPARE(c->Tick(), WriteBackOf(changed));
    if (changed.contains(QLatin1String("param")))
        QCOMPARE(c->Sent(CmdSetParameters), RecordBytes(filed.param));
    if (changed.contains(QLatin1String("info")))
        QCOMPARE(c->Sent(CmdSetInforMation), RecordBytes(filed.info));
    if (changed.contains(QLatin1String("netconf")))
        QCOMPARE(c->Sent(CmdSetEthParameters), RecordBytes(filed.netconf));
}

// Each record's CRC line comes before its verdict, and a refused record's
// own line is the last one read.
void tst_settingsfiles::loadLogsEachRecordsCrc()
{
    FileRecords filed;
    // On a good load the CRC lines carry the records' stored bytes. Flipping byte 517, the first
    // network byte, makes the logged network CRC the one computed over its 111 data bytes, while
    // the error line still prints the stored byte at 628.
    const QByteArray good = filed.File();
    const QString param = CrcLine(filed.param.crc);
    const QString info = CrcLine(filed.info.crc);
    const QString network = CrcLine(filed.netconf.crc);
    const QByteArray damaged = Flipped(good, 517);
    const QString damagedCrc = CrcLine(Crc8(reinterpret_cast<const uint8_t*>(damaged.constData()) + 517, 111));

    LogCapture log;
    QVERIFY(Load(good));
    QCOMPARE(log.lines.filter(QStringLiteral("on_pushButtonLoadSettings_clicked")),
             (QStringList{param, "on_pushButtonLoadSettings_clicked -> parameter structure succesfull restored", info,
                          "on_pushButtonLoadSettings_clicked -> info structure succesfull restored", network,
                          "on_pushButtonLoadSettings_clicked -> network configuration structure succesfull restored"}));

    QVERIFY(Reset());
    log.Clear();
    // After a refused network record, the parameter and information lines still appear in full,
    // and the refused record's two lines end the log.
    QVERIFY(Load(damaged));
    QCOMPARE(log.lines.filter(QStringLiteral("on_pushButtonLoadSettings_clicked")),
             (QStringList{param, "on_pushButtonLoadSettings_clicked -> parameter structure succesfull restored", info,
                          "on_pushButtonLoadSettings_clicked -> info structure succesfull restored", damagedCrc,
                          QStringLiteral("on_pushButtonLoadSettings_clicked-> CRC error in network configuration "
                                         "structure detected, crc file: ")
                              + Hex(good, 628)}));
}

void tst_settingsfiles::loadCancelledOrUnreadable()
{
    LogCapture log;
    // The first click finds no name queued and logs no file selected. The second names a file that
    // does not exist, so it cannot be opened. Neither shows a result or changes a record.
    dialogs.fileNames.clear();
    Click(c->run, "pushButtonLoadSettings");
    dialogs.fileNames = QStringList{dir.filePath(QStringLiteral("missing.s89"))};
    Click(c->run, "pushButtonLoadSettings");

    // Both clicks raised an open dialog; the first one's caption, initial text and filter are
    // checked.
    QCOMPARE(dialogs.asked.size(), 2);
    QCOMPARE(dialogs.asked[0].kind, QStringLiteral("open"));
    QCOMPARE(dialogs.asked[0].caption, QStringLiteral("Open settings file"));
    QCOMPARE(dialogs.asked[0].text, QStringLiteral("*.s89"));
    QCOMPARE(dialogs.asked[0].filter, QStringLiteral("Settings file (*.s89)"));
    QCOMPARE(log.lines.filter(QStringLiteral("on_pushButtonLoadSettings_clicked")),
             (QStringList{"on_pushButtonLoadSettings_clicked-> no file selected",
                          "on_pushButtonLoadSettings_clicked-> could not open settings file for reading"}));
    QCOMPARE(ShownResult(*c->run.window), QString());
    QCOMPARE(c->Tick(), QStringLiteral("30"));
}

// A record whose CRC byte the device left stale is written back with the
// byte the file got; the others, already right, are not written at all.
void tst_settingsfiles::saveFilesTheWorkingRecordsAndStampsTheirCrc()
{
    // The device's parameter CRC byte is made stale and reread, so the window holds a record whose
    // CRC no longer matches its bytes.
    c->device->model.parameters.crc ^= 0xFF;
    QVERIFY(c->Reread(CmdGetParameters));
    const typeParamData received = c->probe.Param();

    LogCapture log;
    dialogs.fileNames = QStringList{path};
    QFile::remove(path);
    Click(c->run, "pushButtonSaveSettings");

    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0].kind, QStringLiteral("save"));
    QCOMPARE(dialogs.asked[0].caption, QStringLiteral("Save settings file"));
    QCOMPARE(dialogs.asked[0].text, QStringLiteral("*.s89"));
    QCOMPARE(dialogs.asked[0].filter, QStringLiteral("Settings file (*.s89)"));
    const QByteArray file = ReadFile(path);
    QCOMPARE(file.size(), 629);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
    // Three header bytes come first, then the window's parameter bytes. Only the CRC byte at 362
    // differs from what was received: it is recomputed over bytes 3 to 361.
    QCOMPARE(file.left(3), QByteArray::fromHex("551208"));
    QCOMPARE(file.mid(3, 359), RecordBytes(received).left(359));
    QCOMPARE(bytes[362], Crc8(bytes + 3, 359));
    // Saving also stamps that CRC into the window's working record, which is why the next tick
    // writes the parameters back.
    QCOMPARE(c->probe.Param().crc, bytes[362]);
    // The information and network records, untouched, follow with their version bytes at 363 and
    // 516.
    QCOMPARE(file.mid(363, 1 + 152), QByteArray(1, '\3') + RecordBytes(factory.information));
    QCOMPARE(file.mid(516, 1 + 112), QByteArray(1, '\2') + RecordBytes(factory.network));
    QCOMPARE(log.lines.filter(QStringLiteral("on_pushButtonSaveSettings_clicked")),
             QStringList{QString::asprintf("on_pushButtonSaveSettings_clicked->  crc: 0x%02x", unsigned(bytes[362]))});
    // Success shows nothing.
    QCOMPARE(ShownResult(*c->run.window), QString());

    QCOMPARE(c->Tick(), QStringLiteral("30 21 20"));
    // Exactly the 360 filed bytes, with the new CRC, are sent and are now held by the device.
    QCOMPARE(c->Sent(CmdSetParameters), file.mid(3, 360));
    QCOMPARE(RecordBytes(c->device->model.parameters), file.mid(3, 360));
}

void tst_settingsfiles::saveThatFailsLeavesNoFile_data()
{
    QTest::addColumn<QString>("target"); // below the temporary folder
    QTest::addColumn<QString>("left");   // what must not be there afterwards
    // Each target fails in its own way: a parent folder that does not exist, a parent that is a
    // plain file, and a name already taken by a folder.
    QTest::newRow("no such folder") << "missing/device.s89"
                                    << "missing";
    QTest::newRow("folder is a file") << "plain/device.s89"
                                      << "plain/device.s89";
    QTest::newRow("name is a folder") << "folder"
                                      << "folder/device.s89";
}

// Written as root, the tests cannot take a folder's rights away; a path that
// cannot be created fails the same way.
void tst_settingsfiles::saveThatFailsLeavesNoFile()
{
    QFETCH(QString, target);
    QFETCH(QString, left);
    QTemporaryDir place;
    // Every run gets a fresh folder holding a file named plain and an empty folder named folder.
    QVERIFY(WriteFile(place.filePath(QStringLiteral("plain")), "not a folder"));
    QVERIFY(QDir(place.path()).mkdir(QStringLiteral("folder")));
    const QString fileName = place.filePath(target);

    WarningCapture warnings;
    dialogs.fileNames = QStringList{fileName};
    Click(c->run, "pushButtonSaveSettings");

    // A failed save shows the path it tried and logs exactly one warning.
    QCOMPARE(ShownResult(*c->run.window), QStringLiteral("Settings not saved, file could not be written: ") + fileName);
    QCOMPARE(warnings.matching(QStringLiteral("on_pushButtonSaveSettings_clicked-> ")).size(), 1);
    // Nothing is created: the folder still holds only its two entries, folder stays empty and
    // plain keeps its text.
    QVERIFY(!QFileInfo::exists(place.filePath(left)));
    QCOMPARE(QDir(place.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             (QStringList{"folder", "plain"}));
    QVERIFY(QDir(place.filePath(QStringLiteral("folder"))).isEmpty());
    QCOMPARE(ReadFile(place.filePath(QStringLiteral("plain"))), QByteArray("not a folder"));
}

void tst_settingsfiles::saveCancelled()
{
    LogCapture log;
    // With no name queued the save dialog returns nothing. Only that is logged, and the next tick
    // writes nothing back.
    dialogs.fileNames.clear();
    Click(c->run, "pushButtonSaveSettings");
    QCOMPARE(log.lines.filter(QStringLiteral("on_pushButtonSaveSettings_clicked")),
             QStringList{"on_pushButtonSaveSettings_clicked-> no file selected"});
    QCOMPARE(c->Tick(), QStringLiteral("30"));
}

QTEST_MAIN(tst_settingsfiles)
#include "tst_settingsfiles.moc"
