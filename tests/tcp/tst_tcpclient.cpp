/*
 * Drives cTcpClient against a simulated device over a loopback socket and checks framing, the send
 * queue, receive-buffer limits, disconnect handling, mode flags and the status properties and
 * texts. Most cases build a TcpLink fixture and queue commands with Queue. They advance the client
 * by calling its TimeOut tick directly or through TickUntil and TickFor, then compare what the
 * simulated server received with what the client delivered to its receiver. SimFault values set on
 * the device change how it answers one command, either joining its replies into a single segment
 * or staying silent. LogCapture collects the client's log lines so a test can require an exact
 * message and how often it appeared.
 */
#include <climits>
#include <memory>

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QTcpSocket>
#include <QtTest>

#include "link/Commands.h"
#include "link/Records.h"
#include "link/TcpFrame.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/tcp/TcpFixture.h"

namespace {

// Fault that makes the device send a reply together with the one after it, so both frames reach
// the client in one arrival and sit in its receive buffer at the same time.
SimFault Joined()
{
    SimFault f;
    f.delivery.joinWithNext = true;
    return f;
}

// Fault that makes the device take a command and never answer it, which keeps that command in
// flight and holds back everything queued behind it.
SimFault Silent()
{
    SimFault f;
    f.noReply = true;
    return f;
}

} // namespace

class tst_tcpclient : public QObject {
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void refusedMessages_data();
    void refusedMessages();
    void queueHoldsHundredFrames();
    void twoRepliesInOneSegmentTakeTwoTicks();
    void tickSendsBeforeItCuts();
    void headerSplitAcrossArrivals_data();
    void headerSplitAcrossArrivals();
    void anyFrameReleasesTheOneInFlight_data();
    void anyFrameReleasesTheOneInFlight();
    void oversizedFrameAborts_data();
    void oversizedFrameAborts();
    void overfullReceiveBufferAborts();
    void oneBurstPastTheLimitAborts_data();
    void oneBurstPastTheLimitAborts();
    void receiverActsInsideDelivery_data();
    void receiverActsInsideDelivery();
    void disconnectFromHost_data();
    void disconnectFromHost();
    void connectCancelsPendingDelayedAbort();
    void modeFlags_data();
    void modeFlags();
    void properties();
    void connectionLifecycle();
    void refusedConnectionReportsError();
    void connectingUntilUpOrGone_data();
    void connectingUntilUpOrGone();
    void stateTexts_data();
    void stateTexts();
    void pollingAndSavingTicksOnlyWhileConnected();
    void destroyingConnectedClientClosesLink();
};

// Each row pairs a command and payload size with the four header bytes expected on the wire.
// Command 99 with 1020 bytes gives 63 00 fc 03: 0x63 is 99, then a zero byte, then 1020 = 0x03fc
// written low byte first.
void tst_tcpclient::framing_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("empty message") << int(CmdGetParameters) << 0 << QByteArray::fromHex("14000000");
    QTest::newRow("parameter record") << int(CmdSetParameters) << int(sizeof(typeParamData))
                                      << QByteArray::fromHex("15006801");
    QTest::newRow("1020 payload bytes") << 99 << 1020 << QByteArray::fromHex("6300fc03");
    QTest::newRow("command 255, 256 bytes") << 255 << 256 << QByteArray::fromHex("ff000001");
}

// The bytes on the wire are exactly the frame, and the device's echo comes
// back as the same message through the client's own cutting.
void tst_tcpclient::framing()
{
    QFETCH(int, cmd);
    QFETCH(int, size);
    QFETCH(QByteArray, header);

    // Start connects the fixture's client to its server; every check below depends on that
    // succeeding.
    TcpLink link;
    QVERIFY(link.Start());
    // Pattern fills the payload with bytes derived from its arguments, so a shifted or truncated
    // payload would not compare equal.
    const QByteArray payload = Pattern(size, cmd);
    link.Queue(uint8_t(cmd), payload);
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));

    // Both header and payload are compared, so one extra, missing or reordered byte on the wire
    // fails here.
    QCOMPARE(link.server.ReceivedBytes(), header + payload);
    QCOMPARE(link.delivered.size(), 1);
    QCOMPARE(link.delivered[0].cmd, uint(cmd));
    QCOMPARE(link.delivered[0].payload, payload);
}

