/*
 * Tests the Default settings and Default time-slot buttons of a window connected over USB to a
 * simulated device, with ScriptedDialogs answering the confirmation. Each test first makes the
 * device's records differ from the factory's and rereads them into the window. It then clicks,
 * checks the one question asked, and follows the commands the device receives and the records the
 * window then holds. A last write-back Tick shows what reaches the device after the restore.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "link/Bcd.h"
#include "tests/settings/SettingsBench.h"
#include "tests/support/EditBench.h"
#include "tests/support/EventWait.h"
#include "tests/support/SimUsbDevice.h"

namespace {

// The window and the device agree on records that differ from the factory's.
template <typename Model> bool HoldEditedRecords(ConnectedWindow<Model>& c)
{
    // Edits the simulated device's own records, then rereads all three into the window so a
    // restore has something to undo; the threshold check confirms the window took the edit.
    c.device->model.parameters.display[1].thresholdGrYe = 71;
    c.device->model.information.reserved8[5] ^= 0x01;
    return c.Reread(CmdGetParameters) && c.Reread(CmdGetInformation) && c.Reread(CmdGetEthParameters)
        && c.probe.Param().display[1].thresholdGrYe == 71;
}

void CheckQuestion(const ScriptedDialogs& dialogs, const char* title, const char* text)
{
    // Exactly one dialog must appear: a question offering Ok and Cancel with no default button.
    // Any extra dialog fails here.
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0].kind, QStringLiteral("question"));
    QCOMPARE(dialogs.asked[0].caption, QString::fromLatin1(title));
    QCOMPARE(dialogs.asked[0].text, QString::fromLatin1(text));
    QCOMPARE(dialogs.asked[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
    QCOMPARE(dialogs.asked[0].defaultButton, QMessageBox::NoButton);
}

// A week whose days differ from the template day in every slot, with a slot 3
// of their own that no restore may touch.
typeParamData WeekAndTemplate()
{
    // Day 7 of slotStart and slotCorrection is the template and days 0 to 6 are the week. For
    // correction k = 1, slot 2, the template holds -(10 + 4 + 2) = -16, while day 3, slot 2 of the
    // week holds -(1 + 3 + 2) = -6.
    typeParamData p = SimRecords::Parameters();
    const uint32_t week[4] = {Bcd::FromTime(1, 0, 0), Bcd::FromTime(9, 0, 0), Bcd::FromTime(19, 0, 0),
                              Bcd::FromTime(23, 50, 0)};
    const uint32_t templ[4] = {Bcd::FromTime(0, 30, 0), Bcd::FromTime(7, 15, 0), Bcd::FromTime(17, 45, 0),
                               Bcd::FromTime(22, 0, 0)};
    for (int day = 0; day < 8; ++day) {
        for (int slot = 0; slot < 4; ++slot) {
            p.slotStart[day][slot] = day == 7 ? templ[slot] : week[slot];
            for (int k = 0; k < 3; ++k)
                p.slotCorrection[k][day][slot] = int8_t(day == 7 ? -(10 + 4 * k + slot) : -(1 + day + slot));
        }
    }
    return p;
}

} // namespace

// The two restore buttons against simulated devices on USB, their questions
// answered by the test: the device's own defaults come back through its
// replies, and the time-slot template is copied into the working week.
class tst_defaultrestore : public QObject {
    Q_OBJECT

private slots:
    void defaultSettingsOk_data();
    void defaultSettingsOk();
    void defaultSettingsCancelled();
    void defaultTimeSlotsWithSlot2Selected();
    void defaultTimeSlotsCancelled();
};

// Runs the OK case for a mkII and for a first-generation device, whose network checks differ.
void tst_defaultrestore::defaultSettingsOk_data()
{
    QTest::addColumn<int>("generation");
    QTest::newRow("mkII") << 2;
    QTest::newRow("first generation") << 1;
}

void tst_defaultrestore::defaultSettingsOk()
{
    QFETCH(int, generation);
    // Only one of the two fixtures is built; the plain pointers let the rest of the test run the
    // same way for either generation.
    std::unique_ptr<ConnectedWindow<Gen1ApplicationModel>> gen1;
    std::unique_ptr<ConnectedWindow<Gen2ApplicationModel>> gen2;
    ApplicationModel* model = nullptr;
    WindowFixture* run = nullptr;
    MainWindowProbe* probe = nullptr;
    if (generation == 1) {
        gen1 = std::make_unique<ConnectedWindow<Gen1ApplicationModel>>();
        QVERIFY(gen1->Ready());
        // On a first generation the network edit goes straight to the device model; after the
        // restore the window's IP field must show the factory address again.
        gen1->device->model.network.ipAddress[3] = 99;
        QVERIFY(HoldEditedRecords(*gen1));
        model = &gen1->device->model;
        run = &gen1->run;
        probe = &gen1->probe;
    } else {
        gen2 = std::make_unique<ConnectedWindow<Gen2ApplicationModel>>();
        QVERIFY(gen2->Ready());
        // On a mkII the network edit is DHCP, and the window must hold it before the click so the
        // restore is seen to undo it.
        gen2->device->model.network.dhcp = 1;
        QVERIFY(HoldEditedRecords(*gen2) && gen2->probe.Netconf().dhcp == 1);
        model = &gen2->device->model;
        run = &gen2->run;
        probe = &gen2->probe;
    }
    ScriptedDialogs dialogs;
    run->window->SetDialogs(&dialogs);
    dialogs.answers << QMessageBox::Ok;
    // Commands are counted from here, which leaves out those of the connect and the rereads.
    const int from = model->Received().size();

    Click(*run, "pushButtonDefaultParameters");

    CheckQuestion(dialogs, "Default settings", "Do you want to load default settings?");
    // Each restore's reply asks for its record again, behind the three restores.
    KV_TRY_COMPARE_WITH_TIMEOUT(Commands(*model, from), QStringLiteral("22 25 72 20 23 70"), 15000);
    // The first three commands after the click are the restores, sent with an empty payload; the
    // records that come back are the device's own defaults.
    for (int i = from; i < from + 3; ++i)
        QCOMPARE(model->Received()[i].payload, QByteArray());
    KV_TRY_VERIFY_WITH_TIMEOUT(SameRecord(probe->Param(), SimRecords::Parameters()), 15000);
    KV_TRY_VERIFY_WITH_TIMEOUT(SameRecord(probe->Info(), SimRecords::Information()), 15000);
    if (generation == 2)
        KV_TRY_VERIFY_WITH_TIMEOUT(SameRecord(probe->Netconf(), SimRecords::Network()), 15000);
    else
        KV_TRY_COMPARE_WITH_TIMEOUT(run->Find<QLineEdit>("lineEditIpAddress")->text(),
                                    QStringLiteral("192.168.001.051"), 15000);
    // The slider of display 1 follows the restored parameter record, not the 71 that
    // HoldEditedRecords set.
    QCOMPARE(run->Find<QSlider>("horizontalSliderGrYe_2")->value(),
             int(SimRecords::Parameters().display[1].thresholdGrYe));
    QCOMPARE(ShownResult(*run->window), QStringLiteral("Default network conifguration restored"));

    // The restored records are the device's: nothing is written back.
    if (gen1)
        QCOMPARE(gen1->Tick(), QStringLiteral("30"));
    else
        QCOMPARE(gen2->Tick(), QStringLiteral("30"));
}

void tst_defaultrestore::defaultSettingsCancelled()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready() && HoldEditedRecords(c));
    const typeParamData before = c.probe.Param();
    ScriptedDialogs dialogs;
    c.run.window->SetDialogs(&dialogs);
    // Cancel must stop the restore before any command is sent. Drain lets pending traffic finish
    // first, so an empty command list means something.
    dialogs.answers << QMessageBox::Cancel;
    const int from = c.device->model.Received().size();

    Click(c.run, "pushButtonDefaultParameters");

    CheckQuestion(dialogs, "Default settings", "Do you want to load default settings?");
    QVERIFY(Drain(c.probe, *c.device));
    QCOMPARE(Commands(c.device->model, from), QString());
    QVERIFY(SameRecord(c.probe.Param(), before));
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

void tst_defaultrestore::defaultTimeSlotsWithSlot2Selected()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    // The device holds the distinct week and template, and the window reads them before slot 2 is
    // selected.
    const typeParamData device = WeekAndTemplate();
    c.device->model.parameters = device;
    QVERIFY(c.Reread(CmdGetParameters));
    c.run.Find<QComboBox>("comboBoxSelectTimeSlot")->setCurrentIndex(2);
    ScriptedDialogs dialogs;
    c.run.window->SetDialogs(&dialogs);
    dialogs.answers << QMessageBox::Ok;

    Click(c.run, "pushButtonDefaultTimeSlots");

    CheckQuestion(dialogs, "Default TimeSlot settings", "Do you want to load default timeslot settings?");
    // The restore copies slots 0 to 2 of template day 7 into each of days 0 to 6, start times and
    // all three corrections. Slot 3 and day 7 keep their values.
    typeParamData expected = device;
    for (int day = 0; day < 7; ++day) {
        for (int slot = 0; slot < 3; ++slot) {
            expected.slotStart[day][slot] = device.slotStart[7][slot];
            for (int k = 0; k < 3; ++k)
                expected.slotCorrection[k][day][slot] = device.slotCorrection[k][7][slot];
        }
    }
    QCOMPARE(RecordBytes(c.probe.Param()), RecordBytes(expected));

    // The editors show slot 2 of the new week, bounded by its new slot 1.
    for (int day = 0; day < 7; ++day) {
        for (int k = 0; k < 3; ++k) {
            // Editors are numbered per day: day d, correction k is spinBoxReduction_(3d + k + 1).
            // So day 0 uses 1 to 3 and day 6 uses 19 to 21.
            const QByteArray name = "spinBoxReduction_" + QByteArray::number(3 * day + k + 1);
            QCOMPARE(c.run.Find<QSpinBox>(name.constData())->value(), int(device.slotCorrection[k][7][2]));
        }
        const QByteArray name = "timeEditor_" + QByteArray::number(day + 1);
        auto* editor = c.run.Find<QTimeEdit>(name.constData());
        // The time editor shows template slot 2, 17:45. Its lower bound is one minute after the
        // new slot 1: 7:15 plus a minute gives 7:16.
        QCOMPARE(editor->property("TimeStamp").toUInt(), uint(Bcd::FromTime(17, 45, 0)));
        QCOMPARE(editor->property("MinTimeStamp").toUInt(), uint(Bcd::FromTime(7, 16, 0)));
        QCOMPARE(editor->time(), QTime(17, 45));
    }

    // The changed week is written back on the next tick, and the device ends with exactly the
    // expected record.
    QCOMPARE(c.Tick(), QStringLiteral("30 21 20"));
    QCOMPARE(c.Sent(CmdSetParameters), RecordBytes(expected));
    QCOMPARE(RecordBytes(c.device->model.parameters), RecordBytes(expected));
}

void tst_defaultrestore::defaultTimeSlotsCancelled()
{
    ConnectedWindow<Gen2ApplicationModel> c;
    QVERIFY(c.Ready());
    c.device->model.parameters = WeekAndTemplate();
    QVERIFY(c.Reread(CmdGetParameters));
    ScriptedDialogs dialogs;
    c.run.window->SetDialogs(&dialogs);

    // No answer is queued for this question; the record must stay the week and template as read,
    // and only the bare tick follows.
    Click(c.run, "pushButtonDefaultTimeSlots");

    CheckQuestion(dialogs, "Default TimeSlot settings", "Do you want to load default timeslot settings?");
    QVERIFY(SameRecord(c.probe.Param(), WeekAndTemplate()));
    QCOMPARE(c.Tick(), QStringLiteral("30"));
}

QTEST_MAIN(tst_defaultrestore)
#include "tst_defaultrestore.moc"
