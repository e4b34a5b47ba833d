/*
 * Hands single replies to a window connected to a simulated gen-2 application and checks each
 * reply's visible effects. One ConnectedWindow is built in initTestCase and shared by every row
 * through the raw pointers; cleanupTestCase destroys it. Each row first re-reads the parameter
 * record from the device, so state from earlier rows does not carry over. It then clears what the
 * device received and calls probe->Reply while a LogCapture records the log. Afterwards it
 * compares the log, the result label, an optional line edit and the commands sent back. It also
 * checks the three records and their valid flags against snapshots taken before the reply.
 */
#include <cstring>
#include <limits>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "sim/SimRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// Raw host-order bytes of the float, as a payload would carry it; sizeof gives the length, four
// bytes for the usual 32-bit float.
QByteArray F(float v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Same for an unsigned 32-bit count, as used by the sector and sample replies.
QByteArray U32(uint32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Each int is cut to a char, so 0xFF yields the byte 0xff.
QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

} // namespace

// One reply at a time, exactly as a link hands it over, into a window whose
// gen-2 device is connected and idle: the log lines it writes, the result
// text it shows, what it sends, and that records change only where a
// calibration succeeds.
class tst_dispatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reply_data();
    void reply();

private:
    // Owns the connected window for the whole test case; the three pointers below point into it
    // and are valid only between initTestCase and cleanupTestCase.
    std::unique_ptr<ConnectedWindow<Gen2ApplicationModel>> connected;
    WindowFixture* run = nullptr;
    MainWindowProbe* probe = nullptr;
    SimUsbDevice<Gen2ApplicationModel>* device = nullptr;
};

void tst_dispatch::initTestCase()
{
    connected = std::make_unique<ConnectedWindow<Gen2ApplicationModel>>();
    run = &connected->run;
    probe = &connected->probe;
    // Borrowed from connected, which keeps ownership.
    device = connected->device.get();
    QVERIFY(connected->Ready());
    // The network record must already be valid, so netBefore snapshots a record actually read from
    // the device.
    QVERIFY(probe->NetconfValid());
}

void tst_dispatch::cleanupTestCase()
{
    // Destroys the window and device before QTest leaves, which leaves the three raw pointers
    // dangling.
    connected.reset();
}

