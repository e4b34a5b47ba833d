#include <cstring>

#include <QTranslator>
#include <QtTest>

#include "link/Crc8.h"
#include "link/Records.h"
#include "link/SettingsFile.h"

namespace {

// Byte i of a pattern run is seed + 13 i: no two neighbours alike, so a byte
// filed one place off shows.
QByteArray Pattern(uint8_t seed, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(uint8_t(seed + 13 * i));
    return bytes;
}

template <typename Record> Record FromPattern(uint8_t seed)
{
    Record record;
    std::memcpy(&record, Pattern(seed, int(sizeof record)).constData(), sizeof record);
    return record;
}

template <typename Record> QByteArray Bytes(const Record& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record));
}

uint8_t At(const QByteArray& bytes, int offset)
{
    return uint8_t(bytes[offset]);
}

// The file of the three pattern records with the byte at offset set to value
// (-1: flipped).
QByteArray PatternFileWith(int offset, int value)
{
    auto param = FromPattern<typeParamData>(0x11);
    auto info = FromPattern<typeInfoData>(0x22);
    auto netconf = FromPattern<typeNetconfData>(0x33);
    QByteArray file = SettingsFile::Write(param, info, netconf);
    file[offset] = char(value < 0 ? At(file, offset) ^ 0x01 : value);
    return file;
}

} // namespace

// The settings file byte for byte. The CRC-8 values below were worked out
// apart from the program, over the pattern runs the records are filled with.
class tst_settingsfile : public QObject {
    Q_OBJECT

private slots:
    void writesTheGoldenFile();
    void readsBackWhatItWrote();
    void readsOnlyTheFirst629Bytes();
    void headerPastTheEndReadsAsZero();
    void networkNotReceivedIsFiledSoThatNoLoadTakesIt();
    void deviceWithoutNetworkReadsNoNetworkRecord_data();
    void deviceWithoutNetworkReadsNoNetworkRecord();
    void networkOntoDeviceKeepsTheDeviceIdentity();
    void refusalReport_data();
    void refusalReport();
    void refusalTextInTheWindowsLanguage();
};

void tst_settingsfile::writesTheGoldenFile()
{
    auto param = FromPattern<typeParamData>(0x11);
    auto info = FromPattern<typeInfoData>(0x22);
    auto netconf = FromPattern<typeNetconfData>(0x33);

    const QByteArray file = SettingsFile::Write(param, info, netconf);

    QCOMPARE(file.size(), 629);
    QCOMPARE(file.left(3), QByteArray::fromHex("551208"));
    QCOMPARE(file.mid(3, 359), Pattern(0x11, 359));
    QCOMPARE(At(file, 362), uint8_t(0x0C));
    QCOMPARE(At(file, 363), uint8_t(3));
    QCOMPARE(file.mid(364, 151), Pattern(0x22, 151));
    QCOMPARE(At(file, 515), uint8_t(0xD0));
    QCOMPARE(At(file, 516), uint8_t(2));
    QCOMPARE(file.mid(517, 111), Pattern(0x33, 111));
    QCOMPARE(At(file, 628), uint8_t(0x98));

    // The records given are stamped with the same bytes.
    QCOMPARE(Bytes(param), file.mid(3, 360));
    QCOMPARE(Bytes(info), file.mid(364, 152));
    QCOMPARE(Bytes(netconf), file.mid(517, 112));
}

void tst_settingsfile::readsBackWhatItWrote()
{
    auto param = FromPattern<typeParamData>(0x11);
    auto info = FromPattern<typeInfoData>(0x22);
    auto netconf = FromPattern<typeNetconfData>(0x33);
    const QByteArray file = SettingsFile::Write(param, info, netconf);

    const SettingsFile::Contents read = SettingsFile::Read(file);

    QCOMPARE(int(read.refusal), int(SettingsFile::Refusal::None));
    QCOMPARE(read.accepted, 3);
    QCOMPARE(Bytes(read.param), Bytes(param));
    QCOMPARE(Bytes(read.info), Bytes(info));
    QCOMPARE(Bytes(read.netconf), Bytes(netconf));
    QCOMPARE(int(read.crcs.size()), 3);
    const uint8_t crcs[3] = {0x0C, 0xD0, 0x98};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read.crcs[size_t(i)].computed, crcs[i]);
        QCOMPARE(read.crcs[size_t(i)].filed, crcs[i]);
    }
}

