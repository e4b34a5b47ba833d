/*
 * Drives the main window through simulated USB plug and unplug events and checks what a user and
 * the device see afterwards. Each test builds a WindowFixture and lets MainWindowProbe take over
 * the window's ticks, so periodic work adds no commands. It then plugs devices into a UsbBench and
 * waits for the lamp or the connection text. It drains the bench and compares each simulated
 * device's received commands with an expected sequence. The data-driven connect test covers single
 * devices and pairs plugged in either order; the other tests cover logging, a full disconnect and
 * losing one of two links.
 */
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WindowFixture.h"

// Needed so Usb values can go through QTest data columns and QFETCH, which only accept registered
// metatypes.
Q_DECLARE_METATYPE(Usb)

namespace {

// Space-separated commands a gen-2 application gets on connect, compared with Commands() of the
// routed model; the gen-1 and bootloader strings below play the same role.
const QString Gen2App = QStringLiteral("20 23 242 241 181 182 180 253 70 50 53");
const QString Gen1App = QStringLiteral("20 23 242 241 50 53 81 51");
const QString Gen2Boot = QStringLiteral("242 241 181 182 180 253 70");

// Leaves the live page, so that a connect that shows it again can be seen.
void ShowConfigurationPage(const WindowFixture& run)
{
    // On failure QVERIFY returns only from this helper; the failure is still recorded for the
    // running test.
    QVERIFY(run.Call("ShowPageMenu", Q_ARG(int, 0)));
}

bool OnLivePage(const WindowFixture& run)
{
    // Both stacks must match: menu index 1 with the controls stack on index 0, so a menu switch
    // alone does not count as the live page.
    return run.Find<QStackedWidget>("stackedWidgetMenu")->currentIndex() == 1
        && run.Find<QStackedWidget>("stackedWidgetControls")->currentIndex() == 0;
}

} // namespace

// What the window does when links come and go, seen from outside: the
// connection text and lamp, the groups, the page, and exactly what the
// device received. The ticks are the test's, so nothing but the connect
// sequence reaches the device.
class tst_connection : public QObject {
    Q_OBJECT

private slots:
    void connect_data();
    void connect();
    void logsEveryLinkState();
    void losingTheLastLinkResetsTheWindow();
    void losingOneOfTwoLinksSendsTheWinnersSequenceAgain();
};

// Each row names the devices plugged, the one expected to get the connect sequence, and the window
// state expected once the last plug has settled.
void tst_connection::connect_data()
{
    QTest::addColumn<QList<Usb>>("plugged"); // in this order, each settled before the next
    QTest::addColumn<Usb>("routedTo");
    QTest::addColumn<QString>("sequence"); // what routedTo got for the last connect
    QTest::addColumn<QString>("text");
    // Expected enabled state of groupBoxNetwork; only the gen-1 rows expect it disabled.
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("firmware");
    // Covers both groupBoxDisplay_1 and groupBoxTimeSlots, which the bootloader rows expect
    // disabled.
    QTest::addColumn<bool>("controls");
    QTest::addColumn<bool>("livePage");
    // Expected serial line edit text; a bootloader shows the word "Bootloader" instead of a
    // number.
    QTest::addColumn<QString>("serial");

    const QString app2Text = QStringLiteral("Kavrin mkII: connected [USB - Application]");
    const QString app1Text = QStringLiteral("Kavrin: connected [USB - Application]");
    const QString boot2Text = QStringLiteral("Kavrin mkII: connected [USB - Bootloader]");

    QTest::newRow("gen-2 application") << QList<Usb>{Usb::Gen2} << Usb::Gen2 << Gen2App << app2Text << true << true
                                       << true << true << "24000042";
    QTest::newRow("gen-1 application") << QList<Usb>{Usb::Gen1} << Usb::Gen1 << Gen1App << app1Text << false << true
                                       << true << true << "240017";
    QTest::newRow("gen-2 bootloader") << QList<Usb>{Usb::Boot2} << Usb::Boot2 << Gen2Boot << boot2Text << true << true
                                      << false << false << "Bootloader";
    // With two devices plugged in, the one the connection text names gets
    // the connect sequence, and only that one.
    QTest::newRow("gen-2 app, then gen-1 app") << QList<Usb>{Usb::Gen2, Usb::Gen1} << Usb::Gen1 << Gen1App << app1Text
                                               << false << true << true << true << "240017";
    // Order does not matter: with a gen-1 and a gen-2 application both plugged, the gen-1 one gets
    // the sequence either way.
    QTest::newRow("gen-1 app, then gen-2 app") << QList<Usb>{Usb::Gen1, Usb::Gen2} << Usb::Gen1 << Gen1App << app1Text
                                               << false << true << true << true << "240017";
    // Likewise the gen-2 bootloader wins over the gen-2 application whichever is plugged first.
    QTest::newRow("gen-2 app, then gen-2 bootloader") << QList<Usb>{Usb::Gen2, Usb::Boot2} << Usb::Boot2 << Gen2Boot
                                                      << boot2Text << true << true << false << false << "Bootloader";
    QTest::newRow("gen-2 bootloader, then gen-2 app") << QList<Usb>{Usb::Boot2, Usb::Gen2} << Usb::Boot2 << Gen2Boot
                                                      << boot2Text << true << true << false << false << "Bootloader";
}

