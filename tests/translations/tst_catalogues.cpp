/*
 * Checks the translation catalogues the program carries: each of eleven compiled catalogues is an
 * uncompressed resource that loads and reports its language, sample Dutch messages translate as
 * expected, and the Dutch source catalogue covers every text that lupdate extracts from the
 * translated folders. The coverage check runs lupdate into a temporary .ts file. ReadCatalogue
 * reads both that file and the Dutch .ts into maps keyed by context and source text. The check
 * then walks the extracted map and collects keys that are missing or wrongly marked, formatting
 * missing ones with AsTs. KV_SOURCE_DIR and KV_LUPDATE must be defined when this compiles.
 */
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The folders whose code and forms hand texts to the translator.
const char* const TranslatedFolders[] = {"app", "link", "firmware", "widgets", "graph", "forms"};

// The .ts source in the source tree, not the compiled .qm resource; only the coverage check reads
// it.
const QString DutchSource = QStringLiteral(KV_SOURCE_DIR "/translations/Kv_language_dutch_NL.ts");

// One parsed message; unfinished is true when its translation element carries any non-empty type
// attribute.
struct Message {
    QString translation;
    bool unfinished = false;
    bool kept = false; // marked as the same text in Dutch
};

// (context, source text) -> message of a .ts catalogue.
using Catalogue = QMap<QPair<QString, QString>, Message>;

// Streams the XML, remembering the current context name and source text, and inserts a Message
// each time a message element closes. A repeated key replaces the earlier entry. On an open or
// parse failure it sets error and returns false, and entries already inserted stay in the
// catalogue.
bool ReadCatalogue(const QString& path, Catalogue& catalogue, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // readElementText consumes up to the element's end tag, so the next readNext continues after
    // it.
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("context")) {
                // Cleared per context so a context without a name element keys its messages under
                // an empty context, not the previous one.
                context.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                source.clear();
                // Reset per message so kept or a translation from the previous message cannot
                // carry over.
                message = Message();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translatorcomment")) {
                // Only a translator comment of exactly "kept" marks the text as deliberately
                // identical.
                message.kept = xml.readElementText() == QLatin1String("kept");
            } else if (name == QLatin1String("translation")) {
                message.unfinished = !xml.attributes().value(QLatin1String("type")).isEmpty();
                message.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Inserted at the end tag, once source, comment and translation of this message have
            // all been read.
            catalogue.insert({context, source}, message);
        }
    }
    // A parse error also ends the loop through atEnd, so it is only detected here.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

// A message as it would go into the Dutch catalogue, to copy from the failure.
QString AsTs(const QPair<QString, QString>& key)
{
    // For the key ("MainWindow", "a<b") this gives "MainWindow:
    // <message><source>a&lt;b</source><translation>...</translation></message>"; only the source
    // is escaped.
    return QStringLiteral("%1: <message><source>%2</source><translation>...</translation></message>")
        .arg(key.first, key.second.toHtmlEscaped());
}

} // namespace

// The eleven catalogues the language selector offers, as the program carries
// them, and the Dutch one complete: every text of the code and the forms is
// translated or marked as the same in Dutch, so a new text cannot be
// forgotten.
class tst_catalogues : public QObject {
    Q_OBJECT

private slots:
    void embeddedAndLoadable_data();
    void embeddedAndLoadable();
    void dutchTranslations_data();
    void dutchTranslations();
    void dutchCoversEveryText();
};

void tst_catalogues::embeddedAndLoadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "english_EN"
                             << "en_GB";
    QTest::newRow("Dutch") << "dutch_NL"
                           << "nl_NL";
    QTest::newRow("German") << "german_DE"
                            << "de_DE";
    QTest::newRow("French") << "french_FR"
                            << "fr_FR";
    QTest::newRow("Italian") << "italian_IT"
                             << "it_IT";
    QTest::newRow("Spanish") << "spanish_ES"
                             << "es_ES";
    QTest::newRow("Portuguese") << "portuguese_PT"
                                << "pt_PT";
    QTest::newRow("Polish") << "polish_PL"
                            << "pl_PL";
    QTest::newRow("Norwegian") << "norwegian_NO"
                               << "nb_NO";
    QTest::newRow("Swedish") << "swedish_SE"
                             << "sv_SE";
    QTest::newRow("Danish") << "danish_DK"
                            << "da_DK";
}

void tst_catalogues::embeddedAndLoadable()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    // For "dutch_NL" this is ":/translations/Kv_language_dutch_NL.qm".
    const QString path = QStringLiteral(":/translations/Kv_language_%1.qm").arg(name);
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    // Read in place from the program's image, never unpacked.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

    QTranslator translator;
    QVERIFY(translator.load(path));
    // The language tag stored in the .qm, e.g. "nb_NO" for the Norwegian row.
    QCOMPARE(translator.language(), language);
    // Only Dutch holds messages; the others change the locale alone.
    QCOMPARE(translator.isEmpty(), name != QLatin1String("dutch_NL"));
}