void tst_dispatch::reply_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("shown");     // the result text; "" while none is shown
    QTest::addColumn<QString>("sent");      // what the device got
    QTest::addColumn<float>("gain");        // preAmpGain of the working record afterwards; NaN: unchanged
    QTest::addColumn<float>("sensitivity"); // micSensitivity likewise
    QTest::addColumn<QString>("field");     // a line edit the reply fills, and its text
    QTest::addColumn<QString>("fieldText");

    // NaN marks an unchanged value because reply() tests the column with std::isnan; any ordinary
    // float could be a real expected gain.
    const float same = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Plain rows always expect both gain and sensitivity unchanged; the defaults mean no result
    // text, nothing sent and no field check.
    const auto row = [&](const char* name, int cmd, const QByteArray& payload, const QStringList& lines,
                         const QString& shown = QString(), const QString& sent = QString(),
                         const QString& field = QString(), const QString& fieldText = QString()) {
        QTest::newRow(name) << cmd << payload << lines << shown << sent << same << same << field << fieldText;
    };
    // Only for cmd 18 does the value go into the gain column, only for 19 into sensitivity; for
    // example "18 gain 1.25" expects preAmpGain 1.25 and micSensitivity unchanged, and nothing
    // sent.
    const auto calibrated = [&](const char* name, int cmd, float value, const QStringList& lines,
                                const QString& shown) {
        QTest::newRow(name) << cmd << F(value) << lines << shown << QString() << (cmd == 18 ? value : same)
                            << (cmd == 19 ? value : same) << QString() << QString();
    };

    // Nothing at all, not even a log line.
    row("41 LED test", 41, B({1, 2}), {});
    // Unlisted commands fall to the default branch, which logs the command and then each payload
    // byte in hex.
    row("5 reboot, unlisted", 5, B({1, 0xAB}),
        {"ProcessMsg-> default: cmd: 0x05", "ProcessMsg-> default: pData[0]: 0x01",
         "ProcessMsg-> default: pData[1]: 0xab"});
    row("7 start bootloader, unlisted, empty", 7, QByteArray(), {"ProcessMsg-> default: cmd: 0x07"});
    // 99 is logged as 0x63, its hex form.
    row("99 unknown", 99, B({0xFF}), {"ProcessMsg-> default: cmd: 0x63", "ProcessMsg-> default: pData[0]: 0xff"});

    row("4 debug bytes", 4, B({1, 0xA5}),
        {"ProcessMsg-> CmdDebug: pData[0]: 0x01", "ProcessMsg-> CmdDebug: pData[1]: 0xa5"});
    // An empty debug reply logs nothing, whereas an empty unlisted one still logs its command.
    row("4 debug, empty", 4, QByteArray(), {});
    row("42 switch", 42, B({3}), {"ProcessMsg-> CmdSwitchPressed: switch pressed", "ProcessMsg-> pData[0]: 3"});
    row("203 sample number", 203, B({0x10}), {"ProcessMsg-> CmdGetCurSampleNo: pData[0]: 0x10"});

    // A device text stays one log line, at exactly its size.
    row("8 log text with line breaks", 8, QByteArray("boot ok\r\nDebug: forged"),
        {"ProcessMsg-> CmdLog: boot ok\\r\\nDebug: forged"});
    // All five bytes are logged, the NUL escaped as \x00, so the text is not cut short at it.
    row("8 log text with a NUL inside", 8, QByteArray("ab\0cd", 5), {"ProcessMsg-> CmdLog: ab\\x00cd"});
    row("100 directory", 100, QByteArray("20240517.LOG"), {"ProcessMsg-> CmdFat32Dir: 20240517.LOG"});
    row("101 deleted", 101, QByteArray("20240517.LOG"), {"ProcessMsg-> CmdFat32Deleted: 20240517.LOG"});
    // The byte 0xFE is read as a signed value, giving -2.
    row("6 file error, signed", 6, B({0xFE}), {"ProcessMsg-> CmdFat32Error: -2"});

    // The expected figures equal 20·log10 of the sample: 0.5 gives -6.0206 and 0.001 gives -60.
    row("14 dBA sample", 14, F(0.5f), {"ProcessMsg-> CmdGetdBAsample: -6.020600 dBA"});
    // The same 0.001 is also logged as 1 mV, that is the sample times 1000.
    row("16 dB sample", 16, F(0.001f),
        {"ProcessMsg-> CmdGetdBsample: -60.000000 dB", "ProcessMsg-> CmdGetdBsample: 1.000000 mV"});
    row("17 mV sample", 17, F(0.001f),
        {"ProcessMsg-> CmdGetmVSample: 1.000000 mV", "ProcessMsg-> CmdGetmVSample: -60.000000 dBV"});
    // Any length other than a float's is refused: 3 bytes here and 5 bytes for 130 both log an
    // invalid length.
    row("15 dBC sample of 3 bytes", 15, B({1, 2, 3}), {"ProcessMsg-> CmdGetmVSample: invalid length received"});
    row("130 pre-amplifier gain", 130, F(2.5f), {"ProcessMsg-> CmdGetPreAmpGain: 2.500000"});
    row("130 of 5 bytes", 130, B({0, 0, 0, 0, 0}), {"ProcessMsg-> CmdGetPreAmpGain: invalid length received"});
    // 0.0125 is logged as 12.5 mV, again scaled by 1000.
    row("131 microphone sensitivity", 131, F(0.0125f), {"ProcessMsg-> CmdGetMicSens: 12.500000 mV"});

    // A gain of 1.25 is logged as 1250 x and stored in preAmpGain.
    calibrated("18 gain 1.25", 18, 1.25f, {"ProcessMsg-> CmdCalibratePreAmp: New gain 1250.000000 x"},
               "Calibration preamplifier succesfull");
    // Zero, negative, NaN and infinite gains all count as failed, show the failure text and leave
    // the record as it was.
    row("18 gain 0", 18, F(0.0f), {"ProcessMsg-> CmdCalibratePreAmp: Calibration failed!"},
        "Calibration preamplifier failed");
    row("18 gain negative", 18, F(-1.0f), {"ProcessMsg-> CmdCalibratePreAmp: Calibration failed!"},
        "Calibration preamplifier failed");
    row("18 gain NaN", 18, F(std::numeric_limits<float>::quiet_NaN()),
        {"ProcessMsg-> CmdCalibratePreAmp: Calibration failed!"}, "Calibration preamplifier failed");
    row("18 gain infinite", 18, F(inf), {"ProcessMsg-> CmdCalibratePreAmp: Calibration failed!"},
        "Calibration preamplifier failed");
    // A wrong length logs only and shows no result text.
    row("18 of 3 bytes", 18, B({0, 0, 0x80}), {"ProcessMsg-> CmdCalibratePreAmp: invalid length received"});
    calibrated("19 sensitivity 12.5 mV", 19, 0.0125f,
               {"ProcessMsg-> CmdCalibrateMicSens: New sensitivity 12.500000 mV"}, "Calibration microphone succesfull");
    row("19 sensitivity minus infinite", 19, F(-inf), {"ProcessMsg-> CmdCalibrateMicSens: Calibration failed!"},
        "Calibration microphone failed");
    row("19 empty", 19, QByteArray(), {"ProcessMsg-> CmdCalibrateMicSens: invalid length received"});

    // A first byte of 0 means saved; extra bytes after it are ignored.
    row("21 saved", 21, B({0}), {"ProcessMsg-> CmdSetParameters: Settings succesfull saved!"});
    row("21 saved, with a byte more", 21, B({0, 7}), {"ProcessMsg-> CmdSetParameters: Settings succesfull saved!"});
    // A non-zero first byte is logged in hex as an error code.
    row("21 refused", 21, B({0x1F}), {"ProcessMsg-> CmdSetParameters: Settings saving error: , 0x1f"});
    // An empty reply is not taken as success and logs its length, 0.
    row("21 empty is no success", 21, QByteArray(), {"ProcessMsg-> CmdSetParameters: invalid length received: 0"});
    row("24 saved", 24, B({0}), {"ProcessMsg-> CmdSetInforMation: Settings succesfull saved!"});
    row("31 clock set", 31, B({0}), {"ProcessMsg-> CmdSetTimeDate succesfull changed"});
    row("31 clock refused", 31, B({3}), {"ProcessMsg-> CmdSetTimeDate HAL error code: 0x03"});
    row("52 refused", 52, B({1}), {"ProcessMsg-> CmdSetSerialNumber: Settings saving error: , 0x01"});
    row("54 saved", 54, B({0}), {"ProcessMsg-> CmdSetMicSerialNumber: Settings succesfull saved!"});
    row("71 saved", 71, B({0}), {"ProcessMsg-> CmdSetEthParameters: Settings succesfull saved!"});

    // Restoring parameters sends 20, the parameter read-back, to the device; 25 sends 23 and 72
    // sends 70 in the same way.
    row("22 restored", 22, B({0}), {"ProcessMsg-> CmdFactoryParameters: succesfull restored"},
        "Default settings restored", "20");
    // Exactly one byte is accepted; both 2 bytes and 0 bytes log an invalid length.
    row("22 of 2 bytes", 22, B({0, 0}), {"ProcessMsg-> CmdFactoryParameters: invalid length received: 2"});
    row("22 empty", 22, QByteArray(), {"ProcessMsg-> CmdFactoryParameters: invalid length received: 0"});
    row("22 failed", 22, B({4}), {"ProcessMsg-> CmdFactoryParameters: error 4"});
    // Restored information sends its read-back yet shows no result text.
    row("25 restored", 25, B({0}), {"ProcessMsg-> CmdFactoryInformation: succesfull restored"}, QString(), "23");
    row("25 failed", 25, B({2}), {"ProcessMsg-> CmdFactoryInformation: error 2"});
    row("72 restored", 72, B({0}), {"ProcessMsg-> CmdFactoryEthParameters: succesfull restored"},
        "Default network conifguration restored", "70");
    row("72 of 3 bytes", 72, B({0, 0, 0}), {"ProcessMsg-> CmdFactoryEthParameters: invalid length received: 3"});

    row("81 live mode on", 81, B({0}), {"ProcessMsg-> CmdEnableLiveMode: LivedMode enabled"});
    row("82 live mode off", 82, QByteArray(), {"ProcessMsg-> CmdDisableLiveMode: LivedMode disabled"});
    // The sector count is read from the four-byte payload as an unsigned 32-bit value.
    row("200 sectors", 200, U32(1234),
        {"ProcessMsg-> CmdCreateSampleFile: New sample files saved, total sd card sectors (512 bytes): 1234"});
    row("200 of 3 bytes", 200, B({1, 2, 3}), {"ProcessMsg-> CmdCreateSampleFile: invalid length received: 3"});
    row("202 samples", 202, U32(7), {"ProcessMsg-> CmdGetSamplesSectorCount: Total samples: 7"});
    row("202 empty", 202, QByteArray(), {"ProcessMsg-> CmdGetSamplesSectorCount: invalid length received: 0"});

    // The last five arguments appear in the field: 2 and 3 as "2.03", and 2024, 5, 14 as
    // "14/05/2024"; the encoded block is 40 bytes.
    const FirmwareInfoBlock app = SimRecords::FirmwareBlock(0x2000FFFC, 0x08000405, 2, 3, 2024, 5, 14);
    row("242 application firmware", 242, RecordBytes(app), {"ProcessMsg-> cmdINFO_APP size: 40"}, QString(), QString(),
        "lineEditAppValue", "2.03 build at: 14/05/2024");
    // A wrong size writes an error text, with its leading space, into the bootloader field.
    row("241 bootloader firmware of 10 bytes", 241, QByteArray(10, 'x'), {"ProcessMsg-> cmdINFO_BOOT size: 10"},
        QString(), QString(), "lineEditBlValue", " invalid length received!");
    // Three lines are logged; 0x68 is 104, the expected size, against the 100 received.
    row("253 serial flash of 100 bytes", 253, QByteArray(100, '\0'),
        {"ProcessMsg->cmdINFO_SPI invalid size received", "received size      : 100", "SpiMemoryInfo size : 0x68"});

    // Records of a wrong size change nothing.
    row("20 parameters of 359 bytes", 20, QByteArray(359, '\0'),
        {"ProcessMsg-> CmdGetParameters Err: size of Kvparam: 360 != received size: 359"});
    row("23 information of 153 bytes", 23, QByteArray(153, '\0'),
        {"ProcessMsg-> CmdGetInformation Err: size of Kvinfo: 152 != received size: 153"});
    // A 24-byte network record, the size of the first-generation one, is refused on this gen-2
    // link.
    row("70 first-generation network over a gen-2 link", 70, QByteArray(24, '\0'),
        {"ProcessMsg-> CmdGetEthParameters: Kavrin mkII invalid length received: 24"});
    row("30 clock of 7 bytes", 30, QByteArray(7, '\0'), {"ProcessMsg-> CmdGetTimeDate invalid length: 7"});
    row("80 live values of 47 bytes", 80, QByteArray(47, '\0'),
        {"ProcessMsg-> CmdGetLiveValues: LiveData sizeof: 48 != received size: 47"});
}

