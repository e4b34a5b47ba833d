/*
 * Runs the simulator executable as a separate process and checks it from outside: wrong options
 * and a start outside the namespace must end with the expected exit code and text, and a running
 * instance must answer a real UDP discovery broadcast and then serve each device over the tool's
 * TCP client. Free ports are found by binding to port 0 and letting go. Simulator owns the child
 * process, waits for its ready line on stdout and stops it in its destructor. Ask makes one
 * request and reply over cTcpClient, and the log file is checked last for one line per received
 * message.
 */
#include <cstring>

#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include "link/Commands.h"
#include "link/DiscoveryDatagram.h"
#include "link/Records.h"
#include "link/cTcpClient.h"
#include "tests/support/EventWait.h"

namespace {

// Ports nothing else in the namespace uses right now, so this test does not
// answer the broadcasts of other tests that run beside it.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose a free port, and 0 is returned if binding fails, which the
    // test checks.
    return probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0) ? probe.localPort() : 0;
}

quint16 FreeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, 0) ? probe.serverPort() : 0;
}

// kavrin-sim as a process of its own, stopped when the test ends.
struct Simulator {
    QProcess process;

    ~Simulator()
    {
        // Asks the process to terminate, waits up to 5 s, and kills it if it is still running.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }

    bool StartAndWaitReady(const QStringList& arguments)
    {
        // The executable path comes from a build-time macro.
        process.start(QStringLiteral(KAVRIN_SIM), arguments);
        if (!process.waitForStarted(5000))
            return false;
        // Succeeds only if the ready line appeared and the process is still running; an early exit
        // ends the wait but fails.
        return EventWait::For(
                   [&] {
                       // Output is accumulated across polls, so a ready line split over two reads
                       // is still found.
                       output += process.readAllStandardOutput();
                       return process.state() != QProcess::Running || output.contains("kavrin-sim: ready");
                   },
                   10000)
            && process.state() == QProcess::Running;
    }

    QByteArray output;
};

struct Found {
    QHostAddress address;
    QString mac;
    QString name;
};

// One exchange over the tool's own link.
QByteArray Ask(cTcpClient& client, uint8_t cmd, uint* replyCmd)
{
    QByteArray got;
    bool done = false;
    // Records which command answered and copies the bytes into got before the wait loop sees done.
    const auto c = QObject::connect(&client, &cTcpClient::MsgReceived, [&](uint reply, uint8_t* data, uint size) {
        *replyCmd = reply;
        got = QByteArray(reinterpret_cast<const char*>(data), int(size));
        done = true;
    });
    // Sends the command with no payload.
    client.TcpStoreMsgInTxBuff(cmd, nullptr, 0, true);
    (void)EventWait::For([&] { return done; }, 5000);
    QObject::disconnect(c);
    return got;
}

} // namespace

// The simulator program as the demo and a user start it: its options, its
// refusal outside the namespace, and its devices found by a real broadcast
// and spoken to over the tool's TCP link.
class tst_kavrinsim : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void servesDevices_data();
    void servesDevices();
};

void tst_kavrinsim::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("inNamespace");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    QTest::newRow("help") << QStringList{"--help"} << true << 0 << "--allow-outside-netns";
    QTest::newRow("help names the namespace script") << QStringList{"-h"} << true << 0 << "scripts/netns.sh";
    // inNamespace false removes KV_IN_NETNS from the child's environment; refusals and option
    // errors exit with 2, help with 0.
    QTest::newRow("outside the namespace") << QStringList{} << false << 2 << "refusing to start outside";
    QTest::newRow("two devices, one address") << QStringList{"--devices", "2"} << true << 2 << "need 2 address";
    QTest::newRow("no devices") << QStringList{"--devices", "0"} << true << 2 << "--devices";
    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << true << 2 << "--port";
    QTest::newRow("not an address") << QStringList{"--address", "10.77.0"} << true << 2 << "not a device address";
    QTest::newRow("one address twice") << QStringList{"-n", "2", "-a", "127.0.0.2,127.0.0.2"} << true << 2
                                       << "given twice";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << "bogus";
}

void tst_kavrinsim::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, inNamespace);
    QFETCH(int, exitCode);
    QFETCH(QString, says);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!inNamespace)
        env.remove(QStringLiteral("KV_IN_NETNS"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KAVRIN_SIM), arguments);
    QVERIFY(process.waitForFinished(10000));
    // Both streams are searched, since the expected text may be written to either.
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // A normal exit is required, so a crash cannot pass on its exit code.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
}

