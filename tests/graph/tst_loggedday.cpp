/*
 * Checks the logged-day logic that needs no window. It parses the device's day list into 32-bit
 * words, builds the sample file name and the default CSV name, cleans text into CSV fields, writes
 * a whole day as CSV and fits a graph to a page. The download tests drive one LoggedDayDownload
 * through call sequences. AskedDay or AskedPushedDay starts a request on a link, and TakeDay,
 * TakeLegend, TakeBlock, TakeWrongSize, TakeNoDay, TakeEnd and Stop feed it replies. Their return
 * values and Current show which replies it took.
 */
#include <array>

#include <QtTest>

#include "graph/LoggedDay.h"
#include "graph/LoggedDayDownload.h"

namespace {

// Each int is narrowed to char, so rows can write raw bytes such as 0x77 without casts.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

using Step = LoggedDayDownload::Step;
using Action = LoggedDayDownload::BlockAction;

// Two different link ids; only the difference matters, so LinkB's replies show that another link's
// answers are not taken.
constexpr int LinkA = 1;
constexpr int LinkB = 2;

} // namespace

// Registers QVector<uint32_t> with the meta-type system so QTest can use it as a data column in
// dayList_data.
Q_DECLARE_METATYPE(QVector<uint32_t>)

// The logged day without a window: the day list, the names the tool makes,
// the CSV file as a whole, the print scale and which replies a download
// takes.
class tst_loggedday : public QObject {
    Q_OBJECT

private slots:
    void dayList_data();
    void dayList();
    void sampleFileName();
    void defaultCsvName_data();
    void defaultCsvName();
    void csvField_data();
    void csvField();
    void csvFile();
    void csvBeforeAnyDay();
    void printScale_data();
    void printScale();
    void secondGenerationDay();
    void staleAndForeignReplies();
    void endlessDayStopsAt48();
    void wrongSizes();
    void firstGenerationDay();
};

void tst_loggedday::dayList_data()
{
    // Each day is a four-byte little-endian word: 08 03 24 05 reads as 0x05240308 and 31 12 23 00
    // as 0x00231231, while a leftover byte such as the ninth, 0x77, is dropped.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVector<uint32_t>>("days");
    QTest::newRow("empty") << QByteArray() << QVector<uint32_t>{};
    // Three bytes make no whole word, so no day is listed.
    QTest::newRow("short of one word") << Bytes({0x10, 0x03, 0x24}) << QVector<uint32_t>{};
    // The weekday in the top byte is carried, not read.
    QTest::newRow("two and a trailing byte")
        << Bytes({0x08, 0x03, 0x24, 0x05, 0x31, 0x12, 0x23, 0x00, 0x77}) << QVector<uint32_t>{0x05240308u, 0x00231231u};
}

void tst_loggedday::dayList()
{
    QFETCH(QByteArray, payload);
    QFETCH(QVector<uint32_t>, days);
    // The payload goes in as raw unsigned bytes with its length, the form the parser takes.
    QCOMPARE(LoggedDay::DayList(reinterpret_cast<const uint8_t*>(payload.constData()), unsigned(payload.size())), days);
}

void tst_loggedday::sampleFileName()
{
    // 5 December 2026 gives day, month and two-digit year, 051226, between the Samples_ prefix and
    // the .spl extension; the size of 18 checks that nothing is appended.
    const QByteArray name = LoggedDay::SampleFileName(QDate(2026, 12, 5));
    QCOMPARE(name, QByteArray("Samples_051226.spl"));
    QCOMPARE(name.size(), 18);
}

void tst_loggedday::defaultCsvName_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "24000042" << QDate(2024, 3, 10) << "KAVRN-[24000042-100324]";
    QTest::newRow("letters, dash, underscore") << "KV-24_a" << QDate(2025, 1, 2) << "KAVRN-[KV-24_a-020125]";
    // The 17 input characters map one for one: each character other than a letter, digit, dash or
    // underscore becomes an underscore, so "../" gives "___" and the 11 separators, controls and
    // reserved marks after "y" give 11 more.
    QTest::newRow("path and controls") << "../x y;\r\n\\:*?\"<>|" << QDate(2024, 3, 10)
                                       << "KAVRN-[___x_y___________-100324]";
    // ä and € are outside ASCII and each becomes a single underscore.
    QTest::newRow("not ASCII") << QString::fromUtf8("K\u00e4v\u20ac") << QDate(2024, 3, 10) << "KAVRN-[K_v_-100324]";
    // An empty serial and an invalid date leave both parts empty while the brackets and the dash
    // stay.
    QTest::newRow("no serial, impossible date") << "" << QDate() << "KAVRN-[-]";
}

