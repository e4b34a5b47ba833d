#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/app/ProgramRun.h"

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
             (QStringList{"title: Kavrin configurator - 1.17 @ 30-04-2024", "visible: 1", "fills the screen: 1",
                          "device open: 1", "hid_exit calls: 1, handles open then: 0"}));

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

QTEST_GUILESS_MAIN(tst_startup)
#include "tst_startup.moc"
