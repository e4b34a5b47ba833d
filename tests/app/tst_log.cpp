/*
 * Runs a separate log probe program, whose path comes from KV_LOG_PROBE, in a temporary folder
 * with QTDIR unset, empty or set. It checks where the probe's lines end up: in Kavrin.log in that
 * folder, or on standard error. Every line must be a time stamp followed by the level and the
 * text. Further cases cover appending on a second start, fatal messages that abort, a log path
 * taken by a folder, a single open descriptor, and rotation past 10 MiB.
 */
#include <QtTest>

#include "tests/app/ProgramRun.h"

namespace {

ProgramRun RunProbe(const QString& dir, const QString& qtdir, bool unset, const QStringList& args = {})
{
    // Passes everything to RunProgram with a 30000 ms limit. Note that unset comes before qtdir in
    // RunProgram's argument order.
    return RunProgram(QStringLiteral(KV_LOG_PROBE), dir, unset, qtdir, args, 30000);
}

// The probe's four lines in order, one per level from Debug to Critical.
const QStringList kExpected = {"Debug: probe debug 1", "Info: probe info", "Warning: probe warning",
                               "Critical: probe critical"};

void VerifyLines(const QStringList& lines, const QStringList& expected)
{
    QCOMPARE(lines.size(), expected.size());
    // The stamp takes 13 characters, for example "12:34:56.789 " is twelve characters plus the
    // space, and the rest of the line must equal the expected text.
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d $");
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(time.match(lines[i].left(13)).hasMatch(), qPrintable(lines[i]));
        QCOMPARE(lines[i].mid(13), expected[i]);
    }
}

} // namespace

class tst_log : public QObject {
    Q_OBJECT

private slots:
    void destination_data();
    void destination();
    void secondRunAppends();
    void fatalWritesItsLineThenAborts_data();
    void fatalWritesItsLineThenAborts();
    void fatalReachesTheTerminalWithoutTheFile();
    void fileStaysOpenAcrossLines();
    void rotatesPastTenMegabytes();
};

void tst_log::destination_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QString>("qtdir");
    QTest::addColumn<bool>("toFile");
    // With QTDIR unset or empty the lines go to the file and nothing to standard error. With QTDIR
    // set they go to standard error and no file is made.
    QTest::newRow("QTDIR unset") << true << QString() << true;
    QTest::newRow("QTDIR empty") << false << QString() << true;
    QTest::newRow("QTDIR set") << false << QString("/usr/lib/qt5") << false;
}

void tst_log::destination()
{
    QFETCH(bool, unset);
    QFETCH(QString, qtdir);
    QFETCH(bool, toFile);
    QTemporaryDir dir;
    const ProgramRun run = RunProbe(dir.path(), qtdir, unset);
    QCOMPARE(run.exitCode, 0);
    if (toFile) {
        VerifyLines(LogFileLines(dir.path()), kExpected);
        QCOMPARE(run.stdErr, QString());
    } else {
        QVERIFY(!QFile::exists(dir.path() + "/Kavrin.log"));
        VerifyLines(run.stdErr.split('\n', Qt::SkipEmptyParts), kExpected);
    }
}

void tst_log::secondRunAppends()
{
    QTemporaryDir dir;
    RunProbe(dir.path(), QString(), true);
    RunProbe(dir.path(), QString(), true);
    VerifyLines(LogFileLines(dir.path()), kExpected + kExpected);
}

void tst_log::fatalWritesItsLineThenAborts_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("to the file") << true;
    QTest::newRow("to standard error") << false;
}

void tst_log::fatalWritesItsLineThenAborts()
{
    QFETCH(bool, toFile);
    QTemporaryDir dir;
    // File mode uses the same settings as the "QTDIR unset" row. The other case sets QTDIR to
    // "set", so its lines go to standard error.
    const ProgramRun run = RunProbe(dir.path(), toFile ? QString() : QString("set"), toFile, {"fatal"});
    QVERIFY(run.finished);
    // The abort after the fatal line makes the process end as a crash, not with an exit code.
    QCOMPARE(run.status, QProcess::CrashExit);
    const QStringList lines = toFile ? LogFileLines(dir.path()) : run.stdErr.split('\n', Qt::SkipEmptyParts);
    VerifyLines(lines, kExpected + QStringList{"Fatal: probe fatal"});
    // Started from a terminal, it says why it ended there too: the fatal
    // line after the warnings before it, once.
    if (toFile)
        VerifyLines(run.stdErr.split('\n', Qt::SkipEmptyParts),
                    {"Warning: probe warning", "Critical: probe critical", "Fatal: probe fatal"});
}

