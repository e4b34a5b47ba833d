#pragma once

#include <memory>

#include <QByteArray>
#include <QStringList>
#include <QTest>
#include <QVector>

#include "link/Commands.h"
#include "sim/DeviceModel.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/HidFrontEnd.h"
#include "sim/SimHidBus.h"
#include "sim/SimRecords.h"
#include "tests/support/EventWait.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/WindowFixture.h"

// One simulated Kavrin on the simulated HID bus, plugged in from the start
// unless told otherwise. Build it after the window fixture: the fixture
// empties the bus.
template <typename Model> struct SimUsbDevice {
    explicit SimUsbDevice(bool plugged = true)
    {
        if (plugged)
            frontEnd.Plug();
    }

    Model model;
    HidFrontEnd frontEnd{model};
};

// The commands a device received, as "20 23 242", so that a failing compare
// shows the whole sequence. The drain marker is left out.
inline QString Commands(const DeviceModel& model, int from = 0)
{
    QStringList parts;
    const QVector<int> cmds = model.ReceivedCommands();
    for (int i = from; i < cmds.size(); ++i)
        if (cmds[i] != CmdLedTest)
            parts << QString::number(cmds[i]);
    return parts.join(QLatin1Char(' '));
}

// Waits until everything the window queued so far has reached the device and
// every reply the device sent up to then has been taken in by the window: a
// marker message (the display test, which no test sends otherwise) follows
// the queue, and the bus holds no unread report once its answer is read.
inline bool Drain(MainWindowProbe& probe, const DeviceModel& model, int busId, int timeoutMs = 15000)
{
    const int before = model.ReceivedCount(CmdLedTest);
    probe.Send(CmdLedTest);
    return EventWait::For(
        [&] { return model.ReceivedCount(CmdLedTest) > before && SimHidBus::Instance().PendingInput(busId) == 0; },
        timeoutMs);
}
template <typename Model> bool Drain(MainWindowProbe& probe, const SimUsbDevice<Model>& device, int timeoutMs = 15000)
{
    return Drain(probe, device.model, device.frontEnd.BusId(), timeoutMs);
}

// The three USB devices the window can meet, each created when first plugged.
enum class Usb { Gen1, Gen2, Boot2 };

class UsbBench {
public:
    void Plug(Usb which)
    {
        switch (which) {
        case Usb::Gen1:
            Plug(gen1);
            break;
        case Usb::Gen2:
            Plug(gen2);
            break;
        case Usb::Boot2:
            Plug(boot2);
            break;
        }
    }
    void Unplug(Usb which) { FrontEnd(which).Unplug(); }

    Gen1ApplicationModel& Gen1() { return Make(gen1).model; }
    Gen2ApplicationModel& Gen2() { return Make(gen2).model; }
    Gen2BootloaderModel& Boot2() { return Make(boot2).model; }
    DeviceModel& Model(Usb which)
    {
        switch (which) {
        case Usb::Gen1:
            return Gen1();
        case Usb::Gen2:
            return Gen2();
        case Usb::Boot2:
            break;
        }
        return Boot2();
    }
    HidFrontEnd& FrontEnd(Usb which)
    {
        switch (which) {
        case Usb::Gen1:
            return Make(gen1).frontEnd;
        case Usb::Gen2:
            return Make(gen2).frontEnd;
        case Usb::Boot2:
            break;
        }
        return Make(boot2).frontEnd;
    }
    bool Drain(MainWindowProbe& probe, Usb which) { return ::Drain(probe, Model(which), FrontEnd(which).BusId()); }
    void ClearReceived()
    {
        for (Usb which : {Usb::Gen1, Usb::Gen2, Usb::Boot2})
            Model(which).ClearReceived();
    }

private:
    template <typename Model> static SimUsbDevice<Model>& Make(std::unique_ptr<SimUsbDevice<Model>>& device)
    {
        if (!device)
            device = std::make_unique<SimUsbDevice<Model>>(false);
        return *device;
    }
    template <typename Model> static void Plug(std::unique_ptr<SimUsbDevice<Model>>& device)
    {
        Make(device).frontEnd.Plug();
    }

    std::unique_ptr<SimUsbDevice<Gen1ApplicationModel>> gen1;
    std::unique_ptr<SimUsbDevice<Gen2ApplicationModel>> gen2;
    std::unique_ptr<SimUsbDevice<Gen2BootloaderModel>> boot2;
};

// A window whose ticks are the test's, with one simulated device plugged in
// from the start; the arguments follow the program name on its command line.
// Ready() waits until its connect sequence is answered and taken in.
template <typename Model> struct ConnectedWindow {
    explicit ConnectedWindow(const QStringList& arguments = {}) : run(arguments), probe(*run.window)
    {
        probe.TakeOverTicks();
        device = std::make_unique<SimUsbDevice<Model>>();
    }
    bool Ready(int timeoutMs = 15000)
    {
        return EventWait::For([this] { return probe.ParamValid() && probe.InfoValid(); }, timeoutMs)
            && Drain(probe, *device);
    }
    // A read as the write-back sends it, answered and taken in.
    bool Reread(uint8_t cmd)
    {
        probe.Send(cmd, QByteArray(), true);
        return Drain(probe, *device);
    }
    // One write-back tick and what the device got from it.
    QString Tick()
    {
        device->model.ClearReceived();
        probe.SavingTickUsb();
        return Drain(probe, *device) ? Commands(device->model) : QStringLiteral("(not drained)");
    }
    // The payload of the first message with this command since the last tick.
    QByteArray Sent(uint8_t cmd) const
    {
        for (const SimMessage& m : device->model.Received())
            if (m.cmd == cmd)
                return m.payload;
        return QByteArray();
    }

    WindowFixture run;
    MainWindowProbe probe;
    std::unique_ptr<SimUsbDevice<Model>> device;
};
