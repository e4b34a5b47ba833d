/*
 * Exercises the window's address fields, serial numbers and service code, mostly with no device
 * attached: EditBench provides the window and a probe onto its working records. Tests seed those
 * records, drive a slot or widget, and compare raw record bytes against an expected copy. Address
 * setters are called by name and checked byte for byte along with the single log line they write;
 * address fields commit on focus-out. Serial entries are typed over as a user would and are either
 * stored padded with zeros and re-dated to today, or refused, leaving the record, the date and the
 * fields as they were. Service code tests check which group boxes show, that the field is emptied,
 * and that no log line carries a code.
 */
#include <cstring>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "app/ServiceCode.h"
#include "link/Bcd.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimUsbDevice.h"
#include "widgets/cTcpLineEdit.h"

namespace {

// Selects which 16-byte address of the network record a row expects to change.
enum class Field { Ip, Gateway, Subnet, Dns };

QByteArray FieldBytes(const char (&field)[16])
{
    // All 16 bytes are kept, trailing zeros included, so a difference in padding shows in the
    // comparison.
    return QByteArray(field, 16);
}

// Pads with zero bytes up to the given size; the text must not be longer. For example,
// Padded("M7", 8) gives M7 followed by six zero bytes.
QByteArray Padded(const QByteArray& text, int size)
{
    return text + QByteArray(size - text.size(), '\0');
}

// The group boxes that the service code or "-cal" make visible; tests check them together.
const char* const ServiceGroups[] = {"groupBoxDeleteSamples", "groupBoxSerialNumber", "groupBoxPreAmp"};

// Types the text into the service field, leaves it with Return and presses
// the button.
void EnterServiceCode(EditBench& bench, const QString& text)
{
    auto* field = bench.Find<QLineEdit>("lineEditService");
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::mouseClick(bench.Find<QPushButton>("pushButtonServicePassword"), Qt::LeftButton);
}

// What a user does: the shown text selected and typed over (or deleted).
// A character no key of the test's keyboard carries comes as a keyboard
// layout gives it: a key press with that text.
void TypeOver(QLineEdit* edit, const QString& typed)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : typed) {
        // ASCII characters go through keyClick; others, such as é, arrive as a key press of
        // Qt::Key_unknown carrying the character as text.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// Registration lets a QTest column hold a Field.
Q_DECLARE_METATYPE(Field)

// The system page's address fields and DHCP box, the calibration page's
// serial numbers and the service access, each checked in the working records
// and on the form.
class tst_networkedits : public QObject {
    Q_OBJECT

private slots:
    void addressSetters_data();
    void addressSetters();
    void addressFieldsCommitOnLeaving();
    void dhcpBox();
    void deviceSerial_data();
    void deviceSerial();
    void micSerial_data();
    void micSerial();
    void micSerialOutsideAsciiIsRefused();
    void serviceCode_data();
    void serviceCode();
    void serviceCodeShowsTheMicEqualiserWithAFirstGeneration();
    void serviceCodeReplacedInTheIniFile();
};

void tst_networkedits::addressSetters_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Field>("field");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("dnsFollows");

    // Rows accept at most 15 characters and groups up to 255; "0192.168.100.200" is refused for
    // its length alone. Only an accepted gateway is copied to DNS, and an empty gateway is stored
    // as an empty field.
    QTest::newRow("IP, 15 characters") << "SetIpAddress"
                                       << "192.168.100.200" << Field::Ip << true << false;
    QTest::newRow("IP, 16 characters") << "SetIpAddress"
                                       << "0192.168.100.200" << Field::Ip << false << false;
    QTest::newRow("IP, group 256") << "SetIpAddress"
                                   << "10.0.0.256" << Field::Ip << false << false;
    QTest::newRow("IP, all groups 999") << "SetIpAddress"
                                        << "999.999.999.999" << Field::Ip << false << false;
    QTest::newRow("IP, group 255") << "SetIpAddress"
                                   << "10.255.0.1" << Field::Ip << true << false;
    QTest::newRow("subnet") << "SetSubnet"
                            << "255.255.0.0" << Field::Subnet << true << false;
    QTest::newRow("subnet, 16 characters") << "SetSubnet"
                                           << "0255.255.255.255" << Field::Subnet << false << false;
    QTest::newRow("subnet, group 300") << "SetSubnet"
                                       << "255.300.0.0" << Field::Subnet << false << false;
    QTest::newRow("gateway, copied to DNS") << "SetGateway"
                                            << "192.168.1.1" << Field::Gateway << true << true;
    QTest::newRow("gateway, 15 characters") << "SetGateway"
                                            << "172.116.254.254" << Field::Gateway << true << true;
    QTest::newRow("gateway, 16 characters") << "SetGateway"
                                            << "172.116.254.2540" << Field::Gateway << false << false;
    QTest::newRow("gateway, group 1000") << "SetGateway"
                                         << "10.0.1000.1" << Field::Gateway << false << false;
    QTest::newRow("gateway, empty") << "SetGateway"
                                    << "" << Field::Gateway << true << false;
    QTest::newRow("DNS") << "SetDNS"
                         << "8.8.4.4" << Field::Dns << true << false;
    QTest::newRow("DNS, group 256") << "SetDNS"
                                    << "8.8.4.256" << Field::Dns << false << false;
}

