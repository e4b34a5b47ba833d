/*
 * Checks how the main window remembers and applies the chosen language. Each test builds a
 * WindowFixture, which is a window on an ini file in a temporary folder. Some tests rewrite the
 * "language" entry and reopen the window, or switch the language combo box. Each then waits,
 * through LanguageApplied, until the date picker carries the new locale before it reads any text.
 * The window is always destroyed before the ini is read or edited. FormTexts takes a snapshot of
 * every visible text so that a round trip to Dutch and back can be compared line by line.
 * RecordingTranslator collects every lookup so it can be checked against the Dutch catalogue.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include "graph/QSoundPressureGraph.h"
#include "link/Commands.h"
#include "link/cTcpClient.h"
#include "sim/Gen2ApplicationModel.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WindowFixture.h"
#include "widgets/clsEqSlider.h"

namespace {

// Indices into the language combo box, in the order of the names listed in selectorEntries.
constexpr int Dutch = 1;
constexpr int English = 0;

// The same path is handed to MainWindow in Reopen, so the tests and the window share one ini file.
QString IniPath(const WindowFixture& run)
{
    return run.dir.filePath(QStringLiteral("Kv_configurator.ini"));
}

// A new window on the fixture's ini file, which holds the given language
// value (an invalid one: no entry at all).
void Reopen(WindowFixture& run, const QVariant& stored, const QStringList& arguments = {})
{
    // The old window goes first, so that it is finished with the ini before the entry below is
    // changed.
    run.window.reset();
    {
        // The inner scope destroys this QSettings at the closing brace, which writes the change to
        // disk before the new window reads the file.
        QSettings ini(IniPath(run), QSettings::IniFormat);
        if (stored.isValid())
            ini.setValue(QStringLiteral("language"), stored);
        else
            ini.remove(QStringLiteral("language"));
    }
    // The first string takes the place of the program name. Any extra arguments follow it, and the
    // window also gets the fixture's discovery port.
    run.window = std::make_unique<MainWindow>(QStringList{QStringLiteral("Kv_configurator")} + arguments, IniPath(run),
                                              run.discoveryPort);
}

// The language change is handled once the event loop has delivered it; the
// date picker gets the language's locale last but one.
bool LanguageApplied(const WindowFixture& run, const QLocale& locale)
{
    // The picker is looked up once, and the lambda then polls its locale.
    auto* picker = run.Find<QDateEdit>("dateEditSampleDate");
    // Polls for up to 10000 ms and returns false on timeout, so every caller wraps it in QVERIFY.
    return EventWait::For([&] { return picker->locale() == locale; }, 10000);
}

// Changing the index is what starts the retranslation. The result is only trustworthy after the
// wait, because the change is handled through the event loop.
bool SwitchTo(const WindowFixture& run, int index, const QLocale& locale)
{
    run.Find<QComboBox>("comboBoxLanguage")->setCurrentIndex(index);
    return LanguageApplied(run, locale);
}

// Reads the text of a label, line edit or button, in that order of checks.
QString Text(const WindowFixture& run, const char* name)
{
    QObject* object = run.window->findChild<QObject*>(QString::fromLatin1(name));
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    // Any other type, or a name that does not exist, aborts the whole run rather than yielding an
    // empty string that a comparison might accept.
    qFatal("no text widget named %s", name);
}

// Every text the user can see on the form, one "object.property: value" per
// line: widget texts, titles, tool tips, suffixes, formats and combo items.
QStringList FormTexts(const MainWindow& window)
{
    // Each line is prefixed by object name and property, so two snapshots of the same form have
    // the same prefixes.
    QStringList texts;
    auto add = [&](const QObject* o, const char* property, const QString& value) {
        texts << o->objectName() + QLatin1Char('.') + QLatin1String(property) + QStringLiteral(": ") + value;
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's internal "qt_" children are skipped.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Every named widget adds a toolTip line, so each one contributes at least one line even
        // when its tip is empty.
        add(w, "toolTip", w->toolTip());
        // These checks are not exclusive, so a widget that is several of these types adds a line
        // for each.
        if (auto* label = qobject_cast<const QLabel*>(w))
            add(w, "text", label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            add(w, "text", button->text());
        if (auto* group = qobject_cast<const QGroupBox*>(w))
            add(w, "title", group->title());
        if (auto* edit = qobject_cast<const QLineEdit*>(w))
            add(w, "text", edit->text());
        if (auto* spin = qobject_cast<const QSpinBox*>(w))
            add(w, "suffix", spin->suffix());
        if (auto* date = qobject_cast<const QDateTimeEdit*>(w))
            add(w, "displayFormat", date->displayFormat());
        if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            // A combo box adds one line per item, and all of them share the same "name.item"
            // prefix.
            for (int i = 0; i < combo->count(); ++i)
                add(w, "item", combo->itemText(i));
        }
    }
    // The title is not a child widget, so it is added by hand under the prefix "window".
    texts << QStringLiteral("window.title: ") + window.windowTitle();
    // Sorting removes any dependence on child order, so line i matches line i of another snapshot.
    // A combo box's items sort by their own text, though, so the order is exact only between
    // snapshots taken in the same language.
    texts.sort();
    return texts;
}

// Notes every text asked for and leaves it to the translators behind it.
class RecordingTranslator : public QTranslator {
public:
    // Mutable because translate is const. As a set it keeps each (context, source) pair once,
    // however often the pair is asked for.
    mutable QSet<QPair<QByteArray, QByteArray>> asked;

    // Reports itself as non-empty so that installing it succeeds;
    // QCoreApplication::installTranslator returns false for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        asked.insert({QByteArray(context), QByteArray(source)});
        // A null string means "not translated here", so Qt goes on to the other installed
        // translators and finally shows the source text. The window's texts are therefore
        // unaffected by the recorder.
        return QString();
    }
};

} // namespace

// The remembered language: the ini file beside the program, the eleven
// entries of the selector, the catalogue and locale each brings, and what a
// change at run time rewrites, leaves alone and never sends.
class tst_language : public QObject {
    Q_OBJECT

private slots:
    // QLocale::setDefault is process-wide and the window sets it, so each test resets it to C so
    // that no locale leaks into the next test.
    void cleanup();
    void selectorEntries();
    void storedLanguage_data();
    void storedLanguage();
    void dutchAndBackRestoresEveryText();
    void rangeLabelsAfterAChange();
    void deviceValuesStayShown();
    void addressFieldsSendNothingAfterAChange();
    void everyTextAskedForIsInTheDutchCatalogue();
};

void tst_language::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// Besides the item texts, each item's UserRole data must name the matching catalogue in the
// resources.
void tst_language::selectorEntries()
{
    WindowFixture run;
    auto* combo = run.Find<QComboBox>("comboBoxLanguage");
    const QStringList names = {
        QStringLiteral("Englisch"),       QStringLiteral("Nederlands"), QStringLiteral("Deutsch"),
        QStringLiteral("Fran\u00e7ais"),  QStringLiteral("Italiano"),   QStringLiteral("Espanol"),
        QStringLiteral("Portugu\u00eas"), QStringLiteral("Polski"),     QStringLiteral("Norsk"),
        QStringLiteral("Svenska"),        QStringLiteral("Dansk")};
    // Parallel to names: entry i loads Kv_language_<files[i]>.qm.
    const QStringList files = {"english_EN",    "dutch_NL",  "german_DE",    "french_FR",  "italian_IT", "spanish_ES",
                               "portuguese_PT", "polish_PL", "norwegian_NO", "swedish_SE", "danish_DK"};
    QCOMPARE(combo->count(), names.size());
    for (int i = 0; i < combo->count(); ++i) {
        QCOMPARE(combo->itemText(i), names[i]);
        QCOMPARE(combo->itemData(i, Qt::UserRole).toString(),
                 QStringLiteral(":/translations/Kv_language_%1.qm").arg(files[i]));
    }
    // Switching to another language does not translate the names.
    QVERIFY(SwitchTo(run, Dutch, QLocale(QLocale::Dutch, QLocale::Netherlands)));
    // Item 0 keeps the text it was given, whatever language is active.
    QCOMPARE(combo->itemText(0), QStringLiteral("Englisch"));

    // The choice of the run is what the next start finds.
    run.window.reset();
    // Read only after the window is gone, so this is exactly what the next start will find.
    const QSettings ini(IniPath(run), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("language")).toInt(), Dutch);
}

void tst_language::storedLanguage_data()
{
    // The columns are the stored value, the combo index it selects, and the locale that comes into
    // effect. Next come two texts in that language and the date 14 March 2026 as the picker shows
    // it. Last is the value written back on close.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("slow");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("saved");

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("absent") << QVariant() << 0 << english << "Configuration"
                            << "Slow"
                            << "Saturday 14 March 2026" << 0;
    QTest::newRow("1, Dutch") << QVariant(1) << 1 << QLocale(QLocale::Dutch, QLocale::Netherlands) << "Configuratie"
                              << "Langzaam"
                              << "zaterdag 14 maart 2026" << 1;
    // German has no messages: English texts, German dates.
    QTest::newRow("2, German") << QVariant(2) << 2 << QLocale(QLocale::German, QLocale::Germany) << "Configuration"
                               << "Slow"
                               << "Samstag 14 M\u00e4rz 2026" << 2;
    // 42 is outside 0 to 10, so no entry is selected (index -1), -1 is written back, and the
    // expected locale is Danish.
    QTest::newRow("42, no entry") << QVariant(42) << -1 << QLocale(QLocale::Danish, QLocale::Denmark) << "Configuration"
                                  << "Slow"
                                  << "l\u00f8rdag 14 marts 2026" << -1;
    // A string that is no number is treated like an absent entry: English, index 0, and 0 saved.
    QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 0 << english << "Configuration"
                         << "Slow"
                         << "Saturday 14 March 2026" << 0;
}

void tst_language::storedLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    QFETCH(QLocale, locale);
    QFETCH(QString, configuration);
    QFETCH(QString, slow);
    QFETCH(QString, date);
    QFETCH(int, saved);

    WindowFixture run;
    // The fixture's first window is replaced by one that starts from the stored value.
    Reopen(run, stored);
    QVERIFY(LanguageApplied(run, locale));
    QCOMPARE(run.Find<QComboBox>("comboBoxLanguage")->currentIndex(), index);
    // QLocale() returns the process default, which the window must have set to the language's
    // locale.
    QCOMPARE(QLocale(), locale);
    QCOMPARE(Text(run, "pushButtonConfiguration"), configuration);
    // Filled by the window after the language was applied.
    QCOMPARE(run.Find<QComboBox>("comboBoxResponse_1")->itemText(0), slow);
    auto* picker = run.Find<QDateEdit>("dateEditSampleDate");
    {
        // Keeps the window from reacting to the date the test sets.
        const QSignalBlocker quiet(picker);
        // A Saturday, so each row's expected text also shows the weekday name in that language.
        picker->setDate(QDate(2026, 3, 14));
    }
    QCOMPARE(picker->text(), date);
    // The graph follows the language too, through its own locale.
    QCOMPARE(run.Find<QSoundPressureGraph>("customPlot")->locale(), locale);

    run.window.reset();
    const QSettings ini(IniPath(run), QSettings::IniFormat);
    // Compared as strings so that -1 appears as "-1", and a missing entry, which reads as an empty
    // string, fails even where 0 is expected.
    QCOMPARE(ini.value(QStringLiteral("language")).toString(), QString::number(saved));
}

void tst_language::dutchAndBackRestoresEveryText()
{
    WindowFixture run;
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The English snapshot is taken only after English has been applied, so it is a fair base.
    QVERIFY(LanguageApplied(run, english));
    const QStringList before = FormTexts(*run.window);

    QVERIFY(SwitchTo(run, Dutch, QLocale(QLocale::Dutch, QLocale::Netherlands)));
    const QStringList dutch = FormTexts(*run.window);
    // The same widgets exist in both languages, so only the values may differ.
    QCOMPARE(dutch.size(), before.size());
    int changed = 0;
    for (int i = 0; i < dutch.size(); ++i)
        changed += dutch[i] != before[i];
    // More than 150 changed lines shows the retranslation reached most of the form, and the count
    // is printed on failure.
    QVERIFY2(changed > 150, qPrintable(QString::number(changed)));
    QCOMPARE(Text(run, "radioButtonCircuitBreaker"), QStringLiteral("Stroomonderbreker"));
    QCOMPARE(run.Find<QComboBox>("comboBoxTheaterMode")->itemText(1), QStringLiteral("Oranje Display"));
    QCOMPARE(run.Find<QComboBox>("comboBoxSelectTimeSlot")->itemText(2), QStringLiteral("Tijdslot 3"));
    // The title keeps the language it was composed in.
    QCOMPARE(run.window->windowTitle(), QStringLiteral("Kavrin configurator - 1.17 @ 30-04-2024"));

    QVERIFY(SwitchTo(run, English, english));
    const QStringList after = FormTexts(*run.window);
    QStringList differences;
    // Bounded by both sizes so the list of differences is printed even if the sizes differ, and
    // the size check comes after.
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (after[i] != before[i])
            differences << before[i] + QStringLiteral("  became  ") + after[i];
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    QCOMPARE(after.size(), before.size());
}

void tst_language::rangeLabelsAfterAChange()
{
    WindowFixture run;
    QVERIFY(SwitchTo(run, Dutch, QLocale(QLocale::Dutch, QLocale::Netherlands)));
    // The label name is paired with the text it must show after the switch.
    const char* const rows[][2] = {
        {"labelMinGrYe_4", "+50dB"},
        {"labelMaxGrYe_4", "+110dB"},
        {"labelMinYeRd_4", "+50dB"},
        {"labelMaxYeRd_4", "+130dB"},
        {"labelMinGrYe_1", "+30dB"},
        {"labelMaxGrYe_1", "+110dB"},
        {"labelMinYeRd_1", "+70dB"},
        {"labelMaxYeRd_1", "+130dB"},
        {"labelMinGrYe_2", "+30dB"},
        {"labelMaxGrYe_2", "+110dB"},
        {"labelMinYeRd_2", "+70dB"},
        {"labelMaxYeRd_2", "+130dB"},
        {"labelMinGrYe_3", "+30dB"},
        {"labelMaxGrYe_3", "+110dB"},
        {"labelMinYeRd_3", "+70dB"},
        {"labelMaxYeRd_3", "+130dB"},
        {"labelMinMicrophoneCorrection", "-12dB"},
        {"labelMaxMicrophoneCorrection", "+12dB"},
        {"labelBrightnessMin", "10%"},
        {"labelBrightnessMax", "100%"},
        {"labelMinSanctionTime", "1sec"},
        {"labelMaxSanctionTime", "360sec"},
        {"labelMinSanctionDelay", "1sec"},
        {"labelMaxSanctionDelay", "360sec"},
        // Not rewritten: the next parameter record gives their unit.
        {"labelMinLeq_1", "1min"},
        {"labelMaxLeq_1", "60min"},
    };
    // The failing label's name is the message.
    for (const auto& row : rows)
        QVERIFY2(Text(run, row[0]) == QLatin1String(row[1]), row[0]);
    // Nothing is connected: the device groups stay grey.
    for (const char* name : {"groupBoxDisplay_1", "groupBoxVuMeter", "groupBoxCircuitBreaker", "groupBoxSettings"})
        QVERIFY2(!run.Find<QGroupBox>(name)->isEnabled(), name);
}

// What the device holds stays on screen through the retranslation, in the
// new language where it is a text of the window.
void tst_language::deviceValuesStayShown()
{
    WindowFixture run;
    // A simulated USB device running the Gen2 application model, connected to the fixture's
    // window.
    SimUsbDevice<Gen2ApplicationModel> device;
    MainWindowProbe probe(*run.window);
    // Waits until the window has finished reading the device, so the values below come from the
    // device.
    QVERIFY(Gen2Settled(probe, device.model));
    // Retried until it matches, since the connection text may arrive after settling.
    KV_TRY_COMPARE(Text(run, "labelConnectText"), QStringLiteral("Kavrin mkII: connected [USB - Application]"));
    // Display 3 of the device counts its Leq in seconds.
    QCOMPARE(Text(run, "labelMinLeq_3"), QStringLiteral("1sec"));
    // Moving the slider updates its value label at once.
    run.Find<clsEqSlider>("EqSlider_4")->setValue(5);
    QCOMPARE(Text(run, "labelEqValue_4"), QStringLiteral("5"));
    // The network fields as read from the device, to be compared unchanged after the switch.
    const QStringList network = {Text(run, "lineEditIpAddress"), Text(run, "lineEditGatewayAddress"),
                                 Text(run, "lineEditSubnet"),    Text(run, "lineEditDNS"),
                                 Text(run, "lineEditPort"),      Text(run, "lineEditMacAddress"),
                                 Text(run, "lineEditDnsName")};
    QCOMPARE(network,
             QStringList({"192.168.001.050", "192.168.001.001", "255.255.255.000", "192.168.001.001", "20108",
                          "00-1E-C0-4A-21-07", "KAVRIN-000042"}));

    // The connection text is retranslated, while the unit the device gave for display 3 (seconds)
    // and the slider value stay.
    QVERIFY(SwitchTo(run, Dutch, QLocale(QLocale::Dutch, QLocale::Netherlands)));
    QCOMPARE(Text(run, "labelConnectText"), QStringLiteral("Kavrin mkII: verbonden [USB - Applicatie]"));
    QCOMPARE(Text(run, "labelMinLeq_3"), QStringLiteral("1sec"));
    QCOMPARE(Text(run, "labelMaxLeq_3"), QStringLiteral("60sec"));
    QCOMPARE(run.Find<QSpinBox>("spinBoxLeq_3")->suffix(), QStringLiteral("sec"));
    QCOMPARE(Text(run, "labelEqValue_4"), QStringLiteral("5"));
    const QStringList afterwards = {Text(run, "lineEditIpAddress"), Text(run, "lineEditGatewayAddress"),
                                    Text(run, "lineEditSubnet"),    Text(run, "lineEditDNS"),
                                    Text(run, "lineEditPort"),      Text(run, "lineEditMacAddress"),
                                    Text(run, "lineEditDnsName")};
    QCOMPARE(afterwards, network);
    // An application is connected: its groups stay usable.
    QVERIFY(run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());
}

// End to end over TCP: after a language change the installer tabs through
// the address fields, and the device gets no network record.
void tst_language::addressFieldsSendNothingAfterAChange()
{
    NetWindow net;
    // Adds one simulated network device, and the window is then opened with the -debug argument.
    SimNetDevice& device = net.Add();
    net.Open({QStringLiteral("-debug")});
    QVERIFY(net.Settled(device));
    WindowFixture& run = *net.run;
    // The window must be shown and active for keyboard focus to move.
    QVERIFY(WidgetDriver::ShowActive(run.window.get()));
    auto* combo = run.Find<QComboBox>("comboBoxLanguage");
    ShowPagesOf(combo);
    // Taken before the switch, to check that the field's text survives both the switch and the
    // focus changes.
    const QString shown = Text(run, "lineEditIpAddress");
    QVERIFY(SwitchTo(run, Dutch, QLocale(QLocale::Dutch, QLocale::Netherlands)));

    // Each field gets focus and loses it by Tab, as an installer tabbing through them would do.
    for (const char* name : {"lineEditIpAddress", "lineEditGatewayAddress", "lineEditSubnet"}) {
        auto* edit = run.Find<QLineEdit>(name);
        edit->setFocus(Qt::TabFocusReason);
        KV_TRY_VERIFY2(edit->hasFocus(), name);
        QTest::keyClick(edit, Qt::Key_Tab);
        KV_TRY_VERIFY2(!edit->hasFocus(), name);
    }

    // Two write-back ticks after the focus passes.
    QSignalSpy saves(&net.Tcp(), &cTcpClient::SavingInterval);
    KV_TRY_VERIFY_WITH_TIMEOUT(saves.count() >= 2, Patience);
    // After the two ticks, the test waits for the device to receive one more time/date request
    // than it had by then. This proves the exchange is still running when the counts below are
    // read.
    const int clock = device.Model().ReceivedCount(CmdGetTimeDate);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Model().ReceivedCount(CmdGetTimeDate) > clock, Patience);
    // No Ethernet parameter record is sent, and the window's network record still matches the
    // device's byte for byte.
    QCOMPARE(device.Model().ReceivedCount(CmdSetEthParameters), 0);
    QCOMPARE(RecordBytes(net.probe->Netconf()), RecordBytes(device.Application()->network));
    QCOMPARE(Text(run, "lineEditIpAddress"), shown);
}

// Texts the sources spell out are checked against the catalogue with the
// sources; this catches a text that reaches the translator some other way.
void tst_language::everyTextAskedForIsInTheDutchCatalogue()
{
    RecordingTranslator recorder;
    // Installed before the window exists, so it sees the texts asked for during construction,
    // connection and the switch.
    QVERIFY(QCoreApplication::installTranslator(&recorder));
    {
        WindowFixture run;
        SimUsbDevice<Gen2ApplicationModel> device;
        MainWindowProbe probe(*run.window);
        QVERIFY(Gen2Settled(probe, device.model));
        // German has no messages of its own: every text still reaches the recorder.
        QVERIFY(SwitchTo(run, 2, QLocale(QLocale::German, QLocale::Germany)));
    }
    QCoreApplication::removeTranslator(&recorder);

    QTranslator dutch;
    QVERIFY(dutch.load(QStringLiteral(":/translations/Kv_language_dutch_NL.qm")));
    // Only the program's own contexts are checked; texts asked for by Qt itself are skipped.
    const QSet<QByteArray> contexts = {"MainWindow",   "UIControls",  "QSoundPressureGraph",
                                       "UdpBroadcast", "cBootloader", "cFwUpdater"};
    QStringList missing;
    int checked = 0;
    for (const auto& text : recorder.asked) {
        if (!contexts.contains(text.first))
            continue;
        ++checked;
        // An empty result means the Dutch catalogue has no entry for that context and source.
        if (dutch.translate(text.first.constData(), text.second.constData()).isEmpty())
            missing << QString::fromUtf8(text.first + " \"" + text.second + '"');
    }
    // Guards against a recorder that saw too little, which would make an empty missing list
    // meaningless.
    QVERIFY2(checked > 200, qPrintable(QString::number(checked)));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

QTEST_MAIN(tst_language)
#include "tst_language.moc"
