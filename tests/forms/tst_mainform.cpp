/*
 * Builds the main form once on a plain QMainWindow, shown at 1420 by 1072 so its pixels can be
 * grabbed. Data-driven rows then check each object's class and stack page, behaviour properties,
 * texts, grid and column layouts, translation, style sheets, images and colours. Objects are found
 * by name anywhere under the window. The radio button and lamp tests change the shared window but
 * end in the states they started from. Tests needing a pristine, renamed or taller form build
 * their own window. QtTest runs the slots in declared order.
 */
#include <memory>

#include <QtTest>

#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>

#include "forms/Forms.h"
#include "tests/support/BracketTranslator.h"
#include "tests/support/EventWait.h"
#include "tests/support/WarningCapture.h"

// The main form as setupUi builds it: which object is what and where, the
// properties the program relies on, the texts, the looks.
class tst_mainform : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void objectClassAndPage_data();
    void objectClassAndPage();
    void behaviourProperty_data();
    void behaviourProperty();
    void pageIndexes();
    void timeSlotGrid();
    void equaliserColumnsInBandOrder();
    void windowAsBuilt();
    void existingWindowNameKept();
    void menuRadioButtonsExclusive();

    void text_data();
    void text();
    void onlyTranslatableTextsGoThroughTheCatalogue();
    void retranslationKeepsImages();

    void styleSheetsParseOnEveryPage();
    void styleSheetUrlsResolve();
    void imageSize_data();
    void imageSize();
    void lampColour_data();
    void lampColour();
    void frameColour_data();
    void frameColour();
    void controlsStackNeverTallerThan592();

private:
    // Reads the colour actually painted at a widget point within the shared window, so anything
    // drawn over or behind the widget counts.
    QColor pixelOf(QWidget* widget, QPoint at);

    // Shared by most tests; initTestCase builds and shows it before any of them runs.
    std::unique_ptr<QMainWindow> window;
    Ui_MainWindow ui;
};

namespace {

// The page of either stack that holds the widget, or "" outside the stacks.
QString pageOf(const QObject* object, const Ui_MainWindow& ui)
{
    // Walks up from the object and stops at the first ancestor whose parent is one of the two
    // stacks, returning that page's name. A widget nested deep inside a page still reports the
    // page. The stacks themselves and anything outside them give an empty string.
    for (const QObject* o = object; o && o->parent(); o = o->parent()) {
        const QObject* parent = o->parent();
        if (parent == ui.stackedWidgetControls || parent == ui.stackedWidgetMenu)
            return o->objectName();
    }
    return QString();
}

QList<QWidget*> allWidgets(QWidget* top)
{
    // findChildren leaves out the widget it is called on, so the top is added first to have its
    // style sheet checked too.
    QList<QWidget*> list = top->findChildren<QWidget*>();
    list.prepend(top);
    return list;
}

} // namespace

void tst_mainform::initTestCase()
{
    window = std::make_unique<QMainWindow>();
    SetUpMainForm(ui, window.get());
    // The same size windowAsBuilt expects from setupUi. Showing the window and waiting for
    // exposure lets pixelOf grab real pixels.
    window->resize(1420, 1072);
    window->show();
    QVERIFY(EventWait::ForWindowExposed(window.get()));
}