void tst_networkedits::addressSetters()
{
    QFETCH(QString, slot);
    QFETCH(QString, text);
    QFETCH(Field, field);
    QFETCH(bool, stored);
    QFETCH(bool, dnsFollows);

    // No device is simulated here: the slots act on the window's own record.
    EditBench bench;
    typeNetconfData& net = bench.probe.Netconf();
    net = SimRecords::Network();
    typeNetconfData expected = net;
    // The target points into the expected copy, never into the live record.
    char* target = field == Field::Ip ? expected.ipAddress
        : field == Field::Gateway     ? expected.gateway
        : field == Field::Subnet      ? expected.subnetMask
                                      : expected.dns;
    if (stored) {
        std::memset(target, 0, 16);
        std::memcpy(target, text.toUtf8().constData(), size_t(text.toUtf8().size()));
    }
    if (dnsFollows)
        std::memcpy(expected.dns, expected.gateway, 16);

    // The capture starts just before the call, so only the slot's own log lines are counted.
    LogCapture log;
    // The slot is invoked by name with one QString argument; the QVERIFY fails if no such slot
    // exists.
    QVERIFY(bench.run.Call(slot.toLatin1().constData(), Q_ARG(QString, text)));

    // The whole record is compared, so a refused row proves that nothing at all changed.
    QCOMPARE(RecordBytes(net), RecordBytes(expected));
    const char* const label = slot == "SetIpAddress" ? "New IP: "
        : slot == "SetGateway"                       ? "New Gateway: "
        : slot == "SetSubnet"                        ? "New Subnet: "
                                                     : "New DNS: ";
    // Every row, refused or not, logs exactly one line: the label, then the text in quotes.
    QCOMPARE(log.Lines(), QStringList{QStringLiteral("%1 \"%2\"").arg(QLatin1String(label), text)});
}

