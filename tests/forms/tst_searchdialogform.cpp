/*
 * These tests build the device-search dialog from its generated form class and check its widget
 * tree, layout spacing and margins, size policies, default texts, translation context, rendered
 * colours and how the width is shared. Each test makes a fresh QDialog and calls setupUi on it, so
 * no state carries from one test to the next. The translation test installs its translator before
 * setupUi and removes it only after the style sheet has been read.
 */
#include <QtTest>

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "forms/SearchDialogForm.h"
#include "tests/support/BracketTranslator.h"
#include "tests/support/EventWait.h"
#include "tests/support/WarningCapture.h"

// The device-search dialog's form: its tree, sizes, texts and looks.
class tst_searchdialogform : public QObject {
    Q_OBJECT

private slots:
    void tree();
    void texts();
    void textsTranslatedAsTheDialog();
    void looks();
    void buttonsStaySmallAndComboTakesTheWidth();
};

void tst_searchdialogform::tree()
{
    QDialog dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    QCOMPARE(dialog.objectName(), QStringLiteral("UdpBroadcast"));
    QCOMPARE(dialog.size(), QSize(400, 150));
    QCOMPARE(dialog.layout(), form.verticalLayout);
    QCOMPARE(form.groupBox->parent(), &dialog);
    QCOMPARE(form.groupBox->layout(), form.verticalLayout_3);
    QCOMPARE(form.verticalLayout_3->spacing(), 10);
    QCOMPARE(form.verticalLayout_3->contentsMargins(), QMargins(10, 5, 10, 5));
    QCOMPARE(form.verticalLayout_2->spacing(), 10);
    // verticalLayout_2 sits as the first item of the group box's layout, so every row lives inside
    // the box.
    QCOMPARE(form.verticalLayout_3->itemAt(0)->layout(), form.verticalLayout_2);
    QCOMPARE(form.verticalLayout_2->itemAt(0)->layout(), form.horizontalLayout_3);
    QCOMPARE(form.verticalLayout_2->itemAt(1)->widget(), form.labelInfo);
    QCOMPARE(form.verticalLayout_2->itemAt(2)->layout(), form.horizontalLayout);
    QCOMPARE(form.horizontalLayout_3->itemAt(0)->widget(), form.labelConnectIp);
    QCOMPARE(form.horizontalLayout_3->itemAt(1)->widget(), form.comboBoxFoundDevices);
    // spacer, Connect, spacer, Cancel, spacer
    QCOMPARE(form.horizontalLayout->count(), 5);
    QVERIFY(form.horizontalLayout->itemAt(0)->spacerItem());
    QCOMPARE(form.horizontalLayout->itemAt(1)->widget(), form.pushButtonConnect);
    QVERIFY(form.horizontalLayout->itemAt(2)->spacerItem());
    QCOMPARE(form.horizontalLayout->itemAt(3)->widget(), form.pushButtonCancel);
    QVERIFY(form.horizontalLayout->itemAt(4)->spacerItem());
    // Each content widget must be parented to the group box rather than the dialog.
    for (QWidget* w : {static_cast<QWidget*>(form.labelConnectIp), static_cast<QWidget*>(form.comboBoxFoundDevices),
                       static_cast<QWidget*>(form.labelInfo), static_cast<QWidget*>(form.pushButtonConnect),
                       static_cast<QWidget*>(form.pushButtonCancel)})
        QCOMPARE(w->parent(), form.groupBox);
    QCOMPARE(form.groupBox->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(form.comboBoxFoundDevices->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(form.comboBoxFoundDevices->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // A dialog that already has an object name must keep it; setupUi may only name an unnamed
    // dialog.
    QDialog named;
    named.setObjectName(QStringLiteral("Search"));
    Ui_UdpBroadcast again;
    again.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("Search"));
}

void tst_searchdialogform::texts()
{
    QDialog dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(form.groupBox->title(), QString());
    QCOMPARE(form.labelConnectIp->text(), QStringLiteral("Connect to host:"));
    QCOMPARE(form.labelInfo->text(), QStringLiteral("ERROR MESSAGE TCP"));
    QCOMPARE(form.pushButtonConnect->text(), QStringLiteral("Connect"));
    QCOMPARE(form.pushButtonCancel->text(), QStringLiteral("Cancel"));
}

void tst_searchdialogform::textsTranslatedAsTheDialog()
{
    BracketTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Clearing the set drops any lookups made before the dialog exists, so the comparison below
    // sees only those made by setupUi.
    translator.contexts.clear();
    QDialog dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    const QString sheet = dialog.styleSheet();
    QCoreApplication::removeTranslator(&translator);
    // Every lookup uses the form's own name as context, not the class name of the dialog it is set
    // up on.
    QCOMPARE(translator.contexts, QSet<QByteArray>{"UdpBroadcast"});
    QCOMPARE(form.pushButtonCancel->text(), QStringLiteral("[Cancel]"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("[Dialog]"));
    QVERIFY(sheet.startsWith(QLatin1String("/*")));
}

void tst_searchdialogform::looks()
{
    // Any warning raised during setup or either render, such as a style sheet the parser rejects,
    // lands in the capture and fails the empty-list check.
    WarningCapture capture;
    QDialog dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    dialog.show();
    // Grabbing before the window is exposed could capture an unpainted surface.
    QVERIFY(EventWait::ForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // Rendering once more with Connect disabled runs the disabled-state rules through the same
    // warning check.
    form.pushButtonConnect->setEnabled(false);
    dialog.grab();
    QCOMPARE(capture.messages, QStringList());

    // Pixel (2, 2) lies outside the group box and samples the dialog background.
    QCOMPARE(shot.pixelColor(2, 2).name(), QStringLiteral("#7c7c7c"));
    const QPoint inBox = form.groupBox->geometry().center();
    // Six pixels above the box's bottom edge, at its horizontal centre, samples the box's own
    // fill.
    QCOMPARE(shot.pixelColor(inBox.x(), form.groupBox->geometry().bottom() - 6).name(), QStringLiteral("#f7f7f7"));
    QCOMPARE(form.labelInfo->palette().color(QPalette::WindowText).name(), QStringLiteral("#ad0202"));
    QCOMPARE(form.labelConnectIp->palette().color(QPalette::WindowText).name(), QStringLiteral("#787878"));
    QCOMPARE(form.pushButtonCancel->palette().color(QPalette::ButtonText).name(), QStringLiteral("#ffffff"));
}

void tst_searchdialogform::buttonsStaySmallAndComboTakesTheWidth()
{
    QDialog dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    // At 900 pixels wide the buttons must still stay at most 20 high and at least 100 wide, while
    // the combo box, the only MinimumExpanding widget in its row, takes most of the width.
    dialog.resize(900, 400);
    dialog.show();
    QVERIFY(EventWait::ForWindowExposed(&dialog));
    for (QPushButton* b : {form.pushButtonConnect, form.pushButtonCancel}) {
        QVERIFY(b->height() <= 20);
        QVERIFY(b->width() >= 100);
    }
    QVERIFY(form.comboBoxFoundDevices->width() > 600);
}

QTEST_MAIN(tst_searchdialogform)
#include "tst_searchdialogform.moc"