void tst_mainform::objectClassAndPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("page");

    // An empty page means the object must not sit inside either stack.
    const auto row = [](const QString& name, const char* cls, const char* page) {
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(cls) << QString::fromLatin1(page);
    };
    // Frame tree, header, status row
    for (const char* frame : {"frameBorderLeft", "frameCenter", "frameBorderRight", "frameBorderBottom", "frameLogo",
                              "frameBlue", "frameStackedWidgetMenu", "frameStackedWidgetControls"})
        row(QLatin1String(frame), "QFrame", "");
    row("centralwidget", "QWidget", "");
    row("statusBar", "QStatusBar", "");
    row("labelLogo", "QLabel", "");
    row("labelBlueHeader", "QLabel", "");
    row("stackedWidgetMenu", "QStackedWidget", "");
    row("stackedWidgetControls", "QStackedWidget", "");
    for (const char* b : {"pushButtonLive", "pushButtonConfiguration", "pushButtonHistory", "pushButtonInformation"})
        row(QLatin1String(b), "PushbuttonMenu", "");
    row("labelConnectState", "QLabel", "");
    row("labelConnectText", "QLabel", "");
    row("labelResultText", "QLabel", "");
    // Menu column
    for (const char* r : {"radioButtonDisplays", "radioButtonTimeSlots", "radioButtonCircuitBreaker",
                          "radioButtonCalibration", "radioButtonSystem"})
        row(QLatin1String(r), "RadiobuttonMenu", "pageMenuConfiguration");
    row("groupBox_2", "QGroupBox", "pageMenuConfiguration");
    row("pushButtonManual", "QPushButton", "pageMenuInformation");
    row("pushButtonMervoWebsite", "QPushButton", "pageMenuInformation");
    row("labelHome", "QLabel", "pageMenuHome");
    row("pushButtonPrintGraph", "QPushButton", "pageMenuHistory");
    row("pushButtonExportGraph", "QPushButton", "pageMenuHistory");
    // Live display
    row("mainFrameTopDisplay", "QFrame", "pageLiveDisplay");
    row("lcdNumberTopDisplay", "QLCDNumber", "pageLiveDisplay");
    row("lcdDisplayTopLeq", "QLCDNumber", "pageLiveDisplay");
    row("lcdNumberBottomRightDisplay", "QLCDNumber", "pageLiveDisplay");
    row("lcdDisplayBottomLeftLeq", "QLCDNumber", "pageLiveDisplay");
    row("labelTopDisplayFilter", "QLabel", "pageLiveDisplay");
    row("progressBarVu", "QProgressBar", "pageLiveDisplay");
    // Configuration
    for (int n = 1; n <= 3; ++n) {
        row(QStringLiteral("comboFilter_%1").arg(n), "QComboBox", "pageConfiguration");
        row(QStringLiteral("comboBoxResponse_%1").arg(n), "QComboBox", "pageConfiguration");
        row(QStringLiteral("horizontalSliderLeq_%1").arg(n), "st_slider", "pageConfiguration");
        row(QStringLiteral("spinBoxLeq_%1").arg(n), "st_spinbox", "pageConfiguration");
    }
    for (int n = 1; n <= 4; ++n) {
        row(QStringLiteral("horizontalSliderGrYe_%1").arg(n), "ThresholdSlider", "pageConfiguration");
        row(QStringLiteral("horizontalSliderYeRd_%1").arg(n), "ThresholdSlider", "pageConfiguration");
        row(QStringLiteral("spinBoxGrYe_%1").arg(n), "st_spinbox", "pageConfiguration");
        row(QStringLiteral("spinBoxYeRd_%1").arg(n), "st_spinbox", "pageConfiguration");
    }
    row("checkBoxVuMeterLinked", "QCheckBox", "pageConfiguration");
    row("horizontalSliderMicrophoneCorrection", "st_slider", "pageConfiguration");
    row("spinBoxMicrophoneCorrection", "st_spinbox", "pageConfiguration");
    row("horizontalSliderDisplayIllumination", "st_slider", "pageConfiguration");
    row("spinBoxDisplayIllumination", "st_spinbox", "pageConfiguration");
    row("checkBoxAutoAmbientLight", "QCheckBox", "pageConfiguration");
    row("comboBoxTheaterMode", "QComboBox", "pageConfiguration");
    // Time slots and clock
    for (int d = 1; d <= 7; ++d)
        row(QStringLiteral("timeEditor_%1").arg(d), "TimeSlotTimeEdit", "pageTimeSlots");
    // Seven days with three spin boxes each give spinBoxReduction_1 to spinBoxReduction_21.
    for (int s = 1; s <= 21; ++s)
        row(QStringLiteral("spinBoxReduction_%1").arg(s), "TimeSlotSpinBox", "pageTimeSlots");
    row("comboBoxSelectTimeSlot", "QComboBox", "pageTimeSlots");
    row("pushButtonDefaultTimeSlots", "QPushButton", "pageTimeSlots");
    row("lineEditDateValue", "QLineEdit", "pageTimeSlots");
    row("comboBoxDST", "QComboBox", "pageTimeSlots");
    row("pushButtonRtc", "QPushButton", "pageTimeSlots");
    // Circuit breaker
    row("comboBoxSanction", "QComboBox", "pageCircuitBreaker");
    row("lineEditSanctionLevel", "QLineEdit", "pageCircuitBreaker");
    row("horizontalSliderSanctionDelay", "st_slider", "pageCircuitBreaker");
    row("spinBoxSanctionTime", "st_spinbox", "pageCircuitBreaker");
    row("label", "QLabel", "pageCircuitBreaker");
    row("label_2", "QLabel", "pageCircuitBreaker");
    // History
    row("dateEditSampleDate", "DatePicker", "pageHistory");
    row("comboBoxLogData", "QComboBox", "pageHistory");
    for (const char* c : {"checkBoxGraphDisplay1", "checkBoxGraphDisplay2", "checkBoxGraphDisplay3",
                          "checkBoxGraphAvgAweighted", "checkBoxGraphAvgCweighted"})
        row(QLatin1String(c), "checkBoxST", "pageHistory");
    row("customPlot", "QSoundPressureGraph", "pageHistory");
    // Calibration
    for (int b = 1; b <= 31; ++b) {
        row(QStringLiteral("EqSlider_%1").arg(b), "clsEqSlider", "pageCalibration");
        row(QStringLiteral("labelEqValue_%1").arg(b), "clsEqLabel", "pageCalibration");
        // The first band's frequency label has no numeric suffix; bands 2 to 31 do.
        row(b == 1 ? QStringLiteral("labelEqFreq") : QStringLiteral("labelEqFreq_%1").arg(b), "clsEqLabel",
            "pageCalibration");
    }
    row("lineEditService", "QLineEdit", "pageCalibration");
    row("lineEditSetSerialNumber", "QLineEdit", "pageCalibration");
    row("lineEditSetSerialNumberMic", "QLineEdit", "pageCalibration");
    row("pushButtonLedTest", "QPushButton", "pageCalibration");
    row("pushButtonDeleteSamples", "QPushButton", "pageCalibration");
    // System
    for (const char* a : {"lineEditIpAddress", "lineEditGatewayAddress", "lineEditSubnet", "lineEditDNS"})
        row(QLatin1String(a), "cTcpLineEdit", "pageFirmware");
    for (const char* e :
         {"lineEditDnsName", "lineEditMacAddress", "lineEditPort", "lineEditHexFileName", "lineEditAppValue",
          "lineEditFlashValue", "lineEditBlValue", "lineEditSerialNumber", "lineEditSerialNumberMic"})
        row(QLatin1String(e), "QLineEdit", "pageFirmware");
    row("checkBoxDHCP", "QCheckBox", "pageFirmware");
    row("progressBarFirmwareUpdate", "QProgressBar", "pageFirmware");
    row("pushButtonLoadHexFile", "QPushButton", "pageFirmware");
    row("pushButtonSearchDevice", "QPushButton", "pageFirmware");
    row("comboBoxLanguage", "QComboBox", "pageFirmware");
    row("pushButtonDeleteSamples_2", "QPushButton", "pageFirmware");
    row("pushButtonCmdDebug", "QPushButton", "pageFirmware");
    // Information and debug
    row("label_3", "QLabel", "pageInformation");
    row("labelSupportLocal", "QLabel", "pageInformation");
    row("labelRemarkValue", "QLabel", "pageInformation");
    // The last page of the controls stack is itself named page.
    row("groupBoxCalibration", "QGroupBox", "page");
    row("pushButton", "QPushButton", "page");
    row("pushButtonReboot23", "QPushButton", "page");
}

