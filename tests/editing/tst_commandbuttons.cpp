/*
 * Drives the main window's command buttons against simulated USB devices and checks, from the
 * device side, which commands and payloads arrive and in what order. Each test builds a
 * WindowFixture, wraps it in a MainWindowProbe and waits until the simulated device has settled
 * its connect sequence. It then notes how many messages the device already holds, so that later
 * checks look only at what the click caused. Received filters the device's log by command from
 * that index on, and Show turns messages into text so that a mismatch prints both sequences
 * readably. The web-site test replaces the desktop's URL handlers with a catcher object for the
 * length of one click.
 */
#include <memory>

#include <QDateTime>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QtTest>

#include "link/Commands.h"
#include "link/Records.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimUsbDevice.h"

namespace {

using Messages = QVector<SimMessage>;

// The messages with one of these commands that the device received from
// index `from` on, in order.
Messages Received(const DeviceModel& model, int from, const QVector<int>& cmds)
{
    Messages picked;
    const Messages& all = model.Received();
    // Starting at from skips what arrived before the click; a from at or past the end gives an
    // empty list.
    for (int i = from; i < all.size(); ++i)
        if (cmds.contains(all[i].cmd))
            picked << all[i];
    return picked;
}

// A command with payload byte 0x50 prints as its number followed by [50]; comparing these strings
// rather than the structs lets a failed QCOMPARE show both whole sequences.
QString Show(const Messages& messages)
{
    QStringList parts;
    for (const SimMessage& m : messages)
        parts << QStringLiteral("%1[%2]").arg(m.cmd).arg(QString::fromLatin1(m.payload.toHex()));
    return parts.join(QLatin1Char(' '));
}

// The payload defaults to empty, for commands that carry none.
SimMessage Msg(uint8_t cmd, const QByteArray& payload = QByteArray())
{
    return SimMessage{cmd, payload};
}

// Registered as the handler for a URL scheme, it records each address the desktop would have
// opened; open has to stay a slot because QDesktopServices calls the handler by its method name.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// Registers the vector with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Messages)

// Each command button, seen from the device: the command and payload it got,
// in order. The debug page's buttons speak to one USB link of their own and
// only to an open one. The web-site button hands its address to the desktop.
class tst_commandbuttons : public QObject {
    Q_OBJECT

private slots:
    void button_data();
    void button();
    void clockIsThePcsLocalTime();
    void debugPage_data();
    void debugPage();
    void webSite();
};

void tst_commandbuttons::button_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field"); // typed into and left with Return first, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Messages>("expected");

    // An empty field column skips the typing step, and the button alone must produce the one
    // listed command.
    QTest::newRow("pre-amp calibration") << "pushButtonPreAmp"
                                         << ""
                                         << "" << Messages{Msg(CmdCalibratePreAmp)};
    QTest::newRow("microphone calibration") << "pushButtonMicSensitivity"
                                            << ""
                                            << "" << Messages{Msg(CmdCalibrateMicSens)};
    QTest::newRow("reboot") << "pushButtonReboot"
                            << ""
                            << "" << Messages{Msg(CmdReboot)};
    QTest::newRow("display test") << "pushButtonLedTest"
                                  << ""
                                  << "" << Messages{Msg(CmdLedTest, "\x50")};
    QTest::newRow("debug request") << "pushButtonCmdDebug"
                                   << ""
                                   << "" << Messages{Msg(CmdDebug)};
    // The serial number goes out zero-padded to eight bytes (six digits plus two zeros here, four
    // characters plus four zeros below), and each save is followed by a read-back, so two messages
    // are expected in that order.
    QTest::newRow("serial number") << "pushButtonSaveSerialNumber"
                                   << "lineEditSetSerialNumber"
                                   << "654321"
                                   << Messages{Msg(CmdSetSerialNumber, QByteArray("654321\0\0", 8)),
                                               Msg(CmdGetSerialNumberKv)};
    QTest::newRow("microphone serial number")
        << "pushButtonSaveSerialNumberMic"
        << "lineEditSetSerialNumberMic"
        << "M777" << Messages{Msg(CmdSetMicSerialNumber, QByteArray("M777\0\0\0\0", 8)), Msg(CmdGetMicSerialNumber)};
}

