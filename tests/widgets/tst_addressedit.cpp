/*
 * Tests cTcpLineEdit, an address field that shows four three-digit groups and hands on plain
 * addresses through LostFocusEvent and MouseUpEvent. AddressRow puts the edit beside a second
 * QLineEdit in one window and records every string each signal carries. Enter and Leave move the
 * focus between the two fields, and Retype replaces the whole text. The cases check the fresh
 * field and that leaving sends an address only when its plain form changed. They also check that a
 * click pads the display and always reports, how SetPaddedAddress treats malformed input, and how
 * Tcp232Output drops leading zeros.
 */
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/EventWait.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WidgetTestCase.h"
#include "widgets/cTcpLineEdit.h"

using namespace WidgetDriver;

struct AddressRow {
    // Before the window: closing it may commit once more.
    QStringList lostFocus;
    // Every string MouseUpEvent carried, in order of emission.
    QStringList mouseUp;
    QWidget window;
    // Both fields are children of window and are deleted with it.
    cTcpLineEdit* edit = new cTcpLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

    AddressRow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(240, 80);
        // The lambdas capture this and have no context object, so they stay connected until edit
        // is deleted with the window.
        QObject::connect(edit, &cTcpLineEdit::LostFocusEvent, [this](const QString& a) { lostFocus << a; });
        QObject::connect(edit, &cTcpLineEdit::MouseUpEvent, [this](const QString& a) { mouseUp << a; });
    }

    void Enter()
    {
        edit->setFocus();
        KV_TRY_VERIFY(edit->hasFocus());
    }

    void Leave()
    {
        other->setFocus();
        // Checked so that an empty lostFocus means nothing was sent, not that the focus never
        // left.
        KV_TRY_VERIFY(other->hasFocus());
    }

    void Retype(const QString& keys)
    {
        // Ctrl+A selects everything and Delete clears it, so the keys typed next replace the whole
        // address instead of being inserted at the cursor.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
};

class tst_addressedit : public WidgetTestCase {
    Q_OBJECT

private slots:
    void freshField();
    void leavingCommitsAChangedAddress_data();
    void leavingCommitsAChangedAddress();
    void releasePadsAndAlwaysReports();
    void setPaddedAddress_data();
    void setPaddedAddress();
    void plainAddress_data();
    void plainAddress();
};

void tst_addressedit::freshField()
{
    cTcpLineEdit edit(nullptr);
    QCOMPARE(edit.inputMask(), QStringLiteral("000.000.000.000"));
    QCOMPARE(edit.displayText(), QStringLiteral("000.000.000.000"));
    // DHCP is a declared property that reads false; setProperty returns false for it, so it cannot
    // be set this way.
    QCOMPARE(edit.property("DHCP"), QVariant(false));
    QVERIFY(!edit.setProperty("DHCP", true));
}

void tst_addressedit::leavingCommitsAChangedAddress_data()
{
    QTest::addColumn<QString>("shownBefore"); // set by the parameter refresh; empty: none
    QTest::addColumn<QString>("typed");       // empty: the field is only passed through
    QTest::addColumn<QString>("shown");
    // The strings LostFocusEvent carried; empty when leaving sent nothing.
    QTest::addColumn<QStringList>("committed");

    QTest::newRow("short groups are padded") << "10.0.0.1"
                                             << "192.168.1.5"
                                             << "192.168.001.005" << QStringList{"192.168.1.5"};
    QTest::newRow("leading zeros go") << ""
                                      << "010.000.000.001"
                                      << "010.000.000.001" << QStringList{"10.0.0.1"};
    // Only leading zeros go: 100 and 200 keep theirs, 000 becomes 0 and 009 becomes 9.
    QTest::newRow("inner zeros stay") << ""
                                      << "100.200.000.009"
                                      << "100.200.000.009" << QStringList{"100.200.0.9"};
    // There is no range check: groups above 255 are shown and sent unchanged.
    QTest::newRow("groups above 255 pass") << ""
                                           << "999.999.999.999"
                                           << "999.999.999.999" << QStringList{"999.999.999.999"};
    // Cleared, then a dot typed: the cursor only jumps past the first group.
    QTest::newRow("emptied field") << "192.168.1.5"
                                   << "."
                                   << "000.000.000.000" << QStringList{"0.0.0.0"};
    QTest::newRow("tabbing through sends nothing") << "192.168.1.5"
                                                   << ""
                                                   << "192.168.001.005" << QStringList();
    QTest::newRow("fresh field passed through") << ""
                                                << ""
                                                << "000.000.000.000" << QStringList();
    QTest::newRow("same address, other zeros") << "10.0.0.1"
                                               << "010.0.00.1"
                                               << "010.000.000.001" << QStringList();
}