void tst_dispatch::reply()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, lines);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    QFETCH(float, gain);
    QFETCH(float, sensitivity);
    QFETCH(QString, field);
    QFETCH(QString, fieldText);

    // Every row starts from the device's own parameter record.
    probe->Send(CmdGetParameters, QByteArray(), true);
    QVERIFY(Drain(*probe, *device));
    // Clears the read-back traffic so Commands() below sees only what the reply itself caused.
    device->model.ClearReceived();
    // Called before every reply; the check below reads a hidden result label as empty text.
    QVERIFY(run->Call("HideDebugInformation"));
    // Expected record: the current one with only the calibrated field replaced.
    typeParamData expectedParam = probe->Param();
    if (!std::isnan(gain))
        expectedParam.preAmpGain = gain;
    if (!std::isnan(sensitivity))
        expectedParam.micSensitivity = sensitivity;
    // Byte snapshots, compared after the reply to prove no change.
    const QByteArray infoBefore = RecordBytes(probe->Info());
    const QByteArray netBefore = RecordBytes(probe->Netconf());
    const bool validBefore[3] = {probe->ParamValid(), probe->InfoValid(), probe->NetconfValid()};

    QStringList logged;
    {
        // Scoped so only the lines written during Reply are captured.
        LogCapture log;
        probe->Reply(uint8_t(cmd), payload);
        logged = log.Lines();
    }
    QCOMPARE(logged, lines);

    auto* result = run->Find<QLabel>("labelResultText");
    QCOMPARE(result->isHidden() ? QString() : result->text(), shown);
    if (!field.isEmpty())
        QCOMPARE(run->Find<QLineEdit>(qPrintable(field))->text(), fieldText);

    // Lets any command sent in response reach the device before it is compared.
    QVERIFY(Drain(*probe, *device));
    QCOMPARE(Commands(device->model), sent);
    // Only a calibration changes a record; a read-back brings the device's
    // own, unchanged records.
    QCOMPARE(RecordBytes(probe->Param()), RecordBytes(expectedParam));
    QCOMPARE(RecordBytes(probe->Info()), infoBefore);
    QCOMPARE(RecordBytes(probe->Netconf()), netBefore);
    // The valid flags must also survive, including in rows whose reply triggers a read-back.
    QCOMPARE(probe->ParamValid(), validBefore[0]);
    QCOMPARE(probe->InfoValid(), validBefore[1]);
    QCOMPARE(probe->NetconfValid(), validBefore[2]);
}

QTEST_MAIN(tst_dispatch)
#include "tst_dispatch.moc"
