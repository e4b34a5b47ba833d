/*
 * Finds the options that answer at once and supplies the texts they print. Read returns Run unless
 * such an option is found, so UsageText or VersionText is needed only for the other two requests.
 */
#include "app/CommandLine.h"

#include "app/ProgramVersion.h"

CommandLine::Request CommandLine::Read(const QStringList& arguments)
{
    // Starts at 1 to skip the program's name. It returns on the first match, so "--version -h"
    // gives Version. With nothing after the name, the loop never runs and the result is Run.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Request::Usage;
        if (argument == QLatin1String("--version"))
            return Request::Version;
    }
    return Request::Run;
}

// Printed before any language is chosen (the choice lives in the ini file the
// window reads), so it is English only.
QString CommandLine::UsageText()
{
    return QStringLiteral("Usage: Kv_configurator [-debug] [-cal]\n"
                          "Configures and monitors the Kavrin sound-level display and limiter over USB\n"
                          "or the local network.\n"
                          "\n"
                          "  -debug       also show the language selector, the debug command button and\n"
                          "               the buttons that delete logged samples\n"
                          "  -cal         show the calibration page's serial-number, gain, microphone EQ\n"
                          "               and sample-deletion groups without the service code\n"
                          "  -h, --help   show this text and exit\n"
                          "  --version    show the program's version and exit\n"
                          "\n"
                          "The log goes to Kavrin.log in the working directory, or to standard error\n"
                          "when QTDIR is set.\n");
}

QString CommandLine::VersionText()
{
    // The result is "Kv_configurator ", then ProgramVersion::Text(), then a newline.
    return QStringLiteral("Kv_configurator ") + ProgramVersion::Text() + QLatin1Char('\n');
}