void tst_mainform::objectClassAndPage()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, page);
    // findChildren with a name counts every match in the tree, so the name must be unique, not
    // merely present.
    const QList<QWidget*> found = window->findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    // Compared as the exact meta-object class name rather than with inherits, so a subclass does
    // not pass.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
    QCOMPARE(pageOf(found.first(), ui), page);
}

void tst_mainform::behaviourProperty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const QString& name, const char* property, const QVariant& value) {
        // Rows are named object.property, for example lineEditService.maxLength.
        QTest::addRow("%s.%s", qPrintable(name), property) << name << QByteArray(property) << value;
    };
    // Adds two rows for one widget, object.minimum and object.maximum.
    const auto range = [&row](const QString& name, int min, int max) {
        row(name, "minimum", min);
        row(name, "maximum", max);
    };

    // Enum values are written as int and compared by value in behaviourProperty.
    row("lineEditService", "echoMode", int(QLineEdit::Password));
    row("lineEditService", "maxLength", 20);
    // As long as the serial number a second-generation device holds.
    row("lineEditSetSerialNumber", "maxLength", 8);
    row("lineEditSetSerialNumberMic", "maxLength", 6);
    row("lineEditHexFileName", "echoMode", int(QLineEdit::Normal));
    for (const char* e : {"lineEditDateValue", "lineEditTimeValue", "lineEditSanctionLevel", "lineEditSerialNumber",
                          "lineEditSerialNumberMic", "lineEditAppValue", "lineEditFlashValue", "lineEditBlValue",
                          "lineEditHexFileName"})
        row(QLatin1String(e), "readOnly", true);
    for (const char* e : {"lineEditIpAddress", "lineEditGatewayAddress", "lineEditSubnet", "lineEditDNS",
                          "lineEditService", "lineEditSetSerialNumber", "dateEditSampleDate"})
        row(QLatin1String(e), "readOnly", false);
    for (const char* e : {"lineEditDnsName", "lineEditMacAddress", "lineEditPort", "labelConnectState"})
        row(QLatin1String(e), "enabled", false);
    for (const char* e : {"lineEditIpAddress", "checkBoxDHCP", "groupBoxNetwork", "lineEditService"})
        row(QLatin1String(e), "enabled", true);

    row("radioButtonDisplays", "checked", true);
    row("radioButtonSystem", "checked", false);
    row("checkBoxVuMeterLinked", "checked", false);
    row("checkBoxAutoAmbientLight", "checked", false);
    row("checkBoxDHCP", "checked", false);

    for (int n = 1; n <= 4; ++n) {
        const QString grye = QStringLiteral("horizontalSliderGrYe_%1").arg(n);
        range(grye, 30, 110);
        row(grye, "value", 82);
        const QString yerd = QStringLiteral("horizontalSliderYeRd_%1").arg(n);
        range(yerd, 70, 130);
        row(yerd, "value", 85);
        range(QStringLiteral("spinBoxGrYe_%1").arg(n), 0, 99);
    }
    range("horizontalSliderLeq_2", 0, 99);
    range("spinBoxLeq_2", 0, 99);
    for (const char* s :
         {"horizontalSliderMicrophoneCorrection", "horizontalSliderSanctionDelay", "horizontalSliderSanctionTime"}) {
        range(QLatin1String(s), 30, 110);
        row(QLatin1String(s), "value", 82);
    }
    range("horizontalSliderDisplayIllumination", 0, 100);
    range("spinBoxDisplayIllumination", 10, 100);
    range("spinBoxSanctionDelay", 0, 99);
    range("progressBarVu", 50, 130);
    row("progressBarVu", "value", 130);
    row("progressBarVu", "textVisible", false);
    range("progressBarFirmwareUpdate", 0, 100);
    row("progressBarFirmwareUpdate", "value", 0);
    row("progressBarFirmwareUpdate", "textVisible", true);
    // Only the first, middle and last of the 31 bands are sampled.
    for (const char* s : {"EqSlider_1", "EqSlider_17", "EqSlider_31"}) {
        range(QLatin1String(s), -12, 12);
        row(QLatin1String(s), "orientation", int(Qt::Vertical));
    }
    // The correction spin boxes keep the range their class gives them.
    for (const char* s : {"spinBoxReduction_1", "spinBoxReduction_21"}) {
        range(QLatin1String(s), -30, 0);
        row(QLatin1String(s), "value", 0);
    }
    row("timeEditor_4", "minimumTime", QTime(0, 0, 0));
    row("timeEditor_4", "maximumTime", QTime(23, 59, 59));
    row("timeEditor_4", "time", QTime(0, 0, 0));
    row("timeEditor_4", "wrapping", true);
    row("timeEditor_4", "displayFormat", QStringLiteral("HH:mm:ss"));
    row("timeEditor_4", "currentSectionIndex", 1);
    row("timeEditor_4", "calendarPopup", false);
    row("dateEditSampleDate", "calendarPopup", true);
    row("dateEditSampleDate", "displayFormat", QStringLiteral("dddd d MMMM yyyy"));
    row("lcdNumberTopDisplay", "digitCount", 3);
    row("lcdNumberTopDisplay", "intValue", 188);
    row("lcdDisplayTopLeq", "digitCount", 2);
    row("lcdDisplayTopLeq", "intValue", 88);
    row("lcdNumberBottomLeftDisplay", "intValue", 188);
    row("lcdDisplayBottomRightLeq", "intValue", 88);
    row("pushButtonLoadHexFile", "default", false);
    row("pushButtonLoadHexFile", "autoDefault", false);
    row("pushButtonLoadHexFile", "flat", true);
    row("pushButtonLoadHexFile", "checkable", false);
    // The same 592 that controlsStackNeverTallerThan592 checks under a very tall window.
    row("stackedWidgetControls", "maximumHeight", 592);
    row("stackedWidgetControls", "minimumHeight", 200);
    row("labelBlueHeader", "scaledContents", true);
    row("labelConnectState", "minimumSize", QSize(20, 20));
}