void tst_catalogues::dutchTranslations_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dutch");
    // Each row is context, source text and expected Dutch; the row name joins the first two, e.g.
    // "MainWindow connected".
    const char* const rows[][3] = {
        {"MainWindow", "connected", "verbonden"},
        {"MainWindow", "disconnected", "niet verbonden"},
        {"MainWindow", "Application", "Applicatie"},
        {"MainWindow", "Calibration", "Calibratie"},
        {"MainWindow", "succesfull", "gelukt"},
        {"MainWindow", "failed", "mislukt"},
        {"MainWindow", "restored", "hersteld"},
        {"MainWindow", "Default settings", "Fabrieksinstellingen"},
        {"MainWindow", "Do you want to load default settings", "Terug naar de fabrieksinstellingen"},
        {"MainWindow", "Update finised", "Update afgerond"},
        {"MainWindow", "Try again please", "Probeer opnieuw alstublieft"},
        {"MainWindow", "History", "Historie"},
        {"QSoundPressureGraph", "SoundPressure", "Geluidsdruk"},
        {"QSoundPressureGraph", "No data found", "Geen data gevonden"},
        {"UIControls", "Slow", "Langzaam"},
        {"UIControls", "Fast", "Snel"},
        {"UIControls", "Time Slot", "Tijdslot"},
        {"UdpBroadcast", "Error: ", "Fout: "},
        // Units, numbers and symbols read the same.
        {"MainWindow", "%", "%"},
        {"MainWindow", "+110dB", "+110dB"},
        {"MainWindow", "1min", "1min"},
        {"MainWindow", "@", "@"},
        // The same word in another context is translated there on its own.
        {"UIControls", "sec", "sec"},
        {"QSoundPressureGraph", "Display 1", "Display 1"},
        {"QSoundPressureGraph", "Limit display 1", "Limiet display 1"},
    };
    // The Dutch text is read as UTF-8 so any non-ASCII letters survive.
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(row[0]), QLatin1String(row[1]))))
            << row[0] << row[1] << QString::fromUtf8(row[2]);
}

void tst_catalogues::dutchTranslations()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, dutch);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Kv_language_dutch_NL.qm")));
    // translate returns an empty string when the message is absent, so a missing message fails
    // here instead of comparing equal to its source.
    QCOMPARE(translator.translate(qPrintable(context), qPrintable(source)), dutch);
}

void tst_catalogues::dutchCoversEveryText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString extractedPath = dir.filePath(QStringLiteral("extracted.ts"));
    // "-locations none" leaves file and line references out of the extracted file; "-I" lets
    // lupdate resolve includes from the source root.
    QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                          QStringLiteral("-I"), QStringLiteral(KV_SOURCE_DIR)};
    for (const char* folder : TranslatedFolders)
        arguments << QStringLiteral(KV_SOURCE_DIR "/") + QLatin1String(folder);
    arguments << QStringLiteral("-ts") << extractedPath;
    QProcess lupdate;
    lupdate.start(QStringLiteral(KV_LUPDATE), arguments);
    // Waits up to 60 s; on a timeout or failed start the process error text is reported.
    QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    Catalogue extracted;
    Catalogue dutch;
    QString error;
    QVERIFY2(ReadCatalogue(extractedPath, extracted, error), qPrintable(error));
    QVERIFY2(ReadCatalogue(DutchSource, dutch, error), qPrintable(error));
    // The extraction itself works: it finds the texts of code and forms.
    QVERIFY(extracted.contains({QStringLiteral("MainWindow"), QStringLiteral("connected")}));
    QVERIFY(extracted.contains({QStringLiteral("MainWindow"), QStringLiteral("Circuitbreaker")}));
    QVERIFY(extracted.contains({QStringLiteral("UIControls"), QStringLiteral("Slow")}));

    QStringList missing;
    QStringList wrong;
    // Only extracted keys are checked; Dutch entries the code no longer uses are not reported.
    for (auto it = extracted.constBegin(); it != extracted.constEnd(); ++it) {
        const auto found = dutch.constFind(it.key());
        if (found == dutch.constEnd()) {
            missing << AsTs(it.key());
            continue;
        }
        const Message& m = found.value();
        const QString where = it.key().first + QStringLiteral(" \"") + it.key().second + QLatin1Char('"');
        // An unfinished or empty translation fails outright. Otherwise kept must match whether the
        // translation equals the source: "%" -> "%" must be marked kept, "connected" ->
        // "verbonden" must not be.
        if (m.unfinished || m.translation.isEmpty())
            wrong << where + QStringLiteral(": not translated");
        else if (m.kept != (m.translation == it.key().second))
            wrong << where
                    + (m.kept ? QStringLiteral(": marked as kept but translated")
                              : QStringLiteral(": the same in Dutch but not marked as kept"));
    }
    // Missing keys are checked first; when both lists are non-empty only this failure is shown,
    // since a failed QVERIFY2 returns from the test.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the Dutch catalogue:\n") + missing.join('\n')));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

// No widgets are needed; QResource, QTranslator and QProcess work under a non-GUI application.
QTEST_GUILESS_MAIN(tst_catalogues)
#include "tst_catalogues.moc"