void tst_commandbuttons::button()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(Messages, expected);

    WindowFixture run({"-debug", "-cal"});
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2ApplicationModel> device;
    QVERIFY(Gen2Settled(probe, device.model));
    // Taken after settling, so only messages caused by the typing and the click are looked at.
    const int from = device.model.Received().size();

    if (!field.isEmpty()) {
        auto* edit = run.Find<QLineEdit>(field.toLatin1().constData());
        ShowPagesOf(edit);
        edit->clear();
        QTest::keyClicks(edit, typed);
        // Return finishes the entry before the save button is clicked.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    Click(run, button.toLatin1().constData());

    // Only the expected commands are picked out, so other traffic between the click and the check
    // cannot upset the order comparison.
    QVector<int> cmds;
    for (const SimMessage& m : expected)
        cmds << m.cmd;
    // Waits on the count first and compares the content afterwards, so a slow link fails as a
    // timeout rather than as a half-filled list.
    KV_TRY_COMPARE_WITH_TIMEOUT(Received(device.model, from, cmds).size(), expected.size(), 10000);
    QCOMPARE(Show(Received(device.model, from, cmds)), Show(expected));
}

void tst_commandbuttons::clockIsThePcsLocalTime()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    SimUsbDevice<Gen2ApplicationModel> device;
    QVERIFY(Gen2Settled(probe, device.model));
    const int from = device.model.Received().size();

    // The window is widened by a second on each side; before also loses its milliseconds below,
    // because the payload carries whole seconds. For example, a click at 12:00:05.700 gives a
    // lower bound of 12:00:04.000, which a sent 12:00:05 passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Click(run, "pushButtonRtc");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    KV_TRY_COMPARE_WITH_TIMEOUT(Received(device.model, from, {CmdSetTimeDate}).size(), 1, 10000);
    const QByteArray payload = Received(device.model, from, {CmdSetTimeDate}).first().payload;
    // The size is checked before the copy into DeviceDateTime.
    QCOMPARE(payload.size(), 8);
    DeviceDateTime sent;
    std::memcpy(&sent, payload.constData(), sizeof sent);
    const QDate date(sent.year, sent.month, sent.day);
    const QDateTime at(date, QTime(sent.hour, sent.minute, sent.second));
    QVERIFY2(at >= before.addMSecs(-before.time().msec()) && at <= after, qPrintable(at.toString(Qt::ISODate)));
    // 1 Monday .. 7 Sunday, as the date itself falls.
    QCOMPARE(int(sent.weekday), date.dayOfWeek());
    // The device took it.
    KV_TRY_VERIFY_WITH_TIMEOUT(qAbs(device.model.Clock().secsTo(QDateTime::currentDateTime())) <= 2, 5000);
}

void tst_commandbuttons::debugPage_data()
{
    QTest::addColumn<QString>("plugged"); // 1: first generation, 2: second generation
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("toGen1"); // the command the first generation gets, 0: none
    QTest::addColumn<int>("toGen2");

    // plugged names the generations present, and its length is also the number of open handles
    // waited for.
    QTest::newRow("bootloader, both open") << "12"
                                           << "pushButton" << int(CmdStartBootloader) << 0;
    QTest::newRow("bootloader, first generation closed") << "2"
                                                         << "pushButton" << 0 << 0;
    QTest::newRow("debug, both open") << "12"
                                      << "pushButton_3" << int(CmdDebug) << 0;
    QTest::newRow("debug, second generation only") << "2"
                                                   << "pushButton_3" << 0 << int(CmdDebug);
    QTest::newRow("debug, first generation only") << "1"
                                                  << "pushButton_3" << int(CmdDebug) << 0;
    QTest::newRow("sample counter, first generation") << "1"
                                                      << "pushButton_4" << int(CmdResetSampleCntr) << 0;
    QTest::newRow("sample counter, first generation closed") << "2"
                                                             << "pushButton_4" << 0 << 0;
}

