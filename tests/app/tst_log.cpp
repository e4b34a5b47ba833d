#include <QtTest>

#include "tests/app/ProgramRun.h"

namespace {

ProgramRun RunProbe(const QString& dir, const QString& qtdir, bool unset, const QStringList& args = {})
{
    return RunProgram(QStringLiteral(KV_LOG_PROBE), dir, unset, qtdir, args, 30000);
}

const QStringList kExpected = {"Debug: probe debug 1", "Info: probe info", "Warning: probe warning",
                               "Critical: probe critical"};

void VerifyLines(const QStringList& lines, const QStringList& expected)
{
    QCOMPARE(lines.size(), expected.size());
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
};

void tst_log::destination_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QString>("qtdir");
    QTest::addColumn<bool>("toFile");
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
    const ProgramRun run = RunProbe(dir.path(), toFile ? QString() : QString("set"), toFile, {"fatal"});
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::CrashExit);
    const QStringList lines = toFile ? LogFileLines(dir.path()) : run.stdErr.split('\n', Qt::SkipEmptyParts);
    VerifyLines(lines, kExpected + QStringList{"Fatal: probe fatal"});
}

QTEST_GUILESS_MAIN(tst_log)
#include "tst_log.moc"