void tst_connection::connect()
{
    QFETCH(QList<Usb>, plugged);
    QFETCH(Usb, routedTo);
    QFETCH(QString, sequence);
    QFETCH(QString, text);
    QFETCH(bool, network);
    QFETCH(bool, firmware);
    QFETCH(bool, controls);
    QFETCH(bool, livePage);
    QFETCH(QString, serial);

    WindowFixture run;
    MainWindowProbe probe(*run.window);
    // From here on only the test drives ticks, so polling or saving never adds commands to what
    // the devices receive.
    probe.TakeOverTicks();
    UsbBench bench;
    auto* lamp = run.Find<QLabel>("labelConnectState");
    auto* date = run.Find<QDateEdit>("dateEditSampleDate");
    // Ten days back makes a reset to today visible in the final check.
    const QDate earlier = QDate::currentDate().addDays(-10);
    date->setDate(earlier);
    // Created after the setup setDate so that emission is not counted; it is cleared again before
    // the last plug.
    QSignalSpy dateSignals(date, &QDateEdit::dateChanged);

    // Every device but the last is plugged and settled first; for a one-device row the body never
    // runs.
    for (int i = 0; i < plugged.size() - 1; ++i) {
        bench.Plug(plugged[i]);
        // An enabled lamp means some link is connected; up to 15 s is allowed.
        KV_TRY_VERIFY_WITH_TIMEOUT(lamp->isEnabled(), 15000);
        // Draining before and after restoring the date lets both the connect traffic and anything
        // the date change causes settle before the next plug.
        QVERIFY(bench.Drain(probe, plugged[i]));
        // A first generation connected before put the picker to today.
        date->setDate(earlier);
        QVERIFY(bench.Drain(probe, plugged[i]));
    }
    // Forgets everything received so far, so the comparisons below see only what the last connect
    // sent.
    bench.ClearReceived();
    // Leaving the live page here means a row expecting livePage proves the last connect showed it
    // again.
    ShowConfigurationPage(run);
    dateSignals.clear();

    bench.Plug(plugged.last());
    // The text is awaited first, then the routed device's commands until they equal the sequence;
    // after a drain they are compared again so nothing extra arrived late.
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(), text, 15000);
    KV_TRY_COMPARE_WITH_TIMEOUT(Commands(bench.Model(routedTo)), sequence, 15000);
    QVERIFY(bench.Drain(probe, routedTo));
    QCOMPARE(Commands(bench.Model(routedTo)), sequence);
    // Every other model, plugged or not, must have received nothing at all.
    for (Usb other : {Usb::Gen1, Usb::Gen2, Usb::Boot2})
        if (other != routedTo)
            QCOMPARE(Commands(bench.Model(other)), QString());
    // Each command of a connect sequence carries an empty payload; a failure reports the command
    // number.
    for (const SimMessage& m : bench.Model(routedTo).Received())
        QVERIFY2(m.payload.isEmpty(), qPrintable(QString::number(m.cmd)));

    QVERIFY(lamp->isEnabled());
    QCOMPARE(run.Find<QGroupBox>("groupBoxNetwork")->isEnabled(), network);
    QCOMPARE(run.Find<QGroupBox>("groupBoxFirmware")->isEnabled(), firmware);
    QCOMPARE(run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled(), controls);
    QCOMPARE(run.Find<QGroupBox>("groupBoxTimeSlots")->isEnabled(), controls);
    QCOMPARE(OnLivePage(run), livePage);
    QCOMPARE(run.Find<QLineEdit>("lineEditSerialNumber")->text(), serial);
    // Only a gen-1 application puts the date picker to today, and quietly.
    const bool gen1 = text.startsWith(QLatin1String("Kavrin: connected [USB - App"));
    QCOMPARE(date->date(), gen1 ? QDate::currentDate() : earlier);
    // Zero emissions in every row, including gen-1 rows where the date did move to today.
    QCOMPARE(dateSignals.count(), 0);
}

// Plugging only a gen-2 bootloader must log one ConnectionChange line per link kind, seven in all,
// with only "USB boot mkII" true.
void tst_connection::logsEveryLinkState()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    UsbBench bench;
    // Created before the plug so the connection change lines are captured.
    LogCapture log;
    bench.Plug(Usb::Boot2);
    KV_TRY_VERIFY_WITH_TIMEOUT(run.Find<QLabel>("labelConnectState")->isEnabled(), 15000);

    QStringList lines;
    // Other log output is dropped; only ConnectionChange lines are compared.
    for (const QString& line : log.Lines())
        if (line.startsWith(QLatin1String("MainWindow::ConnectionChange()")))
            lines << line;
    // The debug stream puts one blank between a label and its value.
    const QStringList expected = {
        "MainWindow::ConnectionChange() -> USB app      :  false",
        "MainWindow::ConnectionChange() -> USB app  mkII:  false",
        "MainWindow::ConnectionChange() -> USB boot     :  false",
        "MainWindow::ConnectionChange() -> USB boot mkII:  true",
        "MainWindow::ConnectionChange() -> TCP          :  false",
        "MainWindow::ConnectionChange() -> TCP app mkII :  false",
        "MainWindow::ConnectionChange() -> TCP boot mkII:  false",
    };
    // QStringList comparison also checks the order of the seven lines.
    QCOMPARE(lines, expected);
}

