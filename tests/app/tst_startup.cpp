#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/IniLocation.h"
#include "tests/app/ProgramRun.h"

namespace {

// Where the program runs from.
enum class Where {
    BuildFolder,    // where the build put it, writable
    ReadOnlyFolder, // not writable, even for the superuser
    Installed,      // as the install target lays it out, writable
};

} // namespace

Q_DECLARE_METATYPE(Where)

// The whole program from main() to its exit, in a process of its own, with a
// second-generation device on the simulated bus: where the log goes, what
// the window shows, and how the program ends.
class tst_startup : public QObject {
    Q_OBJECT

private slots:
    void startAndEnd_data();
    void startAndEnd();
    void iniFolder_data();
    void iniFolder();
    void withoutDisplayTheReasonReachesTheTerminal_data();
    void withoutDisplayTheReasonReachesTheTerminal();
};

namespace {

// The text after "hh:mm:ss.zzz "; empty when the line is not a log line.
QStringList LogTexts(const QStringList& lines)
{
    static const QRegularExpression line(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ((Debug|Info|Warning|Critical|Fatal): .*)$"));
    QStringList texts;
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        texts << (m.hasMatch() ? m.captured(1) : QString());
    }
    return texts;
}

} // namespace

void tst_startup::startAndEnd_data()
{
    QTest::addColumn<bool>("unsetQtdir");
    QTest::addColumn<QString>("qtdir");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("QTDIR unset: file") << true << QString() << true;
    QTest::newRow("QTDIR empty: file") << false << QString() << true;
    QTest::newRow("QTDIR set: standard error") << false << QStringLiteral("/opt/qt") << false;
}

void tst_startup::startAndEnd()
{
    QFETCH(bool, unsetQtdir);
    QFETCH(QString, qtdir);
    QFETCH(bool, toFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const ProgramRun run = RunProgram(QStringLiteral(KV_START_PROBE), dir.path(), unsetQtdir, qtdir);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.stdOut.split('\n', Qt::SkipEmptyParts),
             (QStringList{"title: Kavrin configurator - " KV_PROJECT_VERSION " @ 30-04-2024", "visible: 1",
                          "fills the screen: 1", "device open: 1", "hid_exit calls: 1, handles open then: 0"}));

    const QStringList fileLines = LogFileLines(dir.path());
    const QStringList errLines = run.stdErr.split('\n', Qt::SkipEmptyParts);
    const QStringList logLines = toFile ? fileLines : errLines;
    if (toFile) {
        QVERIFY2(errLines.isEmpty(), qPrintable(run.stdErr));
    } else {
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Kavrin.log"))));
    }
    const QStringList texts = LogTexts(logLines);
    QVERIFY2(!texts.contains(QString()), qPrintable(logLines.join('\n')));
    // The handler is in place while the application object is built, and the
    // links' traces take the same way.
    QVERIFY2(texts.contains(QStringLiteral("Debug: start probe: application object built")),
             qPrintable(logLines.join('\n')));
    QVERIFY2(texts.contains(QStringLiteral("Debug: UsbRescan-> application device connected!")),
             qPrintable(logLines.join('\n')));

    // Nothing but the log is written into the working directory.
    const QStringList written = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(written, toFile ? QStringList{"Kavrin.log"} : QStringList());
}

namespace {

int StoredLanguage(const QString& iniPath)
{
    return QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("language"), -100).toInt();
}

void StoreLanguage(const QString& iniPath, int index)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("language"), index);
    ini.sync();
}

// Removes the ini file beside the probe when the test ends, as it found none.
struct IniBesideProbe {
    QString path;
    ~IniBesideProbe() { QFile::remove(path); }
};

} // namespace

// The program keeps its ini file beside itself where it can write there, and
// in the user's configuration folder where it cannot, or where the install
// target put it (a copy of the program in a staging folder that holds the
// desktop entry as the install target lays it out, written to by the
// superuser that runs the suite): it reads the stored language from that one
// file, writes it back there at exit, leaves the other alone and says in its
// log, once, which file it uses and why. Both places hold an ini file with
// another language, so reading or writing the wrong one shows. A read-only
// bind mount in a mount namespace of the run's own makes the probe's folder
// unwritable even for the superuser, and for nobody else.
void tst_startup::iniFolder_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("firstStart"); // the used file does not exist yet, nor its folder
    QTest::newRow("program folder writable: beside the program") << Where::BuildFolder << false;
    QTest::newRow("program folder read-only: configuration folder") << Where::ReadOnlyFolder << false;
    QTest::newRow("read-only, first start: the folder is made") << Where::ReadOnlyFolder << true;
    QTest::newRow("installed, folder writable: configuration folder") << Where::Installed << false;
    QTest::newRow("installed, first start: the folder is made") << Where::Installed << true;
}

