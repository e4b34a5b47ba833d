#pragma once

#include <QString>

// Where the program keeps its ini file. A program the install target put in
// place keeps it in the user's configuration folder, whoever runs it: the
// superuser could write beside it, but a file there belongs to no user,
// outlives the uninstall and would be shared by every account. Any other
// program (a build tree, a copy carried on a stick) keeps it beside itself
// where that folder can be written, so the copy keeps its settings with it,
// and otherwise in the configuration folder too, for reading and writing
// alike, so that a choice made at exit is there at the next start.
class IniLocation {
public:
    static const char* const FileName; // "Kv_configurator.ini"
    // The desktop entry the install target writes, as seen from the folder
    // it puts the program in (KV_INSTALLED_ENTRY, app/CMakeLists.txt): where
    // it lies beside the program, the program was installed.
    static const char* const InstalledEntry;

    enum class Place {
        BesideProgram,
        InstalledProgram,  // in the configuration folder
        FolderNotWritable, // in the configuration folder
    };

    struct Choice {
        QString path;
        Place place = Place::FolderNotWritable;
    };

    // The ini file for a program in programFolder, configFolder being the
    // user's configuration folder for the program (which need not exist yet:
    // the settings create it when they are first written).
    static Choice Choose(const QString& programFolder, const QString& configFolder);

    // Whether the install target put the program of programFolder there.
    static bool IsInstalled(const QString& programFolder);

    // Whether a file can be created in folder. The settings need exactly
    // that (a lock file and a new copy beside the ini file), and a look at
    // the permission bits misses read-only mounts and the superuser.
    static bool CanCreateFileIn(const QString& folder);
};
