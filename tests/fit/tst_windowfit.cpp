#include <cmath>
#include <memory>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/SimHidBus.h"
#include "tests/fit/SeenFaults.h"
#include "tests/fit/WindowPages.h"
#include "tests/support/EventWait.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/NetWindow.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/UsbTestDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

enum class Device { None, Gen1, Gen2 };

// What a maximised window gets on a 1366 x 768 screen once a task bar and a
// title bar have taken their share.
const QSize SmallScreen(1366 - 16, 768 - 80);
// The form's own size, and a common large screen.
const QSize FormSize(1420, 1072);
const QSize LargeScreen(1920, 1040);

// A band slider shorter than this cannot be set to one step with the mouse.
constexpr int EqSliderUsableHeight = 100;

bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QProgressBar*>(w);
}

// The controls of the page shown that the layout gave less height than they
// need, as "name 7<48".
QStringList Squeezed(QWidget* page)
{
    QStringList squeezed;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || !IsControl(w) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // What the layouts may not go below: a minimum set on the control
        // itself, otherwise the control's own minimum.
        int need = w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height();
        if (w->objectName().startsWith(QLatin1String("EqSlider_")))
            need = qMax(need, EqSliderUsableHeight);
        if (w->height() < need)
            squeezed << QStringLiteral("%1 %2<%3").arg(w->objectName()).arg(w->height()).arg(need);
    }
    return squeezed;
}

// The window a maximised one gets on a screen of that size: a task bar and a
// title bar take their share.
QSize MaximisedOn(int width, int height)
{
    return QSize(width - 16, height - 80);
}

const QSize Screens[] = {MaximisedOn(1366, 768), MaximisedOn(1600, 900), MaximisedOn(1920, 1080)};

// A window of one mode and language, with no device or with a simulated one
// of either generation whose records it has taken in.
class Seen {
public:
    Seen(const QStringList& arguments, int language, Device device) : run(arguments), probe(*run.window)
    {
        // As the language selector does it; the catalogue changes the texts.
        run.Find<QComboBox>("comboBoxLanguage")->setCurrentIndex(language);
        if (device == Device::Gen1)
            gen1 = std::make_unique<SimUsbDevice<Gen1ApplicationModel>>();
        else if (device == Device::Gen2)
            gen2 = std::make_unique<SimUsbDevice<Gen2ApplicationModel>>();
    }

    bool Ready()
    {
        if (gen1)
            return EventWait::For([this] { return probe.ParamValid() && probe.InfoValid(); }, 15000)
                && Drain(probe, *gen1);
        if (gen2)
            return EventWait::For([this] { return Gen2RecordsTaken(probe, gen2->model); }, 15000)
                && Drain(probe, *gen2);
        return true;
    }

    // Every page at every screen size, with the faults seen, one a line.
    QStringList Faults()
    {
        MainWindow* window = run.window.get();
        window->showNormal();
        QStringList faults;
        for (const QSize& size : Screens) {
            window->resize(size);
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const WindowPage& page : ReachablePages) {
                ShowPage(window, page);
                if (window->size() != size) {
                    faults << at + QStringLiteral(": the window is %1x%2").arg(window->width()).arg(window->height());
                    continue;
                }
                for (const QString& fault : SeenFaults::In(window))
                    faults << QStringLiteral("%1 page %2: %3").arg(at).arg(page.control).arg(fault);
            }
        }
        return faults;
    }

    WindowFixture run;
    MainWindowProbe probe;

private:
    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> gen2;
};

} // namespace

Q_DECLARE_METATYPE(Device)

// The window on a small screen and on large ones, in every mode: it fits a
// 1366 x 768 screen with its status row, and no page squeezes a control
// below the height it needs; a page taller than its room scrolls. Its
// device-search dialog shows every entry whole.
class tst_windowfit : public QObject {
    Q_OBJECT

private slots:
    void everyPageFits_data();
    void everyPageFits();
    // What a person sees, one device a test so that each stays short.
    void nothingOverlapsOrIsCutWithoutDevice_data() { SeenRows(); }
    void nothingOverlapsOrIsCutWithoutDevice() { NothingOverlapsOrIsCut(Device::None); }
    void nothingOverlapsOrIsCutWithGen1_data() { SeenRows(); }
    void nothingOverlapsOrIsCutWithGen1() { NothingOverlapsOrIsCut(Device::Gen1); }
    void nothingOverlapsOrIsCutWithGen2_data() { SeenRows(); }
    void nothingOverlapsOrIsCutWithGen2() { NothingOverlapsOrIsCut(Device::Gen2); }
    void livePageSeenWholeAtEverySize_data();
    void livePageSeenWholeAtEverySize();
    void searchDialogShowsItsEntriesWhole_data();
    void searchDialogShowsItsEntriesWhole();

private:
    static void SeenRows();
    static void NothingOverlapsOrIsCut(Device device);
};

