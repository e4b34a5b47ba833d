/*
 * Runs each generator's --check mode as a separate process and reads only its exit code and
 * standard error. It runs either on the committed form or image folder, or on a copy in a
 * temporary folder changed in one known way. Untampered rows expect exit code 0. Tampered rows
 * expect exit code 1, an error naming the changed file, and the tampered copy left as it was. The
 * KV_ macros are path string literals used through QStringLiteral.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

// The generated files of the tree (the main form, the form's images) are
// what their generators write today: each generator's check passes on the
// committed files and fails on a copy changed by hand, without touching the
// source tree.
class tst_generatedfiles : public QObject {
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void formNamesItsGenerator();
};

namespace {

enum class Tamper { None, FormText, ImagePixel, ImageMissing };

struct Run {
    // Stays -1 when the process did not finish normally, which no row accepts.
    int exitCode = -1;
    QString errors;
};

Run Start(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    // A 60-second timeout or a crash kills the process and reports errorString in place of
    // standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not end: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A copy of the committed images in a folder of the test's own.
bool CopyImages(const QDir& to)
{
    const QDir from(QStringLiteral(KV_IMAGE_FOLDER));
    // Only PNG files are copied. QFile::copy refuses an existing target, so the folder must start
    // empty, as a new QTemporaryDir does.
    for (const QString& name : from.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            return false;
    return true;
}

} // namespace

// Needed for Tamper to serve as a QTest data column.
Q_DECLARE_METATYPE(Tamper)

void tst_generatedfiles::check_data()
{
    QTest::addColumn<bool>("form"); // otherwise the images
    QTest::addColumn<Tamper>("tamper");
    QTest::addColumn<QString>("named"); // what the failure names

    QTest::newRow("form as committed") << true << Tamper::None << QString();
    QTest::newRow("form edited by hand") << true << Tamper::FormText << QStringLiteral("mainwindow.ui");
    QTest::newRow("images as committed") << false << Tamper::None << QString();
    QTest::newRow("image repainted by hand") << false << Tamper::ImagePixel << QStringLiteral("subbullet.png");
    QTest::newRow("image missing") << false << Tamper::ImageMissing << QStringLiteral("title-bar.png");
}

void tst_generatedfiles::check()
{
    QFETCH(bool, form);
    QFETCH(Tamper, tamper);
    QFETCH(QString, named);

    // Every tampered copy goes here; the folder is removed when the row ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString target = form ? QStringLiteral(KV_FORM_FILE) : QStringLiteral(KV_IMAGE_FOLDER);
    switch (tamper) {
    case Tamper::None:
        break;
    case Tamper::FormText: {
        QFile committed(QStringLiteral(KV_FORM_FILE));
        QVERIFY(committed.open(QIODevice::ReadOnly));
        QByteArray text = committed.readAll();
        const QByteArray from = "<height>592</height>";
        // Confirms the replacement really changes the text, so a form lacking this height cannot
        // pass the tampered row by accident.
        QVERIFY(text.contains(from));
        text.replace(from, "<height>600</height>");
        target = dir.filePath(QStringLiteral("mainwindow.ui"));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(text), qint64(text.size()));
        break;
    }
    case Tamper::ImagePixel: {
        QVERIFY(CopyImages(QDir(dir.path())));
        const QString path = dir.filePath(QStringLiteral("subbullet.png"));
        QImage image(path);
        QVERIFY(!image.isNull());
        // In ARGB32, XOR with 0x00010101 flips the lowest bit of red, green and blue at the corner
        // pixel and leaves alpha alone. The change is too small to see but alters every colour
        // byte.
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.setPixel(0, 0, image.pixel(0, 0) ^ 0x00010101u);
        QVERIFY(image.save(path, "PNG"));
        target = dir.path();
        break;
    }
    case Tamper::ImageMissing:
        QVERIFY(CopyImages(QDir(dir.path())));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("title-bar.png"))));
        target = dir.path();
        break;
    }

    // The form generator is a script run through KV_PYTHON; the image generator is started
    // directly with --check and the folder.
    const Run run = form
        ? Start(QStringLiteral(KV_PYTHON), {QStringLiteral(KV_FORM_GENERATOR), QStringLiteral("--check"), target})
        : Start(QStringLiteral(KV_IMAGE_GENERATOR), {QStringLiteral("--check"), target});
    if (tamper == Tamper::None) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        return;
    }
    // Exit code 1 is the mismatch result. Any other code fails the row, including -1 from a run
    // that did not end.
    QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
    QVERIFY2(run.errors.contains(named), qPrintable(run.errors));
    // The check draws into a folder of its own, never over what it checks.
    if (form) {
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains("<height>600</height>"));
    } else if (tamper == Tamper::ImageMissing) {
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("title-bar.png"))));
    }
}

void tst_generatedfiles::formNamesItsGenerator()
{
    QFile committed(QStringLiteral(KV_FORM_FILE));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    // The generator's marker must appear within the first 400 bytes of the committed form.
    const QByteArray head = committed.read(400);
    QVERIFY2(head.contains("<!-- Written by forms/gen_mainwindow.py"), head.constData());
}

QTEST_GUILESS_MAIN(tst_generatedfiles)
#include "tst_generatedfiles.moc"
