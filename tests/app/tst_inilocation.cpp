#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/IniLocation.h"

// Which folder the ini file goes to: beside the program where a file can be
// created there, else the user's configuration folder. The whole program
// with a read-only program folder is in tst_startup.
class tst_inilocation : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void tst_inilocation::choose_data()
{
    QTest::addColumn<QString>("programFolder"); // "TEMP": a writable folder of the test's
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("writable folder") << QStringLiteral("TEMP") << true;
    // procfs takes no new file, not even from the superuser that runs the
    // suite, although its folders' permission bits let the superuser write.
    QTest::newRow("folder under /proc") << QStringLiteral("/proc/self") << false;
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent-kavrin-folder") << false;
    QTest::newRow("no folder") << QString() << false;
}

void tst_inilocation::choose()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, besideProgram);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    if (programFolder == QLatin1String("TEMP"))
        programFolder = temp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("bin"))));
    const QString config = temp.filePath(QStringLiteral("config/Kv_configurator"));

    const IniLocation::Choice choice = IniLocation::Choose(programFolder, config);

    QCOMPARE(choice.besideProgram, besideProgram);
    QCOMPARE(choice.path, (besideProgram ? programFolder : config) + QStringLiteral("/Kv_configurator.ini"));
    // Looking leaves nothing behind: no probe file, no configuration folder.
    QCOMPARE(
        QDir(temp.filePath(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("config"))));
}

QTEST_GUILESS_MAIN(tst_inilocation)
#include "tst_inilocation.moc"