void tst_tcpclient::refusedMessages_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("logLine");

    // The logged length is the payload plus the 4-byte header: 1021 + 4 = 1025, so 1020 payload
    // bytes is the largest message taken.
    QTest::newRow("1021 payload bytes") << 1021 << 1021 << "cTcpClient::TcpStoreMsgInTxBuff -> message to long: 1025";
    // The length alone must refuse it: the 16 bytes behind pData are all there is.
    QTest::newRow("70000 bytes claimed") << 70000 << 16 << "cTcpClient::TcpStoreMsgInTxBuff -> message to long: 70004";
    // INT_MAX + 4 is logged as 2147483651, which shows the length check is made in a type wide
    // enough not to wrap to a negative number.
    QTest::newRow("INT_MAX bytes claimed")
        << INT_MAX << 16 << "cTcpClient::TcpStoreMsgInTxBuff -> message to long: 2147483651";
    // Negative sizes get their own log line and are refused before any length arithmetic.
    QTest::newRow("size -1") << -1 << 16 << "cTcpClient::TcpStoreMsgInTxBuff -> invalid message size: -1";
    QTest::newRow("size INT_MIN") << INT_MIN << 16
                                  << "cTcpClient::TcpStoreMsgInTxBuff -> invalid message size: -2147483648";
}

// A refused message leaves nothing behind: the next one is the first and
// only frame the device sees.
void tst_tcpclient::refusedMessages()
{
    QFETCH(int, size);
    QFETCH(int, buffer);
    QFETCH(QString, logLine);

    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    // The buffer holds only `buffer` bytes while `size` may claim far more, so a client that read
    // before checking the size would read past the data.
    QByteArray data = Pattern(buffer);
    // The last argument is true here, while the queue tests pass false; these rows only check the
    // refusal and the log line.
    link.client.TcpStoreMsgInTxBuff(CmdSetParameters, reinterpret_cast<uint8_t*>(data.data()), size, true);
    QCOMPARE(log.Lines(), QStringList{logLine});

    link.Queue(CmdGetTimeDate);
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));
    // Only the 4-byte header of the empty CmdGetTimeDate message arrived, so nothing from the
    // refused message reached the queue or the socket.
    QCOMPARE(link.server.ReceivedBytes(), QByteArray::fromHex("1e000000"));
}

void tst_tcpclient::queueHoldsHundredFrames()
{
    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    // One past the 100-frame capacity: the 101st call is the only one refused and logs the
    // full-buffer line once.
    for (int i = 0; i < 101; ++i)
        link.Queue(CmdGetLiveValues, QByteArray(1, char(i)));
    // The expected log line begins with a space, unlike most other client lines, and must match
    // exactly.
    QCOMPARE(log.Lines(), QStringList{" cTcpClient::TcpStoreMsgInTxBuff -> message buffer full"});

    // A 20 s bound, because a hundred exchanges take two ticks each and every tick waits on the
    // event loop.
    QVERIFY(link.TickUntil([&] { return link.delivered.size() == 100; }, 20000));
    const QVector<SimMessage>& got = link.device.Received();
    QCOMPARE(got.size(), 100);
    // Payload byte i matches queue position i, so this also proves the frames left in the order
    // they were queued.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(got[i].payload, QByteArray(1, char(i)));
    // Ten more ticks bring no 101st frame, so the refused message was dropped, not kept for later.
    link.TickFor(10);
    QCOMPARE(link.device.Received().size(), 100);
}

void tst_tcpclient::twoRepliesInOneSegmentTakeTwoTicks()
{
    TcpLink link;
    // The device answers CmdGetParameters with two frames; with the Joined fault set, both arrive
    // in the same segment.
    link.device.reply = [](uint8_t, const QByteArray&) {
        return QVector<SimMessage>{{CmdGetParameters, Pattern(360)}, {CmdGetInformation, Pattern(152)}};
    };
    QVERIFY(link.Start());
    link.device.SetFault(CmdGetParameters, Joined());
    link.Queue(CmdGetParameters);
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));
    // One tick cuts only one frame, even when a second complete frame is already buffered.
    QCOMPARE(link.delivered.size(), 1);
    QCOMPARE(link.delivered[0].cmd, uint(CmdGetParameters));

    // The second frame is already in the buffer: the next tick delivers it
    // without any further arrival.
    link.client.TimeOut();
    QCOMPARE(link.delivered.size(), 2);
    QCOMPARE(link.delivered[1].cmd, uint(CmdGetInformation));
    QCOMPARE(link.delivered[1].payload, Pattern(152));
    // A third tick finds an empty buffer and delivers nothing more.
    link.client.TimeOut();
    QCOMPARE(link.delivered.size(), 2);
}

