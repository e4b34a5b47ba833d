#include <memory>

#include <QtTest>

#include "firmware/FirmwareInfoBlock.h"
#include "link/Commands.h"
#include "link/ConnectionKind.h"
#include "link/Records.h"
#include "link/cTcpClient.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/SimRecords.h"
#include "sim/net/SimTcpServer.h"
#include "tests/support/EventWait.h"

namespace {

// The namespace's device address; the tool reaches the simulator there.
const QHostAddress DeviceAddress(QStringLiteral("10.77.0.2"));

// A mkII that, when asked to, writes a log line (command 8, which the device
// sends by itself) just before it answers the parameter request.
class ChattyDevice : public Gen2ApplicationModel {
public:
    bool chatty = false;

protected:
    bool AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply) override
    {
        if (chatty && cmd == CmdGetParameters)
            SendUnsolicited(CmdLog, QByteArray("reading parameters"));
        return Gen2ApplicationModel::AnswerGeneration(cmd, payload, reply);
    }
};

struct Delivered {
    uint cmd;
    QByteArray payload;
};

// The tool's real TCP link, with its real 10 ms tick, against a device model
// behind the simulator's TCP front end on the namespace's device address.
struct NetLink {
    std::unique_ptr<DeviceModel> model;
    std::unique_ptr<SimTcpServer> server;
    cTcpClient client;
    QVector<Delivered> delivered;
    QSignalSpy disconnects{&client, &cTcpClient::IsDisConnected};

    explicit NetLink(std::unique_ptr<DeviceModel> device)
        : model(std::move(device)), server(std::make_unique<SimTcpServer>(*model))
    {
        QObject::connect(&client, &cTcpClient::MsgReceived, [this](uint cmd, uint8_t* data, uint size) {
            delivered.append({cmd, QByteArray(reinterpret_cast<const char*>(data), int(size))});
        });
    }

    bool Start()
    {
        if (!server->Listen(DeviceAddress, 0))
            return false;
        client.connectToHost(DeviceAddress.toString(), server->ServerPort());
        return EventWait::For([&] { return client.Connected() && server->ConnectionCount() == 1; }, 5000);
    }

    void Queue(uint8_t cmd, QByteArray payload = QByteArray(), bool wait = true)
    {
        client.TcpStoreMsgInTxBuff(cmd, reinterpret_cast<uint8_t*>(payload.data()), payload.size(), wait);
    }

    void Queue(const QVector<QueuedCommand>& sequence)
    {
        for (const QueuedCommand& c : sequence)
            Queue(c.cmd, QByteArray(), c.wait);
    }

    QVector<int> DeliveredCommands() const
    {
        QVector<int> cmds;
        for (const Delivered& d : delivered)
            cmds << int(d.cmd);
        return cmds;
    }
};

QVector<int> Commands(const QVector<QueuedCommand>& sequence)
{
    QVector<int> cmds;
    for (const QueuedCommand& c : sequence)
        cmds << c.cmd;
    return cmds;
}

// The size of what a mkII answers to each request of the connect sequences.
int ReplySize(int cmd)
{
    switch (cmd) {
    case CmdGetParameters:
        return int(sizeof(typeParamData));
    case CmdGetInformation:
        return int(sizeof(typeInfoData));
    case CmdGetEthParameters:
        return int(sizeof(typeNetconfData));
    case cmdINFO_APP:
    case cmdINFO_BOOT:
    case cmdINFO_IMG1:
    case cmdINFO_IMG2:
        return int(sizeof(FirmwareInfoBlock));
    case cmdFwGetBLDaddr:
        return 4;
    case cmdINFO_SPI:
        return int(sizeof(SpiMemoryInfo));
    case CmdGetMicSerialNumber:
        return 6;
    case CmdGetTimeDate:
        return int(sizeof(DeviceDateTime));
    default:
        return -1;
    }
}

} // namespace

// End to end over TCP in the namespace: the tool's link against the device
// models. What the tool sends must reach the model whole and in order, and
// what the model answers must come back whole, however it is put on the
// stream.
class tst_simnetexchange : public QObject {
    Q_OBJECT

private slots:
    void modeProbeThenConnectSequence_data();
    void modeProbeThenConnectSequence();
    void parameterSetIsStored();
    void deliveryHints_data();
    void deliveryHints();
};

void tst_simnetexchange::modeProbeThenConnectSequence_data()
{
    QTest::addColumn<bool>("bootloader");
    QTest::newRow("application") << false;
    QTest::newRow("bootloader") << true;
}

