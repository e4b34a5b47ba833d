#include <memory>

#include <QtTest>

#include "link/Commands.h"
#include "link/cApplication.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "tests/support/EventWait.h"

// What the USB link tells its sender: whether a message fitted into the send
// ring, and whether a command waits there or is in flight, so that polls are
// never queued twice and a refused set can be sent again.
class tst_usbqueue : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fullRingRefusesAndSaysSo();
    void pendingWhileQueuedAndInFlight();

private:
    std::unique_ptr<Gen2ApplicationModel> model;
    std::unique_ptr<HidFrontEnd> frontEnd;
    std::unique_ptr<cApplication> link;
    int replies = 0;
};

void tst_usbqueue::init()
{
    SimHidBus::Instance().Reset();
    model = std::make_unique<Gen2ApplicationModel>();
    frontEnd = std::make_unique<HidFrontEnd>(*model);
    link = std::make_unique<cApplication>();
    replies = 0;
    connect(link.get(), &cApplication::MsgReceived, this, [this] { ++replies; });
    QSignalSpy connected(link.get(), &cApplication::IsConnected);
    frontEnd->Plug();
    link->setPID(3);
    link->setPollUsbEnabled(true);
    KV_TRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
}

void tst_usbqueue::cleanup()
{
    link.reset();
    frontEnd.reset();
    model.reset();
}

void tst_usbqueue::fullRingRefusesAndSaysSo()
{
    const QByteArray record(360, '\x5A');
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.constData());
    // Six reports each; one slot of the ring always stays free.
    int taken = 0;
    while (link->UsbStoreMsgInTxBuff(CmdSetParameters, bytes, record.size(), false))
        ++taken;
    QCOMPARE(taken, (cUsbHidLink::RingSlots - 1) / 6);
    QVERIFY(link->UsbStoreMsgInTxBuff(CmdGetTimeDate, nullptr, 0, false));
    QVERIFY(!link->UsbStoreMsgInTxBuff(CmdSetParameters, bytes, record.size(), false));
    QVERIFY(!link->UsbStoreMsgInTxBuff(CmdSetParameters, bytes, cUsbHidLink::MaxMessage + 1, false));
    // Taken again once the ring has room.
    QVERIFY(EventWait::For([&] { return link->UsbStoreMsgInTxBuff(CmdSetParameters, bytes, record.size(), false); },
                           15000));
}

void tst_usbqueue::pendingWhileQueuedAndInFlight()
{
    QVERIFY(!link->Pending(CmdGetLiveValues));
    QVERIFY(link->UsbStoreMsgInTxBuff(CmdGetLiveValues, nullptr, 0, true));
    QVERIFY(link->Pending(CmdGetLiveValues));
    QVERIFY(!link->Pending(CmdGetTimeDate));
    // Sent, it stays in flight until its reply is in.
    KV_TRY_COMPARE_WITH_TIMEOUT(replies, 1, 5000);
    QVERIFY(!link->Pending(CmdGetLiveValues));
}

QTEST_GUILESS_MAIN(tst_usbqueue)
#include "tst_usbqueue.moc"
