#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of a program of this project in a working directory of its own,
// with QTDIR unset or set to a value, as the log's destination depends on it.
struct ProgramRun {
    bool finished = false; // false: it hung and was killed
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString stdOut;
    QString stdErr;
};

// extra: variables set on top of the test's environment; one with an empty
// value is removed instead.
inline ProgramRun RunProgram(const QString& program, const QString& dir, bool unsetQtdir, const QString& qtdir,
                             const QStringList& arguments = {}, int timeoutMs = 90000,
                             const QMap<QString, QString>& extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (unsetQtdir)
        env.remove(QStringLiteral("QTDIR"));
    else
        env.insert(QStringLiteral("QTDIR"), qtdir);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.status = run.finished ? process.exitStatus() : QProcess::CrashExit;
    run.stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.stdErr = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The lines of "Kavrin.log" in dir; none when it does not exist.
inline QStringList LogFileLines(const QString& dir)
{
    QFile file(dir + QStringLiteral("/Kavrin.log"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
