#pragma once

#include <QString>

// Where the program keeps its ini file: beside the program where that folder
// can be written, so a copy carried on a stick keeps its settings with it;
// otherwise (installed where the user may not write) in the user's
// configuration folder, for reading and writing alike, so that a choice made
// at exit is there at the next start.
class IniLocation {
public:
    static const char* const FileName; // "Kv_configurator.ini"

    struct Choice {
        QString path;
        bool besideProgram = false;
    };

    // The ini file for a program in programFolder, configFolder being the
    // user's configuration folder for the program (which need not exist yet:
    // the settings create it when they are first written).
    static Choice Choose(const QString& programFolder, const QString& configFolder);

    // Whether a file can be created in folder. The settings need exactly
    // that (a lock file and a new copy beside the ini file), and a look at
    // the permission bits misses read-only mounts and the superuser.
    static bool CanCreateFileIn(const QString& folder);
};