void tst_loggedday::defaultCsvName()
{
    QFETCH(QString, serial);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(LoggedDay::DefaultCsvName(serial, date), name);
}

void tst_loggedday::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Sound & Co"
                           << "Sound & Co";
    // Semicolons, CR and LF are removed, not replaced, so a field can split neither a row nor a
    // line.
    QTest::newRow("line and field breaks") << "a;b\r\nc\nd"
                                           << "abcd";
    // A field starting with =, +, - or @ gets a leading apostrophe so a spreadsheet reads it as
    // text rather than a formula.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+31 20 555"
                          << "'+31 20 555";
    QTest::newRow("minus") << "-5"
                           << "'-5";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    // The check runs after removal: the = that becomes first once CR LF are dropped is still
    // quoted.
    QTest::newRow("formula behind a removed break") << "\r\n=1+1"
                                                    << "'=1+1";
    // Only the first character is looked at; a sign later in the text is kept as it is.
    QTest::newRow("sign inside") << "a=b"
                                 << "a=b";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_loggedday::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(LoggedDay::CsvField(text), field);
}

void tst_loggedday::csvFile()
{
    LoggedDay::CsvDay day;
    day.date = QDate(2024, 3, 10);
    // Both rules apply: dropping CR, LF and ; gives =24000042, whose leading = then gets an
    // apostrophe.
    day.serialNumber = QStringLiteral("=2400\r\n;0042");
    day.installationDate = QStringLiteral("01-02-2024");
    day.company = QStringLiteral("Sound;Light\nBV");
    day.contact = QStringLiteral("@J. Jansen");
    day.phone = QStringLiteral("+31 20 5550100");
    day.email = QStringLiteral("info@example.com");
    day.website = QStringLiteral("www.example.com");
    day.address = QStringLiteral("Main street 1");
    day.town = QStringLiteral("Delft");
    day.zipcode = QStringLiteral("2611 AB");
    day.country = QStringLiteral("NL");
    // Every series gets 1440 zeros and the value 60 + k at minute 845, which is 14:05 (14 × 60 +
    // 5), so that row shows the column order.
    for (int k = 0; k < LoggedDay::SeriesCount; ++k) {
        day.values[size_t(k)].fill(0.0, LoggedDay::MinutesPerDay);
        day.values[size_t(k)][845] = 60 + k;
    }
    day.values[0][845] = 87;
    day.values[7].resize(100); // a short series reads 0 past its end

    const QByteArray file = LoggedDay::CsvText(day);
    QVERIFY(!file.contains('\r'));
    QVERIFY(file.endsWith("\n"));
    QVERIFY(!file.endsWith("\n\n"));
    // The final LF is cut before splitting so only real lines count: 14 header lines plus one per
    // minute, 14 + 1440 = 1454.
    const QList<QByteArray> lines = file.left(file.size() - 1).split('\n');
    QCOMPARE(lines.size(), 1454);
    const QList<QByteArray> head{
        "Date;10-03-2024",
        "Serial Number;'=24000042",
        "Last instalation;01-02-2024",
        "Installer;SoundLightBV",
        "Contact;'@J. Jansen",
        "Phone;'+31 20 5550100",
        "E-mail;info@example.com",
        "Website;www.example.com",
        "Address;Main street 1",
        "Place;Delft",
        "Zipcode;2611 AB",
        "Country;NL",
        "",
        "Timestamp (hh:mm:ss);Top display;Top limit;Bottom left display;Bottom left limit;Bottom right;"
        "Bottom right limit;A-weighed;C-weighted",
    };
    QCOMPARE(lines.mid(0, 14), head);
    QCOMPARE(lines[14], QByteArray("00:00:00;0;0;0;0;0;0;0;0"));
    // Row 14 + 845 is 14:05; columns are series 0 to 7 in order, with 87 replacing series 0 and
    // series 7 reading 0 because it holds only 100 values.
    QCOMPARE(lines[14 + 845], QByteArray("14:05:00;87;61;62;63;64;65;66;0"));
    QCOMPARE(lines[1453], QByteArray("23:59:00;0;0;0;0;0;0;0;0"));
}

