#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CommandLine.h"
#include "app/ProgramVersion.h"
#include "tests/app/ProgramRun.h"

// The options that answer and end the program before anything is built, read
// from the command line and tried on the program itself.
class tst_commandline : public QObject {
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void version();
    void usageNamesTheSwitches();
    void answersWithoutApplication_data();
    void answersWithoutApplication();
};

Q_DECLARE_METATYPE(CommandLine::Request)

namespace {

// Without a display and a platform plugin to fall back on, building the
// application object ends the process: a run that exits 0 built none, so
// it showed no window, opened no device and sent no broadcast (every socket
// of the program belongs to the window).
const QMap<QString, QString> NoDisplay = {
    {QStringLiteral("QT_QPA_PLATFORM"), QString()},
    {QStringLiteral("DISPLAY"), QString()},
    {QStringLiteral("WAYLAND_DISPLAY"), QString()},
};

} // namespace

void tst_commandline::request_data()
{
    using R = CommandLine::Request;
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<R>("request");
    QTest::newRow("nothing") << QStringList() << R::Run;
    QTest::newRow("the window's switches") << QStringList{"-debug", "-cal"} << R::Run;
    QTest::newRow("--help") << QStringList{"--help"} << R::Usage;
    QTest::newRow("-h") << QStringList{"-h"} << R::Usage;
    QTest::newRow("--version") << QStringList{"--version"} << R::Version;
    QTest::newRow("after a switch") << QStringList{"-debug", "--help"} << R::Usage;
    QTest::newRow("after a toolkit option") << QStringList{"-platform", "offscreen", "--version"} << R::Version;
    QTest::newRow("the first one decides") << QStringList{"--version", "-h"} << R::Version;
    QTest::newRow("other case") << QStringList{"--HELP", "-H", "--Version"} << R::Run;
    QTest::newRow("one dash") << QStringList{"-help", "-version"} << R::Run;
    QTest::newRow("with a value") << QStringList{"--help=all", "--version=1"} << R::Run;
    QTest::newRow("as part of an argument") << QStringList{"x--help", "-hx"} << R::Run;
}

void tst_commandline::request()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    // The program's own name is no option, whatever it is called.
    QCOMPARE(CommandLine::Read(QStringList{QStringLiteral("--help")} + arguments), request);
}

void tst_commandline::version()
{
    QCOMPARE(ProgramVersion::Text(), QStringLiteral(KV_PROJECT_VERSION));
    QCOMPARE(ProgramVersion::Major() + QLatin1Char('.') + ProgramVersion::Minor(), QStringLiteral(KV_PROJECT_VERSION));
    QCOMPARE(CommandLine::VersionText(), QStringLiteral("Kv_configurator " KV_PROJECT_VERSION "\n"));
}

void tst_commandline::usageNamesTheSwitches()
{
    const QString usage = CommandLine::UsageText();
    QVERIFY(usage.startsWith(QStringLiteral("Usage: Kv_configurator [-debug] [-cal]\n")));
    for (const char* option : {"  -debug ", "  -cal ", "  -h, --help ", "  --version "})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    QVERIFY(usage.endsWith(QLatin1Char('\n')));
}

void tst_commandline::answersWithoutApplication_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // empty: the program runs
    QTest::newRow("--help") << QStringList{"--help"} << CommandLine::UsageText();
    QTest::newRow("-h with the switches") << QStringList{"-debug", "-h", "-cal"} << CommandLine::UsageText();
    QTest::newRow("--version") << QStringList{"--version"} << CommandLine::VersionText();
    // The same surroundings do stop a program that builds its application.
    QTest::newRow("no option: the window cannot be built") << QStringList{"-debug"} << QString();
}

void tst_commandline::answersWithoutApplication()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const ProgramRun run =
        RunProgram(QStringLiteral(KV_PROGRAM), dir.path(), true, QString(), arguments, 60000, NoDisplay);
    QVERIFY(run.finished);
    const QStringList written = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    if (output.isEmpty()) {
        QVERIFY2(run.status == QProcess::CrashExit || run.exitCode != 0, qPrintable(run.stdOut));
        // Its log says why.
        QVERIFY2(LogFileLines(dir.path()).join('\n').contains(QStringLiteral(" Fatal: ")), qPrintable(run.stdErr));
        return;
    }
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.stdOut, output);
    QCOMPARE(run.stdErr, QString());
    // Not even the log was begun.
    QCOMPARE(written, QStringList());
}

QTEST_GUILESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