void tst_mainform::behaviourProperty()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    QObject* object = window->findChild<QObject*>(name);
    QVERIFY2(object, qPrintable(name));
    // An invalid QVariant means the object has no such property, which fails the row rather than
    // comparing as empty.
    const QVariant actual = object->property(property.constData());
    QVERIFY2(actual.isValid(), property.constData());
    // Int expectations are compared through toInt, so an enum property or another integer type
    // matches by value.
    if (expected.userType() == QMetaType::Int)
        QCOMPARE(actual.toInt(), expected.toInt());
    else
        QCOMPARE(actual, expected);
}

void tst_mainform::pageIndexes()
{
    // Each page's position in its stack is checked, not only its presence, and the counts rule out
    // extra pages.
    const QStringList menu{"pageMenuConfiguration", "pageMenuLive", "pageMenuInformation", "pageMenuHome",
                           "pageMenuHistory"};
    const QStringList controls{"pageLiveDisplay",    "pageConfiguration", "pageTimeSlots",
                               "pageCircuitBreaker", "pageHistory",       "pageCalibration",
                               "pageFirmware",       "pageInformation",   "page"};
    QCOMPARE(ui.stackedWidgetMenu->count(), menu.size());
    for (int i = 0; i < menu.size(); ++i)
        QCOMPARE(ui.stackedWidgetMenu->widget(i)->objectName(), menu[i]);
    QCOMPARE(ui.stackedWidgetControls->count(), controls.size());
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(ui.stackedWidgetControls->widget(i)->objectName(), controls[i]);

    // What setupUi leaves current; the main window replaces both at once.
    QMainWindow fresh;
    Ui_MainWindow form;
    SetUpMainForm(form, &fresh);
    QCOMPARE(form.stackedWidgetMenu->currentIndex(), 4);
    QCOMPARE(form.stackedWidgetControls->currentIndex(), 2);
}

