#include <memory>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "link/Commands.h"
#include "link/TcpFrame.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/peers/HostileTcpPeer.h"
#include "tests/support/DiscoveryNet.h"
#include "tests/support/EventLoopWatch.h"
#include "tests/support/EventWait.h"
#include "tests/support/NetWindow.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

constexpr qint64 Flood = 10 * 1024 * 1024;
// A loop that a flood holds shows waits of seconds; a loaded machine, tens of ms.
constexpr qint64 LongestWaitMs = 2000;

const QString FrameTooLarge = QStringLiteral("cTcpClient::TimeOut -> frame too large: ");
const QString BufferFull = QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!");
const QString Silent = QStringLiteral("cTcpClient::HeatBeatTimeOut()");
const QString ShortHeader = QStringLiteral("cTcpClient::TimeOut -> invalid size received: ");
const QString QueueFull = QStringLiteral(" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full");

QByteArray Header(uint8_t cmd, int length)
{
    return QByteArray(1, char(cmd)) + '\0' + char(length & 0xFF) + char((length >> 8) & 0xFF);
}

// Frames of any command and size a frame may have, holding noise: what a
// confused peer could send that still cuts into frames.
QByteArray NoiseFrames(int bytes)
{
    QRandomGenerator noise(21);
    QByteArray stream;
    while (stream.size() < bytes) {
        const int length = int(noise.bounded(TcpFrame::MaxPayload + 1));
        QByteArray payload(length, '\0');
        for (char& c : payload)
            c = char(noise.bounded(256));
        stream += Header(uint8_t(noise.bounded(256)), length) + payload;
    }
    return stream;
}

QByteArray Noise(int bytes)
{
    QRandomGenerator noise(7);
    QByteArray stream(bytes, '\0');
    for (char& c : stream)
        c = char(noise.bounded(256));
    return stream;
}

HostileTcpPeer::Script ScriptFor(const QString& name)
{
    if (name == QLatin1String("oversize"))
        return [](HostileTcpPeer::Stream& s) { s.Send(Header(CmdGetParameters, 2000) + QByteArray(2000, '\x11')); };
    if (name == QLatin1String("oversize, header byte by byte"))
        return [](HostileTcpPeer::Stream& s) {
            for (char c : Header(CmdGetLiveValues, 65535))
                if (!s.Send(QByteArray(1, c)) || !s.Pause(100))
                    return;
        };
    if (name == QLatin1String("noise"))
        return [](HostileTcpPeer::Stream& s) { s.Flood(Noise(64 * 1024), Flood); };
    if (name == QLatin1String("noise in frames"))
        return [](HostileTcpPeer::Stream& s) { s.Flood(NoiseFrames(256 * 1024), Flood); };
    if (name == QLatin1String("live records"))
        return [](HostileTcpPeer::Stream& s) {
            s.Flood((Header(CmdGetLiveValues, 48) + QByteArray(48, '\x22')).repeated(1024), Flood);
        };
    if (name == QLatin1String("serial numbers"))
        return [](HostileTcpPeer::Stream& s) {
            for (int i = 0; i < 300; ++i)
                if (!s.Send(Header(CmdGetSerialNumberKv, 8) + QByteArray("24000099")) || !s.Pause(10))
                    return;
        };
    return {};
}

} // namespace

// Peers that the window's search finds on the device port and that are no
// device: whatever they send, the window keeps its memory, says once per
// connection why it ended it, keeps its event loop turning, and connects to
// and polls a good device once that is on the network instead.
class tst_hostiletcp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hostilePeerIsLeftForAGoodDevice_data();
    void hostilePeerIsLeftForAGoodDevice();
    void repliesInPiecesStillServe_data();
    void repliesInPiecesStillServe();
};

void tst_hostiletcp::initTestCase()
{
    QVERIFY2(TcpFrame::AnnouncedLength(Noise(4)) > TcpFrame::MaxPayload, "the noise must start past any frame");
}

void tst_hostiletcp::hostilePeerIsLeftForAGoodDevice_data()
{
    QTest::addColumn<QString>("script");
    // The line that tells why the window ended each connection; where two
    // causes hold, the one it notices first.
    QTest::addColumn<QStringList>("causes");

    QTest::newRow("oversize frame") << "oversize" << QStringList{FrameTooLarge};
    QTest::newRow("oversize frame, its header byte by byte")
        << "oversize, header byte by byte" << QStringList{FrameTooLarge};
    // Its first header announces more than a frame holds, and its first
    // burst may already pass the receive limit.
    QTest::newRow("10 MB of noise") << "noise" << QStringList{FrameTooLarge, BufferFull};
    QTest::newRow("10 MB of frames holding noise") << "noise in frames" << QStringList{BufferFull};
    // Every reply 50 runs the mode probe's rule and queues the whole connect
    // sequence again, so the queue stays full while they come; once they
    // stop, the device is silent.
    QTest::newRow("serial numbers, one a tick for 3 s") << "serial numbers" << QStringList{Silent};
    QTest::newRow("10 MB of live records") << "live records" << QStringList{BufferFull};
}