void tst_commandbuttons::debugPage()
{
    QFETCH(QString, plugged);
    QFETCH(QString, button);
    QFETCH(int, toGen1);
    QFETCH(int, toGen2);

    // The reset of the sample counter is answered with a box; answer it
    // here, a real modal box would stop the test until it times out.
    ScriptedDialogs dialogs;
    WindowFixture run({"-debug"});
    run.window->SetDialogs(&dialogs);
    MainWindowProbe probe(*run.window);
    // Both devices start unplugged, so only the ones the row names are plugged in.
    SimUsbDevice<Gen1ApplicationModel> gen1(false);
    SimUsbDevice<Gen2ApplicationModel> gen2(false);
    if (plugged.contains('1'))
        gen1.frontEnd.Plug();
    if (plugged.contains('2'))
        gen2.frontEnd.Plug();
    KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), plugged.size(), 15000);
    // Whatever the connect sequences bring has arrived.
    KV_TRY_VERIFY_WITH_TIMEOUT(probe.ParamValid() && probe.InfoValid(), 15000);
    // Cleared after the connect traffic, so index 0 in the checks below means after this point.
    gen1.model.ClearReceived();
    gen2.model.ClearReceived();

    Click(run, button.toLatin1().constData());

    // All debug commands are filtered together, so a button that reaches the wrong device or sends
    // a second command shows up in the comparison.
    const QVector<int> debugCommands{CmdStartBootloader, CmdDebug, CmdResetSampleCntr};
    if (toGen1 != 0)
        KV_TRY_COMPARE_WITH_TIMEOUT(Received(gen1.model, 0, debugCommands).size(), 1, 10000);
    if (toGen2 != 0)
        KV_TRY_COMPARE_WITH_TIMEOUT(Received(gen2.model, 0, debugCommands).size(), 1, 10000);
    if (!plugged.contains('1')) {
        // A command queued for a link without a device would go out to the
        // next device that opens; plug one in and see what reaches it first.
        gen1.frontEnd.Plug();
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), plugged.size() + 1, 15000);
        // The window now names the first generation and sends it its connect sequence.
        KV_TRY_VERIFY_WITH_TIMEOUT(gen1.model.ReceivedCount(CmdGetParameters) > 0, 15000);
        // The debug button is pressed once the newly opened device is connected; if the earlier
        // click had been queued, its command would arrive first and the list would hold more than
        // the debug command.
        Click(run, "pushButton_3");
        KV_TRY_COMPARE_WITH_TIMEOUT(Received(gen1.model, 0, debugCommands).size(), 1, 10000);
        QCOMPARE(Show(Received(gen1.model, 0, debugCommands)), Show({Msg(CmdDebug)}));
    } else {
        // With no command expected, the list must be empty and prints as an empty string.
        QCOMPARE(Show(Received(gen1.model, 0, debugCommands)), toGen1 != 0 ? Show({Msg(uint8_t(toGen1))}) : QString());
    }
    QCOMPARE(Show(Received(gen2.model, 0, debugCommands)), toGen2 != 0 ? Show({Msg(uint8_t(toGen2))}) : QString());
}

void tst_commandbuttons::webSite()
{
    WindowFixture run;
    UrlCatcher catcher;
    // Both schemes are caught, whichever one the button's address uses; they are unset right after
    // the click so that no later code opens anything through the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    Click(run, "pushButtonMervoWebsite");
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://www.mervo.example/"))});
}

QTEST_MAIN(tst_commandbuttons)
#include "tst_commandbuttons.moc"