// One exchange takes two ticks: the tick that cuts a reply has already
// passed its chance to send, so the next frame leaves on the tick after.
// Written bytes wait in the socket until the event loop runs, which shows
// which tick wrote them.
void tst_tcpclient::tickSendsBeforeItCuts()
{
    TcpLink link;
    QVERIFY(link.Start());
    // The socket is the client's child object; bytesToWrite shows data written but not yet flushed
    // by the event loop.
    auto* socket = link.client.findChild<QTcpSocket*>();
    QVERIFY(socket);
    link.Queue(CmdGetParameters);
    link.Queue(CmdGetInformation);

    link.client.TimeOut();
    // Four bytes is the header of the empty CmdGetParameters message, written by this tick.
    QCOMPARE(socket->bytesToWrite(), qint64(4));
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));
    // TickUntil ran the event loop, which flushed the write and let the reply come in.
    QCOMPARE(socket->bytesToWrite(), qint64(0));
    link.client.TimeOut();
    // The tick after the reply was cut is the one that writes CmdGetInformation.
    QCOMPARE(socket->bytesToWrite(), qint64(4));
    // KV_TRY_COMPARE retries while the event loop runs, until the device has seen the second
    // command.
    KV_TRY_COMPARE(link.device.Received().size(), 2);
    QCOMPARE(link.device.Received()[1].cmd, uint8_t(CmdGetInformation));
}

void tst_tcpclient::headerSplitAcrossArrivals_data()
{
    QTest::addColumn<int>("firstPart");
    QTest::addColumn<int>("sizeLogs");

    // Fewer than 4 bytes cannot hold a full header, and only then is the size complaint logged,
    // with the number of bytes present.
    QTest::newRow("1 header byte") << 1 << 1;
    QTest::newRow("2 header bytes") << 2 << 1;
    QTest::newRow("3 header bytes") << 3 << 1;
    // A complete header with a missing payload is waited for quietly, so these rows expect no size
    // line at all.
    QTest::newRow("whole header") << 4 << 0;
    QTest::newRow("header and part of the payload") << 10 << 0;
}

// Whatever part of a frame arrives first, the frame is delivered whole once
// the rest is there, and a short header is reported once, not on every tick.
void tst_tcpclient::headerSplitAcrossArrivals()
{
    QFETCH(int, firstPart);
    QFETCH(int, sizeLogs);

    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    const QByteArray frame = TcpFrame::Build(CmdGetTimeDate, Pattern(8));
    // The expected log line carries the number of bytes that arrived, for example 3 for the
    // three-byte row.
    const QString sizeLine = QStringLiteral("cTcpClient::TimeOut -> invalid size received: %1").arg(firstPart);

    link.server.SendRaw(frame.left(firstPart));
    if (sizeLogs > 0)
        QVERIFY(link.TickUntil([&] { return log.Contains(sizeLine); }));
    // Twenty ticks with a partial frame must neither deliver nor drop it.
    link.TickFor(20);
    QVERIFY(link.delivered.isEmpty());

    link.server.SendRaw(frame.mid(firstPart));
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));
    QCOMPARE(link.delivered[0].cmd, uint(CmdGetTimeDate));
    QCOMPARE(link.delivered[0].payload, Pattern(8));
    // Checked after the delivery: exactly one size line for short headers, none otherwise.
    QCOMPARE(log.CountStartingWith(QStringLiteral("cTcpClient::TimeOut -> invalid size received: ")), sizeLogs);
    // A partial frame must not end the connection.
    QVERIFY(link.client.Connected());
}

void tst_tcpclient::anyFrameReleasesTheOneInFlight_data()
{
    QTest::addColumn<int>("replyCmd");
    QTest::addColumn<int>("replySize");

    // The reply to CmdGetParameters varies: a matching command, a different command, or an empty
    // frame with command 0.
    QTest::newRow("same command") << int(CmdGetParameters) << 360;
    QTest::newRow("another command") << int(CmdLog) << 12;
    QTest::newRow("empty frame of another command") << 0 << 0;
}