// Whatever follows the network record is no part of the file; a damaged
// tail changes nothing.
void tst_settingsfile::readsOnlyTheFirst629Bytes()
{
    auto param = FromPattern<typeParamData>(0x11);
    auto info = FromPattern<typeInfoData>(0x22);
    auto netconf = FromPattern<typeNetconfData>(0x33);
    const QByteArray file = SettingsFile::Write(param, info, netconf);

    const SettingsFile::Contents read = SettingsFile::Read(file + QByteArray(100, '\xAA'));

    QCOMPARE(int(read.refusal), int(SettingsFile::Refusal::None));
    QCOMPARE(Bytes(read.netconf), Bytes(netconf));
}

// The header of a cut-off file reads as zero bytes past its end (format 0 is
// an old one, version 0 a wrong one); no record of it is read at all.
void tst_settingsfile::headerPastTheEndReadsAsZero()
{
    const SettingsFile::Contents magicOnly = SettingsFile::Read(QByteArray(1, '\x55'));
    QCOMPARE(int(magicOnly.refusal), int(SettingsFile::Refusal::ParamVersion));

    const SettingsFile::Contents header = SettingsFile::Read(QByteArray::fromHex("551208"));
    QCOMPARE(int(header.refusal), int(SettingsFile::Refusal::TooShort));
    QCOMPARE(header.accepted, 0);
    QVERIFY(header.crcs.empty());
}

// Without a network record from the device, the record goes into the file
// as it is under version 0: the other two records load and the load ends
// there, refusing nothing; any other wrong version is still refused.
void tst_settingsfile::networkNotReceivedIsFiledSoThatNoLoadTakesIt()
{
    auto param = FromPattern<typeParamData>(0x11);
    auto info = FromPattern<typeInfoData>(0x22);
    auto netconf = FromPattern<typeNetconfData>(0x33);

    const QByteArray file = SettingsFile::Write(param, info, netconf, false);

    QCOMPARE(file.size(), 629);
    QCOMPARE(At(file, 362), uint8_t(0x0C));
    QCOMPARE(At(file, 515), uint8_t(0xD0));
    QCOMPARE(At(file, 516), uint8_t(0));
    QCOMPARE(file.mid(517, 112), Pattern(0x33, 112));
    QCOMPARE(Bytes(netconf), Pattern(0x33, 112));

    const SettingsFile::Contents read = SettingsFile::Read(file);
    QCOMPARE(int(read.refusal), int(SettingsFile::Refusal::None));
    QCOMPARE(read.accepted, 2);
    QCOMPARE(int(read.crcs.size()), 2);
    QCOMPARE(Bytes(read.param), Bytes(param));
    QCOMPARE(Bytes(read.info), Bytes(info));

    QByteArray versionOne = file;
    versionOne[516] = 1;
    const SettingsFile::Contents refused = SettingsFile::Read(versionOne);
    QCOMPARE(int(refused.refusal), int(SettingsFile::Refusal::NetconfVersion));
    QCOMPARE(refused.accepted, 2);
}

// For a device without a network record the file's one is never looked at,
// whatever it holds; what comes before it is checked as ever.
void tst_settingsfile::deviceWithoutNetworkReadsNoNetworkRecord_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value"); // -1: the byte flipped
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("accepted");
    using R = SettingsFile::Refusal;
    QTest::newRow("intact") << 0 << int(0x55) << int(R::None) << 2;
    QTest::newRow("network version 0") << 516 << 0 << int(R::None) << 2;
    QTest::newRow("network version 1") << 516 << 1 << int(R::None) << 2;
    QTest::newRow("network crc byte") << 628 << -1 << int(R::None) << 2;
    QTest::newRow("information crc byte") << 515 << -1 << int(R::InfoCrc) << 1;
    QTest::newRow("information version") << 363 << 4 << int(R::InfoVersion) << 1;
}

void tst_settingsfile::deviceWithoutNetworkReadsNoNetworkRecord()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, refusal);
    QFETCH(int, accepted);

    const SettingsFile::Contents read = SettingsFile::Read(PatternFileWith(offset, value), false);

    QCOMPARE(int(read.refusal), refusal);
    QCOMPARE(read.accepted, accepted);
    // A CRC line for every record read, the network record never among them.
    QCOMPARE(int(read.crcs.size()), refusal == int(SettingsFile::Refusal::InfoVersion) ? 1 : 2);
    QCOMPARE(Bytes(read.netconf), Bytes(typeNetconfData{}));
}