void tst_startup::iniFolder()
{
    QFETCH(Where, where);
    QFETCH(bool, firstStart);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString program = QStringLiteral(KV_START_PROBE);
    if (where == Where::Installed) {
        const QString bin = QDir(dir.path()).filePath(QStringLiteral("stage/usr/bin"));
        const QString entry = QDir::cleanPath(bin + QLatin1Char('/') + QLatin1String(IniLocation::InstalledEntry));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(QFileInfo(entry).path()));
        QFile desktop(entry);
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Kavrin configurator\nExec=Kv_configurator\n");
        desktop.close();
        program = bin + QStringLiteral("/Kv_configurator");
        QVERIFY(QFile::copy(QStringLiteral(KV_START_PROBE), program));
    }
    const QString programFolder = QFileInfo(program).canonicalPath();
    const IniBesideProbe beside{programFolder + QStringLiteral("/Kv_configurator.ini")};
    const QString configHome = dir.filePath(QStringLiteral("config"));
    const QString inConfig = configHome + QStringLiteral("/Kv_configurator/Kv_configurator.ini");
    const QString used = where == Where::BuildFolder ? beside.path : inConfig;
    const QString other = where == Where::BuildFolder ? inConfig : beside.path;
    constexpr int UsedLanguage = 2; // German: English texts, the same title
    constexpr int OtherLanguage = 5;
    // An installed program's first start finds nothing beside it.
    const bool otherStored = !(where == Where::Installed && firstStart);
    if (!firstStart)
        StoreLanguage(used, UsedLanguage);
    if (otherStored)
        StoreLanguage(other, OtherLanguage);
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));

    QStringList arguments;
    if (where == Where::ReadOnlyFolder) {
        arguments = QStringList{QStringLiteral("-m"),
                                QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\""),
                                QStringLiteral("sh"),
                                programFolder,
                                program};
        program = QStringLiteral("unshare");
    }
    const ProgramRun run =
        RunProgram(program, work, true, QString(), arguments, 90000, {{QStringLiteral("XDG_CONFIG_HOME"), configHome}});
    QVERIFY2(run.finished, qPrintable(run.stdErr));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.stdOut.startsWith(QStringLiteral("title: Kavrin configurator - ")), qPrintable(run.stdOut));

    // English when nothing was stored.
    QCOMPARE(StoredLanguage(used), firstStart ? 0 : UsedLanguage);
    QCOMPARE(StoredLanguage(other), otherStored ? OtherLanguage : -100);
    QString why;
    if (where == Where::ReadOnlyFolder)
        why = QStringLiteral(" (") + programFolder + QStringLiteral(" cannot be written)");
    else if (where == Where::Installed)
        why = QStringLiteral(" (installed in ") + programFolder + QStringLiteral(")");
    const QString said = QStringLiteral("Debug: MainWindow::DefaultIniPath-> ini file ") + used + why;
    const QStringList texts = LogTexts(LogFileLines(work));
    QCOMPARE(texts.count(said), 1);
    QCOMPARE(texts.filter(QStringLiteral("DefaultIniPath")).size(), 1);
    if (where == Where::Installed) {
        // Nothing appeared beside it.
        QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 otherStored ? QStringList({"Kv_configurator", "Kv_configurator.ini"})
                             : QStringList{"Kv_configurator"});
    }
}

void tst_startup::withoutDisplayTheReasonReachesTheTerminal_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("QTDIR unset: the log file and standard error") << true;
    QTest::newRow("QTDIR set: standard error, once") << false;
}

// Started from a terminal where no X display can be reached, the program
// cannot build its application object and ends on a fatal message. The
// shell would show only "Aborted": the reason has to be on standard error,
// whichever way the log goes, and in the log file as well when it goes
// there.
void tst_startup::withoutDisplayTheReasonReachesTheTerminal()
{
    QFETCH(bool, toFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const ProgramRun run = RunProgram(QStringLiteral(KV_START_PROBE), dir.path(), toFile,
                                      toFile ? QString() : QStringLiteral("/opt/qt"), {}, 90000,
                                      {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                       {QStringLiteral("DISPLAY"), QString()},
                                       {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                       // The suite's rules hide the platform's own lines; a user's do not.
                                       {QStringLiteral("QT_LOGGING_RULES"), QString()}});
    QVERIFY2(run.finished, qPrintable(run.stdErr));
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(!run.stdOut.contains(QLatin1String("title:")), qPrintable(run.stdOut));

    const QStringList errTexts = LogTexts(run.stdErr.split('\n', Qt::SkipEmptyParts));
    const QStringList reason = errTexts.filter(QStringLiteral("could not connect to display"));
    QVERIFY2(reason.size() == 1 && reason.first().startsWith(QLatin1String("Warning: ")), qPrintable(run.stdErr));
    QVERIFY2(errTexts.filter(QRegularExpression(QStringLiteral("^Fatal: "))).size() == 1, qPrintable(run.stdErr));
    // Into the file the run's traces go, to the terminal only what says why
    // it ended.
    if (toFile)
        QVERIFY2(errTexts.filter(QRegularExpression(QStringLiteral("^(Debug|Info): "))).isEmpty(),
                 qPrintable(run.stdErr));

    const QStringList fileTexts = LogTexts(LogFileLines(dir.path()));
    if (toFile) {
        QCOMPARE(fileTexts.filter(QStringLiteral("could not connect to display")), reason);
        QCOMPARE(fileTexts.filter(QRegularExpression(QStringLiteral("^Fatal: "))),
                 errTexts.filter(QRegularExpression(QStringLiteral("^Fatal: "))));
    } else {
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Kavrin.log"))));
    }
}

QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
