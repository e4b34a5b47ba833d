/*
 * Checks DatePicker's date range, its key handling and its focus behaviour, and how checkBoxST
 * builds its text from a legend name and a unit. DateField places the picker between two line
 * edits in one window, so tests can give the picker focus and watch the focus leave it in either
 * direction. Each date test reads today's date before acting and compares results against offsets
 * from it: a window of 365 days ending today. Every key sequence comes after a checked ShowActive
 * on the window and a KV_TRY_VERIFY that the picker holds the focus.
 */
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/DatePicker.h"
#include "widgets/checkBoxST.h"

using namespace WidgetDriver;

struct DateField {
    QWidget window;
    // Members are initialised in declaration order, so window exists before the children that take
    // it as parent. The children are created as before, picker, after, which is also Qt's default
    // tab order: Tab from the picker should reach after, and Backtab should reach before.
    QLineEdit* before = new QLineEdit(&window);
    DatePicker* picker = new DatePicker(&window);
    QLineEdit* after = new QLineEdit(&window);

    DateField()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        window.resize(320, 120);
    }
};

class tst_pickers : public WidgetTestCase {
    Q_OBJECT

private slots:
    void dateRangeIsTheLastYear();
    void dateIgnoresKeys_data();
    void dateIgnoresKeys();
    void tabLeavesTheDateField_data();
    void tabLeavesTheDateField();
    void dateRangeFollowsTodayAtFocusChange();
    void legendTextJoinsNameAndUnit();
};

void tst_pickers::dateRangeIsTheLastYear()
{
    DatePicker picker(nullptr);
    const QDate today = QDate::currentDate();
    // The picker is never shown here. The range runs from 365 days back to today inclusive, and
    // QDateEdit clamps setDate into it: tomorrow becomes today, and 366 days back becomes 365 days
    // back.
    QVERIFY(picker.calendarPopup());
    QCOMPARE(picker.minimumDate(), today.addDays(-365));
    QCOMPARE(picker.maximumDate(), today);
    picker.setDate(today.addDays(1));
    QCOMPARE(picker.date(), today);
    picker.setDate(today.addDays(-366));
    QCOMPARE(picker.date(), today.addDays(-365));
}

void tst_pickers::dateIgnoresKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    // A key of 0 means the typed string is sent instead, so this row types "1" three times. Every
    // row expects the date, the text and the focus to stay as they were.
    QTest::newRow("digits") << 0 << "1";
    QTest::newRow("up") << int(Qt::Key_Up) << "";
    QTest::newRow("down") << int(Qt::Key_Down) << "";
    QTest::newRow("page down") << int(Qt::Key_PageDown) << "";
    QTest::newRow("delete") << int(Qt::Key_Delete) << "";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "";
}

void tst_pickers::dateIgnoresKeys()
{
    QFETCH(int, key);
    QFETCH(QString, typed);

    DateField field;
    QVERIFY(ShowActive(&field.window));
    const QDate start = QDate::currentDate().addDays(-10);
    field.picker->setDate(start);
    field.picker->setFocus();
    KV_TRY_VERIFY(field.picker->hasFocus());
    // The text is captured after setDate, so the final check also covers what the field displays,
    // not only its date value.
    const QString shown = field.picker->text();

    for (int i = 0; i < 3; ++i) {
        if (key)
            QTest::keyClick(field.picker, Qt::Key(key));
        else
            QTest::keyClicks(field.picker, typed);
    }

    QCOMPARE(field.picker->date(), start);
    QCOMPARE(field.picker->text(), shown);
    QVERIFY(field.picker->hasFocus());
}

void tst_pickers::tabLeavesTheDateField_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("tab") << false;
    QTest::newRow("backtab") << true;
}

void tst_pickers::tabLeavesTheDateField()
{
    QFETCH(bool, backwards);

    DateField field;
    QVERIFY(ShowActive(&field.window));
    const QDate start = QDate::currentDate().addDays(-3);
    field.picker->setDate(start);
    field.picker->setFocus();
    KV_TRY_VERIFY(field.picker->hasFocus());

    // The field walks its sections first, then hands the focus on.
    QWidget* target = backwards ? field.before : field.after;
    // At most eight presses, so a picker that never hands the focus on fails at the QVERIFY
    // instead of looping forever. Backtab carries Shift, as a real keyboard sends it.
    for (int i = 0; i < 8 && !target->hasFocus(); ++i)
        QTest::keyClick(field.picker, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(target->hasFocus());
    // Walking the sections with Tab must not change the date.
    QCOMPARE(field.picker->date(), start);
}

void tst_pickers::dateRangeFollowsTodayAtFocusChange()
{
    DateField field;
    QVERIFY(ShowActive(&field.window));
    // A range left over from yesterday.
    const QDate today = QDate::currentDate();
    // A stale window one day behind today: 366 to 1 days back.
    field.picker->setDateRange(today.addDays(-366), today.addDays(-1));

    field.picker->setFocus();
    KV_TRY_VERIFY(field.picker->hasFocus());
    field.after->setFocus();
    KV_TRY_VERIFY(field.after->hasFocus());

    // A real focus-in and focus-out is expected to reset the range to 365 days back through today.
    QCOMPARE(field.picker->minimumDate(), today.addDays(-365));
    QCOMPARE(field.picker->maximumDate(), today);

    // The event alone does it, whichever way the focus goes.
    field.picker->setDateRange(today.addDays(-366), today.addDays(-1));
    // This sends only FocusAboutToChange, directly and with no focus actually moving. The reset is
    // expected from that event alone.
    QFocusEvent aboutToChange(QEvent::FocusAboutToChange, Qt::MouseFocusReason);
    QApplication::sendEvent(field.picker, &aboutToChange);
    QCOMPARE(field.picker->minimumDate(), today.addDays(-365));
    QCOMPARE(field.picker->maximumDate(), today);
}

void tst_pickers::legendTextJoinsNameAndUnit()
{
    checkBoxST box(nullptr);
    // Plain setText is kept as given until a legend name is set.
    box.setText(QStringLiteral("Display 1"));
    QCOMPARE(box.text(), QStringLiteral("Display 1"));

    box.SetLegendName(QStringLiteral("Display 1"));
    // With a name but no unit set, the text is expected as name, " - ", then "dB".
    QCOMPARE(box.text(), QStringLiteral("Display 1 - dB"));

    // The graph announces a new unit for its series.
    QLineEdit source;
    // Any signal that carries a QString can supply the unit. Here textChanged hands over the line
    // edit's new text.
    connect(&source, &QLineEdit::textChanged, &box, &checkBoxST::NewLegendType);
    source.setText(QStringLiteral("dB(A)"));
    QCOMPARE(box.text(), QStringLiteral("Display 1 - dB(A)"));

    // Name and unit are stored separately: changing either one rebuilds the text with the other
    // kept.
    box.SetLegendName(QStringLiteral("Average C-weighted"));
    QCOMPARE(box.text(), QStringLiteral("Average C-weighted - dB(A)"));
    box.SetLegendType(QStringLiteral("dB(C)"));
    QCOMPARE(box.text(), QStringLiteral("Average C-weighted - dB(C)"));

    checkBoxST fresh(nullptr);
    // A box that never got a legend name shows "ST" as the name part.
    fresh.SetLegendType(QStringLiteral("dB(A)"));
    QCOMPARE(fresh.text(), QStringLiteral("ST - dB(A)"));
}

QTEST_MAIN(tst_pickers)
#include "tst_pickers.moc"