// Offsets of the network record: port 6..7, MAC text 72..89, name 90..103
// stay the device's; every other byte but the CRC comes from the file.
void tst_settingsfile::networkOntoDeviceKeepsTheDeviceIdentity()
{
    const auto filed = FromPattern<typeNetconfData>(0x33);
    const auto device = FromPattern<typeNetconfData>(0x77);

    const typeNetconfData merged = SettingsFile::NetworkOntoDevice(filed, device);

    const QByteArray got = Bytes(merged);
    const QByteArray fromFile = Pattern(0x33, 112);
    const QByteArray own = Pattern(0x77, 112);
    QCOMPARE(got.mid(0, 6), fromFile.mid(0, 6));
    QCOMPARE(got.mid(6, 2), own.mid(6, 2));
    QCOMPARE(got.mid(8, 64), fromFile.mid(8, 64));
    QCOMPARE(got.mid(72, 32), own.mid(72, 32));
    QCOMPARE(got.mid(104, 7), fromFile.mid(104, 7));
    QCOMPARE(At(got, 111), Crc8(reinterpret_cast<const uint8_t*>(got.constData()), 111));
}

// What each refusal logs and shows, from a file damaged at one byte (or cut
// off): a CRC fault names the CRC byte as filed, not the one worked out.
void tst_settingsfile::refusalReport_data()
{
    QTest::addColumn<int>("offset"); // -1: the file cut off after 600 bytes
    QTest::addColumn<int>("value");  // -1: the byte flipped
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("text");
    using R = SettingsFile::Refusal;
    QTest::newRow("intact") << 0 << 0x55 << int(R::None) << ""
                            << "";
    QTest::newRow("magic") << 0 << 0x54 << int(R::NoMagic) << "Magic number invalid"
                           << "Settings not restored, no magic number detected";
    QTest::newRow("format 19") << 1 << 19 << int(R::NewerFormat) << "Data is from a newer version"
                               << "Settings not restored, file has newer structure version";
    QTest::newRow("parameter version") << 2 << 7 << int(R::ParamVersion) << "Wrong typeParamData version"
                                       << "Settings not restored due to invalid structure version";
    QTest::newRow("cut off") << -1 << 0 << int(R::TooShort) << "File too short: 600 bytes"
                             << "Settings not restored, file is too short";
    QTest::newRow("parameter byte") << 3 << -1 << int(R::ParamCrc)
                                    << "CRC error in parameter structure detected, crc file: 0x0c"
                                    << "Settings not restored due to crc fault";
    QTest::newRow("parameter crc byte") << 362 << -1 << int(R::ParamCrc)
                                        << "CRC error in parameter structure detected, crc file: 0x0d"
                                        << "Settings not restored due to crc fault";
    QTest::newRow("information version") << 363 << 4 << int(R::InfoVersion) << "Wrong typeInfoData version"
                                         << "Information not restored due to invalid structure version";
    QTest::newRow("information byte") << 400 << -1 << int(R::InfoCrc)
                                      << "CRC error in info structure detected, crc file: 0xd0"
                                      << "Information not restored due to crc fault";
    QTest::newRow("network version") << 516 << 1 << int(R::NetconfVersion) << "Wrong typeNetconfData version"
                                     << "Network configuration not restored due to invalid structure version";
    QTest::newRow("network crc byte") << 628 << -1 << int(R::NetconfCrc)
                                      << "CRC error in network configuration structure detected, crc file: 0x99"
                                      << "Network configuration not restored due to crc fault";
}

void tst_settingsfile::refusalReport()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, refusal);
    QFETCH(QString, warning);
    QFETCH(QString, text);
    const QByteArray file = offset < 0 ? PatternFileWith(0, 0x55).left(600) : PatternFileWith(offset, value);

    const SettingsFile::Contents read = SettingsFile::Read(file);
    const SettingsFile::RefusalReport report = SettingsFile::ReportRefusal(read, int(file.size()));

    QCOMPARE(int(read.refusal), refusal);
    QCOMPARE(report.warning, warning);
    QCOMPARE(report.text, text);
}

// The texts are the main window's: the window's catalogue translates them.
void tst_settingsfile::refusalTextInTheWindowsLanguage()
{
    QTranslator dutch;
    QVERIFY(dutch.load(QStringLiteral(":/translations/Kv_language_dutch_NL.qm")));
    QVERIFY(QCoreApplication::installTranslator(&dutch));
    SettingsFile::Contents refused;
    refused.refusal = SettingsFile::Refusal::NetconfCrc;
    refused.crcs.push_back({0x12, 0x34});

    const SettingsFile::RefusalReport report = SettingsFile::ReportRefusal(refused, SettingsFile::Size);
    QCoreApplication::removeTranslator(&dutch);

    QCOMPARE(report.text, QStringLiteral("Netwerkconfiguratie niet hersteld door crc-fout"));
    // The log is never translated.
    QCOMPARE(report.warning, QStringLiteral("CRC error in network configuration structure detected, crc file: 0x34"));
}

QTEST_GUILESS_MAIN(tst_settingsfile)
#include "tst_settingsfile.moc"
