/*
 * Writes and reads settings files made of a magic byte and a format byte, then the parameter,
 * information and network records, each preceded by its own version byte. Every record's last byte
 * is its CRC-8 over the bytes before it: Write stamps it, and Read checks it through Take, which
 * logs each check into Contents. Read stops at the first problem and records a Refusal, and
 * ReportRefusal turns that into a warning and a translated text. NetworkOntoDevice merges a filed
 * network record with the device's own before it is sent.
 */
#include "link/SettingsFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <QCoreApplication>

#include "link/Crc8.h"

namespace SettingsFile {

namespace {

template <typename Record> uint8_t* Bytes(Record& record)
{
    return reinterpret_cast<uint8_t*>(&record);
}

template <typename Record> void Stamp(Record& record)
{
    // This relies on the CRC being each record's last byte, which the offset asserts in Records.h
    // pin down.
    Bytes(record)[sizeof(Record) - 1] = Crc8(Bytes(record), sizeof(Record) - 1);
}

template <typename Record> void Append(QByteArray& file, uint8_t version, const Record& record)
{
    file.append(char(version));
    file.append(reinterpret_cast<const char*>(&record), int(sizeof(Record)));
}

// The file's byte at offset, or 0 past its end.
uint8_t At(const QByteArray& file, int offset)
{
    // Reading 0 past the end lets the magic and version checks run before the size check without
    // going out of bounds.
    return offset < file.size() ? uint8_t(file[offset]) : 0;
}

// Copies the record at offset out of the file and checks its CRC-8; the file
// holds all of it (the caller has checked the size).
template <typename Record> bool Take(const QByteArray& file, int offset, Record& record, Contents& contents)
{
    std::memcpy(&record, file.constData() + offset, sizeof(Record));
    const CrcCheck check{Crc8(Bytes(record), sizeof(Record) - 1), Bytes(record)[sizeof(Record) - 1]};
    // The check is logged before the comparison, so a failed record's CRC is the last entry, which
    // ReportRefusal shows.
    contents.crcs.push_back(check);
    if (check.computed != check.filed)
        return false;
    ++contents.accepted;
    return true;
}

} // namespace

QByteArray Write(typeParamData& param, typeInfoData& info, typeNetconfData& netconf, bool networkReceived)
{
    // The caller's records are stamped in place, so they leave here with fresh CRCs.
    Stamp(param);
    Stamp(info);
    // A record that is not the device's own is not the window's to change.
    if (networkReceived)
        Stamp(netconf);
    QByteArray file;
    file.reserve(Size);
    file.append(char(Magic));
    file.append(char(Format));
    Append(file, ParamVersion, param);
    Append(file, InfoVersion, info);
    // Without a received network record, the record is still written in full, unstamped and under
    // the version that marks it absent, so the file size does not change.
    Append(file, networkReceived ? NetconfVersion : NoNetconfVersion, netconf);
    return file;
}

typeNetconfData NetworkOntoDevice(const typeNetconfData& filed, const typeNetconfData& device)
{
    typeNetconfData merged = filed;
    // The filed addresses are kept, but the port, MAC and name stay the device's own; the restamp
    // covers the changed bytes.
    merged.port = device.port;
    std::memcpy(merged.macAddress, device.macAddress, sizeof merged.macAddress);
    std::memcpy(merged.deviceName, device.deviceName, sizeof merged.deviceName);
    Stamp(merged);
    return merged;
}

RefusalReport ReportRefusal(const Contents& contents, int fileSize)
{
    const auto row = std::find_if(std::begin(RefusalRows), std::end(RefusalRows),
                                  [&contents](const RefusalRow& r) { return r.refusal == contents.refusal; });
    // A refusal without a row in RefusalRows reports an empty warning and text.
    if (row == std::end(RefusalRows))
        return {};
    QString warning = QLatin1String(row->warning);
    switch (row->detail) {
    case RefusalDetail::None:
        break;
    case RefusalDetail::FileSize:
        warning += QString::number(fileSize) + QLatin1String(" bytes");
        break;
    case RefusalDetail::FiledCrc:
        // When no CRC was checked, the reported filed CRC is 0.
        warning += QString::asprintf("0x%02x", contents.crcs.empty() ? 0u : unsigned(contents.crcs.back().filed));
        break;
    }
    return {warning, QCoreApplication::translate("MainWindow", row->text)};
}

Contents Read(const QByteArray& file, bool deviceHasNetwork)
{
    Contents contents;
    auto refuse = [&contents](Refusal why) {
        contents.refusal = why;
        return contents;
    };
    if (At(file, 0) != Magic)
        return refuse(Refusal::NoMagic);
    // Older formats are accepted; only a newer one is refused.
    if (At(file, 1) > Format)
        return refuse(Refusal::NewerFormat);
    if (At(file, ParamVersionAt) != ParamVersion)
        return refuse(Refusal::ParamVersion);
    // A cut-off file is refused whole, so that none of its records reaches
    // the device while the rest of it is lost.
    if (file.size() < Size)
        return refuse(Refusal::TooShort);
    // Records are taken in file order, and refuse returns contents that already hold any records
    // read before the failure.
    if (!Take(file, ParamAt, contents.param, contents))
        return refuse(Refusal::ParamCrc);
    if (At(file, InfoVersionAt) != InfoVersion)
        return refuse(Refusal::InfoVersion);
    if (!Take(file, InfoAt, contents.info, contents))
        return refuse(Refusal::InfoCrc);
    // A device without network, or a file without a network record, yields the parameter and
    // information records only, and netconf keeps its default.
    if (!deviceHasNetwork || At(file, NetconfVersionAt) == NoNetconfVersion)
        return contents;
    if (At(file, NetconfVersionAt) != NetconfVersion)
        return refuse(Refusal::NetconfVersion);
    if (!Take(file, NetconfAt, contents.netconf, contents))
        return refuse(Refusal::NetconfCrc);
    return contents;
}

} // namespace SettingsFile
