/*
 * Checks the discovery datagram helpers: the request bytes and port, ParseDiscoveryReply,
 * DiscoveryReply::Matches and EscapeLogText. Reply builds a reply filled with 0xA5 noise and
 * writes the MAC address and the name at their offsets. It can then cut or pad the reply to a
 * chosen size, so the parser's length check can be probed. The rows show that only an exact
 * ReplySize datagram parses. They also show the MAC comes out as lower-case hex pairs joined by
 * hyphens, and the name is read as Latin-1 up to its first zero byte or the end of its field.
 */
#include <QtTest>

#include "link/DiscoveryDatagram.h"
#include "link/LogText.h"

using namespace Discovery;

namespace {

// A reply as a device sends it; the bytes the tool does not read are filled
// with noise so that a parser reading the wrong offsets shows.
QByteArray Reply(const QByteArray& mac, const QByteArray& name, int size = ReplySize)
{
    // Starting from non-zero noise means a parser reading unread bytes as MAC or name would get
    // visible garbage.
    QByteArray d(ReplySize, '\xA5');
    // replace inserts all of mac, so mac must be MacSize bytes or every later byte shifts.
    d.replace(MacOffset, MacSize, mac);
    // Longer names are cut and shorter ones zero-padded, so the datagram stays ReplySize long; a
    // name exactly NameSize long gets no terminating zero.
    d.replace(NameOffset, NameSize, name.left(NameSize).leftJustified(NameSize, '\0'));
    // Smaller sizes truncate and larger ones append zeros: 35 drops the last name byte, 37 adds
    // one zero.
    return size <= ReplySize ? d.left(size) : d + QByteArray(size - ReplySize, '\0');
}

const QByteArray Mac = QByteArray::fromHex("001A2B3C4D5E");

} // namespace

class tst_discovery : public QObject {
    Q_OBJECT

private slots:
    void request();
    void parse_data();
    void parse();
    void nameMatches_data();
    void nameMatches();
    void logEscape_data();
    void logEscape();
};

void tst_discovery::request()
{
    // Compared as literal bytes; the port is checked beside it.
    QCOMPARE(DiscoveryRequest(), QByteArray::fromHex("ff010102"));
    QCOMPARE(Port, quint16(1500));
}

void tst_discovery::parse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("name");

    QTest::newRow("36 bytes") << Reply(Mac, "Kavrin_mkII") << true << "00-1a-2b-3c-4d-5e"
                              << "Kavrin_mkII";
    // Written out byte by byte: unread bytes 0..8 and 15..18, the MAC address
    // at 9..14, the name from 19 to the end, zero-padded.
    QTest::newRow("a reply written out") << QByteArray::fromHex("0102030405060708ff"
                                                                "024b5600002a"
                                                                "eeeeeeee"
                                                                "4b617672696e5f6d6b49492d3432000000")
                                         << true << "02-4b-56-00-00-2a"
                                         << "Kavrin_mkII-42";
    // One byte short or long is refused, so the length must match exactly.
    QTest::newRow("35 bytes") << Reply(Mac, "Kavrin_mkII", 35) << false << ""
                              << "";
    QTest::newRow("37 bytes") << Reply(Mac, "Kavrin_mkII", 37) << false << ""
                              << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
    // The four-byte request fails the length check, so a machine hearing its own broadcast gets no
    // reply from it.
    QTest::newRow("the request itself") << DiscoveryRequest() << false << ""
                                        << "";
    // Input digits are upper case but the output is lower case.
    QTest::newRow("MAC digits above 9 in lower case")
        << Reply(QByteArray::fromHex("FFA00B0C7D00"), "Kavrin_mkII") << true << "ff-a0-0b-0c-7d-00"
        << "Kavrin_mkII";
    QTest::newRow("no terminating zero: 17 characters")
        << Reply(Mac, "Kavrin_mkII_Hall2") << true << "00-1a-2b-3c-4d-5e"
        << "Kavrin_mkII_Hall2";
    // Reading stops at the first zero, so the trailing bytes never reach the name.
    QTest::newRow("bytes after the zero are not read")
        << Reply(Mac, QByteArray("Kavrin\0mkII_xx", 14)) << true << "00-1a-2b-3c-4d-5e"
        << "Kavrin";
    // A reply is still valid with an empty name; validity depends on length only.
    QTest::newRow("zero first: empty name") << Reply(Mac, QByteArray(17, '\0')) << true << "00-1a-2b-3c-4d-5e"
                                            << "";
    // Byte E9 is read as Latin-1, giving the same character the UTF-8 pair C3 A9 encodes in the
    // expected value.
    QTest::newRow("Latin-1 bytes") << Reply(Mac,
                                            "Kavrin_S\xE9"
                                            "ance")
                                   << true << "00-1a-2b-3c-4d-5e"
                                   << QString::fromUtf8("Kavrin_S\xC3\xA9"
                                                        "ance");
}

