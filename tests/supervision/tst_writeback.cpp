/*
 * Tests that the window's write-back tick writes a record to a simulated second-generation device
 * only when the working copy differs from the one the device last sent. Records are built from the
 * simulator's factory records with small edits, put into the device model, and read back into the
 * window through a re-read. Each test then runs ticks and compares the codes the device received
 * per tick: a quiet tick shows only "30", and a write adds its set command and, where the record
 * has one, its re-read. Checks compare whole records byte for byte, so any field a control changes
 * on its own shows up.
 */
#include <cstring>
#include <functional>
#include <memory>

#include <QtTest>

#include "link/Bcd.h"
#include "sim/SimRecords.h"
#include "tests/support/SimUsbDevice.h"

namespace {

using ParamEdit = std::function<void(typeParamData&)>;

// Applies the edit to a copy of the factory parameter record, then stamps the CRC so the checksum
// is computed over the edited fields, and returns the raw bytes.
QByteArray Params(const ParamEdit& edit)
{
    typeParamData p = SimRecords::Parameters();
    edit(p);
    SimRecords::StampCrc(p);
    return RecordBytes(p);
}

// Copies sizeof(Record) bytes, so bytes must be at least that long; here they always come from
// RecordBytes of the same record type.
template <typename Record> Record FromBytes(const QByteArray& bytes)
{
    Record r;
    std::memcpy(&r, bytes.constData(), sizeof r);
    return r;
}

// Gives every display entry the same response value, so no single display can differ from the
// others.
void AllResponses(typeParamData& p, uint8_t response)
{
    for (DisplaySettings& d : p.display)
        d.response = response;
}

} // namespace

// The write-back tick: nothing that came from the device is ever sent back
// unchanged, and every change of a working record reaches the device once,
// as its set command, followed by the re-read where the record has one. The
// controls are refreshed with their signals on, so whatever the slots behind
// them do must leave the working record as the device sent it.
class tst_writeback : public QObject {
    Q_OBJECT

private slots:
    void refreshedRecordIsNeverWrittenBack_data();
    void refreshedRecordIsNeverWrittenBack();
    void refreshedNetworkRecordIsNeverWrittenBack_data();
    void refreshedNetworkRecordIsNeverWrittenBack();
    void parameterEditIsSentThenReread_data();
    void parameterEditIsSentThenReread();
    void informationEditIsSentWithoutReread();
    void networkEditIsSentThenReread();
    void firstGenerationNetworkIsNeverWritten();
    void nothingIsComparedBeforeTheRecordIsKnown();
    void aReplyBeforeTheTickReplacesAnEdit();
    void calibrationResultIsWrittenOnTheNextTick();
};

