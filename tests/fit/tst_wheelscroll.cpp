#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QMetaProperty>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QtTest>

#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "tests/support/SimUsbDevice.h"
#include "tests/support/WidgetDriver.h"

namespace {

// What a maximised window gets on a 1366 x 768 screen.
const QSize SmallScreen(1366 - 16, 768 - 80);

bool IsValueControl(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w) != nullptr)
        return false;
    return qobject_cast<const QAbstractSlider*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr
        || qobject_cast<const QComboBox*>(w) != nullptr;
}

QVariant Value(const QWidget* w)
{
    return w->metaObject()->userProperty().read(w);
}

// Turns the wheel once over every value control of every page that scrolls
// on a small screen, none of them with the focus, scrolling the page back
// and forth as the turns go. Each turn has to move the page and leave the
// control's value; the faults found, one a line. kinds collects the classes
// turned over.
QStringList TurnOverEveryControl(QWidget* window, QSet<QString>* kinds)
{
    QStringList faults;
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("stackedWidgetControls"));
    for (int p = 0; p < stack->count() - 1; ++p) {
        stack->setCurrentIndex(p);
        QCoreApplication::processEvents();
        auto* area = stack->currentWidget()->findChild<QScrollArea*>();
        if (area == nullptr || area->verticalScrollBar()->maximum() == 0)
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        for (QWidget* control : area->widget()->findChildren<QWidget*>()) {
            if (!control->isVisible() || !IsValueControl(control))
                continue;
            area->ensureWidgetVisible(control);
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("page %1 %2").arg(p).arg(control->objectName());
            const int scrolled = bar->value();
            const QVariant before = Value(control);
            // Down while the page can go down, else up.
            if (!WidgetDriver::TurnWheel(control, scrolled < bar->maximum() ? -1 : 1)) {
                faults << name + QStringLiteral(": covered");
                continue;
            }
            kinds->insert(QString::fromLatin1(control->metaObject()->className()));
            if (bar->value() == scrolled)
                faults << name + QStringLiteral(": the page did not move");
            if (Value(control) != before)
                faults << name
                        + QStringLiteral(": the value changed from %1 to %2")
                              .arg(before.toString(), Value(control).toString());
            if (control->hasFocus())
                faults << name + QStringLiteral(": took the focus");
        }
    }
    return faults;
}

} // namespace

// On a small screen a user turns the wheel over the pages to scroll them:
// over a value control without the keyboard focus the page moves and the
// device gets nothing.
class tst_wheelscroll : public QObject {
    Q_OBJECT

private slots:
    void wheelScrollsEveryPage_data();
    void wheelScrollsEveryPage();

private:
    template <typename Model> static void ScrollWith(const QStringList& arguments, const QStringList& kinds);
};

void tst_wheelscroll::wheelScrollsEveryPage_data()
{
    QTest::addColumn<bool>("firstGeneration");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kinds"); // each turned over at least once
    const QStringList configuration{QStringLiteral("st_slider"), QStringLiteral("st_spinbox"),
                                    QStringLiteral("ThresholdSlider"), QStringLiteral("QComboBox")};
    // The calibration mode with a first-generation device shows the
    // equaliser, the debug mode the language selector.
    QTest::newRow("gen-1, -cal -debug") << true << QStringList{QStringLiteral("-cal"), QStringLiteral("-debug")}
                                        << configuration + QStringList{QStringLiteral("clsEqSlider")};
    QTest::newRow("gen-2, -cal -debug") << false << QStringList{QStringLiteral("-cal"), QStringLiteral("-debug")}
                                        << configuration;
    QTest::newRow("gen-2") << false << QStringList() << configuration;
}

template <typename Model> void tst_wheelscroll::ScrollWith(const QStringList& arguments, const QStringList& kinds)
{
    ConnectedWindow<Model> c(arguments);
    QVERIFY(c.Ready());
    QWidget* window = c.run.window.get();
    window->showNormal();
    window->resize(SmallScreen);
    QVERIFY(WidgetDriver::ShowActive(window));
    // The focus rests on a field that takes no wheel.
    c.run.template Find<QWidget>("lineEditService")->setFocus();

    QSet<QString> turned;
    const QStringList faults = TurnOverEveryControl(window, &turned);
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    for (const QString& kind : kinds)
        QVERIFY2(turned.contains(kind), qPrintable(kind));
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

void tst_wheelscroll::wheelScrollsEveryPage()
{
    QFETCH(bool, firstGeneration);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kinds);
    if (firstGeneration)
        ScrollWith<Gen1ApplicationModel>(arguments, kinds);
    else
        ScrollWith<Gen2ApplicationModel>(arguments, kinds);
}

QTEST_MAIN(tst_wheelscroll)
#include "tst_wheelscroll.moc"
