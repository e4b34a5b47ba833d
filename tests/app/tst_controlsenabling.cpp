/*
 * Checks the window's private slot ControlsSetDisabled over link states, the -cal switch and both
 * directions. Each row builds its own WindowFixture, plugs the row's simulated device (if any) and
 * waits until the window holds exactly one HID handle. It then sets the live page to values the
 * reset must undo, and calls the slot as a connection would. The test then checks which groups are
 * enabled and shown. When disabling, it also checks that the live displays, labels and VU bar were
 * reset. The second test checks that enabling leaves those same values untouched.
 */
#include <memory>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>

#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"
#include "tests/support/UsbTestDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

// Selects which simulated USB device Attach plugs in; None plugs nothing, so the window runs with
// no link.
enum class Link { None, ApplicationGen1, ApplicationGen2, BootloaderGen2 };

// Must be enabled exactly when the slot was told not to disable, whatever the link or switch.
const char* const DeviceGroups[] = {
    "groupBoxDisplay_1",      "groupBoxDisplay_2",       "groupBoxDisplay_3", "groupBoxVuMeter",
    "groupBoxMicrophone",     "groupBoxIllumination",    "groupBoxTimeSlots", "groupBoxTime",
    "groupBoxCircuitBreaker", "groupBoxFirmware",        "groupBoxPreAmp",    "groupBoxMicSensitivity",
    "groupBoxSerialNumber",   "groupBoxSerialNumberMic", "groupBoxTest",      "groupBoxDeleteSamples",
    "groupBoxSettings",       "groupBoxMicEq",           "groupBoxService",
};
// Unlike the device groups, these follow the row's historyEnabled column, which depends on the
// link as well as the direction.
const char* const HistoryGroups[] = {"groupBoxGraph", "groupBoxSelectDate", "groupBoxSelectGraph"};

// The six displays that the disabling rows expect back at 0 in black; the top one is checked
// separately against rendered images.
const char* const LiveNumbers[] = {"lcdNumberTopDisplay",         "lcdDisplayTopLeq",
                                   "lcdNumberBottomLeftDisplay",  "lcdDisplayBottomLeftLeq",
                                   "lcdNumberBottomRightDisplay", "lcdDisplayBottomRightLeq"};
const char* const LiveLabels[] = {
    "labelTopDisplayFilter",         "labelTopLeq",         "labelTopLeqSec",         "labelTopLeqMin",
    "labelBottomLeftDisplayFilter",  "labelBottomLeftLeq",  "labelBottomLeftLeqSec",  "labelBottomLeftLeqMin",
    "labelBottomRightDisplayFilter", "labelBottomRightLeq", "labelBottomRightLeqSec", "labelBottomRightLeqMin"};
// The filter labels among LiveLabels, whose text the reset must set to "dB".
const char* const FilterLabels[] = {"labelTopDisplayFilter", "labelBottomLeftDisplayFilter",
                                    "labelBottomRightDisplayFilter"};

// Compared as an exact string with the bar's style sheet after a reset, so any change in spacing
// or colours breaks the check.
const QString DarkBar = QStringLiteral(
    "QProgressBar::chunk{background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 black, stop:1 "
    "rgb(72, 72, 72));}");

// What an LCD number shows, as pixels: QLCDNumber keeps no readable text.
QImage Shown(QLCDNumber* lcd)
{
    // Renders the widget to an image, so two displays are compared by how they look rather than by
    // a value.
    return lcd->grab().toImage();
}

} // namespace

// Registers Link with the meta-type system, so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Link)

// Greying and showing the control groups over the link states, the switches
// and the two directions, and the reset of the live page that comes with
// greying. The links are the window's own, each with a device on the
// simulated bus where the row needs one.
class tst_controlsenabling : public QObject {
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void enablingLeavesTheLivePageAlone_data();
    void enablingLeavesTheLivePageAlone();

private:
    // Sets every live control to something the reset must undo.
    static void DirtyLivePage(const WindowFixture& run);
    // The returned device stays on the simulated bus only while the pointer lives, so each test
    // keeps it until the row ends.
    static std::unique_ptr<UsbTestDevice> Attach(Link link);
};