// The second message must leave as soon as any frame has come back; a link
// that waited for the matching command would sit until its 5 s watchdog.
void tst_tcpclient::anyFrameReleasesTheOneInFlight()
{
    QFETCH(int, replyCmd);
    QFETCH(int, replySize);

    TcpLink link;
    // Every other command gets an empty reply of the same command, so the second exchange
    // completes too.
    link.device.reply = [&](uint8_t cmd, const QByteArray&) {
        if (cmd == CmdGetParameters)
            return QVector<SimMessage>{{uint8_t(replyCmd), Pattern(replySize)}};
        return QVector<SimMessage>{{cmd, {}}};
    };
    QVERIFY(link.Start());
    link.Queue(CmdGetParameters);
    link.Queue(CmdGetInformation);

    // The 3 s bound is below the 5 s reply watchdog, so passing shows the second command was
    // released by the reply, not by the watchdog.
    QVERIFY(link.TickUntil([&] { return link.device.Received().size() == 2; }, 3000));
    QCOMPARE(link.device.Received()[1].cmd, uint8_t(CmdGetInformation));
    // value(0) gives a default entry instead of failing if nothing was delivered yet, and the
    // compare then reports the mismatch.
    QCOMPARE(link.delivered.value(0).cmd, uint(replyCmd));
    QVERIFY(link.TickUntil([&] { return link.delivered.size() == 2; }));
}

void tst_tcpclient::oversizedFrameAborts_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("sent");

    // All sizes exceed the 1020-byte payload limit; some rows send only part of the announced
    // payload.
    QTest::newRow("1021 bytes, all sent") << 1021 << 1021;
    QTest::newRow("2000 bytes, all sent") << 2000 << 2000;
    QTest::newRow("2000 bytes, header only") << 2000 << 0;
    QTest::newRow("65535 bytes, 100 sent") << 65535 << 100;
    QTest::newRow("65535 bytes, all sent") << 65535 << 65535;
}