void tst_networkedits::addressFieldsCommitOnLeaving()
{
    EditBench bench;
    typeNetconfData& net = bench.probe.Netconf();
    net = SimRecords::Network();

    // Text is set directly and a focus-out sent, the event these fields commit on.
    auto leave = [&](const char* name, const QString& typed) {
        auto* edit = bench.Find<cTcpLineEdit>(name);
        edit->setText(typed);
        WidgetDriver::SendFocusOut(edit);
    };
    leave("lineEditGatewayAddress", QStringLiteral("010.077.000.001"));
    QCOMPARE(FieldBytes(net.gateway), Padded("10.77.0.1", 16));
    QCOMPARE(FieldBytes(net.dns), Padded("10.77.0.1", 16));

    leave("lineEditIpAddress", QStringLiteral("010.077.000.009"));
    leave("lineEditSubnet", QStringLiteral("255.255.255.000"));
    QCOMPARE(FieldBytes(net.ipAddress), Padded("10.77.0.9", 16));
    QCOMPARE(FieldBytes(net.subnetMask), Padded("255.255.255.0", 16));

    // The DNS field is not connected: the device's DNS server is its gateway.
    leave("lineEditDNS", QStringLiteral("008.008.008.008"));
    QCOMPARE(FieldBytes(net.dns), Padded("10.77.0.1", 16));

    // The field takes any three digits per group; the window refuses what
    // no address can hold.
    const QByteArray before = RecordBytes(net);
    leave("lineEditIpAddress", QStringLiteral("300.077.000.009"));
    leave("lineEditGatewayAddress", QStringLiteral("010.077.000.999"));
    // Both entries are refused, so the record is unchanged byte for byte.
    QCOMPARE(RecordBytes(net), before);
}

void tst_networkedits::dhcpBox()
{
    EditBench bench;
    bench.probe.Netconf() = SimRecords::Network();
    typeNetconfData expected = SimRecords::Network();
    auto* dhcp = bench.Find<QCheckBox>("checkBoxDHCP");

    // Changing the check state alone updates the record; no focus change or button is needed.
    dhcp->setCheckState(Qt::Checked);
    expected.dhcp = 1;
    QCOMPARE(RecordBytes(bench.probe.Netconf()), RecordBytes(expected));
    dhcp->setCheckState(Qt::Unchecked);
    expected.dhcp = 0;
    QCOMPARE(RecordBytes(bench.probe.Netconf()), RecordBytes(expected));
}

void tst_networkedits::deviceSerial_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    // Only six characters that convert to a number and take six bytes in UTF-8 are accepted: five
    // or eight digits are refused, and so are letters and an empty entry.
    QTest::newRow("12345, too short") << "12345" << false;
    QTest::newRow("123456") << "123456" << true;
    QTest::newRow("12a456, not a number") << "12a456" << false;
    // The number conversion takes a sign.
    QTest::newRow("+12345") << "+12345" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("000042") << "000042" << true;
    // Six characters, but more than six bytes.
    QTest::newRow("digits outside ASCII") << QString::fromUtf8("\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16") << false;
    QTest::newRow("eight digits, as a mkII holds") << "24051401" << false;
}

void tst_networkedits::deviceSerial()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    EditBench bench;
    // A first-generation number: six bytes and two that stay.
    std::memcpy(bench.probe.DeviceSerial(), "240017\0\0", 8);
    // A known old date lets a refused entry show as an unchanged date.
    const uint32_t oldDate = Bcd::FromDate(2020, 1, 31);
    bench.probe.Info().serialDate = oldDate;
    auto* edit = bench.Find<QLineEdit>("lineEditSetSerialNumber");
    auto* shown = bench.Find<QLineEdit>("lineEditSerialNumber");
    // Both fields hold the current number, so a refusal can be seen restoring the entry field.
    shown->setText(QStringLiteral("240017"));
    edit->setText(QStringLiteral("240017"));

    TypeOver(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    const QByteArray serial(reinterpret_cast<const char*>(bench.probe.DeviceSerial()), 8);
    if (accepted) {
        // Return alone stores the number padded to eight bytes and dates it today; the shown field
        // keeps the old number.
        QCOMPARE(serial, Padded(typed.toUtf8(), 8));
        QCOMPARE(bench.probe.Info().serialDate, Bcd::FromDate(QDate::currentDate()));
        QCOMPARE(shown->text(), QStringLiteral("240017"));
    } else {
        // On refusal the record, its date and both fields stay as seeded.
        QCOMPARE(serial, QByteArray("240017\0\0", 8));
        QCOMPARE(bench.probe.Info().serialDate, oldDate);
        QCOMPARE(edit->text(), QStringLiteral("240017"));
        QCOMPARE(shown->text(), QStringLiteral("240017"));
    }
}

