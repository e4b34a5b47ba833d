#pragma once

#include <memory>

#include "tests/support/LogCapture.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/NetWindow.h"
#include "tests/support/WindowFixture.h"

// The real window a fault bench drives over one link. Over TCP it is the
// namespace's window, which opens only when the test connects so that its
// search finds the devices added before; over USB it stands from the start,
// with a log capture of its own.
class LinkWindow {
public:
    explicit LinkWindow(bool overTcp)
    {
        if (overTcp) {
            net = std::make_unique<NetWindow>();
            return;
        }
        usbLog = std::make_unique<LogCapture>();
        usbRun = std::make_unique<WindowFixture>();
        usbProbe = std::make_unique<MainWindowProbe>(*usbRun->window);
    }

    // Over TCP only.
    NetWindow& Net() { return *net; }
    WindowFixture& Run() { return net ? *net->run : *usbRun; }
    MainWindowProbe& Probe() { return net ? *net->probe : *usbProbe; }
    LogCapture& Log() { return net ? net->log : *usbLog; }

private:
    std::unique_ptr<NetWindow> net;
    std::unique_ptr<LogCapture> usbLog;
    std::unique_ptr<WindowFixture> usbRun;
    std::unique_ptr<MainWindowProbe> usbProbe;
};
