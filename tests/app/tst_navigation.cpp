/*
 * Clicks named buttons in a window built by WindowFixture and checks which page each stacked
 * widget ends on: the menu column and the content area. Clicks go through QTest::mouseClick, so
 * every clicked button must be visible and enabled. The page slots are also invoked by name
 * through Call, to reach states that clicks cannot, such as an arbitrary index.
 */
#include <QAbstractButton>
#include <QStackedWidget>
#include <QtTest>

#include "tests/support/WindowFixture.h"

// Page switching with real clicks on the menu buttons and the configuration
// radio buttons: the menu column and the content area each land on their
// page.
class tst_navigation : public QObject {
    Q_OBJECT

private slots:
    void clicksShowPages_data();
    void clicksShowPages();
    void checkedRadioClickedAgainShowsItsPage();
    void indexWithoutPageChangesNothing();
};

void tst_navigation::clicksShowPages_data()
{
    // Each row is a click sequence followed by the expected menu and content pages. For example,
    // configuration then time slots ends on menu page 0 and content page 2.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("menuPage");
    QTest::addColumn<int>("controlPage");

    QTest::newRow("information") << QStringList{"pushButtonInformation"} << 2 << 7;
    QTest::newRow("history") << QStringList{"pushButtonHistory"} << 4 << 4;
    QTest::newRow("back to live") << QStringList{"pushButtonHistory", "pushButtonLive"} << 1 << 0;
    QTest::newRow("configuration opens on the checked displays entry")
        << QStringList{"pushButtonConfiguration"} << 0 << 1;
    // Going to time slots and back shows that the displays radio itself maps to page 1, rather
    // than page 1 being only what configuration opens on.
    QTest::newRow("displays") << QStringList{"pushButtonConfiguration", "radioButtonTimeSlots", "radioButtonDisplays"}
                              << 0 << 1;
    QTest::newRow("time slots") << QStringList{"pushButtonConfiguration", "radioButtonTimeSlots"} << 0 << 2;
    QTest::newRow("circuit breaker") << QStringList{"pushButtonConfiguration", "radioButtonCircuitBreaker"} << 0 << 3;
    QTest::newRow("calibration") << QStringList{"pushButtonConfiguration", "radioButtonCalibration"} << 0 << 5;
    QTest::newRow("system") << QStringList{"pushButtonConfiguration", "radioButtonSystem"} << 0 << 6;
    // The configuration button itself carries no content page: the checked
    // entry decides.
    for (const auto& [radio, page] : {std::pair<const char*, int>{"radioButtonTimeSlots", 2},
                                      {"radioButtonCircuitBreaker", 3},
                                      {"radioButtonCalibration", 5},
                                      {"radioButtonSystem", 6}}) {
        QTest::addRow("configuration again after %s", radio)
            << QStringList{"pushButtonConfiguration", radio, "pushButtonLive", "pushButtonConfiguration"} << 0 << page;
    }
    QTest::newRow("live after a configuration page")
        << QStringList{"pushButtonConfiguration", "radioButtonSystem", "pushButtonLive"} << 1 << 0;
}

void tst_navigation::clicksShowPages()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, menuPage);
    QFETCH(int, controlPage);
    WindowFixture run;

    for (const QString& name : clicks) {
        auto* button = run.Find<QAbstractButton>(qPrintable(name));
        // A hidden or disabled button fails the test instead of silently swallowing the click.
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(run.Find<QStackedWidget>("stackedWidgetMenu")->currentIndex(), menuPage);
    QCOMPARE(run.Find<QStackedWidget>("stackedWidgetControls")->currentIndex(), controlPage);
}

void tst_navigation::checkedRadioClickedAgainShowsItsPage()
{
    WindowFixture run;
    auto* controls = run.Find<QStackedWidget>("stackedWidgetControls");
    QTest::mouseClick(run.Find<QAbstractButton>("pushButtonConfiguration"), Qt::LeftButton);
    auto* timeSlots = run.Find<QAbstractButton>("radioButtonTimeSlots");
    QTest::mouseClick(timeSlots, Qt::LeftButton);
    // Call invokes the slot by name and returns whether the invocation succeeded; here it moves
    // the content area from the time-slots page to page 4.
    QVERIFY(run.Call("ShowPageMenuControl", Q_ARG(int, 4)));
    QCOMPARE(controls->currentIndex(), 4);

    // The click shows the page, not a change of the checked state.
    QVERIFY(timeSlots->isChecked());
    // Clicking a radio that is already checked leaves it checked and still shows its page again.
    QTest::mouseClick(timeSlots, Qt::LeftButton);
    QCOMPARE(controls->currentIndex(), 2);
}

void tst_navigation::indexWithoutPageChangesNothing()
{
    WindowFixture run;
    auto* menu = run.Find<QStackedWidget>("stackedWidgetMenu");
    auto* controls = run.Find<QStackedWidget>("stackedWidgetControls");
    // History puts both widgets on page 4, away from the start pages.
    QTest::mouseClick(run.Find<QAbstractButton>("pushButtonHistory"), Qt::LeftButton);
    // -1 lies below every page index, and 9 and 42 lie past the highest index the rows use. Each
    // call must succeed and leave both widgets on page 4.
    for (int index : {-1, 9, 42}) {
        QVERIFY(run.Call("ShowPageMenuControl", Q_ARG(int, index)));
        QVERIFY(run.Call("ShowPageMenu", Q_ARG(int, index)));
        QCOMPARE(menu->currentIndex(), 4);
        QCOMPARE(controls->currentIndex(), 4);
    }
}

QTEST_MAIN(tst_navigation)
#include "tst_navigation.moc"
