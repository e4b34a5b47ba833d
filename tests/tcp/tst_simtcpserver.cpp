/*
 * Checks the simulated TCP server against a plain QTcpSocket playing the tool: frames written in
 * any pieces must reach the handler whole and in order, and each fault must shape the replies to
 * one message only. Echo answers every request with two messages, the request itself and an empty
 * one under the next command number, so each reply stream is known beforehand.
 */
#include <QTcpSocket>
#include <QtTest>

#include "SimTcpServer.h"
#include "TcpFrame.h"

using Fault = SimTcpServer::Fault;

namespace {

class Echo : public SimMessageHandler {
public:
    QVector<SimMessage> HandleMessage(uint8_t cmd, const QByteArray& payload) override
    {
        return { { cmd, payload }, { uint8_t(cmd + 1), {} } };
    }
};

// Concatenates built frames in order, giving both what the tool writes and what it expects back.
QByteArray Frames(std::initializer_list<SimMessage> messages)
{
    QByteArray bytes;
    for (const SimMessage& m : messages)
        bytes += TcpFrame::Build(m.cmd, m.payload);
    return bytes;
}

} // namespace

// The simulator's TCP side must hand whole messages to the device model
// however the tool's bytes are cut, or every transport test built on it lies.
class tst_simtcpserver : public QObject {
    Q_OBJECT

private slots:
    void cutsWholeMessages_data();
    void cutsWholeMessages();
    void faults_data();
    void faults();
};

void tst_simtcpserver::cutsWholeMessages_data()
{
    QTest::addColumn<QList<int>>("cuts");
    QTest::newRow("one write") << QList<int> {};
    QTest::newRow("inside the first header") << QList<int> { 2 };
    // The row names take a frame header as 4 bytes: the 360-byte first payload ends at 364, and
    // the last row's cuts run to 368, the end of the stream.
    QTest::newRow("between the frames") << QList<int> { 364 };
    QTest::newRow("byte by byte through the second header") << QList<int> { 364, 365, 366, 367, 368 };
}

void tst_simtcpserver::cutsWholeMessages()
{
    QFETCH(QList<int>, cuts);

    Echo echo;
    SimTcpServer server;
    server.SetHandler(&echo);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    QTcpSocket tool;
    tool.connectToHost(QHostAddress::LocalHost, server.ServerPort());
    QVERIFY(tool.waitForConnected(5000));

    const SimMessage first { 21, QByteArray(360, 'p') };
    const SimMessage second { 30, QByteArray() };
    const QByteArray stream = Frames({ first, second });
    int from = 0;
    for (int cut : cuts) {
        tool.write(stream.mid(from, cut - from));
        QVERIFY(tool.waitForBytesWritten(5000));
        // Waiting until the server holds exactly cut bytes makes each piece arrive on its own, so
        // the server really sees a partial frame before the rest.
        QTRY_COMPARE(server.ReceivedBytes().size(), cut);
        from = cut;
    }
    tool.write(stream.mid(from));
    QTRY_COMPARE(server.Received().size(), 2);
    QCOMPARE(server.Received()[0], first);
    QCOMPARE(server.Received()[1], second);

    // Replies follow the requests in handler order: the echo of 21, then 22, then the echo of 30,
    // then 31.
    const QByteArray replies = Frames({ first, { 22, {} }, second, { 31, {} } });
    QTRY_COMPARE(tool.bytesAvailable(), qint64(replies.size()));
    QCOMPARE(tool.readAll(), replies);
}

void tst_simtcpserver::faults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("firstChunk");
    QTest::addColumn<bool>("closed");

    // expected is what the tool reads after one request to 40, firstChunk the size of its first
    // read (-1 means unchecked), closed whether the server drops the connection instead.
    const QByteArray both = Frames({ { 40, "ab" }, { 41, {} } });
    QTest::newRow("no fault") << int(Fault::None) << both << -1 << false;
    QTest::newRow("no reply") << int(Fault::NoReply) << QByteArray() << -1 << false;
    QTest::newRow("late") << int(Fault::Late) << both << -1 << false;
    QTest::newRow("split") << int(Fault::Split) << both << 3 << false;
    QTest::newRow("joined") << int(Fault::Join) << both << int(both.size()) << false;
    QTest::newRow("raw") << int(Fault::Raw) << QByteArray::fromHex("2800ffff") << 4 << false;
    QTest::newRow("close") << int(Fault::Close) << QByteArray() << -1 << true;
}

void tst_simtcpserver::faults()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, expected);
    QFETCH(int, firstChunk);
    QFETCH(bool, closed);

    Echo echo;
    SimTcpServer server;
    server.SetHandler(&echo);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    Fault fault;
    fault.kind = Fault::Kind(kind);
    fault.delayMs = 200;
    fault.splitAt = 3;
    fault.raw = QByteArray::fromHex("2800ffff");
    // times 1 lets the fault hit only the first message to 40.
    fault.times = 1;
    server.SetFault(40, fault);

    QTcpSocket tool;
    tool.connectToHost(QHostAddress::LocalHost, server.ServerPort());
    QVERIFY(tool.waitForConnected(5000));
    QList<QByteArray> chunks;
    QByteArray got;
    QObject::connect(&tool, &QTcpSocket::readyRead, [&] {
        chunks << tool.readAll();
        got += chunks.last();
    });
    const QByteArray request = Frames({ { 40, "ab" } });
    tool.write(request);
    QTRY_COMPARE(server.Received().size(), 1);

    if (closed) {
        QTRY_COMPARE(tool.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(got.isEmpty());
        return;
    }
    // For no reply, expected is empty so nothing is awaited here; the second request below still
    // shows the link answering.
    if (!expected.isEmpty())
        QTRY_COMPARE(got, expected);
    if (firstChunk >= 0)
        QCOMPARE(chunks.first().size(), firstChunk);

    // The fault held for one message only: the next is answered normally.
    tool.write(request);
    // got still holds the first reply, so the normal pair must follow it; for no reply it is the
    // normal pair alone.
    QTRY_COMPARE(got, expected + Frames({ { 40, "ab" }, { 41, {} } }));
    QCOMPARE(server.Received().size(), 2);
}

QTEST_GUILESS_MAIN(tst_simtcpserver)
#include "tst_simtcpserver.moc"