void tst_windowfit::everyPageFits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Device>("device");
    const struct {
        const char* name;
        Device device;
    } devices[] = {{"no device", Device::None}, {"gen-1", Device::Gen1}, {"gen-2", Device::Gen2}};
    for (const WindowMode& mode : WindowModes())
        for (const auto& d : devices)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(mode.name), QLatin1String(d.name))))
                << mode.arguments << d.device;
}

void tst_windowfit::everyPageFits()
{
    QFETCH(QStringList, arguments);
    QFETCH(Device, device);

    WindowFixture run(arguments);
    std::unique_ptr<UsbTestDevice> usb;
    if (device == Device::Gen1)
        usb = std::make_unique<UsbTestDevice>(0x0483, 0x0002, QStringLiteral("KV-GEN1"));
    else if (device == Device::Gen2)
        usb = std::make_unique<UsbTestDevice>(0x0483, 0x0003, QStringLiteral("KV-GEN2"));
    if (usb)
        KV_TRY_COMPARE_WITH_TIMEOUT(SimHidBus::Instance().OpenHandles(), 1, 10000);
    // A connected application enables the controls and shows the groups of
    // its generation and mode.
    QVERIFY(run.Call("ControlsSetDisabled", Q_ARG(bool, device == Device::None)));
    MainWindow* window = run.window.get();
    window->showNormal();

    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    QVERIFY2(minimum.width() <= SmallScreen.width() && minimum.height() <= SmallScreen.height(),
             qPrintable(QStringLiteral("minimum %1x%2").arg(minimum.width()).arg(minimum.height())));

    auto* controls = run.Find<QStackedWidget>("stackedWidgetControls");
    auto* menu = run.Find<QStackedWidget>("stackedWidgetMenu");
    auto* lamp = run.Find<QLabel>("labelConnectState");
    for (const QSize& size : {SmallScreen, FormSize, LargeScreen}) {
        window->resize(size);
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // The debug page is never shown.
        for (int p = 0; p < controls->count() - 1; ++p) {
            controls->setCurrentIndex(p);
            menu->setCurrentIndex(p == 4 ? 4 : 0);
            QCoreApplication::processEvents();
            QCOMPARE(window->size(), size);
            const QStringList squeezed = Squeezed(controls->currentWidget()) + Squeezed(menu->currentWidget());
            QVERIFY2(squeezed.isEmpty(), qPrintable(at + QStringLiteral(" page %1: ").arg(p) + squeezed.join(", ")));
            const QRect lampInWindow(lamp->mapTo(window, QPoint(0, 0)), lamp->size());
            QVERIFY2(window->rect().contains(lampInWindow), qPrintable(at));
        }
    }
}

void tst_windowfit::SeenRows()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("language");
    const struct {
        const char* name;
        int index; // in the language selector
    } languages[] = {{"English", 0}, {"Dutch", 1}};
    for (const WindowMode& mode : WindowModes())
        for (const auto& language : languages)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(mode.name), QLatin1String(language.name))))
                << mode.arguments << language.index;
}

// At 1366 x 768 and larger, no visible widget of any page lies over another
// or reaches out of its parent, no one-line text is cut, and content that
// does not fit scrolls.
void tst_windowfit::NothingOverlapsOrIsCut(Device device)
{
    QFETCH(QStringList, arguments);
    QFETCH(int, language);

    Seen seen(arguments, language, device);
    QVERIFY(seen.Ready());
    const QStringList faults = seen.Faults();
    // One line each in the log: a failure message would cut a long list short.
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
}

void tst_windowfit::livePageSeenWholeAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("asBuilt");
    QTest::newRow("1366x768 screen") << Screens[0] << false;
    QTest::newRow("1600x900 screen") << Screens[1] << false;
    QTest::newRow("the form's own size") << FormSize << true;
    QTest::newRow("1920x1080 screen") << Screens[2] << true;
}

