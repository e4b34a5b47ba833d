#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The whole program from main() to its exit, in a process of its own, with a
// second-generation device on the simulated bus: where the log goes, what
// the window shows, and how the program ends.
class tst_startup : public QObject {
    Q_OBJECT

private slots:
    void startAndEnd_data();
    void startAndEnd();
};

namespace {

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList out;
    QStringList err;
};

Run StartProgram(const QString& dir, bool unsetQtdir, const QString& qtdir)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (unsetQtdir)
        env.remove(QStringLiteral("QTDIR"));
    else
        env.insert(QStringLiteral("QTDIR"), qtdir);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir);
    program.start(QStringLiteral(KV_START_PROBE), QStringList());
    Run run;
    if (!program.waitForFinished(90000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exitCode = program.exitCode();
    run.status = program.exitStatus();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromLocal8Bit(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

QStringList LogFileLines(const QString& dir)
{
    QFile file(dir + QStringLiteral("/Kavrin.log"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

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

    const Run run = StartProgram(dir.path(), unsetQtdir, qtdir);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, (QStringList{"title: Kavrin configurator - 1.17 @ 30-04-2024", "visible: 1",
                                   "fills the screen: 1", "device open: 1",
                                   "hid_exit calls: 1, handles open then: 0"}));

    const QStringList fileLines = LogFileLines(dir.path());
    const QStringList logLines = toFile ? fileLines : run.err;
    if (toFile) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err.join('\n')));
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

QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
