/*
 * Table-driven tests map a set of link flags to one connection kind, then check the kind's status
 * text and the commands queued on connect. A separate table checks which route outgoing traffic
 * takes. Each row builds a LinkStates value with Links and passes it to DecideConnectionKind or
 * DecideRoute. ConnectionText and ConnectSequence then turn the decided kind into the strings
 * compared here, and Sequence flattens the command list into text. Rows with several links up at
 * once pin down the priority order among them.
 */
#include <QtTest>

#include "link/Commands.h"
#include "link/ConnectionKind.h"

// These declarations let ConnectionKind and Route serve as QTest column types and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ConnectionKind)
Q_DECLARE_METATYPE(Route)

namespace {

// Link states written as a string of flags, so that each table row reads as
// the situation it stands for: T tcp up, a tcp application, b tcp bootloader,
// 1 gen-1 bootloader, 2 gen-2 bootloader, A gen-1 application, B gen-2 application.
LinkStates Links(const char* flags)
{
    // Any flag letter missing from the string leaves that field at its default in LinkStates.
    LinkStates l;
    for (const char* f = flags; *f; ++f) {
        switch (*f) {
        case 'T':
            l.tcpConnected = true;
            break;
        case 'a':
            l.tcpApplication = true;
            break;
        case 'b':
            l.tcpBootloader = true;
            break;
        case '1':
            l.usbBootloaderGen1 = true;
            break;
        case '2':
            l.usbBootloaderGen2 = true;
            break;
        case 'A':
            l.usbApplicationGen1 = true;
            break;
        case 'B':
            l.usbApplicationGen2 = true;
            break;
        default:
            // Aborting the whole run on an unknown letter means a mistyped table row cannot
            // quietly test the wrong situation.
            qFatal("unknown flag %c", *f);
        }
    }
    return l;
}

// Each command becomes its number followed by "w" if it waits for an answer and "-" if not, joined
// by spaces; for example, 20 waiting then 70 not waiting gives "20w 70-". An empty vector gives
// "".
QString Sequence(const QVector<QueuedCommand>& commands)
{
    QStringList parts;
    for (const QueuedCommand& c : commands)
        parts << QString::number(c.cmd) + (c.wait ? "w" : "-");
    return parts.join(' ');
}

} // namespace

class tst_connectionkind : public QObject {
    Q_OBJECT

private slots:
    void kind_data();
    void kind();
    void route_data();
    void route();
};

void tst_connectionkind::kind_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<ConnectionKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sequence");

    // The shared sequences are reused by several rows. tcpApp equals app2 without the 50 before
    // 53. boot2 is the middle of app2, from 242 through 70. app1 is a different order that waits
    // on 50 and adds 81 and 51.
    const QString app2 = "20w 23w 242w 241w 181w 182w 180w 253w 70- 50- 53-";
    const QString tcpApp = "20w 23w 242w 241w 181w 182w 180w 253w 70- 53-";
    const QString boot2 = "242w 241w 181w 182w 180w 253w 70-";
    const QString app1 = "20w 23w 242w 241w 50w 53- 81w 51w";

    // With nothing up, the expected command sequence is empty.
    QTest::newRow("nothing") << "" << ConnectionKind::None << "Kavrin disconnected"
                             << "";
    QTest::newRow("tcp application") << "Ta" << ConnectionKind::TcpApplication
                                     << "Kavrin mkII: connected [TCP IP: 10.77.0.2 - Application]" << tcpApp;
    QTest::newRow("tcp bootloader") << "Tb" << ConnectionKind::TcpBootloader
                                    << "Kavrin mkII: connected [TCP IP: 10.77.0.2 - Bootloader]" << boot2;
    // A TCP link with neither mode flag gives the generation-less "Kavrin" text with "..." for the
    // mode and sends only 50, without waiting.
    QTest::newRow("tcp mode unknown") << "T" << ConnectionKind::TcpModeUnknown << "Kavrin: connected [TCP - ...]"
                                      << "50-";
    // A gen-1 bootloader shares the "Kavrin" prefix of the gen-1 application but queues no
    // commands at all.
    QTest::newRow("gen-1 bootloader") << "1" << ConnectionKind::UsbBootloaderGen1
                                      << "Kavrin: connected [USB - Bootloader]"
                                      << "";
    QTest::newRow("gen-2 bootloader") << "2" << ConnectionKind::UsbBootloaderGen2
                                      << "Kavrin mkII: connected [USB - Bootloader]" << boot2;
    QTest::newRow("gen-1 application") << "A" << ConnectionKind::UsbApplicationGen1
                                       << "Kavrin: connected [USB - Application]" << app1;
    QTest::newRow("gen-2 application") << "B" << ConnectionKind::UsbApplicationGen2
                                       << "Kavrin mkII: connected [USB - Application]" << app2;

    // Priority between links that are up at the same time.
    QTest::newRow("tcp beats usb") << "TaB" << ConnectionKind::TcpApplication
                                   << "Kavrin mkII: connected [TCP IP: 10.77.0.2 - Application]" << tcpApp;
    // When both USB applications are up, gen-1 is chosen, and the gen-1 text and sequence follow.
    QTest::newRow("gen-1 application beats gen-2")
        << "AB" << ConnectionKind::UsbApplicationGen1 << "Kavrin: connected [USB - Application]" << app1;
    QTest::newRow("bootloaders beat applications")
        << "2AB" << ConnectionKind::UsbBootloaderGen2 << "Kavrin mkII: connected [USB - Bootloader]" << boot2;
    QTest::newRow("gen-1 bootloader beats gen-2 bootloader")
        << "12" << ConnectionKind::UsbBootloaderGen1 << "Kavrin: connected [USB - Bootloader]"
        << "";
    // With T, a and b all set, the application flag decides the kind.
    QTest::newRow("application flag wins over bootloader flag")
        << "Tab" << ConnectionKind::TcpApplication << "Kavrin mkII: connected [TCP IP: 10.77.0.2 - Application]"
        << tcpApp;
    // The a and b flags only matter together with T, so here the USB gen-2 application decides.
    QTest::newRow("mode flags without a tcp link count for nothing")
        << "abB" << ConnectionKind::UsbApplicationGen2 << "Kavrin mkII: connected [USB - Application]" << app2;
}