void tst_mainform::timeSlotGrid()
{
    auto* grid = qobject_cast<QGridLayout*>(ui.groupBoxTimeSlots->layout());
    QVERIFY(grid);
    const auto cell = [grid](QWidget* w) {
        // A widget outside this grid keeps -1 for row and column and so fails the comparison.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        const int index = grid->indexOf(w);
        if (index >= 0)
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Returned as column then row, the x and y of a QPoint.
        return QPoint(column, row);
    };
    const QStringList days{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int d = 0; d < 7; ++d) {
        auto* editor = window->findChild<QWidget*>(QStringLiteral("timeEditor_%1").arg(d + 1));
        QVERIFY(editor);
        QCOMPARE(cell(editor), QPoint(3, 2 + d));
        auto* day = window->findChild<QLabel*>(QStringLiteral("labelDay_%1").arg(d + 1));
        QVERIFY(day);
        QCOMPARE(cell(day), QPoint(2, 2 + d));
        QCOMPARE(day->text(), days[d]);
        for (int k = 0; k < 3; ++k) {
            // Day d holds spin boxes 3d+1 to 3d+3 in columns 4 to 6. For Wednesday, d = 2, they
            // are spinBoxReduction_7 to _9, with the last at column 6, row 4, which is checked
            // again by name after the loop.
            auto* spin = window->findChild<QWidget*>(QStringLiteral("spinBoxReduction_%1").arg(3 * d + k + 1));
            QVERIFY(spin);
            QCOMPARE(cell(spin), QPoint(4 + k, 2 + d));
        }
    }
    QCOMPARE(cell(window->findChild<QWidget*>("spinBoxReduction_9")), QPoint(6, 4));
    QCOMPARE(cell(ui.labelReductionTop_1), QPoint(4, 0));
    QCOMPARE(cell(ui.labelReductionBottomRight_1), QPoint(6, 0));
    QCOMPARE(cell(ui.comboBoxSelectTimeSlot), QPoint(1, 2));
    QCOMPARE(cell(ui.pushButtonDefaultTimeSlots), QPoint(1, 8));
}

void tst_mainform::equaliserColumnsInBandOrder()
{
    QLayout* columns = ui.groupBoxMicEq->layout();
    QVERIFY(columns);
    QCOMPARE(columns->count(), 31);
    for (int b = 1; b <= 31; ++b) {
        // The band's column must be a nested layout; a widget placed directly in the row gives
        // null here and fails.
        QLayout* column = columns->itemAt(b - 1)->layout();
        QVERIFY(column);
        QCOMPARE(column->count(), 3);
        const QString freq = b == 1 ? QStringLiteral("labelEqFreq") : QStringLiteral("labelEqFreq_%1").arg(b);
        QCOMPARE(column->itemAt(0)->widget()->objectName(), freq);
        QCOMPARE(column->itemAt(1)->widget()->objectName(), QStringLiteral("EqSlider_%1").arg(b));
        QCOMPARE(column->itemAt(2)->widget()->objectName(), QStringLiteral("labelEqValue_%1").arg(b));
    }
}