// Only the vendor id, product id and serial differ between the three kinds. None returns nullptr,
// which tells callers not to wait for an open handle.
std::unique_ptr<UsbTestDevice> tst_controlsenabling::Attach(Link link)
{
    switch (link) {
    case Link::None:
        return nullptr;
    case Link::ApplicationGen1:
        return std::make_unique<UsbTestDevice>(0x0483, 0x0002, QStringLiteral("KV-GEN1"));
    case Link::ApplicationGen2:
        return std::make_unique<UsbTestDevice>(0x0483, 0x0003, QStringLiteral("KV-GEN2"));
    case Link::BootloaderGen2:
        return std::make_unique<UsbTestDevice>(0x16D0, 0x0E9B, QStringLiteral("KV-BOOT"));
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// Each value set here is the opposite of the reset state. The displays get 88 in green instead of
// 0 in black. The labels get "dBC" in green, and the VU bar is set to its minimum with no style
// instead of its maximum with DarkBar. The mic serial is filled so a row can see whether disabling
// cleared it.
void tst_controlsenabling::DirtyLivePage(const WindowFixture& run)
{
    for (const char* name : LiveNumbers) {
        auto* lcd = run.Find<QLCDNumber>(name);
        lcd->display(88);
        lcd->setStyleSheet(QStringLiteral("color:green;"));
    }
    for (const char* name : LiveLabels) {
        auto* label = run.Find<QLabel>(name);
        label->setStyleSheet(QStringLiteral("color:green;"));
        label->setText(QStringLiteral("dBC"));
    }
    auto* vu = run.Find<QProgressBar>("progressBarVu");
    vu->setValue(vu->minimum());
    vu->setStyleSheet(QString());
    run.Find<QLineEdit>("lineEditSerialNumberMic")->setText(QStringLiteral("MIC-1"));
}

// Example: "gen-2 bootloader, grey" disables. Its history groups end up disabled, the list of
// logged days is shown instead of the date picker, the top display shows E3 in red, and the mic
// serial is cleared.
void tst_controlsenabling::table_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<bool>("disable");
    QTest::addColumn<bool>("historyEnabled");
    // The date edit and the combo box are checked as complements: exactly one of the two is
    // visible.
    QTest::addColumn<bool>("datePicker"); // otherwise the list of logged days
    QTest::addColumn<bool>("micEqShown");
    QTest::addColumn<bool>("topShowsE3"); // after a reset; otherwise 0
    QTest::addColumn<bool>("micSerialKept");

    //                                                link  -cal  disable history date  micEq  E3   micSerial
    QTest::newRow("nothing, grey") << Link::None << false << true << false << false << false << false << true;
    QTest::newRow("nothing, usable") << Link::None << false << false << true << false << false << false << true;
    QTest::newRow("nothing, -cal") << Link::None << true << true << false << false << false << false << true;
    QTest::newRow("gen-1 app, grey") << Link::ApplicationGen1 << false << true << true << true << false << false
                                     << true;
    QTest::newRow("gen-1 app, usable") << Link::ApplicationGen1 << false << false << true << true << false << false
                                       << true;
    QTest::newRow("gen-1 app, -cal") << Link::ApplicationGen1 << true << false << true << true << true << false << true;
    QTest::newRow("gen-2 app, grey") << Link::ApplicationGen2 << false << true << true << false << false << false
                                     << true;
    QTest::newRow("gen-2 app, -cal") << Link::ApplicationGen2 << true << false << true << false << false << false
                                     << true;
    QTest::newRow("gen-2 bootloader, grey")
        << Link::BootloaderGen2 << false << true << false << false << false << true << false;
    QTest::newRow("gen-2 bootloader, -cal")
        << Link::BootloaderGen2 << true << true << false << false << false << true << false;
}

void tst_controlsenabling::table()
{
    QFETCH(Link, link);
    QFETCH(bool, calibration);
    QFETCH(bool, disable);
    QFETCH(bool, historyEnabled);
    QFETCH(bool, datePicker);
    QFETCH(bool, micEqShown);
    QFETCH(bool, topShowsE3);
    QFETCH(bool, micSerialKept);

    // The window exists before the device is attached, so it finds the device the way it finds a
    // hot-plugged one.
    WindowFixture run(calibration ? QStringList{"-cal"} : QStringList());
    const std::unique_ptr<UsbTestDevice> device = Attach(link);
    // Waits up to 10 s until the window has opened the device, so the slot runs with the link up;
    // rows without a device skip the wait.
    if (device)
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 1, 10000);
    DirtyLivePage(run);

    // Call returns false if the window has no such slot, which fails the row.
    QVERIFY(run.Call("ControlsSetDisabled", Q_ARG(bool, disable)));

    for (const char* name : DeviceGroups)
        QVERIFY2(run.Find<QGroupBox>(name)->isEnabled() == !disable, name);
    for (const char* name : HistoryGroups)
        QVERIFY2(run.Find<QGroupBox>(name)->isEnabled() == historyEnabled, name);
    QCOMPARE(!run.Find<QDateEdit>("dateEditSampleDate")->isHidden(), datePicker);
    QCOMPARE(!run.Find<QComboBox>("comboBoxLogData")->isHidden(), !datePicker);
    QCOMPARE(!run.Find<QGroupBox>("groupBoxMicEq")->isHidden(), micEqShown);
    // These three groups are shown exactly when -cal was given, whatever the link or direction.
    for (const char* name : {"groupBoxSerialNumber", "groupBoxPreAmp", "groupBoxDeleteSamples"})
        QVERIFY2(!run.Find<QGroupBox>(name)->isHidden() == calibration, name);

    // An empty field means disabling cleared the serial that DirtyLivePage wrote.
    QCOMPARE(run.Find<QLineEdit>("lineEditSerialNumberMic")->text().isEmpty(), !micSerialKept);
    if (!disable)
        return; // enabling is checked against the live page below

    // The image is grabbed before the top display is changed. The two reference renderings of "E3"
    // and 0 must differ, or the comparison would prove nothing.
    auto* top = run.Find<QLCDNumber>("lcdNumberTopDisplay");
    const QImage shown = Shown(top);
    top->display(QStringLiteral("E3"));
    const QImage e3 = Shown(top);
    top->display(0);
    const QImage zero = Shown(top);
    QVERIFY(e3 != zero);
    QVERIFY(shown == (topShowsE3 ? e3 : zero));
    // The colour follows the same case as the value: red with E3, black with 0.
    QCOMPARE(top->styleSheet(), topShowsE3 ? QStringLiteral("color:red;") : QStringLiteral("color:black;"));

    for (const char* name : LiveNumbers) {
        auto* lcd = run.Find<QLCDNumber>(name);
        // The top display is skipped because the reference renderings above left it showing 0.
        if (lcd != top) {
            QVERIFY2(lcd->intValue() == 0, name);
            QVERIFY2(lcd->styleSheet() == QLatin1String("color:black;"), name);
        }
    }
    for (const char* name : LiveLabels)
        QVERIFY2(run.Find<QLabel>(name)->styleSheet() == QLatin1String("color:black;"), name);
    for (const char* name : FilterLabels)
        QVERIFY2(run.Find<QLabel>(name)->text() == QLatin1String("dB"), name);
    auto* vu = run.Find<QProgressBar>("progressBarVu");
    // After a reset the bar is full and dark, the opposite of what DirtyLivePage left.
    QCOMPARE(vu->value(), vu->maximum());
    QCOMPARE(vu->styleSheet(), DarkBar);
}

