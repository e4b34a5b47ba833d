#pragma once

#include <QString>
#include <QStringList>

// The options that answer at once and end the program: the usage and the
// version. They are read before the application object exists, so that
// asking for them builds no window, opens no device and sends no discovery
// broadcast. Every other argument is left to the toolkit and the window
// ("-debug", "-cal").
class CommandLine {
public:
    enum class Request { Run, Usage, Version };

    // arguments as main gets them, the program's name first. The first of
    // "--help", "-h" and "--version" decides; they are matched whole and
    // case-sensitively, like the window's own switches.
    static Request Read(const QStringList& arguments);

    // What --help and -h print on standard output.
    static QString UsageText();
    // What --version prints: the program's name and version.
    static QString VersionText();
};