void tst_loggedday::csvBeforeAnyDay()
{
    LoggedDay::CsvDay day; // no date, no text, no values
    const QList<QByteArray> lines = LoggedDay::CsvText(day).split('\n');
    QCOMPARE(lines.size(), 1455); // the last line's LF leaves an empty piece
    QCOMPARE(lines[0], QByteArray("Date;"));
    QCOMPARE(lines[1], QByteArray("Serial Number;"));
    QCOMPARE(lines[12], QByteArray());
    QCOMPARE(lines[1000], QByteArray("16:26:00;0;0;0;0;0;0;0;0"));
}

void tst_loggedday::printScale_data()
{
    QTest::addColumn<double>("pageWidth");
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    // The scale is the smaller of the two page-to-graph ratios: 3500/1000 = 3.5 against 2450/400 =
    // 6.125 gives 3.5.
    QTest::newRow("wide graph fills the width") << 3500.0 << 2450.0 << 1000 << 400 << 3.5;
    // Here 2450/1000 = 2.45 is below 3500/1000 = 3.5, so the height decides.
    QTest::newRow("tall graph fills the height") << 3500.0 << 2450.0 << 1000 << 1000 << 2.45;
    // A zero or negative graph side, or a zero page side, yields a scale of 0.
    QTest::newRow("no width") << 3500.0 << 2450.0 << 0 << 400 << 0.0;
    QTest::newRow("no height") << 3500.0 << 2450.0 << 1000 << 0 << 0.0;
    QTest::newRow("negative") << 3500.0 << 2450.0 << -3 << 400 << 0.0;
    QTest::newRow("no page") << 0.0 << 2450.0 << 1000 << 400 << 0.0;
}

void tst_loggedday::printScale()
{
    QFETCH(double, pageWidth);
    QFETCH(double, pageHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QCOMPARE(LoggedDay::PrintScale(pageWidth, pageHeight, width, height), scale);
}

void tst_loggedday::secondGenerationDay()
{
    LoggedDayDownload d;
    bool ask = false;
    // A found day moves on to the legend, and a legend that announces blocks sets ask so that the
    // first hour block is requested.
    d.AskedDay(LinkA);
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    QVERIFY(ask);
    // Each block marked valid is stored and the next one asked for; the first block not marked
    // valid ends the day and returns to Idle, after which blocks are ignored.
    for (int h = 0; h < 24; ++h)
        QCOMPARE(d.TakeBlock(LinkA, true), Action::StoreAndAskNext);
    QCOMPARE(d.TakeBlock(LinkA, false), Action::EndOfDay);
    QCOMPARE(d.Current(), Step::Idle);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);

    // A legend that announces no blocks ends the day there.
    d.AskedDay(LinkA);
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, false, ask));
    QVERIFY(!ask);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);

    // A day not found asks for nothing more.
    d.AskedDay(LinkA);
    // A day not found returns false, and the legend that follows is refused.
    QVERIFY(!d.TakeDay(LinkA, false));
    QVERIFY(!d.TakeLegend(LinkA, true, ask));

    // The device's end of the day.
    d.AskedDay(LinkA);
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    // TakeEnd ends the day being received, so the next block is ignored.
    d.TakeEnd();
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);
}