void tst_networkedits::micSerial_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");

    // A mic serial is stored padded with zeros to eight bytes; an empty entry zeroes all eight.
    QTest::newRow("six characters") << "M24999" << Padded("M24999", 8);
    QTest::newRow("shorter") << "M7" << Padded("M7", 8);
    QTest::newRow("empty clears it") << "" << QByteArray(8, '\0');
}

void tst_networkedits::micSerial()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);

    EditBench bench;
    // The two non-zero trailing bytes prove that the store overwrites all eight bytes, not just
    // the text.
    std::memcpy(bench.probe.MicSerial(), "M24117\xAA\xBB", 8);
    bench.probe.Info().serialDate = Bcd::FromDate(2020, 1, 31);
    auto* edit = bench.Find<QLineEdit>("lineEditSetSerialNumberMic");
    edit->setText(QStringLiteral("M24117"));
    TypeOver(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bench.probe.MicSerial()), 8), stored);
    // The mic serial re-dates the information record as well.
    QCOMPARE(bench.probe.Info().serialDate, Bcd::FromDate(QDate::currentDate()));
}

// A character outside ASCII would be stored as a broken byte sequence: the
// entry is refused and both fields show the held number again.
void tst_networkedits::micSerialOutsideAsciiIsRefused()
{
    EditBench bench;
    std::memcpy(bench.probe.MicSerial(), "M24117\0\0", 8);
    const uint32_t oldDate = Bcd::FromDate(2020, 1, 31);
    bench.probe.Info().serialDate = oldDate;
    auto* edit = bench.Find<QLineEdit>("lineEditSetSerialNumberMic");
    auto* shown = bench.Find<QLineEdit>("lineEditSerialNumberMic");
    edit->setText(QStringLiteral("M24117"));
    shown->setText(QStringLiteral("M24117"));

    // The last character is outside ASCII, so the entry is refused.
    TypeOver(edit, QString::fromUtf8("M2411\u00E9"));
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bench.probe.MicSerial()), 8), QByteArray("M24117\0\0", 8));
    QCOMPARE(bench.probe.Info().serialDate, oldDate);
    QCOMPARE(edit->text(), QStringLiteral("M24117"));
    QCOMPARE(shown->text(), QStringLiteral("M24117"));
}

void tst_networkedits::serviceCode_data()
{
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    // The comparison is case-sensitive and needs the full length; one changed letter, one missing
    // letter or nothing typed are all refused.
    QTest::newRow("right code") << false << "HarbourKILNX" << true;
    QTest::newRow("one letter in the other case") << false << "HarbourKILNx" << false;
    QTest::newRow("first letter in the other case") << false << "harbourKILNX" << false;
    QTest::newRow("one letter short") << false << "HarbourKILN" << false;
    QTest::newRow("nothing typed") << false << "" << false;
    QTest::newRow("-cal, right code") << true << "HarbourKILNX" << true;
    QTest::newRow("-cal, wrong code") << true << "HARBOURKILNX" << false;
}