// The start page shows its three displays and the VU bar whole and never
// scrolls. From the size it was built for up, it is laid out as built; in
// less room the displays shrink together, their texts in proportion and
// still readable.
void tst_windowfit::livePageSeenWholeAtEverySize()
{
    QFETCH(QSize, size);
    QFETCH(bool, asBuilt);

    WindowFixture run;
    MainWindow* window = run.window.get();
    window->showNormal();
    window->resize(size);
    run.Find<QStackedWidget>("stackedWidgetControls")->setCurrentIndex(0);
    QCoreApplication::processEvents();

    auto* controls = run.Find<QStackedWidget>("stackedWidgetControls");
    const QRect room(controls->mapTo(window, QPoint(0, 0)), controls->size());
    for (const char* name : {"mainFrameTopDisplay", "progressBarVu", "mainFrameBottomDisplay"}) {
        auto* part = run.Find<QWidget>(name);
        const QRect seen(part->mapTo(window, QPoint(0, 0)), part->size());
        QVERIFY2(room.contains(seen), name);
        for (QWidget* w = part; w != nullptr; w = w->parentWidget())
            QVERIFY2(qobject_cast<QAbstractScrollArea*>(w) == nullptr, name);
    }

    auto* top = run.Find<QFrame>("mainFrameTopDisplay");
    auto* bottomLeft = run.Find<QFrame>("mainFrameBottomLeftDisplay");
    auto* leq = run.Find<QLabel>("labelTopLeq");
    auto* filter = run.Find<QLabel>("labelTopDisplayFilter");
    if (asBuilt) {
        QCOMPARE(top->minimumSize(), QSize(905, 300));
        QCOMPARE(bottomLeft->minimumSize(), QSize(440, 150));
        QCOMPARE(leq->font().pointSizeF(), 36.0);
        QCOMPARE(filter->font().pointSizeF(), 90.0);
        return;
    }
    const double scale = top->minimumHeight() / 300.0;
    QVERIFY2(scale < 1.0, qPrintable(QString::number(scale)));
    QVERIFY(std::abs(bottomLeft->minimumHeight() - 150 * scale) <= 1.0);
    // Half points: a font size of the sheets is given in them.
    QVERIFY(std::abs(leq->font().pointSizeF() - 36 * scale) <= 0.5);
    QVERIFY(std::abs(filter->font().pointSizeF() - 90 * scale) <= 0.5);
    for (QLabel* label : run.Find<QWidget>("pageLiveDisplay")->findChildren<QLabel*>())
        QVERIFY2(label->font().pointSizeF() >= 7.0, qPrintable(label->objectName()));
}

void tst_windowfit::searchDialogShowsItsEntriesWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Dutch") << 1;
}

// Several devices answer the search, so the window shows its device list;
// besides theirs it holds the longest entries there can be (the longest
// address with a MAC address of each hex digit) and the error line of a
// refused connect. No entry, text or widget of the dialog is cut, and the
// dialog stays within the screen. The dialog's texts are set when it is
// built, so the window starts in the stored language.
void tst_windowfit::searchDialogShowsItsEntriesWhole()
{
    QFETCH(int, language);
    WindowFixture run;
    std::vector<std::unique_ptr<SimNetDevice>> devices;
    for (int n = 1; n <= 3; ++n) {
        devices.push_back(
            std::make_unique<SimNetDevice>(SimNetDevice::Firmware::Application, SimNetDevice::Numbered(n)));
        QVERIFY2(StartOnFreeAddress(*devices.back(), run.discoveryPort), qPrintable(devices.back()->ErrorString()));
    }
    run.window.reset();
    const QString iniPath = run.dir.filePath(QStringLiteral("Kv_configurator.ini"));
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("language"), language);
    }
    run.window =
        std::make_unique<MainWindow>(QStringList{QStringLiteral("Kv_configurator")}, iniPath, run.discoveryPort);
    MainWindowProbe probe(*run.window);
    UdpBroadcast* dialog = probe.DeviceSearch();
    KV_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), Patience);
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxFoundDevices"));
    QCOMPARE(list->count(), int(devices.size()));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labelConnectIp"))->text(),
             language == 0 ? QStringLiteral("Connect to host:") : QStringLiteral("Verbinden met:"));

    for (const char hex : QByteArray("0123456789abcdef")) {
        const QString pair(2, QLatin1Char(hex));
        list->addItem(QStringLiteral("IP: 255.255.255.255, MAC: ") + (pair + QLatin1Char('-')).repeated(6).chopped(1),
                      QStringLiteral("255.255.255.255"));
    }
    dialog->setErrorInfo(QStringLiteral("Connection refused"));
    QCoreApplication::processEvents();

    const QStringList faults = SeenFaults::In(dialog);
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(
        dialog->frameGeometry().width() <= screen.width() && dialog->frameGeometry().height() <= screen.height(),
        qPrintable(QStringLiteral("%1x%2").arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height())));
}

QTEST_MAIN(tst_windowfit)
#include "tst_windowfit.moc"