void tst_connectionkind::kind()
{
    QFETCH(QString, links);
    QFETCH(ConnectionKind, kind);
    QFETCH(QString, text);
    QFETCH(QString, sequence);
    // The buffer from qPrintable lives until the end of this full expression, and Links has read
    // all of it by then.
    const ConnectionKind got = DecideConnectionKind(Links(qPrintable(links)));
    QCOMPARE(got, kind);
    // The address passed in only shows in the text for the TCP kinds, as the rows above expect.
    QCOMPARE(ConnectionText(got, "10.77.0.2"), text);
    QCOMPARE(Sequence(ConnectSequence(got)), sequence);
}

void tst_connectionkind::route_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<Route>("route");
    // Having no link logs the dropped traffic, while a lone gen-1 bootloader drops it without a
    // log.
    QTest::newRow("nothing") << "" << Route::DropWithLog;
    QTest::newRow("only gen-1 bootloader") << "1" << Route::DropSilently;
    // Unlike the kind, which is TcpModeUnknown for a bare T, the route is Tcp whatever the TCP
    // mode flags say.
    QTest::newRow("tcp in any mode") << "T" << Route::Tcp;
    // TCP outranks every USB flag, bootloader or application.
    QTest::newRow("tcp before usb") << "TbAB2" << Route::Tcp;
    // The route follows the connection kind, so the device the window names
    // is the device it talks to.
    QTest::newRow("gen-1 application before gen-2") << "AB" << Route::UsbApplicationGen1;
    QTest::newRow("gen-1 application") << "A" << Route::UsbApplicationGen1;
    QTest::newRow("gen-2 application") << "B" << Route::UsbApplicationGen2;
    QTest::newRow("gen-2 bootloader before applications") << "2AB" << Route::UsbBootloaderGen2;
    QTest::newRow("gen-2 bootloader") << "2" << Route::UsbBootloaderGen2;
    // A gen-1 bootloader still drops traffic silently even when a gen-2 bootloader is also up,
    // matching the kind decided for "12".
    QTest::newRow("gen-1 bootloader before gen-2 bootloader") << "12" << Route::DropSilently;
}

void tst_connectionkind::route()
{
    QFETCH(QString, links);
    QFETCH(Route, route);
    QCOMPARE(DecideRoute(Links(qPrintable(links))), route);
}

QTEST_GUILESS_MAIN(tst_connectionkind)
#include "tst_connectionkind.moc"
