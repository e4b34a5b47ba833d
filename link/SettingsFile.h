#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "link/Records.h"

// A settings file (".s89"): a magic byte, the data-stream format and the
// device's three records, each after its record version and ending in its
// CRC-8, 629 bytes with no length field and no trailer. Files of older
// formats load; newer ones do not.
namespace SettingsFile {

constexpr int Size = 629;
constexpr uint8_t Magic = 0x55;
constexpr uint8_t Format = 18;
constexpr uint8_t ParamVersion = 8;
constexpr uint8_t InfoVersion = 3;
constexpr uint8_t NetconfVersion = 2;
// Filed in place of NetconfVersion when no network record came from the
// device (a first generation, or none): a load takes the other two records
// and leaves the network record alone, as a file without one.
constexpr uint8_t NoNetconfVersion = 0;

// Offsets of the version bytes and records in the file.
constexpr int ParamVersionAt = 2;
constexpr int ParamAt = 3;
constexpr int InfoVersionAt = ParamAt + int(sizeof(typeParamData));
constexpr int InfoAt = InfoVersionAt + 1;
constexpr int NetconfVersionAt = InfoAt + int(sizeof(typeInfoData));
constexpr int NetconfAt = NetconfVersionAt + 1;
static_assert(NetconfAt + int(sizeof(typeNetconfData)) == Size, "the records fill the file");

// Why a file stops loading, in the order the checks run. A check that fails
// stops the load; the records that passed before it stay taken.
enum class Refusal {
    None,
    NoMagic,
    NewerFormat,
    ParamVersion,
    TooShort, // the header bytes read as zero past the end; no record is taken
    ParamCrc,
    InfoVersion,
    InfoCrc,
    NetconfVersion,
    NetconfCrc,
};

// What a refusal's warning line ends in: nothing, the number of bytes read
// (a cut-off file) or the CRC byte as filed (a CRC fault).
enum class RefusalDetail { None, FileSize, FiledCrc };

// Each refusal's warning line and the text the user is shown; the catalogues
// hold the texts among the main window's.
struct RefusalRow {
    Refusal refusal;
    const char* warning;
    const char* text;
    RefusalDetail detail = RefusalDetail::None;
};

inline constexpr RefusalRow RefusalRows[] = {
    {Refusal::NoMagic, "Magic number invalid",
     QT_TRANSLATE_NOOP("MainWindow", "Settings not restored, no magic number detected")},
    {Refusal::NewerFormat, "Data is from a newer version",
     QT_TRANSLATE_NOOP("MainWindow", "Settings not restored, file has newer structure version")},
    {Refusal::ParamVersion, "Wrong typeParamData version",
     QT_TRANSLATE_NOOP("MainWindow", "Settings not restored due to invalid structure version")},
    {Refusal::TooShort, "File too short: ", QT_TRANSLATE_NOOP("MainWindow", "Settings not restored, file is too short"),
     RefusalDetail::FileSize},
    {Refusal::ParamCrc, "CRC error in parameter structure detected, crc file: ",
     QT_TRANSLATE_NOOP("MainWindow", "Settings not restored due to crc fault"), RefusalDetail::FiledCrc},
    {Refusal::InfoVersion, "Wrong typeInfoData version",
     QT_TRANSLATE_NOOP("MainWindow", "Information not restored due to invalid structure version")},
    {Refusal::InfoCrc, "CRC error in info structure detected, crc file: ",
     QT_TRANSLATE_NOOP("MainWindow", "Information not restored due to crc fault"), RefusalDetail::FiledCrc},
    {Refusal::NetconfVersion, "Wrong typeNetconfData version",
     QT_TRANSLATE_NOOP("MainWindow", "Network configuration not restored due to invalid structure version")},
    {Refusal::NetconfCrc, "CRC error in network configuration structure detected, crc file: ",
     QT_TRANSLATE_NOOP("MainWindow", "Network configuration not restored due to crc fault"), RefusalDetail::FiledCrc},
};

// One record's CRC-8 over every byte but its last, and that last byte as filed.
struct CrcCheck {
    uint8_t computed;
    uint8_t filed;
};

struct Contents {
    Refusal refusal = Refusal::None;
    // How many records passed, in file order (parameters, information,
    // network); only those hold the file's bytes. A load without a refusal
    // takes all three, or the first two where the file was saved without a
    // network record or the device has none.
    int accepted = 0;
    typeParamData param{};
    typeInfoData info{};
    typeNetconfData netconf{};
    // One per record whose bytes were read, in file order: the passed ones
    // and a record refused for its CRC.
    std::vector<CrcCheck> crcs;
};

// Stores each record's CRC-8 into its last byte (the records themselves
// change: the device gets the stamped bytes with the next write) and returns
// the file. Without networkReceived the network record is filed as it is,
// under NoNetconfVersion.
QByteArray Write(typeParamData& param, typeInfoData& info, typeNetconfData& netconf, bool networkReceived = true);

// A filed network record as it goes onto the connected device: the file's
// DHCP, address, gateway, mask and DNS, the device's own port, MAC address
// and name, which the tool never edits (two devices on one site must not
// share them), and its CRC-8 over the result.
typeNetconfData NetworkOntoDevice(const typeNetconfData& filed, const typeNetconfData& device);

// A refused load's warning (after the load's own prefix) and its text in the
// current language (before its full stop); fileSize is the number of bytes
// read. Empty for a load without a refusal.
struct RefusalReport {
    QString warning;
    QString text;
};
RefusalReport ReportRefusal(const Contents& contents, int fileSize);

// Reads the file's first Size bytes; anything after them is never looked at.
// For a device without a network record (a first generation) the file's
// network record is not read at all.
Contents Read(const QByteArray& file, bool deviceHasNetwork = true);

} // namespace SettingsFile