// The probe the supervision runs on every TCP connect: 50 first; 6 or 8
// bytes back mean the application, anything else the bootloader; then the
// connect sequence of that kind, and the clock the write-back tick asks for
// in either mode. The link must still be up at the end: a request the device
// left unanswered would hold it until the 5 s watchdog.
void tst_simnetexchange::modeProbeThenConnectSequence()
{
    QFETCH(bool, bootloader);

    std::unique_ptr<DeviceModel> device;
    if (bootloader)
        device = std::make_unique<Gen2BootloaderModel>();
    else
        device = std::make_unique<Gen2ApplicationModel>();
    NetLink link(std::move(device));
    QVERIFY(link.Start());

    const QVector<QueuedCommand> probe = ConnectSequence(ConnectionKind::TcpModeUnknown);
    QCOMPARE(Commands(probe), QVector<int>{CmdGetSerialNumberKv});
    link.Queue(probe);
    KV_TRY_VERIFY_WITH_TIMEOUT(link.delivered.size() == 1, 5000);
    QCOMPARE(link.delivered[0].cmd, uint(CmdGetSerialNumberKv));
    const int size = link.delivered[0].payload.size();
    if (size == 6 || size == 8)
        link.client.setApplicationConnected(true);
    else
        link.client.setBootloaderConnected(true);
    QCOMPARE(link.client.BootloaderConnected(), bootloader);

    LinkStates states;
    states.tcpConnected = link.client.Connected();
    states.tcpApplication = link.client.ApplicationConnected();
    states.tcpBootloader = link.client.BootloaderConnected();
    const ConnectionKind kind = DecideConnectionKind(states);
    QCOMPARE(kind, bootloader ? ConnectionKind::TcpBootloader : ConnectionKind::TcpApplication);

    const QVector<QueuedCommand> sequence = ConnectSequence(kind) + QVector<QueuedCommand>{{CmdGetTimeDate, false}};
    link.Queue(sequence);
    const QVector<int> expected = QVector<int>{CmdGetSerialNumberKv} + Commands(sequence);
    KV_TRY_VERIFY_WITH_TIMEOUT(link.delivered.size() == expected.size() || !link.client.Connected(), 10000);
    QCOMPARE(link.model->ReceivedCommands(), expected);
    QCOMPARE(link.DeliveredCommands(), expected);
    for (int i = 1; i < link.delivered.size(); ++i)
        QVERIFY2(
            link.delivered[i].payload.size() == ReplySize(int(link.delivered[i].cmd)),
            qPrintable(
                QStringLiteral("reply %1: %2 bytes").arg(link.delivered[i].cmd).arg(link.delivered[i].payload.size())));
    QVERIFY(link.client.Connected());
    QCOMPARE(link.disconnects.count(), 0);
}

// A changed parameter record travels whole, is stored, and reads back as sent.
void tst_simnetexchange::parameterSetIsStored()
{
    auto device = std::make_unique<Gen2ApplicationModel>();
    Gen2ApplicationModel* model = device.get();
    NetLink link(std::move(device));
    QVERIFY(link.Start());

    typeParamData changed = model->parameters;
    changed.displayIllumination = 55;
    changed.display[2].thresholdYeRd = 104;
    changed.eqBand[30] = 3;
    changed.reserved358 = 0xA7;
    const QByteArray sent = RecordBytes(changed);
    QVERIFY(sent != RecordBytes(model->parameters));
    link.Queue(CmdSetParameters, sent, false);
    link.Queue(CmdGetParameters, QByteArray(), false);

    KV_TRY_VERIFY_WITH_TIMEOUT(link.delivered.size() == 2, 5000);
    QCOMPARE(model->Received().at(0).cmd, uint8_t(CmdSetParameters));
    QCOMPARE(model->Received().at(0).payload, sent);
    QCOMPARE(link.delivered[0].cmd, uint(CmdSetParameters));
    QCOMPARE(link.delivered[0].payload, QByteArray(1, '\0'));
    QCOMPARE(RecordBytes(model->parameters), sent);
    QCOMPARE(link.delivered[1].cmd, uint(CmdGetParameters));
    QCOMPARE(link.delivered[1].payload, sent);
}

void tst_simnetexchange::deliveryHints_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<bool>("joinLog");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<QVector<int>>("expected"); // commands delivered; empty: the link is lost

    QTest::newRow("parameters in 100-byte pieces")
        << int(CmdGetParameters) << 20 << 100 << false << -1 << QVector<int>{CmdGetParameters};
    QTest::newRow("clock in 3-byte pieces, the header split")
        << int(CmdGetTimeDate) << 15 << 3 << false << -1 << QVector<int>{CmdGetTimeDate};
    QTest::newRow("a log line joined with the reply")
        << int(CmdGetParameters) << -1 << 3 << true << -1 << QVector<int>{CmdLog, CmdGetParameters};
    QTest::newRow("cut inside the payload") << int(CmdGetParameters) << -1 << 3 << false << 100 << QVector<int>{};
    QTest::newRow("cut inside the header") << int(CmdGetParameters) << -1 << 3 << false << 2 << QVector<int>{};
}

void tst_simnetexchange::deliveryHints()
{
    QFETCH(int, cmd);
    QFETCH(int, gapMs);
    QFETCH(int, pieceBytes);
    QFETCH(bool, joinLog);
    QFETCH(int, cutAfter);
    QFETCH(QVector<int>, expected);

    auto device = std::make_unique<ChattyDevice>();
    ChattyDevice* model = device.get();
    NetLink link(std::move(device));
    QVERIFY(link.Start());
    SimFault fault;
    fault.delivery.pieceGapMs = gapMs;
    fault.delivery.pieceBytes = pieceBytes;
    fault.delivery.cutAfter = cutAfter;
    model->SetFault(uint8_t(cmd), fault);
    if (joinLog) {
        model->chatty = true;
        SimFault joined;
        joined.delivery.joinWithNext = true;
        model->SetFault(CmdLog, joined);
    }
    link.Queue(uint8_t(cmd));

    if (expected.isEmpty()) {
        KV_TRY_VERIFY_WITH_TIMEOUT(!link.client.Connected(), 5000);
        QCOMPARE(link.disconnects.count(), 1);
        QVERIFY(link.delivered.isEmpty());
        return;
    }
    KV_TRY_VERIFY_WITH_TIMEOUT(link.delivered.size() == expected.size(), 5000);
    QCOMPARE(link.DeliveredCommands(), expected);
    const Delivered& reply = link.delivered.last();
    if (cmd == CmdGetParameters)
        QCOMPARE(reply.payload, RecordBytes(model->parameters));
    else
        QCOMPARE(reply.payload.size(), ReplySize(cmd));
    if (joinLog)
        QCOMPARE(link.delivered[0].payload, QByteArray("reading parameters"));
    QVERIFY(link.client.Connected());
}

QTEST_GUILESS_MAIN(tst_simnetexchange)
#include "tst_simnetexchange.moc"
