/*
 * Builds the main form on a SlotShapeWindow and the search dialog's form on a SearchDialogSlots,
 * and turns each by-name slot of those owners into a data row. Each row looks the slot up and
 * splits its name into object and signal. It then finds that one child, emits the signal with
 * default arguments, and expects exactly that slot's name appended to the owner's hits. The main
 * form is built once in initTestCase and shared by all its rows, while the dialog is rebuilt for
 * every row.
 */
#include <memory>

#include <QtTest>

#include "forms/Forms.h"
#include "forms/SearchDialogForm.h"
#include "tests/forms/SearchDialogSlots.h"
#include "tests/forms/SlotShapeWindow.h"
#include "tests/support/WarningCapture.h"

// The forms connect their owners' on_<object>_<signal> slots by name. A slot
// whose object or signal the form lacks is silently never called (Qt only
// warns), so every such slot is checked here: the warning list of the
// connection, the object, the exact signal, and that emitting the signal
// reaches that slot once.
class tst_formslots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everySlotMatchesItsObject();
    void slotReachedByItsSignal_data();
    void slotReachedByItsSignal();
    void searchDialogSlots_data();
    void searchDialogSlots();

private:
    // Built once; its hits list keeps growing over all rows of slotReachedByItsSignal.
    std::unique_ptr<SlotShapeWindow> window;
    Ui_MainWindow ui;
    QStringList connectWarnings;
};

namespace {

// Splits "on_spinBoxLeq_1_MouseUpEvent(int)" into the object name, the
// signal name and the slot's argument types.
struct SlotName {
    QString object;
    QByteArray signal;
    QList<QByteArray> arguments;

    explicit SlotName(const QMetaMethod& slot)
    {
        const QByteArray name = slot.name();
        // The last underscore ends the object name. In on_spinBoxLeq_1_MouseUpEvent it sits at
        // index 15, giving object spinBoxLeq_1 (12 characters from index 3) and signal
        // MouseUpEvent. Signal names therefore must not contain an underscore.
        const int cut = name.lastIndexOf('_');
        object = QString::fromLatin1(name.mid(3, cut - 3));
        signal = name.mid(cut + 1);
        arguments = slot.parameterTypes();
    }

    // Reuses the slot's own parameter types, so the signal must match them exactly, as in
    // MouseUpEvent(int).
    QByteArray signature() const { return signal + '(' + arguments.join(',') + ')'; }
};

// Emits a signal with default-constructed arguments of its own types.
bool emitWithDefaults(QObject* sender, const QMetaMethod& signal)
{
    // Holding the values here keeps the data pointers handed to invoke alive until the call
    // returns.
    QVector<QVariant> values;
    values.reserve(signal.parameterCount());
    for (int i = 0; i < signal.parameterCount(); ++i)
        values.append(QVariant(signal.parameterType(i), nullptr));
    // Entries left default-constructed have no type name, which invoke treats as absent arguments.
    QGenericArgument args[10];
    for (int i = 0; i < values.size(); ++i)
        args[i] = QGenericArgument(values[i].typeName(), values[i].data());
    return signal.invoke(sender, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                         args[7], args[8], args[9]);
}

void addSlotRows(const QMetaObject& meta)
{
    QTest::addColumn<QByteArray>("slot");
    // Starting at methodOffset skips what QMainWindow or QDialog declare, so only the owner's own
    // on_ slots become rows, each named by its signature.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == QMetaMethod::Slot && m.name().startsWith("on_"))
            QTest::newRow(m.methodSignature().constData()) << m.methodSignature();
    }
}

void checkSlot(QObject* owner, const QStringList& hits, const QByteArray& signature)
{
    const QMetaObject* meta = owner->metaObject();
    // An unknown signature gives index -1 and an invalid method, which the next check catches.
    const QMetaMethod slot = meta->method(meta->indexOfSlot(signature.constData()));
    QVERIFY(slot.isValid());
    const SlotName name(slot);

    // findChildren searches the whole tree. A missing or duplicated object name fails here instead
    // of emitting from the wrong widget.
    const QList<QObject*> objects = owner->findChildren<QObject*>(name.object);
    QCOMPARE(objects.size(), 1);
    QObject* sender = objects.first();
    const int index = sender->metaObject()->indexOfSignal(name.signature().constData());
    QVERIFY2(index >= 0,
             qPrintable(QStringLiteral("%1 (%2) has no signal %3")
                            .arg(name.object, QLatin1String(sender->metaObject()->className()),
                                 QLatin1String(name.signature()))));

    const int before = hits.size();
    QVERIFY(emitWithDefaults(sender, sender->metaObject()->method(index)));
    // The recorded name is rebuilt from the real sender and signal, so equality proves both. A
    // single entry proves the slot ran once.
    QCOMPARE(hits.mid(before), QStringList{QString::fromLatin1(slot.name())});
}

} // namespace

void tst_formslots::initTestCase()
{
    // Only messages raised while the form connects are kept, filtered to those naming
    // connectSlotsByName.
    WarningCapture capture;
    window = std::make_unique<SlotShapeWindow>();
    SetUpMainForm(ui, window.get());
    connectWarnings = capture.matching(QStringLiteral("connectSlotsByName"));
}

void tst_formslots::everySlotMatchesItsObject()
{
    QCOMPARE(connectWarnings, QStringList());
}

void tst_formslots::slotReachedByItsSignal_data()
{
    addSlotRows(SlotShapeWindow::staticMetaObject);
}

void tst_formslots::slotReachedByItsSignal()
{
    QFETCH(QByteArray, slot);
    checkSlot(window.get(), window->hits, slot);
}

void tst_formslots::searchDialogSlots_data()
{
    addSlotRows(SearchDialogSlots::staticMetaObject);
}

void tst_formslots::searchDialogSlots()
{
    QFETCH(QByteArray, slot);
    // A fresh dialog per row starts with empty hits and repeats the connection-warning check each
    // time.
    WarningCapture capture;
    SearchDialogSlots dialog;
    Ui_UdpBroadcast form;
    form.setupUi(&dialog);
    QCOMPARE(capture.matching(QStringLiteral("connectSlotsByName")), QStringList());
    checkSlot(&dialog, dialog.hits, slot);
}

QTEST_MAIN(tst_formslots)
#include "tst_formslots.moc"