void tst_discovery::parse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, valid);
    QFETCH(QString, mac);
    QFETCH(QString, name);

    const std::optional<DiscoveryReply> reply = ParseDiscoveryReply(datagram);
    QCOMPARE(reply.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(reply->mac, mac);
    // Six pairs of two digits plus five hyphens give 17 characters.
    QCOMPARE(reply->mac.size(), 17);
    QCOMPARE(reply->name, name);
}

void tst_discovery::nameMatches_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");

    // Matches is a case-sensitive substring test on the parsed name, so extra text before or after
    // still matches.
    QTest::newRow("exactly") << QByteArray("Kavrin_mkII") << true;
    QTest::newRow("more after") << QByteArray("Kavrin_mkII_Hall") << true;
    QTest::newRow("more before") << QByteArray("Hall_Kavrin_mkII") << true;
    QTest::newRow("in the middle of 17") << QByteArray("abKavrin_mkIIcdef") << true;
    QTest::newRow("letter case differs") << QByteArray("kavrin_mkii") << false;
    QTest::newRow("upper case") << QByteArray("KAVRIN_MKII") << false;
    QTest::newRow("shorter") << QByteArray("Kavrin_mkI") << false;
    // The zero ends the parsed name at "Kavrin_", so the search never sees the rest.
    QTest::newRow("cut by a zero") << QByteArray("Kavrin_\0mkII", 12) << false;
    // An empty name contains no non-empty substring.
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_discovery::nameMatches()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    const std::optional<DiscoveryReply> reply = ParseDiscoveryReply(Reply(Mac, name));
    QVERIFY(reply.has_value());
    // Every row is matched against the same name.
    QCOMPARE(reply->Matches(QStringLiteral("Kavrin_mkII")), matches);
}

void tst_discovery::logEscape_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("logged");

    QTest::newRow("plain") << QByteArray("Kavrin_mkII") << "Kavrin_mkII";
    // Line feed and carriage return become \n and \r; other control bytes become \x plus two
    // lower-case hex digits.
    QTest::newRow("line feed") << QByteArray("Kavrin\nmkII") << "Kavrin\\nmkII";
    QTest::newRow("carriage return") << QByteArray("Kavrin_mkII\r") << "Kavrin_mkII\\r";
    // A tab gets the hex form, not \t.
    QTest::newRow("tab and bell") << QByteArray("a\tb\x07") << "a\\x09b\\x07";
    QTest::newRow("escape sequence") << QByteArray("\x1B[2JKavrin") << "\\x1b[2JKavrin";
    // DEL and the Latin-1 control byte 0x85 are escaped too, while printable Latin-1 letters pass
    // through.
    QTest::newRow("delete") << QByteArray("Kv\x7F") << "Kv\\x7f";
    QTest::newRow("Latin-1 next line") << QByteArray("Kv\x85mkII") << "Kv\\x85mkII";
    QTest::newRow("Latin-1 letters stay") << QByteArray("S\xE9"
                                                        "ance")
                                          << QString::fromUtf8("S\xC3\xA9"
                                                               "ance");
    // A backslash is not doubled, so the escaped text cannot always be told apart from a name that
    // already held a backslash sequence.
    QTest::newRow("backslash stays") << QByteArray("a\\nb") << "a\\nb";
}

// A device name goes into a log line only escaped, so one reply is one line.
void tst_discovery::logEscape()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, logged);
    const std::optional<DiscoveryReply> reply = ParseDiscoveryReply(Reply(Mac, name));
    QVERIFY(reply.has_value());
    const QString line = EscapeLogText(reply->name);
    QCOMPARE(line, logged);
    // Whatever the name, the escaped line holds no raw line break.
    QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
}

QTEST_GUILESS_MAIN(tst_discovery)
#include "tst_discovery.moc"
