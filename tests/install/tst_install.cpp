#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CommandLine.h"
#include "tests/app/ProgramRun.h"

// What a user gets from `cmake --install`: exactly the program, the udev
// rule, the desktop entry and the icon, each usable as the desktop and udev
// read it, and a program that runs from where it was put.
class tst_install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exactlyTheseFiles();
    void ruleGrantsTheSeatUser_data();
    void ruleGrantsTheSeatUser();
    void ruleNamesNoOtherDevice();
    void desktopEntryValid();
    void iconIsTheWindowsPicture_data();
    void iconIsTheWindowsPicture();
    void installedProgramRuns();
    void installedProgramWritesNothingBesideItself();

private:
    QString Installed(const QString& relative) const { return prefix.filePath(relative); }
    QStringList InstalledFiles() const;
    QStringList RuleLines() const;

    QTemporaryDir prefix;
};

namespace {

const QStringList TheFiles{
    "bin/Kv_configurator",
    "lib/udev/rules.d/60-kavrin.rules",
    "share/applications/kavrin-configurator.desktop",
    "share/icons/hicolor/256x256/apps/kavrin-configurator.png",
    "share/icons/hicolor/48x48/apps/kavrin-configurator.png",
};
const QString Rule = QStringLiteral("lib/udev/rules.d/60-kavrin.rules");
const QString Entry = QStringLiteral("share/applications/kavrin-configurator.desktop");
constexpr double MeanDifferenceBound = 4.0; // of 255, per channel and pixel

// Whether program ended with 0; output gets what it wrote on either channel.
bool Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    if (!finished)
        *output += process.errorString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The keys of the entry's main group, as the desktop reads them.
QMap<QString, QString> EntryKeys(const QString& path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

void tst_install::initTestCase()
{
    QVERIFY(prefix.isValid());
    // cmake --install writes the list of what it installed into the build
    // tree, where a user's uninstall reads it: a test run must not leave the
    // temporary prefix's list in place of the user's own.
    const QString manifest = QStringLiteral(KV_BUILD_DIR "/install_manifest.txt");
    QFile before(manifest);
    const bool hadManifest = before.open(QIODevice::ReadOnly);
    const QByteArray kept = hadManifest ? before.readAll() : QByteArray();
    before.close();

    QString output;
    const bool installed =
        Run(QStringLiteral(KV_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(KV_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()},
            &output);

    if (hadManifest) {
        QFile after(manifest);
        QVERIFY(after.open(QIODevice::WriteOnly | QIODevice::Truncate));
        after.write(kept);
    } else {
        QFile::remove(manifest);
    }
    QVERIFY2(installed, qPrintable(output));
}

QStringList tst_install::InstalledFiles() const
{
    QStringList files;
    QDirIterator it(prefix.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(prefix.path()).relativeFilePath(it.next());
    files.sort();
    return files;
}

void tst_install::exactlyTheseFiles()
{
    // No simulator, test or benchmark.
    QCOMPARE(InstalledFiles(), TheFiles);
    QVERIFY(QFileInfo(Installed(QStringLiteral("bin/Kv_configurator"))).isExecutable());
}

QStringList tst_install::RuleLines() const
{
    QFile file(Installed(Rule));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList rules;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            rules << trimmed;
    }
    return rules;
}

// udev compares the ids as sysfs spells them: four lower-case hex digits.
void tst_install::ruleGrantsTheSeatUser_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::newRow("first-generation application") << "0483"
                                                  << "0002";
    QTest::newRow("mkII application") << "0483"
                                      << "0003";
    QTest::newRow("first-generation bootloader") << "16d0"
                                                 << "0e9a";
    QTest::newRow("mkII bootloader") << "16d0"
                                     << "0e9b";
}

void tst_install::ruleGrantsTheSeatUser()
{
    QFETCH(QString, vendor);
    QFETCH(QString, product);
    // The hidraw node, that device only, to the active seat's user only: no
    // mode, group or owner that would open it to every local account.
    const QString wanted = QStringLiteral(R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="%1", ATTRS{idProduct}=="%2", )"
                                          R"(TAG+="uaccess")")
                               .arg(vendor, product);
    QCOMPARE(RuleLines().count(wanted), 1);
}

void tst_install::ruleNamesNoOtherDevice()
{
    const QStringList rules = RuleLines();
    QCOMPARE(rules.size(), 4);
    for (const QString& rule : rules) {
        QVERIFY2(!rule.contains(QLatin1String("MODE")) && !rule.contains(QLatin1String("GROUP"))
                     && !rule.contains(QLatin1String("OWNER")),
                 qPrintable(rule));
    }
}

void tst_install::desktopEntryValid()
{
    QString output;
    QVERIFY2(Run(QStringLiteral("desktop-file-validate"), {Installed(Entry)}, &output), qPrintable(output));
    // No hint or warning either.
    QCOMPARE(output, QString());

    // It starts what was installed and names the installed icon.
    const QMap<QString, QString> keys = EntryKeys(Installed(Entry));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("Kv_configurator"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("kavrin-configurator"));
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
}

void tst_install::iconIsTheWindowsPicture_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("48") << 48;
    QTest::newRow("256") << 256;
}

