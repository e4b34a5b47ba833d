#pragma once

#include <cstdio>
#include <cstdlib>

#include <QString>
#include <QtGlobal>

// A broken promise of the code under test ends the run the way a sanitizer
// report does, in every build type: the replay test fails and the fuzzer
// keeps the input as a crash.
#define KV_FUZZ_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// The code under test logs through qDebug; the lines are still formatted,
// but writing millions of them would only slow the fuzzer down. A fatal
// message still ends the run.
inline void FuzzQuietLog()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
            std::abort();
        }
    });
}