void tst_kavrinsim::servesDevices_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<bool>("bootloader");
    QTest::newRow("two applications on loopback addresses") << QStringList{"127.0.0.2", "127.0.0.3"} << false;
    QTest::newRow("one bootloader on the default address") << QStringList{} << true;
}

// A broadcast finds every device, each with its own MAC and name, at the
// address it serves TCP on; the tool's link then reaches each one there, and
// the mode probe and the network record agree with what discovery said.
void tst_kavrinsim::servesDevices()
{
    QFETCH(QStringList, addresses);
    QFETCH(bool, bootloader);

    const quint16 udpPort = FreeUdpPort();
    const quint16 tcpPort = FreeTcpPort();
    QVERIFY(udpPort != 0 && tcpPort != 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("sim.log"));
    // No addresses means a single device on the default address.
    const int devices = qMax(1, addresses.size());
    QStringList arguments{"--devices",  QString::number(devices), "--port", QString::number(tcpPort),
                          "--udp-port", QString::number(udpPort), "--log",  logPath};
    if (!addresses.isEmpty())
        arguments << "--address" << addresses.join(',');
    if (bootloader)
        arguments << "--bootloader";
    const QStringList expectedAddresses = addresses.isEmpty() ? QStringList{"10.77.0.2"} : addresses;

    Simulator sim;
    QVERIFY2(sim.StartAndWaitReady(arguments), sim.process.readAllStandardError().constData());

    QUdpSocket tool;
    // Sharing the address lets the tool socket bind the same UDP port the simulator listens on.
    QVERIFY(
        tool.bind(QHostAddress::AnyIPv4, udpPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    QVector<Found> found;
    QObject::connect(&tool, &QUdpSocket::readyRead, [&] {
        while (tool.hasPendingDatagrams()) {
            const QNetworkDatagram d = tool.receiveDatagram();
            if (const auto reply = Discovery::ParseDiscoveryReply(d.data()))
                found.append({d.senderAddress(), reply->mac, reply->name});
        }
    });
    QCOMPARE(tool.writeDatagram(Discovery::DiscoveryRequest(), QHostAddress::Broadcast, udpPort), qint64(4));
    // First waits for enough replies, then requires the exact count, so a duplicate reply fails.
    KV_TRY_VERIFY_WITH_TIMEOUT(found.size() >= devices, 5000);
    QCOMPARE(found.size(), devices);

    QSet<QString> macs;
    for (const Found& f : found) {
        QVERIFY2(expectedAddresses.contains(f.address.toString()), qPrintable(f.address.toString()));
        QVERIFY2(f.name.contains(QLatin1String("Kavrin_mkII")), qPrintable(f.name));
        macs.insert(f.mac);

        cTcpClient client;
        client.connectToHost(f.address.toString(), tcpPort);
        KV_TRY_VERIFY_WITH_TIMEOUT(client.Connected(), 5000);
        uint cmd = 0;
        const QByteArray serial = Ask(client, CmdGetSerialNumberKv, &cmd);
        QCOMPARE(cmd, uint(CmdGetSerialNumberKv));
        // Only an application answers with a 6- or 8-byte serial.
        QCOMPARE(serial.size() == 6 || serial.size() == 8, !bootloader);
        const QByteArray network = Ask(client, CmdGetEthParameters, &cmd);
        QCOMPARE(network.size(), int(sizeof(typeNetconfData)));
        typeNetconfData record;
        std::memcpy(&record, network.constData(), sizeof record);
        QCOMPARE(QString::fromLatin1(record.ipAddress), f.address.toString());
        // The MAC in the record is compared in lower case with the one from discovery.
        QCOMPARE(QString::fromLatin1(record.macAddress).toLower(), f.mac);
        QCOMPARE(int(record.port), int(tcpPort));
        client.disconnectFromHost(0);
    }
    QCOMPARE(macs.size(), devices);

    // Every message received is in the log, one line each.
    const auto logged = [&] {
        QFile log(logPath);
        // Returns -1 if the log cannot be opened; otherwise every device must have logged exactly
        // one such line.
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("received cmd 50, 0 bytes") : -1;
    };
    KV_TRY_COMPARE_WITH_TIMEOUT(logged(), devices, 5000);
}

QTEST_GUILESS_MAIN(tst_kavrinsim)
#include "tst_kavrinsim.moc"
