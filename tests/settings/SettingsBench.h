#pragma once

#include <cstring>

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QString>

#include "link/SettingsFile.h"
#include "sim/SimRecords.h"
#include "tests/support/ScriptedDialogs.h"

// A settings file whose three records differ from the simulator's factory
// records in fields of their own, so that each record taken over shows. The
// network record differs in its gateway, which a load takes; its port, MAC
// address and name are the factory device's own, which a load keeps.
struct FileRecords {
    typeParamData param = SimRecords::Parameters();
    typeInfoData info = SimRecords::Information();
    typeNetconfData netconf = SimRecords::Network();

    FileRecords()
    {
        param.display[0].thresholdGrYe = 70;
        param.eqBand[3] = 20;
        info.reserved8[0] ^= 0x5A;
        SimRecords::SetText(netconf.gateway, sizeof netconf.gateway, "192.168.1.254");
    }
    // The file as the tool writes it; the records here get its CRC bytes.
    QByteArray File() { return SettingsFile::Write(param, info, netconf); }
};

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The result text the window shows, "" while it shows none.
inline QString ShownResult(const QWidget& window)
{
    const auto* label = window.findChild<QLabel*>(QStringLiteral("labelResultText"));
    return label->isHidden() ? QString() : label->text();
}