// A log that cannot be written loses its lines, but not the fatal one: that
// still reaches the terminal.
void tst_log::fatalReachesTheTerminalWithoutTheFile()
{
    QTemporaryDir dir;
    // The folder makes the log impossible to open, so only the terminal copy can hold the fatal
    // line.
    QVERIFY(QDir().mkdir(dir.filePath("Kavrin.log"))); // a folder where the file would be
    const ProgramRun run = RunProbe(dir.path(), QString(), true, {"fatal"});
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::CrashExit);
    VerifyLines(run.stdErr.split('\n', Qt::SkipEmptyParts),
                {"Warning: probe warning", "Critical: probe critical", "Fatal: probe fatal"});
}

void tst_log::fileStaysOpenAcrossLines()
{
    QTemporaryDir dir;
    const ProgramRun run = RunProbe(dir.path(), QString(), true, {"descriptors"});
    QCOMPARE(run.exitCode, 0);
    // The probe counts its own descriptors on the log after writing and prints the number.
    QCOMPARE(run.stdOut.trimmed(), QStringLiteral("descriptors on the log: 1"));
    VerifyLines(LogFileLines(dir.path()), kExpected);
}

namespace {

// The numbers of the "fill" lines in a file, in order.
QVector<int> FillNumbers(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<int> numbers;
    // A fill line carries its number and exactly 1000 x's. Any other line gives -1, which breaks
    // the sequence check below.
    const QRegularExpression fill("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d Debug: fill (\\d+) x{1000}$");
    while (!file.atEnd()) {
        // chopped(1) removes the newline that readLine keeps.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QRegularExpressionMatch m = fill.match(line);
        numbers << (m.hasMatch() ? m.captured(1).toInt() : -1);
    }
    return numbers;
}

} // namespace

// About 26 MB of lines: the file is moved aside twice, the second time over
// the first, and no line is lost or cut between the two files.
void tst_log::rotatesPastTenMegabytes()
{
    QTemporaryDir dir;
    // Each line is about 1031 bytes: the 13-character stamp, "Debug: fill ", up to five digits, a
    // space, 1000 x's and a newline. So 25000 lines come to about 25.8 MB, enough to pass 10 MiB
    // twice.
    const int lines = 25000;
    const ProgramRun run = RunProbe(dir.path(), QString(), true, {"fill", QString::number(lines)});
    QCOMPARE(run.exitCode, 0);
    const QString current = dir.filePath("Kavrin.log");
    const QString older = dir.filePath("Kavrin.log.1");
    QVERIFY(QFile::exists(older));
    QVERIFY(!QFile::exists(dir.filePath("Kavrin.log.2")));
    const qint64 limit = 10 * 1024 * 1024;
    // The file moved aside must be just over 10485760 bytes, by less than 2000 (about two fill
    // lines). This shows it was moved soon after crossing the limit.
    QVERIFY2(QFileInfo(older).size() > limit && QFileInfo(older).size() < limit + 2000,
             qPrintable(QString::number(QFileInfo(older).size())));
    QVERIFY(QFileInfo(current).size() <= limit);

    const QVector<int> before = FillNumbers(older);
    const QVector<int> after = FillNumbers(current);
    QVERIFY(!before.isEmpty() && !after.isEmpty());
    // A first number above 1 shows that Kavrin.log.1 holds the second batch, which replaced the
    // first batch moved aside.
    QVERIFY2(before.first() > 1, "the first file moved aside was replaced");
    QCOMPARE(after.last(), lines);
    const QVector<int> both = before + after;
    // Consecutive numbers across both files show that no line was lost, repeated or cut at the
    // point where the file was moved.
    for (int i = 1; i < both.size(); ++i)
        QCOMPARE(both[i], both[i - 1] + 1);
}

QTEST_GUILESS_MAIN(tst_log)
#include "tst_log.moc"