void tst_install::iconIsTheWindowsPicture()
{
    QFETCH(int, size);
    const QImage icon(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/kavrin-configurator.png").arg(size)));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // The same picture as the window's own icon, at this size.
    const QImage window = QImage(QStringLiteral(":/images/kavrin-configurator-256.png"))
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage have = icon.convertToFormat(QImage::Format_ARGB32);
    qint64 difference = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor a = have.pixelColor(x, y);
            const QColor b = window.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
                + std::abs(a.alpha() - b.alpha());
        }
    }
    // Drawn anew at each size, so its edges differ a little from a scaled
    // copy; another picture differs by far more.
    const double mean = double(difference) / (4.0 * size * size);
    QVERIFY2(mean < MeanDifferenceBound, qPrintable(QString::number(mean)));
}

void tst_install::installedProgramRuns()
{
    QString output;
    QVERIFY2(Run(Installed(QStringLiteral("bin/Kv_configurator")), {QStringLiteral("--version")}, &output),
             qPrintable(output));
    QCOMPARE(output, CommandLine::VersionText());
}

// The installed program, started and closed as a user does, by whoever runs
// the suite (the superuser, at least inside the namespace, who could write
// beside it): its ini file goes to the user's configuration folder, the log
// says so, and the prefix holds exactly what the install put there.
void tst_install::installedProgramWritesNothingBesideItself()
{
    // The real program searches the network as soon as its window is built.
    if (qgetenv("KV_IN_NETNS") != "1")
        QFAIL("the program broadcasts: run the suite inside scripts/netns.sh");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString configHome = dir.filePath(QStringLiteral("config"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));

    const ProgramRun run =
        RunProgram(Installed(QStringLiteral("bin/Kv_configurator")), work, true, QString(), {}, 90000,
                   {{QStringLiteral("XDG_CONFIG_HOME"), configHome},
                    {QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KV_PROBE_PLUGINS)},
                    {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kvcloseprobe")}});
    QVERIFY2(run.finished, qPrintable(run.stdErr));
    QVERIFY2(run.stdOut.startsWith(QStringLiteral("close probe: closing \"Kavrin configurator - ")),
             qPrintable(run.stdOut + run.stdErr));
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);

    QCOMPARE(InstalledFiles(), TheFiles);
    const QString ini = configHome + QStringLiteral("/Kv_configurator/Kv_configurator.ini");
    // Written at exit, with the language of the run (English).
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("language"), -1).toInt(), 0);
    const QString said = QStringLiteral("MainWindow::DefaultIniPath-> ini file %1 (installed in %2)")
                             .arg(ini, QFileInfo(Installed(QStringLiteral("bin"))).canonicalFilePath());
    const QStringList lines = LogFileLines(work);
    QVERIFY2(lines.filter(QStringLiteral("DefaultIniPath")).size() == 1
                 && lines.filter(QStringLiteral("DefaultIniPath")).first().endsWith(QLatin1String(" Debug: ") + said),
             qPrintable(lines.filter(QStringLiteral("DefaultIniPath")).join('\n')));
}

QTEST_GUILESS_MAIN(tst_install)
#include "tst_install.moc"