void tst_loggedday::staleAndForeignReplies()
{
    LoggedDayDownload d;
    bool ask = false;
    // Nothing asked: nothing taken.
    QVERIFY(!d.TakeDay(LinkA, true));
    QVERIFY(!d.TakeLegend(LinkA, true, ask));
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);

    // Another link's replies do not count.
    d.AskedDay(LinkA);
    QVERIFY(!d.TakeDay(LinkB, true));
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(!d.TakeLegend(LinkB, true, ask));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    QCOMPARE(d.TakeBlock(LinkB, true), Action::Ignore);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::StoreAndAskNext);

    // Another day picked while one was coming in: the old day's late legend
    // and block are not taken, the new day's answers are.
    d.AskedDay(LinkA);
    // A new AskedDay waits for the day reply again, so the old day's legend and block are refused
    // until TakeDay takes the new one.
    QVERIFY(!d.TakeLegend(LinkA, true, ask));
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);
    QVERIFY(d.TakeDay(LinkA, true));
    // A second answer to the day request (of the day picked before) asks
    // for no second legend.
    QVERIFY(!d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
}

void tst_loggedday::endlessDayStopsAt48()
{
    LoggedDayDownload d;
    bool ask = false;
    d.AskedDay(LinkA);
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    // MaxHourBlocks - 1 blocks are stored with a further request each; the last one allowed is
    // stored without asking more, and BlocksStored is checked against 48.
    for (int n = 1; n < LoggedDayDownload::MaxHourBlocks; ++n)
        QCOMPARE(d.TakeBlock(LinkA, true), Action::StoreAndAskNext);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Store);
    QCOMPARE(d.BlocksStored(), 48);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);
}

void tst_loggedday::wrongSizes()
{
    LoggedDayDownload d;
    bool ask = false;
    d.AskedDay(LinkA);
    // Of another step or link: changes nothing.
    QVERIFY(!d.TakeWrongSize(LinkA, Step::Blocks));
    QVERIFY(!d.TakeWrongSize(LinkB, Step::Day));
    QCOMPARE(d.Current(), Step::Day);
    QVERIFY(d.TakeWrongSize(LinkA, Step::Day));
    QCOMPARE(d.Current(), Step::Idle);

    d.AskedDay(LinkA);
    QVERIFY(d.TakeDay(LinkA, true));
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    QVERIFY(d.TakeWrongSize(LinkA, Step::Blocks));
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);

    // A first-generation device goes on with its day after a wrong block,
    d.AskedPushedDay(LinkA);
    // On a pushed day a wrong-size block returns false and the day goes on, so the next block of
    // the right size is still stored.
    QVERIFY(!d.TakeWrongSize(LinkA, Step::Blocks));
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Store);
    // but not after a wrong legend (another link's ends nothing): the blocks
    // that follow it are not stored.
    QVERIFY(!d.TakeWrongSize(LinkB, Step::Legend));
    QCOMPARE(d.Current(), Step::Pushed);
    QVERIFY(d.TakeWrongSize(LinkA, Step::Legend));
    QCOMPARE(d.Current(), Step::Idle);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);
}

void tst_loggedday::firstGenerationDay()
{
    LoggedDayDownload d;
    bool ask = true;
    // ask starts true to show that TakeLegend clears it: on a pushed day no block is ever asked
    // for.
    d.AskedPushedDay(LinkA);
    QVERIFY(d.TakeLegend(LinkA, true, ask));
    QVERIFY(!ask);
    // Every block of the right size is stored, valid marker or not, and
    // nothing is asked for.
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Store);
    QCOMPARE(d.TakeBlock(LinkA, false), Action::Store);
    QCOMPARE(d.TakeBlock(LinkB, true), Action::Ignore);
    // While a pushed day runs, a day reply is refused.
    QVERIFY(!d.TakeDay(LinkA, true));
    // Stop ends the pushed day, so later blocks are ignored.
    d.Stop();
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);

    // An error code in place of the day's size: no day follows, and a block
    // that comes all the same is not stored. Another link's code ends nothing.
    d.AskedPushedDay(LinkA);
    // An error code from LinkB leaves the pushed day on Pushed; only the requesting link's code
    // ends it.
    d.TakeNoDay(LinkB);
    QCOMPARE(d.Current(), Step::Pushed);
    d.TakeNoDay(LinkA);
    QCOMPARE(d.Current(), Step::Idle);
    QCOMPARE(d.TakeBlock(LinkA, true), Action::Ignore);
    QVERIFY(!d.TakeLegend(LinkA, true, ask));
}

QTEST_GUILESS_MAIN(tst_loggedday)
#include "tst_loggedday.moc"
