/*
 * Checks two decisions about a dropped link: EditLostWithLink, which says whether the link takes
 * unsent edits or unanswered sets with it, and KindLinkUp, which says whether a connection kind's
 * link is still up. Replay builds the UnconfirmedEdits history by calling Forget, Sent and
 * Answered in event order, and Edited builds the EditedRecords flags. Each lostWithLink row then
 * pairs a lost kind with those flags and that history. The rows fix the rules: answers only count
 * for sets sent before them, Forget clears every outstanding set, bootloader links ignore edits
 * but not sets, and None reports nothing.
 */
#include <QtTest>

#include "link/Commands.h"
#include "link/ConnectionKind.h"
#include "link/UnconfirmedEdits.h"

// Needed so ConnectionKind can be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(ConnectionKind)

namespace {

// The window's dealings with one link, written as the events in order:
// "s21" it sent set 21, "a21" a reply 21 came in, "f" the route moved.
UnconfirmedEdits Replay(const QString& events)
{
    UnconfirmedEdits out;
    // SkipEmptyParts makes an empty string an empty history and lets extra spaces through
    // harmlessly.
    for (const QString& e : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "f" is tested first; any other token not starting with 's' is taken as an answer, and
        // its number is narrowed to uint8_t, so a code above 255 would wrap (300 becomes 44).
        if (e == QLatin1String("f"))
            out.Forget();
        else if (e.startsWith(QLatin1Char('s')))
            out.Sent(uint8_t(e.mid(1).toUInt()));
        else
            out.Answered(uint8_t(e.mid(1).toUInt()));
    }
    return out;
}

// Records whose working copy differs from the last-sent one: p, i, n.
EditedRecords Edited(const QString& records)
{
    EditedRecords edited;
    // contains() ignores order and repeats, so "pin" sets all three flags.
    edited.parameters = records.contains(QLatin1Char('p'));
    edited.information = records.contains(QLatin1Char('i'));
    edited.network = records.contains(QLatin1Char('n'));
    return edited;
}

} // namespace

// What a dropped link takes with it: the sets the device has not answered,
// and the edits the write-back over that link would still have sent.
class tst_unconfirmededits : public QObject {
    Q_OBJECT

private slots:
    void lostWithLink_data();
    void lostWithLink();
    void kindLinkUp_data();
    void kindLinkUp();
};

void tst_unconfirmededits::lostWithLink_data()
{
    QTest::addColumn<ConnectionKind>("lost");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("said");

    // Most rows use the second-generation USB application link, so only the edited flags or the
    // events decide the result.
    const auto usb2 = ConnectionKind::UsbApplicationGen2;
    QTest::newRow("nothing edited, nothing out") << usb2 << ""
                                                 << "" << false;
    QTest::newRow("parameter edit not sent yet") << usb2 << "p"
                                                 << "" << true;
    QTest::newRow("information edit not sent yet, first generation") << ConnectionKind::UsbApplicationGen1 << "i"
                                                                     << "" << true;
    QTest::newRow("network edit not sent yet, over TCP") << ConnectionKind::TcpApplication << "n"
                                                         << "" << true;
    // The first generation's network record is never written back.
    QTest::newRow("network record of a first generation") << ConnectionKind::UsbApplicationGen1 << "n"
                                                          << "" << false;
    QTest::newRow("parameter set out") << usb2 << ""
                                       << "s21" << true;
    QTest::newRow("parameter set answered") << usb2 << ""
                                            << "s21 a21" << false;
    // The outstanding 20 after an answered 21 does not count as lost.
    QTest::newRow("refused set answered, re-read still out") << usb2 << ""
                                                             << "s21 a21 s20" << false;
    // An answer matches only its own code, so a20 leaves s21 outstanding.
    QTest::newRow("the re-read is no answer to the set") << usb2 << ""
                                                         << "s21 a20" << true;
    // Sets are counted one by one: two sends of 24 need two answers.
    QTest::newRow("two information sets out, one answered") << usb2 << ""
                                                            << "s24 s24 a24" << true;
    QTest::newRow("network set answered, parameter set out") << usb2 << ""
                                                             << "s71 s21 a71" << true;
    // An answer to a set the write-back did not send (a settings restore)
    // must not count for a later one.
    QTest::newRow("answers before the set count for nothing") << usb2 << ""
                                                              << "a21 a21 s21" << true;
    // Forget drops both outstanding sets, so nothing is reported for this link.
    QTest::newRow("route moved") << usb2 << ""
                                 << "s21 s24 f" << false;
    // No record is written back over a bootloader's link.
    QTest::newRow("bootloader link, an edit left from the application") << ConnectionKind::TcpBootloader << "pin"
                                                                        << "" << false;
    // Although edits never count over a bootloader link, a set still unanswered on it does.
    QTest::newRow("bootloader link, a set out") << ConnectionKind::UsbBootloaderGen2 << ""
                                                << "s21" << true;
    // With no link, even all three edited flags report nothing.
    QTest::newRow("no link") << ConnectionKind::None << "pin"
                             << "" << false;
}

void tst_unconfirmededits::lostWithLink()
{
    QFETCH(ConnectionKind, lost);
    QFETCH(QString, edited);
    QFETCH(QString, events);
    QFETCH(bool, said);
    QCOMPARE(EditLostWithLink(lost, Edited(edited), Replay(events)), said);
}

void tst_unconfirmededits::kindLinkUp_data()
{
    QTest::addColumn<ConnectionKind>("kind");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("usbApplicationGen1");
    QTest::addColumn<bool>("usbApplicationGen2");
    QTest::addColumn<bool>("up");

    // Each kind is checked only against its own flag in LinkStates.
    QTest::newRow("tcp application, tcp up") << ConnectionKind::TcpApplication << true << false << false << true;
    // USB flags do not keep a TCP application link up.
    QTest::newRow("tcp application, only usb left") << ConnectionKind::TcpApplication << false << true << true << false;
    QTest::newRow("mkII on usb, beside tcp") << ConnectionKind::UsbApplicationGen2 << true << false << true << true;
    // The first-generation flag does not stand in for the second.
    QTest::newRow("mkII on usb, first generation left")
        << ConnectionKind::UsbApplicationGen2 << false << true << false << false;
    QTest::newRow("first generation, mkII left")
        << ConnectionKind::UsbApplicationGen1 << false << false << true << false;
    // None stays down even with every flag set.
    QTest::newRow("none is never up") << ConnectionKind::None << true << true << true << false;
}

void tst_unconfirmededits::kindLinkUp()
{
    QFETCH(ConnectionKind, kind);
    QFETCH(bool, tcp);
    QFETCH(bool, usbApplicationGen1);
    QFETCH(bool, usbApplicationGen2);
    QFETCH(bool, up);
    // Only the three fields below are set; any other LinkStates fields keep their defaults.
    LinkStates links;
    links.tcpConnected = tcp;
    links.usbApplicationGen1 = usbApplicationGen1;
    links.usbApplicationGen2 = usbApplicationGen2;
    QCOMPARE(KindLinkUp(kind, links), up);
}

QTEST_GUILESS_MAIN(tst_unconfirmededits)
#include "tst_unconfirmededits.moc"
