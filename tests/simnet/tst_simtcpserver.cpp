#include <QTcpSocket>
#include <QtTest>

#include "link/TcpFrame.h"
#include "sim/net/SimTcpServer.h"
#include "tests/support/EventWait.h"
#include "tests/support/ScriptedDevice.h"

namespace {

// Answers every message with itself and an empty message of the next command.
class TwoReplies : public ScriptedDevice {
public:
    TwoReplies()
    {
        reply = [](uint8_t cmd, const QByteArray& payload) {
            return QVector<SimMessage>{{cmd, payload}, {uint8_t(cmd + 1), {}}};
        };
    }
};

QByteArray Frames(std::initializer_list<SimMessage> messages)
{
    QByteArray bytes;
    for (const SimMessage& m : messages)
        bytes += TcpFrame::Build(m.cmd, m.payload);
    return bytes;
}

// The tool's end as a bare socket, keeping every read apart.
struct RawTool {
    QTcpSocket socket;
    QList<QByteArray> chunks;
    QByteArray got;

    bool Connect(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            chunks << socket.readAll();
            got += chunks.last();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
};

} // namespace

// The simulator's TCP side must hand whole messages to the device model
// however the tool's bytes are cut, and put the model's delivery hints on the
// stream byte for byte, or every transport test built on it lies.
class tst_simtcpserver : public QObject {
    Q_OBJECT

private slots:
    void cutsWholeMessages_data();
    void cutsWholeMessages();
    void deliveryHints_data();
    void deliveryHints();
    void newConnectionTakesOver();
};

void tst_simtcpserver::cutsWholeMessages_data()
{
    QTest::addColumn<QList<int>>("cuts");
    QTest::newRow("one write") << QList<int>{};
    QTest::newRow("inside the first header") << QList<int>{2};
    QTest::newRow("between the frames") << QList<int>{364};
    QTest::newRow("byte by byte through the second header") << QList<int>{364, 365, 366, 367, 368};
}

void tst_simtcpserver::cutsWholeMessages()
{
    QFETCH(QList<int>, cuts);

    TwoReplies device;
    SimTcpServer server(device);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    RawTool tool;
    QVERIFY(tool.Connect(server.ServerPort()));

    const SimMessage first{21, QByteArray(360, 'p')};
    const SimMessage second{30, QByteArray()};
    const QByteArray stream = Frames({first, second});
    int from = 0;
    for (int cut : cuts) {
        tool.socket.write(stream.mid(from, cut - from));
        QVERIFY(tool.socket.waitForBytesWritten(5000));
        KV_TRY_COMPARE(server.ReceivedBytes().size(), cut);
        from = cut;
    }
    tool.socket.write(stream.mid(from));
    KV_TRY_COMPARE(device.Received().size(), 2);
    QCOMPARE(device.Received()[0], first);
    QCOMPARE(device.Received()[1], second);

    KV_TRY_COMPARE(tool.got, Frames({first, {22, {}}, second, {31, {}}}));
    // Written out byte by byte: command, a zero byte, the length 360 low byte
    // first; then the empty frame of command 22.
    QCOMPARE(tool.got.left(4), QByteArray::fromHex("15006801"));
    QCOMPARE(tool.got.mid(364, 4), QByteArray::fromHex("16000000"));
}

void tst_simtcpserver::deliveryHints_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("firstChunk"); // -1: any
    QTest::addColumn<bool>("closed");

    const QByteArray both = Frames({{40, "ab"}, {41, {}}});
    QTest::newRow("none") << "none" << both << -1 << false;
    QTest::newRow("no reply drops only that command") << "silent" << Frames({{41, {}}}) << -1 << false;
    QTest::newRow("late: the other reply overtakes it") << "late" << Frames({{41, {}}, {40, "ab"}}) << -1 << false;
    // The reply behind the pieces comes after them, never between.
    QTest::newRow("pieces of three bytes") << "pieces" << both << 3 << false;
    QTest::newRow("joined with the next") << "join" << both << int(both.size()) << false;
    QTest::newRow("cut inside the header") << "cut" << both.left(3) << 3 << true;
}

void tst_simtcpserver::deliveryHints()
{
    QFETCH(QString, hint);
    QFETCH(QByteArray, expected);
    QFETCH(int, firstChunk);
    QFETCH(bool, closed);

    TwoReplies device;
    SimTcpServer server(device);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    SimFault fault;
    fault.times = 1;
    fault.noReply = hint == "silent";
    fault.delayMs = hint == "late" ? 200 : 0;
    if (hint == "pieces") {
        fault.delivery.pieceGapMs = 100;
        fault.delivery.pieceBytes = 3;
    }
    fault.delivery.joinWithNext = hint == "join";
    fault.delivery.cutAfter = hint == "cut" ? 3 : -1;
    device.SetFault(40, fault);

    RawTool tool;
    QVERIFY(tool.Connect(server.ServerPort()));
    QSignalSpy gone(&server, &SimTcpServer::ClientDisconnected);
    const QByteArray request = Frames({{40, "ab"}});
    tool.socket.write(request);
    KV_TRY_COMPARE(device.Received().size(), 1);

    KV_TRY_COMPARE(tool.got, expected);
    if (firstChunk >= 0)
        QCOMPARE(tool.chunks.first().size(), firstChunk);
    if (closed) {
        KV_TRY_COMPARE(tool.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(gone.count(), 1);
        QCOMPARE(tool.got, expected);
        return;
    }

    // The hint held for one message only: the next is answered normally.
    tool.socket.write(request);
    KV_TRY_COMPARE(tool.got, expected + Frames({{40, "ab"}, {41, {}}}));
    QCOMPARE(device.Received().size(), 2);
    QCOMPARE(tool.socket.state(), QAbstractSocket::ConnectedState);
}

// A device serves one tool: a second connection replaces the first, and
// nothing meant for the first (a late reply) reaches the second.
void tst_simtcpserver::newConnectionTakesOver()
{
    TwoReplies device;
    SimTcpServer server(device);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    SimFault late;
    late.delayMs = 300;
    device.SetFault(40, late);

    RawTool first;
    QVERIFY(first.Connect(server.ServerPort()));
    KV_TRY_COMPARE(server.ConnectionCount(), 1);
    first.socket.write(Frames({{40, "ab"}}));
    KV_TRY_COMPARE(device.Received().size(), 1);
    KV_TRY_COMPARE(first.got, Frames({{41, {}}}));

    RawTool second;
    QVERIFY(second.Connect(server.ServerPort()));
    KV_TRY_COMPARE(first.socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(server.ConnectionCount(), 1);
    second.socket.write(Frames({{30, {}}}));
    KV_TRY_COMPARE(second.got, Frames({{30, {}}, {31, {}}}));
    // Well past the late reply's time: it never comes.
    const QByteArray answered = second.got;
    (void)EventWait::For([&] { return second.got != answered; }, 600);
    QCOMPARE(second.got, answered);
}

QTEST_GUILESS_MAIN(tst_simtcpserver)
#include "tst_simtcpserver.moc"
