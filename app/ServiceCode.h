#pragma once

#include <QString>

// The access code that shows the service groups of the calibration page.
// The program keeps no code in the clear: it holds a salted SHA-256 hash of
// the default code, and the ini file may name a replacement the same way:
//
//   [Service]
//   CodeHash=<salt>:<64 hex digits of SHA-256 over the UTF-8 of salt + code>
//
// The salt is a run of letters and digits of the installer's choice. An entry that does not have this form
// accepts no code at all: a mistyped replacement must not bring the default
// code back. The typed text is compared whole and case-sensitively, and it is
// never logged.
class ServiceCode {
public:
    static const char* const IniKey; // "Service/CodeHash"

    // Whether typed is the service code in force for the ini file at iniPath.
    // Reads that one key and writes nothing.
    static bool Accepts(const QString& iniPath, const QString& typed);
};