// ConnectedWindow supplies a window already connected to a gen-2 application model; Ready must
// hold before its fields are read.
void tst_connection::losingTheLastLinkResetsTheWindow()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    const WindowFixture& run = c.run;
    MainWindowProbe& probe = c.probe;
    // The device's network record filled the fields.
    QCOMPARE(run.Find<QLineEdit>("lineEditIpAddress")->text(), QStringLiteral("192.168.001.050"));
    QCOMPARE(run.Find<QLineEdit>("lineEditDnsName")->text(), QStringLiteral("KAVRIN-000042"));
    // The checkbox and the flash text are set by hand so the reset is seen to clear them as well.
    run.Find<QCheckBox>("checkBoxDHCP")->setChecked(true);
    run.Find<QLineEdit>("lineEditFlashValue")->setText(QStringLiteral("2.03 build at: 14/05/2024"));
    QVERIFY(probe.ParamValid() && probe.InfoValid() && probe.NetconfValid());
    // Captures only from the unplug on, which is what the count at the end checks.
    LogCapture log;

    c.device->frontEnd.Unplug();
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(), QStringLiteral("Kavrin disconnected"),
                                15000);
    QVERIFY(!run.Find<QLabel>("labelConnectState")->isEnabled());
    QVERIFY(!run.Find<QGroupBox>("groupBoxNetwork")->isEnabled());
    QVERIFY(!run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());
    QVERIFY(!run.Find<QGroupBox>("groupBoxFirmware")->isEnabled());
    QCOMPARE(run.Find<QLineEdit>("lineEditDnsName")->text(), QString());
    // Reset values are zero patterns rather than empty text, except the DNS name and the flash
    // value.
    QCOMPARE(run.Find<QLineEdit>("lineEditMacAddress")->text(), QStringLiteral("00-00-00-00-00-00"));
    // QVERIFY2 reports the name of the field that kept other text.
    for (const char* name : {"lineEditIpAddress", "lineEditGatewayAddress", "lineEditSubnet", "lineEditDNS"})
        QVERIFY2(run.Find<QLineEdit>(name)->text() == QLatin1String("000.000.000.000"), name);
    QCOMPARE(run.Find<QLineEdit>("lineEditPort")->text(), QStringLiteral("0"));
    QVERIFY(!run.Find<QCheckBox>("checkBoxDHCP")->isChecked());
    QCOMPARE(run.Find<QLineEdit>("lineEditFlashValue")->text(), QString());
    // All three record flags must be cleared, not just the widgets.
    QVERIFY(!probe.ParamValid() && !probe.InfoValid() && !probe.NetconfValid());
    // Nothing is sent to nobody.
    QCOMPARE(log.Count(QStringLiteral("StoreMsgInTxBuff-> no device connected")), 0);
}

// A gen-2 application is plugged, then a gen-2 bootloader, which wins; unplugging the bootloader
// must make the application the winner again and send it the full application sequence anew.
void tst_connection::losingOneOfTwoLinksSendsTheWinnersSequenceAgain()
{
    WindowFixture run;
    MainWindowProbe probe(*run.window);
    probe.TakeOverTicks();
    UsbBench bench;
    bench.Plug(Usb::Gen2);
    KV_TRY_VERIFY_WITH_TIMEOUT(run.Find<QLabel>("labelConnectState")->isEnabled(), 15000);
    // Settles the first connect so its commands do not mix with the bootloader's.
    QVERIFY(bench.Drain(probe, Usb::Gen2));
    bench.Plug(Usb::Boot2);
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin mkII: connected [USB - Bootloader]"), 15000);
    QVERIFY(bench.Drain(probe, Usb::Boot2));
    QCOMPARE(Commands(bench.Boot2()), Gen2Boot);
    // Controls are off while the bootloader is the winner, so re-enabling them below is visible.
    QVERIFY(!run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());
    // Clears both models and leaves the live page, so only the re-sent sequence and a fresh page
    // switch are checked.
    bench.ClearReceived();
    ShowConfigurationPage(run);

    bench.Unplug(Usb::Boot2);
    KV_TRY_COMPARE_WITH_TIMEOUT(run.Find<QLabel>("labelConnectText")->text(),
                                QStringLiteral("Kavrin mkII: connected [USB - Application]"), 15000);
    QVERIFY(bench.Drain(probe, Usb::Gen2));
    QCOMPARE(Commands(bench.Gen2()), Gen2App);
    QVERIFY(OnLivePage(run));
    QVERIFY(run.Find<QGroupBox>("groupBoxDisplay_1")->isEnabled());
    // All three records are valid again, which needs the application's records to have been read
    // back.
    QVERIFY(probe.ParamValid() && probe.InfoValid() && probe.NetconfValid());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_connection)
#include "tst_connection.moc"
