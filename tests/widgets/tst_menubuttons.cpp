/*
 * Checks that PushbuttonMenu and RadiobuttonMenu turn user activation into ShowMenuPage and
 * ShowMenuControlPage signals that carry their stored indexes. PageLog connects to both signals of
 * each watched button and records every emission as a string, so a test compares one ordered list
 * against the expected list. The push button is driven by a mouse click and then by Space. The
 * radio buttons are driven by mouse clicks and by setChecked from code, and the index properties
 * are read and written through the meta-object.
 */
#include <QtTest>

#include "tests/support/WidgetTestCase.h"
#include "widgets/PushbuttonMenu.h"
#include "widgets/RadiobuttonMenu.h"

// What the main window's page switches would receive, in order.
struct PageLog {
    QStringList calls;

    // A template so the same code can take the signal pointers of either button class. All watched
    // buttons append to the one shared list, which keeps the order of signals across several
    // buttons.
    template <typename Button> void Watch(Button* button)
    {
        QObject::connect(button, &Button::ShowMenuPage, [this](int i) { calls << QStringLiteral("menu %1").arg(i); });
        QObject::connect(button, &Button::ShowMenuControlPage,
                         [this](int i) { calls << QStringLiteral("control %1").arg(i); });
    }
};

class tst_menubuttons : public WidgetTestCase {
    Q_OBJECT

private slots:
    void pushButtonClickEmitsItsPages_data();
    void pushButtonClickEmitsItsPages();
    void pushButtonIndexesAreProperties();
    void radioButtonEmitsOnEveryUserClick();
    void radioButtonCheckedFromCodeEmitsNothing();
};

void tst_menubuttons::pushButtonClickEmitsItsPages_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<int>("controlIndex");
    QTest::addColumn<QStringList>("expected");
    // A -1 in either column means that setter is not called. The "fresh button" row therefore
    // checks the defaults, where a click emits nothing.
    QTest::newRow("fresh button") << -1 << -1 << QStringList();
    QTest::newRow("menu page before content page") << 1 << 0 << QStringList{"menu 1", "control 0"};
    QTest::newRow("menu page only") << 0 << -1 << QStringList{"menu 0"};
    // setControlIndex(-5) is really called here. A negative content index is expected to act like
    // the default -1, so only the menu signal is logged.
    QTest::newRow("negative content page is none") << 4 << -5 << QStringList{"menu 4"};
    QTest::newRow("content page only") << -1 << 7 << QStringList{"control 7"};
}

void tst_menubuttons::pushButtonClickEmitsItsPages()
{
    QFETCH(int, menuIndex);
    QFETCH(int, controlIndex);
    QFETCH(QStringList, expected);

    PushbuttonMenu button(nullptr);
    // The button gets a real size, so the click, which QTest aims at the widget's centre by
    // default, lands on it.
    button.resize(120, 30);
    if (menuIndex != -1)
        button.setMenuIndex(menuIndex);
    if (controlIndex != -1)
        button.setControlIndex(controlIndex);
    // The log is connected after the setters, so only signals from the activation itself are
    // recorded.
    PageLog log;
    log.Watch(&button);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(log.calls, expected);

    // Keyboard activation is a click as well.
    log.calls.clear();
    // The button is shown and focused before Space is sent, so the key goes down the keyboard
    // activation path and should yield the same list as the mouse.
    button.show();
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(log.calls, expected);
}

void tst_menubuttons::pushButtonIndexesAreProperties()
{
    PushbuttonMenu button(nullptr);
    // Reading -1 through property() proves the MenuIndex and ControlIndex properties exist.
    // QObject::setProperty returns false for an undeclared name, so each QVERIFY also catches a
    // missing or misspelled property.
    QCOMPARE(button.property("MenuIndex").toInt(), -1);
    QCOMPARE(button.property("ControlIndex").toInt(), -1);
    QVERIFY(button.setProperty("MenuIndex", 2));
    QVERIFY(button.setProperty("ControlIndex", 7));
    QCOMPARE(button.menuIndex(), 2);
    QCOMPARE(button.controlIndex(), 7);

    RadiobuttonMenu radio(nullptr);
    QCOMPARE(radio.property("ControlIndex").toInt(), -1);
    QVERIFY(radio.setProperty("ControlIndex", 3));
    QCOMPARE(radio.controlIndex(), 3);
}

void tst_menubuttons::radioButtonEmitsOnEveryUserClick()
{
    QWidget menu;
    // Both radio buttons share one parent, so Qt's auto-exclusivity makes them one group: clicking
    // first unchecks system.
    auto* first = new RadiobuttonMenu(&menu);
    auto* system = new RadiobuttonMenu(&menu);
    first->setText(QStringLiteral("Displays"));
    system->setText(QStringLiteral("System"));
    first->setGeometry(0, 0, 120, 30);
    system->setGeometry(0, 40, 120, 30);
    // Only system gets a content page; first keeps the default -1 and so should add nothing to the
    // log.
    system->setControlIndex(6);
    PageLog log;
    log.Watch(first);
    log.Watch(system);

    QTest::mouseClick(system, Qt::LeftButton);
    QVERIFY(system->isChecked());
    // Clicking the checked button again still opens its page.
    QTest::mouseClick(system, Qt::LeftButton);
    // A button without a page emits nothing of its own.
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(first->isChecked());
    // The parentheses keep the comma inside the braces from splitting the macro arguments. The two
    // entries are the two clicks on the already checked system button.
    QCOMPARE(log.calls, (QStringList{"control 6", "control 6"}));
}

void tst_menubuttons::radioButtonCheckedFromCodeEmitsNothing()
{
    RadiobuttonMenu radio(nullptr);
    radio.setControlIndex(2);
    PageLog log;
    log.Watch(&radio);
    // Checking and unchecking from code, with no window shown, is expected to emit nothing; only
    // user clicks open pages.
    radio.setChecked(true);
    radio.setChecked(false);
    QCOMPARE(log.calls, QStringList());
}

QTEST_MAIN(tst_menubuttons)
#include "tst_menubuttons.moc"
