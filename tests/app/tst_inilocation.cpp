#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/IniLocation.h"

// Which folder the ini file goes to: the user's configuration folder for a
// program the install target put in place, whoever runs it; beside any other
// program where a file can be created there; else the configuration folder.
// The whole program in each of these places is in tst_startup, the program
// that cmake --install wrote in tst_install.
class tst_inilocation : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

Q_DECLARE_METATYPE(IniLocation::Place)

namespace {

// What lies around the program's folder "bin" of the test's own folder.
enum class Around {
    Nothing,
    InstalledEntry,     // the desktop entry that the install target writes
    OtherEntry,         // another program's desktop entry where ours would be
    FolderNamedAsEntry, // a folder, not a file, of the entry's name
};

} // namespace

Q_DECLARE_METATYPE(Around)

void tst_inilocation::choose_data()
{
    using Place = IniLocation::Place;
    QTest::addColumn<QString>("programFolder"); // "TEMP": the folder "bin" of the test's own, writable
    QTest::addColumn<Around>("around");
    QTest::addColumn<Place>("place");
    QTest::newRow("writable folder") << QStringLiteral("TEMP") << Around::Nothing << Place::BesideProgram;
    // Run as the superuser (as the suite is), the folder can be written; the
    // entry beside it says the install target put it there.
    QTest::newRow("installed, writable folder")
        << QStringLiteral("TEMP") << Around::InstalledEntry << Place::InstalledProgram;
    // A copy put by hand where other programs are installed.
    QTest::newRow("copied beside other installed programs")
        << QStringLiteral("TEMP") << Around::OtherEntry << Place::BesideProgram;
    QTest::newRow("a folder where the entry would be")
        << QStringLiteral("TEMP") << Around::FolderNamedAsEntry << Place::BesideProgram;
    // procfs takes no new file, not even from the superuser that runs the
    // suite, although its folders' permission bits let the superuser write.
    QTest::newRow("folder under /proc") << QStringLiteral("/proc/self") << Around::Nothing << Place::FolderNotWritable;
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent-kavrin-folder") << Around::Nothing
                                    << Place::FolderNotWritable;
    QTest::newRow("no folder") << QString() << Around::Nothing << Place::FolderNotWritable;
}

void tst_inilocation::choose()
{
    QFETCH(QString, programFolder);
    QFETCH(Around, around);
    QFETCH(IniLocation::Place, place);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString bin = temp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    if (programFolder == QLatin1String("TEMP"))
        programFolder = bin;
    // Where the install target puts the entry, seen from the program's
    // folder (share/applications beside bin/ unless configured otherwise).
    const QString entry = QDir::cleanPath(bin + QLatin1Char('/') + QLatin1String(IniLocation::InstalledEntry));
    QVERIFY(entry.startsWith(temp.path() + QLatin1Char('/')));
    const QString applications = QFileInfo(entry).path();
    QVERIFY(QDir().mkpath(applications));
    if (around == Around::InstalledEntry || around == Around::OtherEntry) {
        QFile file(around == Around::InstalledEntry ? entry : applications + QStringLiteral("/other.desktop"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Kavrin configurator\nExec=Kv_configurator\n");
    } else if (around == Around::FolderNamedAsEntry) {
        QVERIFY(QDir().mkpath(entry));
    }
    const QString config = temp.filePath(QStringLiteral("config/Kv_configurator"));

    const IniLocation::Choice choice = IniLocation::Choose(programFolder, config);

    QCOMPARE(choice.place, place);
    QCOMPARE(choice.path,
             (place == IniLocation::Place::BesideProgram ? programFolder : config)
                 + QStringLiteral("/Kv_configurator.ini"));
    // Looking leaves nothing behind: no probe file, no configuration folder.
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("config"))));
}

QTEST_GUILESS_MAIN(tst_inilocation)
#include "tst_inilocation.moc"
