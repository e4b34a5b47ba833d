#pragma once

#include <QString>
#include <QtGlobal>

// The process-wide log: every diagnostic of the program and of Qt itself goes
// through logMessageHandler, as one line "hh:mm:ss.zzz Type: text", either
// appended to the log file in the working directory or written to standard
// error. The file is opened once and kept open, each line flushed as it is
// written. A fatal message ends the process once its line is written; when
// the log goes to the file, the line goes to standard error as well, after
// the last few warnings, so that a start from a terminal says why it stopped.

extern QString logFileName; // "Kavrin.log", resolved against the working directory when it is opened
extern bool logToFile;

// Past this size the log file is renamed to logFileName + ".1" (replacing an
// older one) and a new one is started.
constexpr qint64 LogFileLimit = 10 * 1024 * 1024;

// Sends the log to the file when QTDIR is unset or empty, to standard error
// otherwise. Called once by main, before the handler is installed.
void ChooseLogDestination();

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg);