// Each row lists records the device holds one after another. Rows with two records check that a
// refresh leaves nothing behind that would make the next record look edited, e.g. illumination 255
// and then 40.
void tst_writeback::refreshedRecordIsNeverWrittenBack_data()
{
    QTest::addColumn<QList<QByteArray>>("records"); // the device holds these one after the other

    // Runs each edit on its own fresh factory record, so the edits of one row do not add up.
    const auto row = [](const char* name, std::initializer_list<ParamEdit> edits) {
        QList<QByteArray> records;
        for (const ParamEdit& e : edits)
            records << Params(e);
        QTest::newRow(name) << records;
    };
    row("factory record", {[](typeParamData&) {}});
    row("automatic illumination 255", {[](typeParamData& p) { p.displayIllumination = 255; }});
    row("illumination 40", {[](typeParamData& p) { p.displayIllumination = 40; }});
    row("illumination 255, then 40",
        {[](typeParamData& p) { p.displayIllumination = 255; }, [](typeParamData& p) { p.displayIllumination = 40; }});
    row("illumination 40, then 255",
        {[](typeParamData& p) { p.displayIllumination = 40; }, [](typeParamData& p) { p.displayIllumination = 255; }});
    // A value the controls may not be able to show exactly must still come back from a refresh
    // unchanged.
    row("sanction 175 (not a whole second)", {[](typeParamData& p) {
            p.sanctionTime = 175;
            p.sanctionDelay = 175;
        }});
    row("microphone -3.7", {[](typeParamData& p) { p.micCorrection = -3.7f; }});
    row("thresholds 60/85", {[](typeParamData& p) {
            for (DisplaySettings& d : p.display) {
                d.thresholdGrYe = 60;
                d.thresholdYeRd = 85;
            }
            p.vuThresholdGrYe = 60;
            p.vuThresholdYeRd = 85;
        }});
    row("thresholds 60/85, then 90/100",
        {[](typeParamData& p) {
             p.display[0].thresholdGrYe = 60;
             p.display[0].thresholdYeRd = 85;
         },
         [](typeParamData& p) {
             p.display[0].thresholdGrYe = 90;
             p.display[0].thresholdYeRd = 100;
         }});
    row("linked VU", {[](typeParamData& p) { p.vuLinked = 1; }});
    row("linked VU, then own thresholds",
        {[](typeParamData& p) { p.vuLinked = 1; }, [](typeParamData& p) { p.vuLinked = 0; }});
    row("every display slow", {[](typeParamData& p) { AllResponses(p, 16); }});
    row("every display fast", {[](typeParamData& p) { AllResponses(p, 10); }});
    row("every display Leq in seconds", {[](typeParamData& p) { AllResponses(p, 254); }});
    row("every display Leq in minutes", {[](typeParamData& p) { AllResponses(p, 255); }});
    // No item of the response combo box carries 0.
    row("a response no item carries", {[](typeParamData& p) { p.display[1].response = 0; }});
    row("unweighted, C-weighted, A-weighted", {[](typeParamData& p) {
            p.display[0].filter = 2;
            p.display[1].filter = 1;
            p.display[2].filter = 0;
        }});
    row("sanction disabled", {[](typeParamData& p) { p.sanctionDisplay = 3; }});
    row("sanction on display 3", {[](typeParamData& p) { p.sanctionDisplay = 2; }});
    row("red theatre mode, no daylight saving", {[](typeParamData& p) {
            p.theatreMode = 2;
            p.daylightSaving = 0;
        }});
    row("equaliser at both ends", {[](typeParamData& p) {
            // Even bands get 24 and odd bands 0, so bands 0, 2, …, 30 sit at one end and the rest
            // at the other.
            for (int b = 0; b < 31; ++b)
                p.eqBand[b] = b % 2 ? 0 : 24;
        }});
    row("Leq periods 60 and 1", {[](typeParamData& p) {
            p.display[0].leqTime = 60;
            p.display[1].leqTime = 1;
        }});
    // Sets all 3 × 8 × 4 = 96 corrections to -30 and moves one slot start to 07:30.
    row("time slots with their full reduction", {[](typeParamData& p) {
            for (int k = 0; k < 3; ++k)
                for (int day = 0; day < 8; ++day)
                    for (int slot = 0; slot < 4; ++slot)
                        p.slotCorrection[k][day][slot] = -30;
            p.slotStart[2][1] = Bcd::FromTime(7, 30, 0);
        }});
}

// For each record in turn: load it into the device, re-read it, expect both window copies to equal
// it, then two ticks that write nothing. The second tick catches a write held back for a later
// tick, and the last check shows the device still holds the record.
void tst_writeback::refreshedRecordIsNeverWrittenBack()
{
    QFETCH(QList<QByteArray>, records);

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    for (const QByteArray& record : records) {
        c.device->model.parameters = FromBytes<typeParamData>(record);
        QVERIFY(c.Reread(CmdGetParameters));
        QVERIFY(c.probe.ParamValid());
        QCOMPARE(RecordBytes(c.probe.ParamShadow()), record);
        QCOMPARE(RecordBytes(c.probe.Param()), record);

        QCOMPARE(c.Tick(), QStringLiteral("30"));
        QCOMPARE(c.Tick(), QStringLiteral("30"));
        QCOMPARE(RecordBytes(c.device->model.parameters), record);
    }
}