// A frame longer than any message cannot be taken, and with no marker on the
// stream there is no next frame to find: the connection goes, nothing is
// delivered.
void tst_tcpclient::oversizedFrameAborts()
{
    QFETCH(int, announced);
    QFETCH(int, sent);

    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    // Builds a header by hand: two fixed bytes, then the announced length low byte first, e.g.
    // 2000 = 0x07d0 becomes d0 07.
    QByteArray raw = QByteArray::fromHex("1400") + char(announced & 0xFF) + char(announced >> 8);
    raw += Pattern(sent);
    // AnswerRaw makes the device reply to CmdGetParameters with these raw bytes instead of a built
    // frame.
    link.AnswerRaw(CmdGetParameters, raw);
    link.Queue(CmdGetParameters);

    QVERIFY(link.TickUntil([&] { return !link.client.Connected(); }));
    QVERIFY(link.delivered.isEmpty());
    QCOMPARE(link.disconnects.count(), 1);
    // A frame that big may also arrive in one burst past the receive
    // buffer's limit; that ends the connection before its header is read.
    const bool tooLarge =
        log.Contains(QStringLiteral("cTcpClient::TimeOut -> frame too large: %1 bytes announced, connection aborted")
                         .arg(announced));
    const bool overflow = log.Contains(QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!"));
    // Exactly one of the two abort reasons is logged, never both and never neither.
    QVERIFY(tooLarge != overflow);
    // The overflow reason is accepted only when the whole burst could exceed the limit: 65535 + 4
    // bytes may, but 2000 + 4 may not, so that row must hit the frame-size check.
    QVERIFY(tooLarge || sent + 4 > cTcpClient::ReceiveBufferLimit);
    // The server side sees its connection closed as well, not just the client's state flag.
    KV_TRY_COMPARE(link.server.ConnectionCount(), 0);
}

// Without ticks nothing is cut; once more than 16347 bytes wait, the next
// arrival ends the connection.
void tst_tcpclient::overfullReceiveBufferAborts()
{
    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    // An empty frame is just its 4-byte header, so 5000 of them make 20000 bytes, more than the
    // receive buffer may hold.
    const QByteArray empty = TcpFrame::Build(CmdLog, QByteArray());
    link.server.SendRaw(empty.repeated(5000));
    // Each poll sends one more frame so that some arrival is certain to land while the buffer is
    // too full, however the stream was segmented.
    QVERIFY(EventWait::For([&] {
        link.server.SendRaw(empty);
        return !link.client.Connected();
    }));
    // However many arrivals came in, the overflow is logged once, since the first one ends the
    // connection.
    QCOMPARE(log.Count(QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!")), 1);
    QVERIFY(link.delivered.isEmpty());
    QCOMPARE(link.disconnects.count(), 1);
}

void tst_tcpclient::oneBurstPastTheLimitAborts_data()
{
    QTest::addColumn<int>("bytes");
    // 16348 bytes is 4087 empty frames with no filler, one byte more than the 16347 the buffer
    // allows.
    QTest::newRow("one byte past the limit") << 16348;
    QTest::newRow("60 KB") << 60000;
}

// Everything in one write and nothing after it: the arrival that carries the
// buffer past the limit ends the connection, before a single frame is cut.
void tst_tcpclient::oneBurstPastTheLimitAborts()
{
    QFETCH(int, bytes);
    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    const QByteArray empty = TcpFrame::Build(CmdLog, QByteArray());
    // bytes / 4 empty frames plus bytes % 4 filler bytes, so the burst is exactly `bytes` long;
    // both rows divide evenly and add no filler.
    link.server.SendRaw(empty.repeated(bytes / 4) + QByteArray(bytes % 4, '\x08'));
    // No tick is run, so the abort must come from the arrival handler alone.
    KV_TRY_VERIFY_WITH_TIMEOUT(!link.client.Connected(), 10000);
    QCOMPARE(log.Count(QStringLiteral("cTcpClient::onReadyRead -> receive buffer full!")), 1);
    QCOMPARE(link.disconnects.count(), 1);
    // Ticks after the abort must not cut the frames that were buffered before it.
    link.TickFor(3);
    QVERIFY(link.delivered.isEmpty());
}

void tst_tcpclient::receiverActsInsideDelivery_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("ends the connection") << "abort";
    QTest::newRow("reconnects") << "reconnect";
    QTest::newRow("queues the next message") << "queue";
}

// The dispatcher may end the link, connect anew or queue more while a
// message is being delivered. A second frame that was already buffered must
// not outlive the connection it came on.
void tst_tcpclient::receiverActsInsideDelivery()
{
    QFETCH(QString, action);

    TcpLink link;
    // Two frames in one segment give a second frame already buffered when the receiver's callback
    // runs for the first.
    link.device.reply = [](uint8_t cmd, const QByteArray&) {
        if (cmd == CmdGetParameters)
            return QVector<SimMessage>{{CmdGetParameters, Pattern(360)}, {CmdGetInformation, Pattern(152)}};
        return QVector<SimMessage>{{cmd, {}}};
    };
    QVERIFY(link.Start());
    link.device.SetFault(CmdGetParameters, Joined());
    // onDelivered runs inside the client's delivery, so the client's own call stack is still
    // active when the action happens.
    link.onDelivered = [&](uint cmd) {
        if (cmd != CmdGetParameters)
            return;
        if (action == "abort")
            link.client.disconnectFromHost(0);
        else if (action == "reconnect")
            link.client.connectToHost(QStringLiteral("127.0.0.1"), link.server.ServerPort());
        else
            link.Queue(CmdGetTimeDate);
    };
    link.Queue(CmdGetParameters);
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));

    if (action == "abort") {
        // The buffered CmdGetInformation frame must not be delivered after the abort.
        QVERIFY(!link.client.Connected());
        link.TickFor(5);
        QCOMPARE(link.delivered.size(), 1);
    } else if (action == "reconnect") {
        // The second connect comes from the reconnect done inside the callback.
        KV_TRY_COMPARE(link.connects.count(), 2);
        // Stopping the timer named serviceTimer leaves only the test's own ticks, so a delivery
        // count of one shows the buffered frame was dropped with the old connection.
        link.client.findChild<QTimer*>(QStringLiteral("serviceTimer"))->stop();
        link.TickFor(5);
        QCOMPARE(link.delivered.size(), 1);
        QVERIFY(link.client.Connected());
    } else {
        // Queueing inside delivery keeps the buffered frame: CmdGetInformation arrives second and
        // the newly queued CmdGetTimeDate third.
        QVERIFY(link.TickUntil([&] { return link.delivered.size() == 3; }));
        QCOMPARE(link.delivered[1].cmd, uint(CmdGetInformation));
        QCOMPARE(link.delivered[2].cmd, uint(CmdGetTimeDate));
        // The device saw only CmdGetParameters and CmdGetTimeDate; CmdGetInformation was only a
        // reply.
        QCOMPARE(link.device.Received().size(), 2);
    }
}

void tst_tcpclient::disconnectFromHost_data()
{
    QTest::addColumn<int>("delay");
    QTest::newRow("at once") << 0;
    QTest::newRow("after 500 ms") << 500;
}