void tst_mainform::windowAsBuilt()
{
    QMainWindow fresh;
    Ui_MainWindow form;
    SetUpMainForm(form, &fresh);
    // Together with existingWindowNameKept, this shows setupUi names the window MainWindow only
    // when it has no name yet.
    QCOMPARE(fresh.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(fresh.size(), QSize(1420, 1072));
    QCOMPARE(fresh.windowTitle(), QString());
    QCOMPARE(fresh.font().family(), QStringLiteral("Arial"));
    QCOMPARE(fresh.font().pointSize(), 10);
    QCOMPARE(fresh.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(fresh.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // findChild searches the whole tree, so no menu bar may exist anywhere under the window.
    QVERIFY(!fresh.findChild<QMenuBar*>());
    QCOMPARE(fresh.centralWidget(), form.centralwidget);
    QCOMPARE(fresh.statusBar(), form.statusBar);
    // The window's icon is the program's picture, the one the desktop shows.
    const QIcon icon = fresh.windowIcon();
    QVERIFY(!icon.pixmap(QSize(256, 256)).isNull());
    // Both sides are converted to ARGB32 so the comparison is of pixels, not of storage formats.
    QCOMPARE(icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(QStringLiteral(":/images/kavrin-configurator-256.png")).convertToFormat(QImage::Format_ARGB32));
}

void tst_mainform::existingWindowNameKept()
{
    QMainWindow named;
    named.setObjectName(QStringLiteral("Configurator"));
    Ui_MainWindow form;
    SetUpMainForm(form, &named);
    QCOMPARE(named.objectName(), QStringLiteral("Configurator"));
}

void tst_mainform::menuRadioButtonsExclusive()
{
    QVERIFY(ui.radioButtonDisplays->isChecked());
    // Checking one radio button must clear the previously checked one. The sequence ends back on
    // radioButtonDisplays, the state setupUi leaves.
    ui.radioButtonCircuitBreaker->setChecked(true);
    QVERIFY(!ui.radioButtonDisplays->isChecked());
    ui.radioButtonSystem->setChecked(true);
    QVERIFY(!ui.radioButtonCircuitBreaker->isChecked());
    ui.radioButtonDisplays->setChecked(true);
    QVERIFY(!ui.radioButtonSystem->isChecked());
}

void tst_mainform::text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    // The expected text must equal toString of the property exactly, empty strings included.
    const auto row = [](const char* name, const char* property, const QString& text) {
        QTest::addRow("%s.%s", name, property) << QString::fromLatin1(name) << QByteArray(property) << text;
    };
    row("pushButtonConfiguration", "text", "Configuration");
    row("labelConnectText", "text", "Kavrin ????");
    row("labelResultText", "text", "Information");
    // The logo label carries a picture and no text; retranslationKeepsImages relies on the same.
    row("labelLogo", "text", "");
    row("radioButtonTimeSlots", "text", "TimeSlots");
    row("radioButtonCircuitBreaker", "text", "Circuit Breaker");
    row("groupBoxCircuitBreaker", "title", "Circuitbreaker");
    row("groupBox_2", "title", "GroupBox");
    row("pushButtonMervoWebsite", "text", "Mervo Website");
    row("labelTopDisplayFilter", "text", "dB");
    row("labelBottomRightDisplayFilter", "text", "dB");
    row("labelTopLeq", "text", "Leq1");
    row("labelBottomLeftLeqSec", "text", "sec");
    row("groupBoxDisplay_3", "title", "Display 3");
    row("labelMinLeq_2", "text", "1min");
    row("labelMaxLeq_2", "text", "60min");
    row("spinBoxLeq_3", "suffix", "min");
    row("labelMinYeRd_3", "text", "+40dB");
    row("labelMaxGrYe_4", "text", "+110dB");
    row("labelMinMicrophoneCorrection", "text", "-12dB");
    row("spinBoxDisplayIllumination", "suffix", "%");
    row("labelTheaterMode", "text", "Theater mode");
    row("groupBoxVuMeter", "title", "VU-meter");
    row("labelReductionBottomLeft_1", "text", "Display2");
    row("pushButtonDefaultTimeSlots", "toolTip", "Load default timeslot settings");
    row("labelDST", "text", "Summer/Winter time");
    row("labelSanction", "text", "Yellow/Red Threshold");
    row("lineEditSanctionLevel", "toolTip", "selected level");
    row("spinBoxSanctionDelay", "suffix", "s");
    row("label", "text", "Sanction Time");
    row("checkBoxGraphAvgAweighted", "text", "Average A-weigthed");
    row("checkBoxGraphDisplay2", "text", "Display 2");
    row("labelLedTest", "text", "Test leds of all three level displays, led bar and leq displays");
    row("pushButtonSaveSerialNumberMic", "text", "Save SerialNumber");
    row("labelEqFreq", "text", "20");
    row("labelEqFreq_19", "text", "1k25");
    row("labelEqFreq_23", "text", "3k15");
    row("labelEqFreq_31", "text", "20k");
    row("labelEqValue_16", "text", "0");
    row("checkBoxDHCP", "text", "");
    row("labelDHCP", "text", "DHCP");
    row("labelMacAddress", "text", "Mac Address");
    row("lineEditIpAddress", "text", "000.000.000.000");
    row("lineEditMacAddress", "text", "00-00-00-00-00-00");
    row("lineEditPort", "text", "0");
    row("pushButtonSearchDevice", "text", "Search Device(s)");
    row("pushButtonLoadHexFile", "toolTip", "Select a firmware (hex) file");
    row("pushButtonCmdDebug", "text", "PushButton");
    row("labelZipCode", "text", "Zipcode");
    row("labelFaxValue", "text", "-");
    row("groupBoxCalibration", "title", "");
    row("pushButton", "text", "Testknop om in bootloader te komen");
    row("pushButtonReboot23", "text", "TEST niet indrukken!");
}

void tst_mainform::text()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    QObject* object = window->findChild<QObject*>(name);
    QVERIFY2(object, qPrintable(name));
    const QVariant actual = object->property(property.constData());
    // A missing property fails here instead of comparing as an empty string.
    QVERIFY(actual.isValid());
    QCOMPARE(actual.toString(), expected);
}

void tst_mainform::onlyTranslatableTextsGoThroughTheCatalogue()
{
    QMainWindow fresh;
    Ui_MainWindow form;
    SetUpMainForm(form, &fresh);
    // Style sheets are saved first so the later loop can show RetranslateMainForm leaves each one
    // unchanged.
    QHash<QWidget*, QString> sheets;
    for (QWidget* w : allWidgets(&fresh))
        sheets.insert(w, w->styleSheet());

    BracketTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Cleared after installing so that only lookups made by RetranslateMainForm count. The set
    // must then hold exactly the MainWindow context.
    translator.contexts.clear();
    RetranslateMainForm(form, &fresh);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translator.contexts, QSet<QByteArray>{"MainWindow"});
    // Fixed texts
    QCOMPARE(form.labelTopDisplayFilter->text(), QStringLiteral("dB"));
    QCOMPARE(form.checkBoxGraphDisplay1->text(), QStringLiteral("Display 1"));
    QCOMPARE(form.checkBoxGraphAvgCweighted->text(), QStringLiteral("Average C-weighted"));
    QCOMPARE(form.timeEditor_1->displayFormat(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(fresh.windowTitle(), QString());
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
        QCOMPARE(it.key()->styleSheet(), it.value());
    // Translated texts
    QCOMPARE(form.labelBottomLeftDisplayFilter->text(), QStringLiteral("[dB]"));
    QCOMPARE(form.groupBoxCircuitBreaker->title(), QStringLiteral("[Circuitbreaker]"));
    QCOMPARE(form.spinBoxLeq_1->suffix(), QStringLiteral("[min]"));
    QCOMPARE(form.pushButtonUpdateFirmware->toolTip(), QStringLiteral("[Start updating firmware]"));
    // The date edit's display format goes through the catalogue, while the time editors' format
    // stays fixed.
    QCOMPARE(form.dateEditSampleDate->displayFormat(), QStringLiteral("[dddd d MMMM yyyy]"));
    // The long information text is checked only by its opening bracket and one word it must still
    // contain.
    QVERIFY(form.label_3->text().startsWith(QLatin1Char('[')));
    QVERIFY(form.label_3->text().contains(QLatin1String("Mervo")));
    QCOMPARE(form.labelEqValue_5->text(), QStringLiteral("[0]"));

    // Without a catalogue the source texts come back.
    RetranslateMainForm(form, &fresh);
    QCOMPARE(form.groupBoxCircuitBreaker->title(), QStringLiteral("Circuitbreaker"));
    QCOMPARE(form.dateEditSampleDate->displayFormat(), QStringLiteral("dddd d MMMM yyyy"));
}

void tst_mainform::retranslationKeepsImages()
{
    RetranslateMainForm(ui, window.get());
    // Both sizes equal those of the resource images in imageSize, showing the pixmaps survive
    // retranslation.
    QCOMPARE(ui.labelLogo->pixmap(Qt::ReturnByValue).size(), QSize(320, 71));
    QCOMPARE(ui.labelBlueHeader->pixmap(Qt::ReturnByValue).size(), QSize(1, 55));
    // A QLabel shows either text or a pixmap, so the logo's text must stay empty for the pixmap to
    // remain.
    QCOMPARE(ui.labelLogo->text(), QString());
}

void tst_mainform::styleSheetsParseOnEveryPage()
{
    // Every message raised while building, showing and painting is captured, not only style-sheet
    // warnings, and any message fails the test.
    WarningCapture capture;
    QMainWindow fresh;
    Ui_MainWindow form;
    SetUpMainForm(form, &fresh);
    fresh.resize(1420, 1072);
    fresh.show();
    QVERIFY(EventWait::ForWindowExposed(&fresh));
    for (int m = 0; m < form.stackedWidgetMenu->count(); ++m) {
        form.stackedWidgetMenu->setCurrentIndex(m);
        // Style sheets take effect when widgets are polished and painted, so each menu page is
        // grabbed to force that.
        fresh.grab();
    }
    for (int p = 0; p < form.stackedWidgetControls->count(); ++p) {
        form.stackedWidgetControls->setCurrentIndex(p);
        // Grabbing each page disabled as well as enabled exercises both sets of state rules.
        // Ending on true leaves every page enabled again.
        for (const bool enabled : {true, false, true}) {
            form.stackedWidgetControls->currentWidget()->setEnabled(enabled);
            // These two sit outside the controls stack, so they are toggled explicitly along with
            // each page.
            form.labelConnectState->setEnabled(enabled);
            form.pushButtonLive->setEnabled(enabled);
            fresh.grab();
        }
    }
    QCOMPARE(capture.messages, QStringList());
}

void tst_mainform::styleSheetUrlsResolve()
{
    // Captures what lies between url( and the first closing parenthesis; quotes and spaces are
    // stripped afterwards.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QSet<QString> seen;
    for (QWidget* w : allWidgets(window.get())) {
        auto it = url.globalMatch(w->styleSheet());
        while (it.hasNext()) {
            const QString path = it.next().captured(1).trimmed().remove(QLatin1Char('"')).remove(QLatin1Char('\''));
            // Resource paths beginning with :/ work with both QFile::exists and QImage.
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            seen.insert(path);
        }
    }
    // Every URL in any style sheet must be one of these two, and both must appear. A new image
    // referenced from a style sheet has to be added here.
    QCOMPARE(seen, (QSet<QString>{":/images/subbullet.png", ":/images/down-arrow.png"}));
}

void tst_mainform::imageSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // The logo and title bar sizes are the ones retranslationKeepsImages expects on the labels.
    QTest::newRow("logo") << ":/images/mervo-logo.png" << QSize(320, 71);
    QTest::newRow("title bar") << ":/images/title-bar.png" << QSize(1, 55);
    QTest::newRow("sub bullet") << ":/images/subbullet.png" << QSize(9, 10);
    QTest::newRow("down arrow") << ":/images/down-arrow.png" << QSize(10, 10);
    QTest::newRow("window icon") << ":/images/kavrin-configurator-256.png" << QSize(256, 256);
}

void tst_mainform::imageSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // A missing resource gives a null image and fails with its path.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

QColor tst_mainform::pixelOf(QWidget* widget, QPoint at)
{
    // The widget must lie inside the shared window. Grabbing a one-pixel rectangle renders just
    // that point as shown.
    const QPoint inWindow = widget->mapTo(window.get(), at);
    return window->grab(QRect(inWindow, QSize(1, 1))).toImage().pixelColor(0, 0);
}

void tst_mainform::lampColour_data()
{
    QTest::addColumn<bool>("enabled");
    // Disabled runs first; the lamp must be red when disabled and green when enabled.
    QTest::newRow("disabled: red") << false;
    QTest::newRow("enabled: green") << true;
}

void tst_mainform::lampColour()
{
    QFETCH(bool, enabled);
    QLabel* lamp = ui.labelConnectState;
    lamp->setEnabled(enabled);
    // The centre pixel stays clear of the round edge. The thresholds bound each channel instead of
    // naming an exact colour.
    const QColor centre = pixelOf(lamp, QPoint(lamp->width() / 2, lamp->height() / 2));
    if (enabled)
        QVERIFY2(centre.green() > 180 && centre.red() < 180 && centre.blue() < 180, qPrintable(centre.name()));
    else
        QVERIFY2(centre.red() > 200 && centre.green() < 120 && centre.blue() < 80, qPrintable(centre.name()));
    // A disc: the corners show the grey of the frame behind it.
    QCOMPARE(pixelOf(lamp, QPoint(0, 0)), QColor("#7c7c7c"));
    // Restores the disabled state setupUi builds and behaviourProperty expects, after the enabled
    // row left it on.
    lamp->setEnabled(false);
}

void tst_mainform::frameColour_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("colour");
    QTest::newRow("left border") << "frameBorderLeft"
                                 << "#7c7c7c";
    QTest::newRow("right border") << "frameBorderRight"
                                  << "#7c7c7c";
    QTest::newRow("bottom border") << "frameBorderBottom"
                                   << "#7c7c7c";
    QTest::newRow("centre") << "frameCenter"
                            << "#f0f0f0";
    QTest::newRow("menu column") << "frameStackedWidgetMenu"
                                 << "#ffffff";
}

