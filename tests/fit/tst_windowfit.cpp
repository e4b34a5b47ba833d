#include <memory>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QtTest>

#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"
#include "tests/support/UsbTestDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

enum class Device { None, Gen1, Gen2 };

// What a maximised window gets on a 1366 x 768 screen once a task bar and a
// title bar have taken their share.
const QSize SmallScreen(1366 - 16, 768 - 80);
// The form's own size, and a common large screen.
const QSize PartSize(1420, 1072);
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

} // namespace

Q_DECLARE_METATYPE(Device)

// The window on a small screen and on large ones, in every mode: it fits a
// 1366 x 768 screen with its status row, and no page squeezes a control
// below the height it needs; a page taller than its room scrolls.
class tst_windowfit : public QObject {
    Q_OBJECT

private slots:
    void everyPageFits_data();
    void everyPageFits();
};

void tst_windowfit::everyPageFits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Device>("device");
    const struct {
        const char* name;
        QStringList arguments;
    } modes[] = {
        {"normal", {}},
        {"-cal", {QStringLiteral("-cal")}},
        {"-debug", {QStringLiteral("-debug")}},
        {"-cal -debug", {QStringLiteral("-cal"), QStringLiteral("-debug")}},
    };
    const struct {
        const char* name;
        Device device;
    } devices[] = {{"no device", Device::None}, {"gen-1", Device::Gen1}, {"gen-2", Device::Gen2}};
    for (const auto& mode : modes)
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
    for (const QSize& size : {SmallScreen, PartSize, LargeScreen}) {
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

QTEST_MAIN(tst_windowfit)
#include "tst_windowfit.moc"