void tst_tcpclient::disconnectFromHost()
{
    QFETCH(int, delay);

    TcpLink link;
    QVERIFY(link.Start());
    LogCapture log;
    // One tick writes the reboot command before the disconnect is asked for.
    link.Queue(CmdReboot);
    link.client.TimeOut();
    QElapsedTimer clock;
    clock.start();
    link.client.disconnectFromHost(uint32_t(delay));
    // The log line carries the delay in milliseconds, 0 or 500.
    QVERIFY(log.Contains(QStringLiteral("cTcpClient::disconnectFromHost - delay: %1ms").arg(delay)));

    if (delay == 0) {
        // With no delay, the link is down and IsDisConnected fired before disconnectFromHost
        // returns.
        QVERIFY(!link.client.Connected());
        QCOMPARE(link.disconnects.count(), 1);
        return;
    }
    // The reboot command leaves first; the link ends half a second later.
    QVERIFY(link.client.Connected());
    KV_TRY_COMPARE(link.device.Received().size(), 1);
    QCOMPARE(link.device.Received()[0].cmd, uint8_t(CmdReboot));
    KV_TRY_VERIFY_WITH_TIMEOUT(!link.client.Connected(), 5000);
    // 50 ms of slack for timer granularity, so 500 ms needs at least 450 ms to have passed.
    QVERIFY2(clock.elapsed() >= delay - 50, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.disconnects.count(), 1);
}

void tst_tcpclient::connectCancelsPendingDelayedAbort()
{
    TcpLink link;
    QVERIFY(link.Start());
    QElapsedTimer clock;
    clock.start();
    // Asks for a close 300 ms from now, then connects again before it fires.
    link.client.disconnectFromHost(300);
    QVERIFY(link.Connect());
    QCOMPARE(link.disconnects.count(), 1); // the old connection, ended by connectToHost

    // Watch well past the 300 ms: the new connection stays up.
    (void)EventWait::For([&] { return !link.client.Connected(); }, int(1200 - clock.elapsed()));
    QVERIFY(link.client.Connected());
    QCOMPARE(link.disconnects.count(), 1);
}

void tst_tcpclient::modeFlags_data()
{
    QTest::addColumn<bool>("application");
    QTest::addColumn<bool>("bootloader");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("applicationAfter");
    QTest::addColumn<bool>("bootloaderAfter");

    // Columns give the flags before, the property written and its value, and the flags after;
    // switching one mode on clears the other, and switching it off leaves the other alone.
    QTest::newRow("bootloader on clears application")
        << true << false << "BootloaderConnected" << true << false << true;
    QTest::newRow("bootloader off leaves application")
        << true << false << "BootloaderConnected" << false << true << false;
    QTest::newRow("application on clears bootloader")
        << false << true << "ApplicationConnected" << true << true << false;
    QTest::newRow("application off leaves bootloader")
        << false << true << "ApplicationConnected" << false << false << true;
    // Setting a flag already true keeps it true and the other false.
    QTest::newRow("application on again") << true << false << "ApplicationConnected" << true << true << false;
}

void tst_tcpclient::modeFlags()
{
    QFETCH(bool, application);
    QFETCH(bool, bootloader);
    QFETCH(QString, property);
    QFETCH(bool, value);
    QFETCH(bool, applicationAfter);
    QFETCH(bool, bootloaderAfter);

    cTcpClient client;
    client.setApplicationConnected(application);
    if (bootloader)
        client.setBootloaderConnected(true);
    // setProperty returns true only for a property the meta-object declares, so a missing or
    // misnamed Q_PROPERTY fails here.
    QVERIFY(client.setProperty(qPrintable(property), value));
    QCOMPARE(client.ApplicationConnected(), applicationAfter);
    QCOMPARE(client.BootloaderConnected(), bootloaderAfter);
    // The Q_PROPERTY read must agree with the getter.
    QCOMPARE(client.property("ApplicationConnected").toBool(), applicationAfter);
}