// Enabling is tried without a device, with an application and with a bootloader, since the link
// changes what disabling resets.
void tst_controlsenabling::enablingLeavesTheLivePageAlone_data()
{
    QTest::addColumn<Link>("link");
    QTest::newRow("nothing") << Link::None;
    QTest::newRow("gen-2 application") << Link::ApplicationGen2;
    QTest::newRow("gen-2 bootloader") << Link::BootloaderGen2;
}

void tst_controlsenabling::enablingLeavesTheLivePageAlone()
{
    QFETCH(Link, link);
    WindowFixture run;
    const std::unique_ptr<UsbTestDevice> device = Attach(link);
    if (device)
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 1, 10000);
    DirtyLivePage(run);

    // With false, every value written by DirtyLivePage must survive unchanged.
    QVERIFY(run.Call("ControlsSetDisabled", Q_ARG(bool, false)));

    for (const char* name : LiveNumbers) {
        auto* lcd = run.Find<QLCDNumber>(name);
        QVERIFY2(lcd->intValue() == 88 && lcd->styleSheet() == QLatin1String("color:green;"), name);
    }
    for (const char* name : LiveLabels) {
        auto* label = run.Find<QLabel>(name);
        QVERIFY2(label->text() == QLatin1String("dBC") && label->styleSheet() == QLatin1String("color:green;"), name);
    }
    auto* vu = run.Find<QProgressBar>("progressBarVu");
    QCOMPARE(vu->value(), vu->minimum());
    QVERIFY(vu->styleSheet().isEmpty());
}

QTEST_MAIN(tst_controlsenabling)
#include "tst_controlsenabling.moc"
