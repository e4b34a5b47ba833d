#include "app/IniLocation.h"

#include <QDir>
#include <QTemporaryFile>

const char* const IniLocation::FileName = "Kv_configurator.ini";

IniLocation::Choice IniLocation::Choose(const QString& programFolder, const QString& configFolder)
{
    Choice choice;
    choice.besideProgram = CanCreateFileIn(programFolder);
    const QString folder = choice.besideProgram ? programFolder : configFolder;
    choice.path = QDir(folder).filePath(QString::fromLatin1(FileName));
    return choice;
}

bool IniLocation::CanCreateFileIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QString::fromLatin1(FileName) + QStringLiteral(".XXXXXX")));
    return probe.open();
}
