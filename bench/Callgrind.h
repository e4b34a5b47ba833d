#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Instruction counts under valgrind's callgrind: a figure that does not move
// with the machine's load, unlike the time a benchmark takes.
namespace Callgrind {

// Runs program with arguments under callgrind in folder, its counts written
// to folder/callgrind.out (and, for each dump the program asks for,
// folder/callgrind.out.N); false when it did not end normally.
inline bool Run(const QString& program, const QStringList& arguments, const QString& folder,
                const QProcessEnvironment& environment, const QStringList& options = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("valgrind"),
                  QStringList{QStringLiteral("-q"), QStringLiteral("--tool=callgrind"),
                              QStringLiteral("--callgrind-out-file=") + folder + QStringLiteral("/callgrind.out")}
                      + options + QStringList{program} + arguments);
    if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

// The instructions counted into one dump file; -1 when it cannot be read.
inline long long Total(const QString& dumpFile)
{
    QFile dump(dumpFile);
    if (!dump.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : dump.readAll().split('\n'))
        if (line.startsWith("totals:"))
            return line.mid(7).trimmed().toLongLong();
    return -1;
}

} // namespace Callgrind