void tst_mainform::frameColour()
{
    QFETCH(QString, frame);
    QFETCH(QString, colour);
    auto* w = window->findChild<QFrame*>(frame);
    QVERIFY(w);
    // Near the bottom edge, where no child covers any of these frames.
    QCOMPARE(pixelOf(w, QPoint(w->width() / 2, w->height() - 4)).name(), colour);
}

void tst_mainform::controlsStackNeverTallerThan592()
{
    QMainWindow tall;
    Ui_MainWindow form;
    SetUpMainForm(form, &tall);
    // Far taller than 592, so any page able to stretch the stack beyond its limit would show it
    // here.
    tall.resize(1420, 3000);
    tall.show();
    QVERIFY(EventWait::ForWindowExposed(&tall));
    for (int p = 0; p < form.stackedWidgetControls->count(); ++p) {
        form.stackedWidgetControls->setCurrentIndex(p);
        // Lets the layout settle after the page switch before heights are read.
        QCoreApplication::processEvents();
        // Checks the premise: if the window could not be made this tall, the height bound would
        // prove nothing.
        QVERIFY(tall.height() > 2000);
        QVERIFY2(form.stackedWidgetControls->height() <= 592, qPrintable(QString::number(p)));
    }
}

QTEST_MAIN(tst_mainform)
#include "tst_mainform.moc"
