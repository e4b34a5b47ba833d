#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WindowFixture.h"

// The result label of the status row: shown with a text, hidden again 10 s
// after the most recent result, by the window's own timer.
class tst_resultdisplay : public QObject {
    Q_OBJECT

private slots:
    void showsTheLatestText();
    void hiddenTenSecondsAfterTheLatestResult();
};

void tst_resultdisplay::showsTheLatestText()
{
    WindowFixture run;
    auto* label = run.Find<QLabel>("labelResultText");
    QVERIFY(label->isHidden());

    QVERIFY(run.Call("ShowDebugInformation", Q_ARG(QString, QStringLiteral("Settings saved"))));
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Settings saved"));
    QVERIFY(run.Call("ShowDebugInformation", Q_ARG(QString, QStringLiteral("Settings not restored."))));
    QCOMPARE(label->text(), QStringLiteral("Settings not restored."));

    QVERIFY(run.Call("HideDebugInformation"));
    QVERIFY(label->isHidden());
    // A stopped timer does not hide a result shown later.
    QVERIFY(run.Call("ShowDebugInformation", Q_ARG(QString, QStringLiteral("again"))));
    QVERIFY(!label->isHidden());
}

void tst_resultdisplay::hiddenTenSecondsAfterTheLatestResult()
{
    WindowFixture run;
    auto* label = run.Find<QLabel>("labelResultText");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.Call("ShowDebugInformation", Q_ARG(QString, QStringLiteral("first"))));

    // The second result comes 6 s after the first, while the first still shows.
    EventWait::Pass(int(6000 - clock.elapsed()));
    QVERIFY(!label->isHidden());
    const qint64 second = clock.elapsed();
    QVERIFY(run.Call("ShowDebugInformation", Q_ARG(QString, QStringLiteral("second"))));

    KV_TRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 30000);
    const qint64 shownFor = clock.elapsed() - second;
    // A timer may fire up to 5 % early, never more; late is fine on a loaded machine.
    QVERIFY2(shownFor >= 9400, qPrintable(QString::number(shownFor)));
    QCOMPARE(label->text(), QStringLiteral("second"));
}

QTEST_MAIN(tst_resultdisplay)
#include "tst_resultdisplay.moc"
