/*
 * Picks the ini file's path from two folders: Choose ranks installed, then writable beside the
 * program, then neither, and joins the chosen folder with FileName.
 */
#include "app/IniLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

const char* const IniLocation::FileName = "Kv_configurator.ini";
const char* const IniLocation::InstalledEntry = KV_INSTALLED_ENTRY;

IniLocation::Choice IniLocation::Choose(const QString& programFolder, const QString& configFolder)
{
    Choice choice;
    // The install check comes first, so an installed program uses the configuration folder even
    // when its own folder could be written.
    if (IsInstalled(programFolder))
        choice.place = Place::InstalledProgram;
    else if (CanCreateFileIn(programFolder))
        choice.place = Place::BesideProgram;
    else
        choice.place = Place::FolderNotWritable;
    // Both InstalledProgram and FolderNotWritable take configFolder. An empty programFolder fails
    // both checks and ends here too.
    const QString folder = choice.place == Place::BesideProgram ? programFolder : configFolder;
    choice.path = QDir(folder).filePath(QString::fromLatin1(FileName));
    return choice;
}

bool IniLocation::IsInstalled(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return false;
    return QFileInfo(QDir(programFolder).filePath(QString::fromLatin1(InstalledEntry))).isFile();
}

bool IniLocation::CanCreateFileIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QString::fromLatin1(FileName) + QStringLiteral(".XXXXXX")));
    // The probe's random suffix replaces XXXXXX, so the probe does not overwrite an existing ini
    // file.
    return probe.open();
}
