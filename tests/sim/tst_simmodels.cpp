/*
 * Drives the simulated device models directly through Receive and checks what they emit on
 * Outgoing: reply sizes per generation, record checksums and ranges, set commands that store or
 * refuse, and the fault and timing knobs. Ask captures only what is emitted during the Receive
 * call itself, so tests of delayed or self-sent messages keep their own connection and wait with
 * the event-loop timeout macros. Make builds the first- or second-generation application model,
 * and the bootloader model is constructed directly where a test needs it. Each data-driven test
 * pairs a _data table with a slot that fetches those columns.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <QtTest>

#include "firmware/FirmwareInfoBlock.h"
#include "link/Commands.h"
#include "link/Crc8.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"

// The device models on their own, in whole messages: what each generation
// answers, that its records are valid, that set commands store, and that the
// fault knobs do what they say.
class tst_simmodels : public QObject {
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void bootloaderTellsItselfApartAndSharesTheBoard();
    void recordsAreValidAndStamped();
    void firmwareBlocksCarryTheJumpStub();
    void setCommandsStoreOnlyWholeRecords_data();
    void setCommandsStoreOnlyWholeRecords();
    void serialNumbersKeepTheirGenerationsLength();
    void clockFollowsTheSetCommand();
    void factoryRestoreBringsTheDefaultsBack();
    void everyMessageIsRecordedInOrder();
    void faultsSpoilTheChosenReplies();
    void lateReplyComesLaterAndNotAfterAPowerCycle();
    void calibrationsAnswerWhatTheyMeasure();
    void refusedSetStoresNothing_data();
    void refusedSetStoresNothing();
    void replyDelayHoldsBackEveryReply();
    void liveValuesMoveAndFollowTheThresholds();
    void gen1SendsLiveRecordsByItselfAfterEnabling();
    void gen1DayWaitsForRoomAtTheHost();
    void gen1ErrorCodeAnswersADayWithNothingElse_data();
    void gen1ErrorCodeAnswersADayWithNothingElse();

private:
    static std::unique_ptr<ApplicationModel> Make(int generation);
    static QVector<SimOutgoing> Ask(DeviceModel& model, uint8_t cmd, const QByteArray& payload = QByteArray());
};

std::unique_ptr<ApplicationModel> tst_simmodels::Make(int generation)
{
    // Any value other than 1, including 3, gives the second-generation application, so callers
    // wanting the bootloader construct it themselves.
    if (generation == 1)
        return std::make_unique<Gen1ApplicationModel>();
    return std::make_unique<Gen2ApplicationModel>();
}

// Collects replies emitted synchronously by Receive; a reply scheduled for later fires after the
// disconnect and is not seen here.
QVector<SimOutgoing> tst_simmodels::Ask(DeviceModel& model, uint8_t cmd, const QByteArray& payload)
{
    QVector<SimOutgoing> out;
    // The lambda has no context object, so it runs directly inside the emit; it writes into the
    // local vector, which is why the connection is dropped before the vector goes out of scope.
    const auto c = connect(&model, &DeviceModel::Outgoing, [&](const SimOutgoing& o) { out.append(o); });
    model.Receive(cmd, payload);
    disconnect(c);
    return out;
}

void tst_simmodels::replies_data()
{
    QTest::addColumn<int>("generation"); // 3: the mkII bootloader
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("size"); // -1: no reply
    // One row per command giving the expected payload size for gen1, gen2 and the bootloader, with
    // -1 for silence. For example, the serial query yields 6, 8 and 22 bytes, 22 being the length
    // of the bootloader's text reply.
    const struct {
        int cmd, gen1, gen2, boot;
    } table[] = {
        {CmdGetParameters, 360, 360, -1},
        {CmdGetInformation, 152, 152, -1},
        {CmdGetTimeDate, 8, 8, 8},
        {CmdGetSerialNumberKv, 6, 8, 22},
        {CmdGetMacAddress, 18, -1, -1},
        {CmdGetMicSerialNumber, 6, 6, -1},
        {CmdGetEthParameters, 24, 112, 112},
        {CmdGetLiveValues, 48, 48, -1},
        {CmdCalibratePreAmp, 4, 4, -1},
        {CmdCalibrateMicSens, 4, 4, -1},
        {CmdEnableLiveMode, 1, -1, -1},
        {cmdFwGetBLDaddr, -1, 4, 4},
        {cmdINFO_IMG1, -1, 40, 40},
        {cmdINFO_IMG2, -1, 40, 40},
        {cmdINFO_BOOT, 40, 40, 40},
        {cmdINFO_APP, 40, 40, 40},
        {cmdINFO_SPI, -1, 104, 104},
        {CmdFactoryParameters, 1, 1, -1},
        {CmdFactoryInformation, 1, 1, -1},
        {CmdFactoryEthParameters, 1, 1, 1},
        {CmdSetEthParameters, 1, 1, 1},
        {cmdFwCheckSum, -1, -1, 1},
        {CmdReboot, -1, -1, -1},
        {CmdStartBootloader, -1, -1, -1},
        {99, -1, -1, -1},
    };
    // Each table row becomes three test rows, and generation 3 selects the bootloader model in
    // replies().
    for (const auto& row : table) {
        QTest::addRow("gen1 cmd %d", row.cmd) << 1 << row.cmd << row.gen1;
        QTest::addRow("gen2 cmd %d", row.cmd) << 2 << row.cmd << row.gen2;
        QTest::addRow("gen2 bootloader cmd %d", row.cmd) << 3 << row.cmd << row.boot;
    }
}

// The bootloader rows are what the tool asks a mkII bootloader over either
// link: its connect sequence, and the clock that the TCP write-back tick keeps
// asking for in every mode.
void tst_simmodels::replies()
{
    QFETCH(int, generation);
    QFETCH(int, cmd);
    QFETCH(int, size);
    // Make only knows the two applications, so generation 3 is built here.
    std::unique_ptr<DeviceModel> model;
    if (generation == 3)
        model = std::make_unique<Gen2BootloaderModel>();
    else
        model = Make(generation);
    // Every command is sent with an empty payload, so set commands in the table are answered on an
    // empty record.
    const QVector<SimOutgoing> out = Ask(*model, uint8_t(cmd));
    if (size < 0) {
        QVERIFY(out.isEmpty());
        return;
    }
    // A reply must be a single message that echoes the command number.
    QCOMPARE(out.size(), 1);
    QCOMPARE(int(out[0].message.cmd), cmd);
    QCOMPARE(out[0].message.payload.size(), size);
}

// The serial-number reply is all that tells the two firmwares apart: never
// 6 or 8 bytes from the bootloader. Everything on the board reads the same
// from both.
void tst_simmodels::bootloaderTellsItselfApartAndSharesTheBoard()
{
    Gen2BootloaderModel boot;
    Gen2ApplicationModel app;
    // Indexing [0] relies on replies() having shown that this command gets exactly one reply.
    const QByteArray text = Ask(boot, CmdGetSerialNumberKv)[0].message.payload;
    QVERIFY(text.size() != 6 && text.size() != 8);
    QCOMPARE(text, QByteArray("Kavrin mkII bootloader"));
    QCOMPARE(Ask(app, CmdGetSerialNumberKv)[0].message.payload.size(), 8);
    QCOMPARE(boot.UsbVendorId(), (unsigned short)0x16D0);
    QCOMPARE(boot.UsbProductId(), (unsigned short)0x0E9B);
    // Each board-level query must give byte-identical payloads from bootloader and application.
    for (uint8_t cmd :
         {cmdINFO_APP, cmdINFO_BOOT, cmdINFO_IMG1, cmdINFO_IMG2, cmdFwGetBLDaddr, cmdINFO_SPI, CmdGetEthParameters})
        QCOMPARE(Ask(boot, cmd)[0].message.payload, Ask(app, cmd)[0].message.payload);

    // One byte of the current network record is changed so that a stored write can be told apart
    // from the default.
    QByteArray network = RecordBytes(boot.network);
    network[8] = '9';
    // Status 0 accepts the write, and the following Get must return the altered record verbatim.
    QCOMPARE(Ask(boot, CmdSetEthParameters, network)[0].message.payload, QByteArray(1, '\0'));
    QCOMPARE(Ask(boot, CmdGetEthParameters)[0].message.payload, network);
    // One byte short of the 112-byte record gets status 1.
    QCOMPARE(Ask(boot, CmdSetEthParameters, network.left(111))[0].message.payload, QByteArray(1, '\1'));
}

void tst_simmodels::recordsAreValidAndStamped()
{
    Gen2ApplicationModel gen2;
    Gen1ApplicationModel gen1;
    const QByteArray p = Ask(gen2, CmdGetParameters)[0].message.payload;
    const QByteArray i = Ask(gen2, CmdGetInformation)[0].message.payload;
    const QByteArray n = Ask(gen2, CmdGetEthParameters)[0].message.payload;
    // Each record's last byte is a CRC-8 over every byte before it; for the 360-byte parameters
    // record the checksum covers bytes 0 to 358 and sits at 359.
    for (const QByteArray& r : {p, i, n})
        QCOMPARE(int(uint8_t(r.back())),
                 int(Crc8(reinterpret_cast<const uint8_t*>(r.constData()), size_t(r.size() - 1))));

    // The default parameters must lie within the ranges the device accepts; the checks below read
    // the model's record directly.
    const typeParamData& par = gen2.parameters;
    QVERIFY(par.displayIllumination >= 10 && par.displayIllumination <= 100);
    for (const DisplaySettings& d : par.display) {
        QVERIFY(d.filter <= 2);
        QVERIFY(d.leqTime >= 1 && d.leqTime <= 60);
        QVERIFY(d.response == 16 || d.response == 10 || d.response == 254 || d.response == 255);
        QVERIFY(d.thresholdGrYe >= 30 && d.thresholdGrYe <= 110);
        QVERIFY(d.thresholdYeRd >= 70 && d.thresholdYeRd <= 130);
        QVERIFY(d.thresholdGrYe < d.thresholdYeRd);
    }
    QVERIFY(par.vuThresholdGrYe >= 50 && par.vuThresholdGrYe < par.vuThresholdYeRd && par.vuThresholdYeRd <= 130);
    // slotCorrection is 3 by 8 by 4, and every entry must be between -30 and 0.
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 8; ++d)
            for (int s = 0; s < 4; ++s)
                QVERIFY(par.slotCorrection[k][d][s] >= -30 && par.slotCorrection[k][d][s] <= 0);
    for (uint8_t b : par.eqBand)
        QVERIFY(b <= 24);
    // With the factor of 16 the upper bound is 360 * 16 = 5760.
    QVERIFY(par.sanctionDelay >= 16 && par.sanctionDelay <= 360 * 16);
    QVERIFY(par.sanctionDisplay <= 3);
    // micCorrection must hold a whole number: truncating it to int and back has to leave it
    // unchanged.
    QCOMPARE(float(int(par.micCorrection)), par.micCorrection);

    QCOMPARE(QByteArray(gen2.network.ipAddress), QByteArray("192.168.1.50"));
    QCOMPARE(QByteArray(gen2.network.subnetMask), QByteArray("255.255.255.0"));
    QCOMPARE(int(gen2.network.port), 20108);
    // The first 14 bytes of deviceName must hold a NUL after at least one character, so the name
    // is non-empty and terminated.
    QCOMPARE(QByteArray(gen2.network.deviceName, 14).indexOf('\0') > 0, true);
    QCOMPARE(Ask(gen1, CmdGetMacAddress)[0].message.payload.back(), '\0');
    QCOMPARE(int(gen1.network.ipAddress[0]), 192);
    QCOMPARE(int(gen2.serialFlash.chip[0].manufacturerId), 0xEF);
    QCOMPARE(int(gen2.serialFlash.chip[0].capacityCode), 0x17);
}

void tst_simmodels::firmwareBlocksCarryTheJumpStub()
{
    // The first 20 bytes of the generated stub must match a fixed byte sequence exactly.
    const FirmwareInfoBlock b = SimRecords::FirmwareBlock(0x2000FFFC, 0x08000405, 2, 3, 2024, 5, 14);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.stub), 20),
             QByteArray::fromHex("4FF6FC70C2F20000854640F20540C0F600000047"));
    // For this block only the first 10 stub bytes are compared.
    const FirmwareInfoBlock g1 = SimRecords::FirmwareBlock(0x2002FFFC, 0x08000405, 1, 0, 2020, 1, 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g1.stub), 10), QByteArray::fromHex("4FF6FC70C2F202008546"));
    Gen2ApplicationModel gen2;
    const QByteArray app = Ask(gen2, cmdINFO_APP)[0].message.payload;
    // The application info reply from the second-generation model must format to this fixed
    // version and build-date text.
    QCOMPARE(FormatFirmwareInfo(reinterpret_cast<const uint8_t*>(app.constData()), unsigned(app.size())),
             QString("2.03 build at: 14/05/2024"));
    uint32_t address = 0;
    // The 4 reply bytes are copied raw into the integer, so the comparison is in host byte order.
    std::memcpy(&address, Ask(gen2, cmdFwGetBLDaddr)[0].message.payload.constData(), 4);
    QCOMPARE(address, 0x00060000u);
}

void tst_simmodels::setCommandsStoreOnlyWholeRecords_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("status");
    // Status 0 means stored and 1 refused; only the exact record size is accepted, so both 359 and
    // 361 fail around 360.
    QTest::newRow("parameters") << 2 << int(CmdSetParameters) << 360 << 0;
    QTest::newRow("parameters 359 bytes") << 2 << int(CmdSetParameters) << 359 << 1;
    QTest::newRow("parameters 361 bytes") << 2 << int(CmdSetParameters) << 361 << 1;
    QTest::newRow("information") << 2 << int(CmdSetInforMation) << 152 << 0;
    QTest::newRow("empty information") << 2 << int(CmdSetInforMation) << 0 << 1;
    QTest::newRow("network") << 2 << int(CmdSetEthParameters) << 112 << 0;
    // 24 bytes is the gen1 network reply size, and gen2 refuses it.
    QTest::newRow("legacy network size") << 2 << int(CmdSetEthParameters) << 24 << 1;
    // gen1 refuses even a full 112-byte network record.
    QTest::newRow("gen1 network is read only") << 1 << int(CmdSetEthParameters) << 112 << 1;
    QTest::newRow("gen1 parameters") << 1 << int(CmdSetParameters) << 360 << 0;
}

void tst_simmodels::setCommandsStoreOnlyWholeRecords()
{
    QFETCH(int, generation);
    QFETCH(int, cmd);
    QFETCH(int, size);
    QFETCH(int, status);
    auto model = Make(generation);
    // Maps each set command to the Get that reads its record back; any other command is treated as
    // the network record.
    const uint8_t getCmd = uint8_t(cmd == CmdSetParameters        ? CmdGetParameters
                                       : cmd == CmdSetInforMation ? CmdGetInformation
                                                                  : CmdGetEthParameters);
    // Snapshot taken so that a refused write can be shown to have left the record untouched.
    const QByteArray before = Ask(*model, getCmd)[0].message.payload;
    QByteArray payload(size, '\0');
    // A pattern unlike the defaults and unlike zeros, truncated to a byte: i = 0 gives 5, i = 1
    // gives 18, and i = 20 gives 265, stored as 9.
    for (int i = 0; i < size; ++i)
        payload[i] = char(i * 13 + 5);
    const QVector<SimOutgoing> out = Ask(*model, uint8_t(cmd), payload);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].message.payload, QByteArray(1, char(status)));
    // An accepted payload must read back exactly as sent, with no re-stamped checksum.
    QCOMPARE(Ask(*model, getCmd)[0].message.payload, status == 0 ? payload : before);
}

void tst_simmodels::serialNumbersKeepTheirGenerationsLength()
{
    Gen1ApplicationModel gen1;
    Gen2ApplicationModel gen2;
    for (ApplicationModel* m : {static_cast<ApplicationModel*>(&gen1), static_cast<ApplicationModel*>(&gen2)}) {
        // Both generations accept an 8-character serial.
        QCOMPARE(Ask(*m, CmdSetSerialNumber, "25001234")[0].message.payload, QByteArray(1, '\0'));
        QCOMPARE(Ask(*m, CmdSetMicSerialNumber, "M9876500")[0].message.payload, QByteArray(1, '\0'));
        // A 6-character serial is refused on both, so the serial stays the 8-character one set
        // above.
        QCOMPARE(Ask(*m, CmdSetSerialNumber, "250012")[0].message.payload, QByteArray(1, '\1'));
        // The mic serial is read back as its first six characters on both generations.
        QCOMPARE(Ask(*m, CmdGetMicSerialNumber)[0].message.payload, QByteArray("M98765"));
    }
    // gen1 answers with the first six characters of the stored serial, while gen2 keeps all eight.
    QCOMPARE(Ask(gen1, CmdGetSerialNumberKv)[0].message.payload, QByteArray("250012"));
    QCOMPARE(Ask(gen2, CmdGetSerialNumberKv)[0].message.payload, QByteArray("25001234"));
}

void tst_simmodels::clockFollowsTheSetCommand()
{
    Gen2ApplicationModel gen2;
    // The first four fields are second, minute, hour and day, followed by weekday, month and year
    // as the checks below read them.
    const DeviceDateTime set{30, 45, 13, 24, 5, 5, 2024};
    QCOMPARE(Ask(gen2, CmdSetTimeDate, RecordBytes(set))[0].message.payload, QByteArray(1, '\0'));
    DeviceDateTime now;
    std::memcpy(&now, Ask(gen2, CmdGetTimeDate)[0].message.payload.constData(), 8);
    QCOMPARE(int(now.year), 2024);
    QCOMPARE(int(now.month), 5);
    QCOMPARE(int(now.day), 24);
    QCOMPARE(int(now.weekday), 5);
    QCOMPARE(int(now.hour), 13);
    QCOMPARE(int(now.minute), 45);
    // The clock runs on from the set time, so up to five seconds of drift are allowed.
    QVERIFY(now.second >= 30 && now.second <= 35);
    // Hour 25 is out of range and gets status 1.
    const DeviceDateTime bad{0, 0, 25, 1, 1, 1, 2024};
    QCOMPARE(Ask(gen2, CmdSetTimeDate, RecordBytes(bad))[0].message.payload, QByteArray(1, '\1'));
}

// Each restore answers the status 0 and brings its record back to what the
// device came with, on both generations.
void tst_simmodels::factoryRestoreBringsTheDefaultsBack()
{
    Gen1ApplicationModel gen1;
    Gen2ApplicationModel gen2;
    // The gen2 defaults serve as the reference for gen1 too, so both generations must start from
    // the same parameters and information.
    const typeParamData parameters = gen2.parameters;
    const typeInfoData information = gen2.information;
    const QByteArray network1 = RecordBytes(gen1.network);
    const QByteArray network2 = RecordBytes(gen2.network);
    for (ApplicationModel* model : {static_cast<ApplicationModel*>(&gen1), static_cast<ApplicationModel*>(&gen2)}) {
        model->parameters.display[1].thresholdGrYe = 31;
        // XOR with 1 always changes the byte, whatever its default.
        model->information.reserved8[3] ^= 0x01;
    }
    // The network records differ per generation, so each one is altered through a field of its
    // own.
    gen1.network.ipAddress[3] = 99;
    gen2.network.dhcp = 1;
    for (ApplicationModel* model : {static_cast<ApplicationModel*>(&gen1), static_cast<ApplicationModel*>(&gen2)}) {
        // All three restores must answer status 0 before the records are compared.
        for (uint8_t cmd : {CmdFactoryParameters, CmdFactoryInformation, CmdFactoryEthParameters})
            QCOMPARE(Ask(*model, cmd)[0].message.payload, QByteArray(1, '\0'));
        QVERIFY(SameRecord(model->parameters, parameters));
        QVERIFY(SameRecord(model->information, information));
    }
    // The restored network records must match their own generation's defaults byte for byte.
    QCOMPARE(RecordBytes(gen1.network), network1);
    QCOMPARE(RecordBytes(gen2.network), network2);
}

void tst_simmodels::everyMessageIsRecordedInOrder()
{
    Gen2ApplicationModel gen2;
    Ask(gen2, CmdGetParameters);
    // An unknown command with a payload is still recorded, together with its bytes.
    Ask(gen2, 99, "xy");
    // A short information record is recorded even though it is refused.
    Ask(gen2, CmdSetInforMation, "short");
    QCOMPARE(gen2.ReceivedCommands(), (QVector<int>{CmdGetParameters, 99, CmdSetInforMation}));
    QCOMPARE(gen2.Received()[1].payload, QByteArray("xy"));
    QCOMPARE(gen2.ReceivedCount(99), 1);
    // ClearReceived empties the log that ReceivedCommands, Received and ReceivedCount read.
    gen2.ClearReceived();
    QVERIFY(gen2.Received().isEmpty());
}

void tst_simmodels::faultsSpoilTheChosenReplies()
{
    Gen2ApplicationModel gen2;
    // noReply with times = 1 swallows one reply; after that the fault is spent and the next
    // request is answered.
    SimFault silent;
    silent.noReply = true;
    silent.times = 1;
    gen2.SetFault(CmdGetParameters, silent);
    QVERIFY(Ask(gen2, CmdGetParameters).isEmpty());
    QCOMPARE(Ask(gen2, CmdGetParameters).size(), 1);

    SimFault shortReply;
    // replySize 100 cuts the 152-byte information reply, status overwrites byte 0, and bytes 1 to
    // 99 still come from the record.
    shortReply.replySize = 100;
    shortReply.status = 7;
    shortReply.delivery.cutAfter = 2;
    gen2.SetFault(CmdGetInformation, shortReply);
    // With times left unset the fault still applies on the second request, and cutAfter is passed
    // to the delivery unchanged.
    for (int i = 0; i < 2; ++i) {
        const QVector<SimOutgoing> out = Ask(gen2, CmdGetInformation);
        QCOMPARE(out[0].message.payload.size(), 100);
        QCOMPARE(int(out[0].message.payload[0]), 7);
        QCOMPARE(out[0].message.payload.mid(1), QByteArray(reinterpret_cast<const char*>(&gen2.information) + 1, 99));
        QCOMPARE(out[0].delivery.cutAfter, 2);
    }
    SimFault padded;
    // A replySize longer than the reply pads it with NULs, so the 8-byte serial becomes 10 bytes.
    padded.replySize = 10;
    gen2.SetFault(CmdGetSerialNumberKv, padded);
    QCOMPARE(Ask(gen2, CmdGetSerialNumberKv)[0].message.payload, QByteArray("24000042") + QByteArray(2, '\0'));

    // The third reply only: two pass untouched, one is lost, the rest pass.
    SimFault third = silent;
    // after = 2 lets two replies through first; until then FaultFor gives null while FaultPending
    // is true.
    third.after = 2;
    gen2.SetFault(CmdGetMicSerialNumber, third);
    QVERIFY(gen2.FaultFor(CmdGetMicSerialNumber) == nullptr);
    QVERIFY(gen2.FaultPending(CmdGetMicSerialNumber));
    QCOMPARE(Ask(gen2, CmdGetMicSerialNumber).size(), 1);
    QCOMPARE(Ask(gen2, CmdGetMicSerialNumber).size(), 1);
    // Once two replies have passed, the fault is active: the third is lost, times is used up, and
    // nothing is pending.
    QVERIFY(gen2.FaultFor(CmdGetMicSerialNumber) != nullptr);
    QVERIFY(Ask(gen2, CmdGetMicSerialNumber).isEmpty());
    QVERIFY(!gen2.FaultPending(CmdGetMicSerialNumber));
    QCOMPARE(Ask(gen2, CmdGetMicSerialNumber).size(), 1);

    SimFault deaf;
    deaf.noAcknowledge = true;
    // Only the lookup is checked here: the fault is registered for that command and no other.
    gen2.SetFault(CmdSetParameters, deaf);
    QVERIFY(gen2.FaultFor(CmdSetParameters) != nullptr);
    QVERIFY(gen2.FaultFor(CmdGetTimeDate) == nullptr);
    // ClearFaults drops the information fault set above, so the full 152 bytes come back.
    gen2.ClearFaults();
    QCOMPARE(Ask(gen2, CmdGetInformation)[0].message.payload.size(), 152);
}

void tst_simmodels::lateReplyComesLaterAndNotAfterAPowerCycle()
{
    Gen2ApplicationModel gen2;
    SimFault late;
    late.delayMs = 30;
    gen2.SetFault(CmdGetParameters, late);
    QVector<SimOutgoing> out;
    // A lasting connection with this as context catches the reply that is delivered later.
    connect(&gen2, &DeviceModel::Outgoing, this, [&](const SimOutgoing& o) { out.append(o); });
    gen2.Receive(CmdGetParameters, QByteArray());
    // With delayMs 30 nothing is emitted during Receive itself.
    QVERIFY(out.isEmpty());
    KV_TRY_COMPARE_WITH_TIMEOUT(out.size(), 1, 5000);
    QCOMPARE(out[0].message.payload.size(), 360);

    // A second delayed reply is pending when PoweredUp runs, and it must be dropped.
    gen2.Receive(CmdGetParameters, QByteArray());
    gen2.PoweredUp();
    gen2.ClearFaults();
    gen2.Receive(CmdGetTimeDate, QByteArray());
    // Two messages: the first late reply and the undelayed time reply; the dropped one is not
    // among them.
    QCOMPARE(out.size(), 2);
    // The reply still pending at the power cycle never comes; a later one shows time has passed.
    late.delayMs = 60;
    gen2.SetFault(CmdGetInformation, late);
    gen2.Receive(CmdGetInformation, QByteArray());
    KV_TRY_COMPARE_WITH_TIMEOUT(out.size(), 3, 5000);
    // The third message is the information reply, not the parameters reply that was pending at the
    // power cycle.
    QCOMPARE(int(out[2].message.cmd), int(CmdGetInformation));
}

void tst_simmodels::calibrationsAnswerWhatTheyMeasure()
{
    Gen2ApplicationModel gen2;
    // Returns -1 when there is no single 4-byte reply, so a missing answer cannot match a real
    // value.
    const auto answer = [&](uint8_t cmd) {
        const QVector<SimOutgoing> out = Ask(gen2, cmd);
        float value = -1;
        if (out.size() == 1 && out[0].message.payload.size() == 4)
            std::memcpy(&value, out[0].message.payload.constData(), 4);
        return value;
    };
    QCOMPARE(answer(CmdCalibratePreAmp), 1.25f);
    QCOMPARE(answer(CmdCalibrateMicSens), 0.0125f);
    gen2.preAmpCalibration = 0.0f;
    gen2.micSensitivityCalibration = std::numeric_limits<float>::quiet_NaN();
    // The reply carries whatever value the model holds, including zero and NaN.
    QCOMPARE(answer(CmdCalibratePreAmp), 0.0f);
    QVERIFY(std::isnan(answer(CmdCalibrateMicSens)));
    // The record is the tool's to write.
    QCOMPARE(RecordBytes(gen2.parameters), RecordBytes(SimRecords::Parameters()));
}

void tst_simmodels::refusedSetStoresNothing_data()
{
    QTest::addColumn<int>("cmd");
    QTest::newRow("parameters") << int(CmdSetParameters);
    QTest::newRow("information") << int(CmdSetInforMation);
    QTest::newRow("network") << int(CmdSetEthParameters);
    QTest::newRow("serial number") << int(CmdSetSerialNumber);
}

// A valid record, refused once: the status says so and nothing changed; the
// same record taken the next time.
void tst_simmodels::refusedSetStoresNothing()
{
    QFETCH(int, cmd);
    Gen2ApplicationModel gen2;
    // Concatenates every record plus the serial, so any store at all changes the result.
    const auto state = [&] {
        return RecordBytes(gen2.parameters) + RecordBytes(gen2.information) + RecordBytes(gen2.network)
            + gen2.deviceSerial;
    };
    QByteArray record;
    // Each case builds a valid record that differs from the current one in a single field, so
    // storing it is visible.
    switch (cmd) {
    case CmdSetParameters: {
        typeParamData p = gen2.parameters;
        p.vuThresholdGrYe = 77;
        record = RecordBytes(p);
        break;
    }
    case CmdSetInforMation: {
        typeInfoData i = gen2.information;
        i.serialDate ^= 1;
        record = RecordBytes(i);
        break;
    }
    case CmdSetEthParameters: {
        typeNetconfData n = gen2.network;
        n.dhcp = 1;
        record = RecordBytes(n);
        break;
    }
    default:
        record = QByteArray("12345678");
    }
    SimFault refuse;
    refuse.refuse = true;
    refuse.times = 1;
    // The refusal applies to one request only.
    gen2.SetFault(uint8_t(cmd), refuse);
    const QByteArray before = state();
    QVector<SimOutgoing> out = Ask(gen2, uint8_t(cmd), record);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].message.payload, QByteArray(1, char(DeviceModel::Refused)));
    QCOMPARE(state(), before);
    // A refused message is still recorded as received.
    QCOMPARE(gen2.ReceivedCount(uint8_t(cmd)), 1);

    // The same record is accepted once the fault is spent.
    out = Ask(gen2, uint8_t(cmd), record);
    QCOMPARE(out[0].message.payload, QByteArray(1, '\0'));
    QVERIFY(state() != before);
}

void tst_simmodels::replyDelayHoldsBackEveryReply()
{
    Gen1ApplicationModel gen1;
    gen1.SetLivePeriod(20);
    // Every reply waits 150 ms, and the information reply adds its fault's 100 ms on top.
    gen1.SetReplyDelay(150);
    SimFault late;
    late.delayMs = 100;
    gen1.SetFault(CmdGetInformation, late);
    QVector<SimOutgoing> out;
    QVector<qint64> at;
    QElapsedTimer clock;
    connect(&gen1, &DeviceModel::Outgoing, this, [&](const SimOutgoing& o) {
        out.append(o);
        at.append(clock.elapsed());
    });
    clock.start();
    gen1.Receive(CmdGetParameters, QByteArray());
    gen1.Receive(CmdGetInformation, QByteArray());
    QVERIFY(out.isEmpty());
    KV_TRY_COMPARE_WITH_TIMEOUT(out.size(), 2, 5000);
    QCOMPARE(int(out[0].message.cmd), int(CmdGetParameters));
    QCOMPARE(int(out[1].message.cmd), int(CmdGetInformation));
    // Neither comes early; the command's own delay adds to the general one.
    QVERIFY2(at[0] >= 150 && at[1] >= 250, qPrintable(QStringLiteral("%1 %2").arg(at[0]).arg(at[1])));

    // What the device sends by itself is not held back.
    gen1.SetReplyDelay(5000);
    // The acknowledgement of this command is held back by the 5000 ms delay, so the newest message
    // must be a live record sent by the device itself.
    gen1.Receive(CmdEnableLiveMode, QByteArray());
    KV_TRY_VERIFY_WITH_TIMEOUT(gen1.LiveRecordsSent() >= 2, 3000);
    QVERIFY(out.size() >= 3);
    QCOMPARE(int(out.last().message.cmd), int(CmdGetLiveValues));
}

void tst_simmodels::liveValuesMoveAndFollowTheThresholds()
{
    Gen2ApplicationModel gen2;
    QSet<int> levels;
    // Twenty reads are enough to see the levels move and to check each reading against the
    // thresholds.
    for (int i = 0; i < 20; ++i) {
        LiveData live;
        std::memcpy(&live, Ask(gen2, CmdGetLiveValues)[0].message.payload.constData(), sizeof live);
        for (int k = 0; k < 3; ++k) {
            const LiveDisplay& d = live.display[k];
            const DisplaySettings& s = gen2.parameters.display[k];
            // Colour follows the thresholds: with GrYe 60 and YeRd 80, level 85 gives 0, level 72
            // gives 2 and level 50 gives 1.
            const int expected = d.level >= s.thresholdYeRd ? 0 : d.level >= s.thresholdGrYe ? 2 : 1;
            QCOMPARE(int(d.colour), expected);
            QCOMPARE(int(d.weighting), int(s.filter));
            // leqState mirrors the response only for 254 and 255; every other response gives 0.
            QCOMPARE(int(d.leqState), s.response >= 254 ? int(s.response) : 0);
        }
        QVERIFY(live.vuMinimum < live.vuValue && live.vuValue <= live.vuMaximum);
        QCOMPARE(int(live.errorFlag), 0);
        levels.insert(live.display[0].level);
    }
    // More than five distinct levels across twenty reads show that the values change.
    QVERIFY(levels.size() > 5);
    // A non-zero liveError raises errorFlag to 1 and is carried in errorCode.
    gen2.liveError = 2;
    LiveData live;
    std::memcpy(&live, Ask(gen2, CmdGetLiveValues)[0].message.payload.constData(), sizeof live);
    QCOMPARE(int(live.errorFlag), 1);
    QCOMPARE(int(live.errorCode), 2);
}

void tst_simmodels::gen1SendsLiveRecordsByItselfAfterEnabling()
{
    Gen1ApplicationModel gen1;
    gen1.SetLivePeriod(10);
    int live = 0;
    connect(&gen1, &DeviceModel::Outgoing, this, [&](const SimOutgoing& o) {
        // Only 48-byte live records are counted.
        if (o.message.cmd == CmdGetLiveValues && o.message.payload.size() == 48)
            ++live;
    });
    QVERIFY(!gen1.LiveMode());
    gen1.Receive(CmdEnableLiveMode, QByteArray());
    QVERIFY(gen1.LiveMode());
    KV_TRY_VERIFY_WITH_TIMEOUT(live >= 3, 5000);
    gen1.Receive(CmdDisableLiveMode, QByteArray());
    QVERIFY(!gen1.LiveMode());
    gen1.Receive(CmdEnableLiveMode, QByteArray());
    // Live mode is enabled again and then cleared by the power cycle.
    gen1.PoweredUp();
    QVERIFY(!gen1.LiveMode());
    // The count of 0 shows that the live records were sent unasked, never requested.
    QCOMPARE(gen1.ReceivedCount(CmdGetLiveValues), 0);
}

void tst_simmodels::gen1DayWaitsForRoomAtTheHost()
{
    Gen1ApplicationModel gen1;
    // A backlog one above HostRoom stalls the day transfer.
    int backlog = Gen1ApplicationModel::HostRoom + 1;
    // The callback reads backlog by reference, so lowering it later lets sending resume.
    gen1.SetHostBacklog([&] { return backlog; });
    int blocks = 0;
    connect(&gen1, &DeviceModel::Outgoing, this, [&](const SimOutgoing& o) {
        if (o.message.cmd == CmdGraphSamples)
            ++blocks;
    });
    gen1.Receive(CmdGetSampleToDay, QByteArray());
    QVERIFY(gen1.SendingDay());
    // Ten message gaps pass without a single block while the host has no room.
    EventWait::Pass(10 * Gen1ApplicationModel::DayMessageGapMs);
    QCOMPARE(blocks, 0);
    QVERIFY(gen1.SendingDay());
    backlog = Gen1ApplicationModel::HostRoom;
    KV_TRY_VERIFY_WITH_TIMEOUT(!gen1.SendingDay(), 5000);
    // Once there is room the whole day is sent as 24 sample blocks.
    QCOMPARE(blocks, 24);
}

void tst_simmodels::gen1ErrorCodeAnswersADayWithNothingElse_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("today") << int(CmdGetSampleToDay) << QByteArray();
    // Names yesterday's sample file in ddMMyy form.
    QTest::newRow("a sample file") << int(CmdGetSampleFile)
                                   << "Samples_"
            + QDate::currentDate().addDays(-1).toString(QStringLiteral("ddMMyy")).toLatin1() + ".spl";
}

void tst_simmodels::gen1ErrorCodeAnswersADayWithNothingElse()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    Gen1ApplicationModel gen1;
    QVector<SimMessage> out;
    connect(&gen1, &DeviceModel::Outgoing, this, [&](const SimOutgoing& o) { out << o.message; });
    SimFault error;
    error.status = 0x5A;
    error.times = 1;
    // The status fault applies once, to the first request only.
    gen1.SetFault(uint8_t(cmd), error);
    gen1.Receive(uint8_t(cmd), payload);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].cmd, uint8_t(cmd));
    QCOMPARE(out[0].payload, QByteArray(1, char(0x5A)));
    // Nothing left to send by itself.
    QVERIFY(!gen1.SendingDay());

    // Spent: the next request gets the count and the whole day after it.
    gen1.Receive(uint8_t(cmd), payload);
    KV_TRY_VERIFY_WITH_TIMEOUT(!gen1.SendingDay(), 5000);
    // The error status first, then a 4-byte count, a legend and the 24 sample blocks.
    QCOMPARE(out.size(), 1 + 1 + 1 + 24);
    QCOMPARE(out[1].payload.size(), 4);
    QCOMPARE(out[2].cmd, uint8_t(CmdGraphLegend));
}

// The guiless main provides the core event loop that the timers and waits in these tests rely on.
QTEST_GUILESS_MAIN(tst_simmodels)
#include "tst_simmodels.moc"