void tst_writeback::refreshedNetworkRecordIsNeverWrittenBack_data()
{
    QTest::addColumn<QByteArray>("record");

    // Each network row starts from the simulator's factory network record.
    const auto row = [](const char* name, const std::function<void(typeNetconfData&)>& edit) {
        typeNetconfData n = SimRecords::Network();
        edit(n);
        QTest::newRow(name) << RecordBytes(n);
    };
    row("fixed addresses", [](typeNetconfData&) {});
    row("DHCP", [](typeNetconfData& n) { n.dhcp = 1; });
    row("full-length texts", [](typeNetconfData& n) {
        // The address text is 15 characters plus its NUL, 16 bytes in all; the name copies 14
        // characters and no terminating NUL.
        std::memcpy(n.ipAddress, "192.168.100.200", 16);
        std::memcpy(n.deviceName, "KAVRIN-ABCDEFG", 14);
    });
}

// Same check as for parameters, for the network record after its own re-read.
void tst_writeback::refreshedNetworkRecordIsNeverWrittenBack()
{
    QFETCH(QByteArray, record);

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    c.device->model.network = FromBytes<typeNetconfData>(record);
    QVERIFY(c.Reread(CmdGetEthParameters));
    QVERIFY(c.probe.NetconfValid());
    QCOMPARE(RecordBytes(c.probe.Netconf()), record);
    QCOMPARE(RecordBytes(c.probe.NetconfShadow()), record);

    QCOMPARE(c.Tick(), QStringLiteral("30"));
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// The integer picks one case of the switch in parameterEditIsSentThenReread.
void tst_writeback::parameterEditIsSentThenReread_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("yellow/red threshold of display 2") << 0;
    QTest::newRow("sanction time") << 1;
    QTest::newRow("equaliser band 31") << 2;
    QTest::newRow("start of a time slot") << 3;
    QTest::newRow("a byte no control shows") << 4;
}

void tst_writeback::parameterEditIsSentThenReread()
{
    QFETCH(int, edit);

    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    typeParamData& p = c.probe.Param();
    // Each case changes exactly one field of the working record; the default flips every bit of a
    // reserved byte no control shows, so the tick must compare raw bytes, not control values.
    switch (edit) {
    case 0:
        p.display[1].thresholdYeRd = 101;
        break;
    case 1:
        // 90 × 16 = 1440.
        p.sanctionTime = 90 * 16;
        break;
    case 2:
        p.eqBand[30] = 24;
        break;
    case 3:
        p.slotStart[2][1] = Bcd::FromTime(7, 30, 0);
        break;
    default:
        p.reserved309[3] ^= 0xFF;
        break;
    }
    // Taken before the tick, because the re-read then overwrites the working record.
    const QByteArray edited = RecordBytes(p);

    // One set and its re-read on top of the quiet "30"; the next tick is quiet again once the
    // re-read makes both copies equal.
    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(c.Sent(CmdSetParameters), edited);
    QCOMPARE(RecordBytes(c.device->model.parameters), edited);
    // The re-read brought the device's record into both copies.
    QVERIFY(c.probe.ParamValid());
    QCOMPARE(RecordBytes(c.probe.Param()), edited);
    QCOMPARE(RecordBytes(c.probe.ParamShadow()), edited);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// The information record has no re-read: its set alone is sent, the valid flag stays true, and so
// a second edit goes out on the very next tick.
void tst_writeback::informationEditIsSentWithoutReread()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    c.probe.Info().serialDate = Bcd::FromDate(2025, 3, 1);
    QCOMPARE(c.Tick(), QStringLiteral("30 24"));
    QCOMPARE(c.device->model.information.serialDate, Bcd::FromDate(2025, 3, 1));
    QVERIFY(c.probe.InfoValid());
    QCOMPARE(c.Tick(), QStringLiteral("30"));

    // Still valid: a second edit goes out on the next tick without a read in between.
    c.probe.Info().serialDate = Bcd::FromDate(2025, 3, 2);
    QCOMPARE(c.Tick(), QStringLiteral("30 24"));
    QCOMPARE(c.Sent(CmdSetInforMation), RecordBytes(c.probe.Info()));
}

