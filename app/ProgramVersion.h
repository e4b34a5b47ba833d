#pragma once

#include <QString>

// The program's version, set once in the top CMakeLists.txt (project VERSION)
// and compiled into this one file, so that the window title and --version
// cannot disagree.
class ProgramVersion {
public:
    static QString Major(); // "1"
    static QString Minor(); // "17"
    static QString Text();  // "1.17"
};