void tst_tcpclient::properties()
{
    cTcpClient client;
    QCOMPARE(client.property("Hostname").toString(), QStringLiteral("0.0.0.0"));
    QCOMPARE(client.property("Port").toUInt(), 20108u);
    QCOMPARE(client.property("Connected").toBool(), false);
    QVERIFY(!client.ApplicationConnected());
    QVERIFY(!client.BootloaderConnected());

    const QMetaObject* meta = client.metaObject();
    // Connection details are read-only through the meta-object system; only the two mode flags may
    // be written.
    for (const char* name : {"Hostname", "Port", "Connected"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        QVERIFY2(p.isValid() && p.isReadable() && !p.isWritable(), name);
    }
    for (const char* name : {"ApplicationConnected", "BootloaderConnected"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        QVERIFY2(p.isValid() && p.isWritable(), name);
    }
}

void tst_tcpclient::connectionLifecycle()
{
    TcpLink link;
    // Listen starts the server without connecting, so the spy below catches the client's state
    // changes from the first one.
    QVERIFY(link.Listen());
    LogCapture log;
    QSignalSpy states(&link.client, &cTcpClient::StateChange);
    QVERIFY(link.Connect());
    const QString port = QString::number(link.server.ServerPort());

    QCOMPARE(link.connects.count(), 1);
    QVERIFY(log.Contains("cTcpClient::connectToServer host: 127.0.0.1, port: " + port));
    QVERIFY(log.Contains("cTcpClient::onConnected"));
    QCOMPARE(link.client.Hostname(), QStringLiteral("127.0.0.1"));
    QCOMPARE(link.client.Port(), link.server.ServerPort());
    QStringList texts;
    for (const QList<QVariant>& s : states)
        texts << s.at(0).toString();
    // The connecting text must be seen and must come before the connected text; the texts are
    // joined into the failure message.
    QVERIFY2(texts.indexOf("Verbinden....") >= 0 && texts.indexOf("Verbinden....") < texts.indexOf("Verbonden"),
             qPrintable(texts.join('|')));

    // The device goes away with frames still queued: everything is reset.
    link.client.setApplicationConnected(true);
    // Silent faults keep CmdGetParameters unanswered, so CmdGetInformation stays queued when the
    // server drops the connection.
    link.device.SetFault(CmdGetParameters, Silent());
    link.device.SetFault(CmdGetInformation, Silent());
    link.Queue(CmdGetParameters);
    link.Queue(CmdGetInformation);
    link.client.TimeOut();
    // Only the first command left before the drop.
    KV_TRY_COMPARE(link.device.Received().size(), 1);
    link.server.CloseConnections();
    KV_TRY_COMPARE(link.disconnects.count(), 1);
    QVERIFY(log.Contains("cTcpClient::onDisConnected"));
    QVERIFY(!link.client.Connected());
    // Losing the connection clears both mode flags along with the queue.
    QVERIFY(!link.client.ApplicationConnected());
    QVERIFY(!link.client.BootloaderConnected());
    // More StateChange signals came after the texts were collected, the last being the unconnected
    // text.
    QVERIFY(texts.size() < states.size());
    QCOMPARE(states.last().at(0).toString(), QStringLiteral("Niet verbonden"));

    // Nothing of the old connection leaks into the next one.
    link.device.ClearFaults();
    link.device.ClearReceived();
    link.server.ClearReceived();
    QVERIFY(link.Connect());
    link.Queue(CmdGetTimeDate);
    QVERIFY(link.TickUntil([&] { return !link.delivered.isEmpty(); }));
    // Only the new request's header reached the server: neither queued frame from the old
    // connection was sent.
    QCOMPARE(link.server.ReceivedBytes(), QByteArray::fromHex("1e000000"));
    QCOMPARE(link.delivered.size(), 1);
}

void tst_tcpclient::refusedConnectionReportsError()
{
    quint16 closedPort = 0;
    {
        ScriptedDevice device;
        SimTcpServer probe(device);
        QVERIFY(probe.Listen(QHostAddress::LocalHost, 0));
        closedPort = probe.ServerPort();
    }
    LogCapture log;
    cTcpClient client;
    QSignalSpy errors(&client, &cTcpClient::Error);
    QSignalSpy connects(&client, &cTcpClient::IsConnected);
    QSignalSpy disconnects(&client, &cTcpClient::IsDisConnected);
    client.connectToHost(QStringLiteral("127.0.0.1"), closedPort);
    KV_TRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Connection refused"));
    // Code 0 is QAbstractSocket::ConnectionRefusedError, and the log line begins with a space.
    QVERIFY(log.Contains(" cTcpClient::onError -> code: 0 -> Connection refused"));
    // A refused attempt reports an error only, with neither a connect nor a disconnect signal.
    QCOMPARE(connects.count(), 0);
    QCOMPARE(disconnects.count(), 0);
    QVERIFY(!client.Connected());
}

void tst_tcpclient::connectingUntilUpOrGone_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("connectedAfter");
    QTest::newRow("the device accepts") << "accepted" << true;
    QTest::newRow("aborted while connecting") << "aborted" << false;
    QTest::newRow("the device refuses") << "refused" << false;
}

// Connecting covers the time from connectToHost until the link is up or the
// attempt has ended, and neither of the two ends.
void tst_tcpclient::connectingUntilUpOrGone()
{
    QFETCH(QString, end);
    QFETCH(bool, connectedAfter);

    ScriptedDevice device;
    // Held in a unique_ptr so the refused row can destroy the server and free its port before the
    // client connects.
    auto server = std::make_unique<SimTcpServer>(device);
    QVERIFY(server->Listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->ServerPort();
    if (end == QLatin1String("refused"))
        server.reset();

    cTcpClient client;
    QVERIFY(!client.Connecting());
    QSignalSpy errors(&client, &cTcpClient::Error);
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Connecting is true right after connectToHost returns, before any event loop has run.
    QVERIFY(client.Connecting());
    QVERIFY(!client.Connected());

    if (end == QLatin1String("accepted"))
        KV_TRY_VERIFY(client.Connected());
    else if (end == QLatin1String("aborted"))
        client.disconnectFromHost(0);
    else
        KV_TRY_COMPARE(errors.count(), 1);
    // Whichever way the attempt ended, Connecting is false afterwards.
    QVERIFY(!client.Connecting());
    QCOMPARE(client.Connected(), connectedAfter);

    if (connectedAfter) {
        client.disconnectFromHost(0);
        QVERIFY(!client.Connecting());
        QVERIFY(!client.Connected());
    }
}

void tst_tcpclient::stateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    // The values are the QAbstractSocket::SocketState numbers 0 to 6; 7 and -1 lie outside that
    // enum and get the fallback text.
    QTest::newRow("unconnected") << 0 << "Niet verbonden";
    QTest::newRow("host lookup") << 1 << "Host opzoeken";
    QTest::newRow("connecting") << 2 << "Verbinden....";
    QTest::newRow("connected") << 3 << "Verbonden";
    QTest::newRow("bound") << 4 << "Binden";
    QTest::newRow("listening") << 5 << "Luisteren";
    QTest::newRow("closing") << 6 << "Sluiten";
    QTest::newRow("anything else") << 7 << "onbekend";
    QTest::newRow("negative") << -1 << "onbekend";
}

void tst_tcpclient::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    cTcpClient client;
    LogCapture log;
    QSignalSpy spy(&client, &cTcpClient::StateChange);
    // onStateChanged is called directly with a cast integer, so out-of-range states are tested
    // without a socket.
    client.onStateChanged(QAbstractSocket::SocketState(state));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), text);
    // Exactly one log line, showing the raw state number.
    QCOMPARE(log.Lines(), QStringList{QStringLiteral("cTcpClient::onStateChanged-> new state: %1").arg(state)});
}