void tst_writeback::networkEditIsSentThenReread()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    QVERIFY(c.probe.NetconfValid());
    // The 16 bytes include 8 characters and 8 NULs, so no character of the old address is left
    // behind the new text.
    std::memcpy(c.probe.Netconf().gateway, "10.0.0.1\0\0\0\0\0\0\0", 16);
    const QByteArray edited = RecordBytes(c.probe.Netconf());

    QCOMPARE(c.Tick(), QStringLiteral("30 71 70"));
    QCOMPARE(c.Sent(CmdSetEthParameters), edited);
    QCOMPARE(RecordBytes(c.device->model.network), edited);
    QVERIFY(c.probe.NetconfValid());
    QCOMPARE(RecordBytes(c.probe.NetconfShadow()), edited);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// Even with the flag forced on and the DHCP byte flipped below, the tick sends no network write to
// a first-generation device.
void tst_writeback::firstGenerationNetworkIsNeverWritten()
{
    ConnectedWindow<Gen1ApplicationModel> c;
    QVERIFY(c.Ready());
    // The first generation's network reply sets no valid flag; even one that
    // was left set finds no second-generation link.
    QVERIFY(!c.probe.NetconfValid());
    c.probe.NetconfValid() = true;
    c.probe.Netconf().dhcp ^= 1;
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// With every valid flag cleared, edits to all three records are not written. After a re-read, the
// device's factory record replaces the edit, so the tick stays quiet and the device keeps its
// factory parameters.
void tst_writeback::nothingIsComparedBeforeTheRecordIsKnown()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    c.probe.ParamValid() = false;
    c.probe.InfoValid() = false;
    c.probe.NetconfValid() = false;
    c.probe.Param().vuThresholdYeRd = 120;
    c.probe.Info().serialDate = Bcd::FromDate(2025, 3, 1);
    c.probe.Netconf().port = 1;
    QCOMPARE(c.Tick(), QStringLiteral("30"));

    // Once the device's record is in, that record is what counts.
    QVERIFY(c.Reread(CmdGetParameters));
    QCOMPARE(c.Tick(), QStringLiteral("30"));
    QCOMPARE(RecordBytes(c.device->model.parameters), RecordBytes(SimRecords::Parameters()));
}

// The re-read arrives before any tick, so the edit to 120 is replaced by the device's value and
// never sent.
void tst_writeback::aReplyBeforeTheTickReplacesAnEdit()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    c.probe.Param().vuThresholdYeRd = 120;
    QVERIFY(c.Reread(CmdGetParameters));
    QCOMPARE(c.probe.Param().vuThresholdYeRd, SimRecords::Parameters().vuThresholdYeRd);
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

// The gain is passed as its four raw float bytes in host byte order. Only preAmpGain changes, so
// the next tick sends the factory record with the gain replaced, and nothing else.
void tst_writeback::calibrationResultIsWrittenOnTheNextTick()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    const float gain = 1.25f;
    c.probe.Reply(CmdCalibratePreAmp, QByteArray(reinterpret_cast<const char*>(&gain), sizeof gain));

    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(c.device->model.parameters.preAmpGain, gain);
    typeParamData expected = SimRecords::Parameters();
    expected.preAmpGain = gain;
    QCOMPARE(c.Sent(CmdSetParameters), RecordBytes(expected));
}

QTEST_MAIN(tst_writeback)
#include "tst_writeback.moc"