void tst_addressedit::leavingCommitsAChangedAddress()
{
    QFETCH(QString, shownBefore);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, committed);

    AddressRow row;
    QVERIFY(ShowActive(&row.window));
    if (!shownBefore.isEmpty())
        row.edit->SetPaddedAddress(shownBefore);
    row.Enter();
    if (!typed.isEmpty())
        row.Retype(typed);
    row.Leave();

    QCOMPARE(row.edit->displayText(), shown);
    QCOMPARE(row.lostFocus, committed);

    // Passing through again, the committed address counts as unchanged.
    row.Enter();
    row.Leave();
    QCOMPARE(row.lostFocus, committed);
    QCOMPARE(row.mouseUp, QStringList());
}

void tst_addressedit::releasePadsAndAlwaysReports()
{
    AddressRow row;
    QVERIFY(ShowActive(&row.window));
    row.edit->SetPaddedAddress(QStringLiteral("10.0.0.1"));
    row.Enter();

    // A click commits nothing to the window but pads and reports.
    QTest::mouseClick(row.edit, Qt::LeftButton);
    // The address is unchanged since SetPaddedAddress, yet the release still reports its plain
    // form.
    QCOMPARE(row.mouseUp, QStringList{"10.0.0.1"});

    row.Retype(QStringLiteral("192.168.1.5"));
    QTest::mouseClick(row.edit, Qt::LeftButton);
    QCOMPARE(row.edit->displayText(), QStringLiteral("192.168.001.005"));
    QCOMPARE(row.mouseUp, (QStringList{"10.0.0.1", "192.168.1.5"}));
    // Neither release counted as leaving the field.
    QCOMPARE(row.lostFocus, QStringList());

    // The release padded the text; leaving still hands the new address on.
    row.Leave();
    QCOMPARE(row.lostFocus, QStringList{"192.168.1.5"});
}

void tst_addressedit::setPaddedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain address") << "192.168.1.5"
                                   << "192.168.001.005";
    QTest::newRow("all zero") << "0.0.0.0"
                              << "000.000.000.000";
    QTest::newRow("empty group") << "1..3.4"
                                 << "001.000.003.004";
    QTest::newRow("already padded") << "010.000.000.001"
                                    << "010.000.000.001";
    QTest::newRow("three groups") << "1.2.3"
                                  << "172.016.000.001";
    QTest::newRow("five groups") << "1.2.3.4.5"
                                 << "172.016.000.001";
    QTest::newRow("no dots") << ""
                             << "172.016.000.001";
}

void tst_addressedit::setPaddedAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);

    AddressRow row;
    // A known earlier address, so rows with malformed input can show that the display is left as
    // it was.
    row.edit->SetPaddedAddress(QStringLiteral("172.16.0.1"));
    row.edit->SetPaddedAddress(address);
    QCOMPARE(row.edit->displayText(), shown);
    QCOMPARE(row.lostFocus, QStringList());
    QCOMPARE(row.mouseUp, QStringList());
}

void tst_addressedit::plainAddress_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("plain");
    QTest::newRow("padded") << "010.000.000.001"
                            << "10.0.0.1";
    QTest::newRow("all zero") << "000.000.000.000"
                              << "0.0.0.0";
    QTest::newRow("inner zeros") << "100.200.000.009"
                                 << "100.200.0.9";
    // Every leading zero goes, not just those beyond three digits: 00100 becomes 100.
    QTest::newRow("long run of zeros") << "00100.1.1.1"
                                       << "100.1.1.1";
    QTest::newRow("empty group") << "1..3.4"
                                 << "1.0.3.4";
    QTest::newRow("above 255") << "999.999.999.999"
                               << "999.999.999.999";
    QTest::newRow("three groups") << "1.2.3"
                                  << "0.0.0.0";
    QTest::newRow("five groups") << "1.2.3.4.5"
                                 << "0.0.0.0";
    QTest::newRow("empty") << ""
                           << "0.0.0.0";
}

void tst_addressedit::plainAddress()
{
    QFETCH(QString, value);
    QFETCH(QString, plain);

    cTcpLineEdit edit(nullptr);
    QString result;
    // Called by name through the meta-object system, so Tcp232Output must be a slot or invokable;
    // invokeMethod returns false and fails the check if it is not found.
    QVERIFY(QMetaObject::invokeMethod(&edit, "Tcp232Output", Q_RETURN_ARG(QString, result), Q_ARG(QString, value)));
    QCOMPARE(result, plain);
}

QTEST_MAIN(tst_addressedit)
#include "tst_addressedit.moc"
