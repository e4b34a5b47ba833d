/*
 * Tests ServiceCode::Accepts, which takes an ini path and a typed text, against entries written
 * under ServiceCode::IniKey in a temporary ini file. Entry builds an entry in the form these tests
 * store: a salt, a colon, then the hex SHA-256 of the salt followed by the code. With no entry
 * only the default code passes, and with a valid entry only that entry's own code passes. A broken
 * entry passes nothing and logs one warning, and no log line ever contains a code.
 */
#include <QCryptographicHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ServiceCode.h"
#include "tests/support/LogCapture.h"

namespace {

// The code the tool ships with; the program itself holds only its hash.
const QString DefaultCode = QStringLiteral("HarbourKILNX");

// Hashes the salt and code joined together as UTF-8; for example, salt s4lt9 and code open give
// s4lt9, a colon and 64 hex digits. upperCaseHex checks that the case of the hex digits does not
// matter.
QString Entry(const QString& salt, const QString& code, bool upperCaseHex = false)
{
    const QByteArray digest = QCryptographicHash::hash((salt + code).toUtf8(), QCryptographicHash::Sha256);
    const QString hex = QString::fromLatin1(digest.toHex());
    return salt + QLatin1Char(':') + (upperCaseHex ? hex.toUpper() : hex);
}

} // namespace

// Which typed texts the service access accepts for each kind of ini entry:
// none (the default code), a replacement, and entries that are broken, which
// accept nothing rather than fall back to the default.
class tst_servicecode : public QObject {
    Q_OBJECT

private slots:
    void accepts_data();
    void accepts();
    void readsOnlyItsKeyAndWritesNothing();
};

void tst_servicecode::accepts_data()
{
    QTest::addColumn<QVariant>("entry"); // invalid: no entry
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("warns");

    const QVariant none;
    QTest::newRow("default code") << none << DefaultCode << true << false;
    // Comparison is exact: any change of case, length, trailing blank or surrounding text fails.
    QTest::newRow("default, one letter lower case") << none << QStringLiteral("HarbourKILNx") << false << false;
    QTest::newRow("default, all lower case") << none << QStringLiteral("harbourkilnx") << false << false;
    QTest::newRow("default, cut short") << none << QStringLiteral("HarbourKILN") << false << false;
    QTest::newRow("default, trailing blank") << none << QStringLiteral("HarbourKILNX ") << false << false;
    QTest::newRow("default, inside a longer text") << none << QStringLiteral("xHarbourKILNX") << false << false;
    QTest::newRow("empty") << none << QString() << false << false;

    // The non-ASCII code checks that the typed text is hashed as UTF-8, the same way Entry hashes
    // it.
    const QVariant replacement(Entry(QStringLiteral("s4lt9"), QStringLiteral("Zwölf-12")));
    QTest::newRow("replacement") << replacement << QStringLiteral("Zwölf-12") << true << false;
    QTest::newRow("replacement, other case") << replacement << QStringLiteral("zwölf-12") << false << false;
    QTest::newRow("replacement retires the default") << replacement << DefaultCode << false << false;
    QTest::newRow("replacement, upper-case hex") << QVariant(Entry(QStringLiteral("Ab3"), QStringLiteral("open"), true))
                                                 << QStringLiteral("open") << true << false;
    // mid(6) drops the five-character salt and its colon, so the stored hash belongs to salt s4lt9
    // while the entry names the salt other.
    QTest::newRow("salt counts") << QVariant(QStringLiteral("other:")
                                             + Entry(QStringLiteral("s4lt9"), QStringLiteral("open")).mid(6))
                                 << QStringLiteral("open") << false << false;

    const QString good = Entry(QStringLiteral("s4lt9"), DefaultCode);
    // mid(5) keeps the colon but drops the salt; mid(6) drops both and leaves bare hex.
    QTest::newRow("broken: no salt") << QVariant(good.mid(5)) << DefaultCode << false << true;
    QTest::newRow("broken: no colon") << QVariant(good.mid(6)) << DefaultCode << false << true;
    // left(size - 2) cuts the hash to 62 digits; replacing the last digit with g keeps the length
    // but is no longer hex.
    QTest::newRow("broken: hash cut short") << QVariant(good.left(good.size() - 2)) << DefaultCode << false << true;
    QTest::newRow("broken: not hex") << QVariant(good.left(good.size() - 1) + QLatin1Char('g')) << DefaultCode << false
                                     << true;
    // An empty string is an entry that is present but blank, unlike the invalid QVariant used for
    // no entry, and it rejects even the default code.
    QTest::newRow("broken: empty") << QVariant(QString()) << DefaultCode << false << true;
}

void tst_servicecode::accepts()
{
    QFETCH(QVariant, entry);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(bool, warns);

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kv_configurator.ini"));
    // Only a valid variant writes the key, and the QSettings scope ends before Accepts runs, so
    // the value is already in the file.
    if (entry.isValid()) {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QLatin1String(ServiceCode::IniKey), entry);
    }
    LogCapture log;
    QCOMPARE(ServiceCode::Accepts(ini, typed), accepted);
    // A broken entry gives exactly one log line with the function's prefix; every other entry
    // gives none.
    QCOMPARE(log.CountStartingWith(QStringLiteral("ServiceCode::Accepts->")), warns ? 1 : 0);
    for (const QString& line : log.Lines()) {
        QVERIFY2(!line.contains(DefaultCode), qPrintable(line));
        // An empty typed text is skipped, because every string contains the empty string.
        if (!typed.isEmpty())
            QVERIFY2(!line.contains(typed), qPrintable(line));
    }
}

void tst_servicecode::readsOnlyItsKeyAndWritesNothing()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kv_configurator.ini"));
    // With no file at all the default code passes, and the check must not create the file.
    QVERIFY(ServiceCode::Accepts(ini, DefaultCode));
    QVERIFY(!QFile::exists(ini));

    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("language"), 3);
        // A hash for the code open under another key must not be taken as a replacement.
        settings.setValue(QStringLiteral("Service/Other"), Entry(QStringLiteral("x"), QStringLiteral("open")));
    }
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The default code still passes and open still fails, so no other key's value stands in for
    // the IniKey entry.
    QVERIFY(ServiceCode::Accepts(ini, DefaultCode));
    QVERIFY(!ServiceCode::Accepts(ini, QStringLiteral("open")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are unchanged, so Accepts writes nothing back.
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(tst_servicecode)
#include "tst_servicecode.moc"