void tst_tcpclient::pollingAndSavingTicksOnlyWhileConnected()
{
    TcpLink link;
    QSignalSpy polls(&link.client, &cTcpClient::PollingInterval);
    QSignalSpy saves(&link.client, &cTcpClient::SavingInterval);
    // Before any connection the poll and save ticks emit nothing.
    link.client.PollTimeOut();
    link.client.SaveTimeOut();
    QCOMPARE(polls.count(), 0);
    QCOMPARE(saves.count(), 0);

    QVERIFY(link.Start(false));
    // Waits for at least two save signals; polls must then be at least twice as many.
    KV_TRY_VERIFY_WITH_TIMEOUT(saves.count() >= 2, 5000);
    QVERIFY2(polls.count() >= 2 * saves.count(),
             qPrintable(QString("%1 polls, %2 saves").arg(polls.count()).arg(saves.count())));

    link.client.disconnectFromHost(0);
    const int pollsAtEnd = polls.count();
    const int savesAtEnd = saves.count();
    // Ticks invoked after the disconnect must not emit, even with 300 ms of event loop after them.
    link.client.PollTimeOut();
    link.client.SaveTimeOut();
    EventWait::Pass(300);
    QCOMPARE(polls.count(), pollsAtEnd);
    QCOMPARE(saves.count(), savesAtEnd);
}

void tst_tcpclient::destroyingConnectedClientClosesLink()
{
    ScriptedDevice device;
    SimTcpServer server(device);
    QVERIFY(server.Listen(QHostAddress::LocalHost, 0));
    auto* client = new cTcpClient;
    QSignalSpy disconnects(client, &cTcpClient::IsDisConnected);
    client->connectToHost(QStringLiteral("127.0.0.1"), server.ServerPort());
    KV_TRY_VERIFY(client->Connected() && server.ConnectionCount() == 1);
    // Deleting the connected client emits IsDisConnected once before the delete returns, and the
    // server then sees its connection close.
    delete client;
    QCOMPARE(disconnects.count(), 1);
    KV_TRY_COMPARE(server.ConnectionCount(), 0);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so sockets and timers need no GUI.
QTEST_GUILESS_MAIN(tst_tcpclient)
#include "tst_tcpclient.moc"