void tst_networkedits::serviceCode()
{
    QFETCH(bool, calibration);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    LogCapture log;
    // With "-cal" the service groups are visible whatever is typed.
    EditBench bench(calibration ? QStringList{"-cal"} : QStringList());
    auto* field = bench.Find<QLineEdit>("lineEditService");
    // The field shows no code.
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    EnterServiceCode(bench, typed);

    QCOMPARE(bench.probe.ServiceMode(), accepted);
    // The groups are visible when the code was accepted or "-cal" was given.
    for (const char* name : ServiceGroups)
        QVERIFY2(bench.Find<QGroupBox>(name)->isHidden() == !(accepted || calibration), name);
    // No first-generation device: no equaliser.
    QVERIFY(bench.Find<QGroupBox>("groupBoxMicEq")->isHidden());
    // The field is emptied after each press, whatever the outcome.
    QVERIFY(field->text().isEmpty());

    // What was typed is gone: pressing again checks an empty text.
    QTest::mouseClick(bench.Find<QPushButton>("pushButtonServicePassword"), Qt::LeftButton);
    // Pressing with an empty field leaves service mode even after an accepted code.
    QVERIFY(!bench.probe.ServiceMode());
    for (const char* name : ServiceGroups)
        QVERIFY2(bench.Find<QGroupBox>(name)->isHidden() == !calibration, name);

    // No log line may carry the code in any letter case, nor the typed text.
    for (const QString& line : log.Lines()) {
        QVERIFY2(!line.contains(QLatin1String("HarbourKILNX"), Qt::CaseInsensitive), qPrintable(line));
        if (!typed.isEmpty())
            QVERIFY2(!line.contains(typed), qPrintable(line));
    }
}

void tst_networkedits::serviceCodeShowsTheMicEqualiserWithAFirstGeneration()
{
    EditBench bench;
    // A first-generation device is needed here, since only with one is the equaliser group shown.
    SimUsbDevice<Gen1ApplicationModel> device;
    // The connect sequence starts with the parameter request.
    KV_TRY_VERIFY_WITH_TIMEOUT(device.model.ReceivedCount(CmdGetParameters) > 0, 15000);
    auto* micEq = bench.Find<QGroupBox>("groupBoxMicEq");
    QVERIFY(micEq->isHidden());

    EnterServiceCode(bench, QStringLiteral("HarbourKILNX"));
    QVERIFY(!micEq->isHidden());
    for (const char* name : ServiceGroups)
        QVERIFY2(!bench.Find<QGroupBox>(name)->isHidden(), name);

    // Enabling the controls again keeps only the sample deletion for the
    // service mode; the rest belongs to "-cal".
    bench.run.Call("ControlsSetDisabled", Q_ARG(bool, false));
    QVERIFY(!bench.Find<QGroupBox>("groupBoxDeleteSamples")->isHidden());
    QVERIFY(bench.Find<QGroupBox>("groupBoxSerialNumber")->isHidden());
    QVERIFY(micEq->isHidden());

    // A wrong code hides every service group and the equaliser again.
    EnterServiceCode(bench, QStringLiteral("wrong"));
    for (const char* name : ServiceGroups)
        QVERIFY2(bench.Find<QGroupBox>(name)->isHidden(), name);
    QVERIFY(micEq->isHidden());
}

void tst_networkedits::serviceCodeReplacedInTheIniFile()
{
    LogCapture log;
    EditBench bench;
    const QString replacement = QStringLiteral("Kv-Site-7781");
    // The ini value is a prefix, a colon and the hex SHA-256 of that prefix followed by the new
    // code.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray("pepper42") + replacement.toUtf8(), QCryptographicHash::Sha256);
    {
        QSettings ini(bench.run.dir.filePath(QStringLiteral("Kv_configurator.ini")), QSettings::IniFormat);
        ini.setValue(QLatin1String(ServiceCode::IniKey),
                     QStringLiteral("pepper42:") + QString::fromLatin1(digest.toHex()));
    }

    EnterServiceCode(bench, QStringLiteral("HarbourKILNX"));
    // Once a replacement is configured, the built-in code no longer opens service mode.
    QVERIFY(!bench.probe.ServiceMode());
    EnterServiceCode(bench, replacement);
    QVERIFY(bench.probe.ServiceMode());
    for (const char* name : ServiceGroups)
        QVERIFY2(!bench.Find<QGroupBox>(name)->isHidden(), name);

    // Neither the replacement nor the built-in code may appear in any log line.
    for (const QString& line : log.Lines())
        QVERIFY2(!line.contains(replacement) && !line.contains(QLatin1String("HarbourKILNX")), qPrintable(line));
}

QTEST_MAIN(tst_networkedits)
#include "tst_networkedits.moc"