void tst_hostiletcp::hostilePeerIsLeftForAGoodDevice()
{
    QFETCH(QString, script);
    QFETCH(QStringList, causes);

    NetWindow net;
    const auto causeLines = [&] {
        int n = 0;
        for (const QString& cause : causes)
            n += net.log.CountStartingWith(cause);
        return n;
    };
    net.Open();
    ScriptedDialogs dialogs;
    net.run->window->SetDialogs(&dialogs);
    // The window has built everything it keeps before the peak is taken.
    KV_TRY_VERIFY_WITH_TIMEOUT(net.Searching(), Patience);
    EventWait::Pass(300);

    HostileTcpPeer peer;
    QHostAddress address;
    for (int tries = 0; tries < 100 && address.isNull(); ++tries) {
        const QHostAddress candidate = NextLoopbackAddress();
        if (peer.Listen(candidate, SimTcpServer::DevicePort, ScriptFor(script)))
            address = candidate;
    }
    QVERIFY(!address.isNull());
    auto responder = std::make_unique<SimDiscoveryResponder>();
    responder->SetReply(DiscoveryNet::Mac(0x99), QStringLiteral("Kavrin_mkII-9"));
    QVERIFY(responder->Listen(address, net.port));

    const bool peakKnown = ProcessMemory::Telling && ProcessMemory::ResetPeak();
    const long residentBefore = ProcessMemory::ResidentKb();
    EventLoopWatch loop;
    loop.Start();
    // Each search after a lost connection finds the peer again: a few rounds.
    KV_TRY_VERIFY_WITH_TIMEOUT(peer.Connections() >= 3, 4 * Patience);
    // Once a search that began after the peer went quiet has found nothing,
    // no reply of the peer is left to connect to.
    responder.reset();
    int emptySearches = 0;
    QObject::connect(&net.Search(), &UdpBroadcast::SearchTimeOut,
                     [&] { emptySearches += net.Search().DevicesFound() == 0 ? 1 : 0; });
    KV_TRY_VERIFY_WITH_TIMEOUT(emptySearches >= 2 && !net.Tcp().Connected() && !net.Tcp().Connecting()
                                   && causeLines() == peer.Connections(),
                               Patience);
    peer.Stop();

    QVERIFY2(loop.LongestGapMs() < LongestWaitMs, qPrintable(QString::number(loop.LongestGapMs())));
    if (peakKnown) {
        const long growthKb = ProcessMemory::PeakKb() - residentBefore;
        qInfo("peak resident growth over %d connections, %lld bytes taken: %ld KB", peer.Connections(),
              peer.BytesSent(), growthKb);
        // Generous: the window's first connect alone costs a few MB, a
        // flood kept would cost at least its 10 MB.
        QVERIFY2(growthKb < 8192, qPrintable(QString::number(growthKb)));
    }
    // One line per connection for its cause, none for any other.
    QCOMPARE(causeLines(), peer.Connections());
    for (const QString& other : {FrameTooLarge, BufferFull, Silent}) {
        if (!causes.contains(other))
            QCOMPARE(net.log.CountStartingWith(other), 0);
    }
    QVERIFY(net.log.CountStartingWith(ShortHeader) <= peer.Connections());
    QVERIFY(net.log.Count(QueueFull) <= peer.Connections());
    QCOMPARE(dialogs.asked.size(), 0);

    SimNetDevice& device = net.Add();
    QVERIFY(net.Settled(device));
    const int polls = device.Model().ReceivedCount(CmdGetLiveValues);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Model().ReceivedCount(CmdGetLiveValues) >= polls + 5, Patience);
}

void tst_hostiletcp::repliesInPiecesStillServe_data()
{
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("gapMs");

    QTest::newRow("byte by byte") << 1 << 0;
    QTest::newRow("two bytes at a time, the header split in the middle") << 2 << 1;
    QTest::newRow("three header bytes first") << 3 << 2;
}

// A device whose replies arrive in small pieces is slow, not hostile: the
// window takes its whole connect sequence, polls it and writes to it.
void tst_hostiletcp::repliesInPiecesStillServe()
{
    QFETCH(int, pieceBytes);
    QFETCH(int, gapMs);

    NetWindow net;
    SimNetDevice& device = net.Add();
    SimFault pieces;
    pieces.delivery.pieceBytes = pieceBytes;
    pieces.delivery.pieceGapMs = gapMs;
    for (int cmd = 0; cmd < 256; ++cmd)
        device.Model().SetFault(uint8_t(cmd), pieces);
    net.Open();
    QSignalSpy delivered(&net.Tcp(), &cTcpClient::MsgReceived);
    QVERIFY(net.Settled(device, 4 * Patience));
    const int polls = device.Model().ReceivedCount(CmdGetLiveValues);
    KV_TRY_VERIFY_WITH_TIMEOUT(device.Model().ReceivedCount(CmdGetLiveValues) >= polls + 5, Patience);

    for (const QString& abort : {FrameTooLarge, BufferFull, Silent})
        QCOMPARE(net.log.CountStartingWith(abort), 0);
    QCOMPARE(net.log.CountStartingWith(QStringLiteral("cTcpClient::onDisConnected")), 0);
    // At most one line for each header that came in parts.
    QVERIFY(net.log.CountStartingWith(ShortHeader) <= delivered.count() + 1);
}

QTEST_MAIN(tst_hostiletcp)
#include "tst_hostiletcp.moc"
