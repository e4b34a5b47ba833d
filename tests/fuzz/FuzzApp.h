#pragma once

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QtGlobal>

// The application object of a target that needs an event loop (App: a
// QCoreApplication, or a QApplication where the target builds widgets), and the
// objects the target keeps for the whole process (a window, a dialog). Both
// are built on the first input and taken down in order, objects first, by
// KvFuzzTearDown: the replay main calls it before it returns, so that the
// sanitizers' exit check sees the process as the program leaves it, and at
// exit when nothing called it before.
template <typename Bench, typename App> class FuzzApp {
public:
    static Bench& Get(const char* name)
    {
        FuzzApp& f = Instance();
        if (!f.app) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            f.argv[0] = const_cast<char*>(name);
            f.app = std::make_unique<App>(f.argc, f.argv);
            f.bench = std::make_unique<Bench>();
            // libFuzzer ends with exit(): this runs before the statics Qt
            // made while the application was built, which it still needs.
            std::atexit(&FuzzApp::TearDown);
        }
        return *f.bench;
    }
    static void TearDown()
    {
        FuzzApp& f = Instance();
        f.bench.reset();
        f.app.reset();
    }

private:
    static FuzzApp& Instance()
    {
        static FuzzApp f;
        return f;
    }
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
    std::unique_ptr<App> app;
    std::unique_ptr<Bench> bench;
};
