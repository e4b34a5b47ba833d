// The settings-file loader over any file. A file that loads whole must be
// what saving its records writes again (the format byte aside: saving
// writes the current format); a refused one holds only the records that
// passed before the refusal. A file saved without a network record, or read
// for a device that has none, loads its first two records and no more.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>

#include "link/Crc8.h"
#include "link/SettingsFile.h"
#include "tests/fuzz/FuzzCheck.h"

using SettingsFile::Refusal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), int(size));
    SettingsFile::Contents c = SettingsFile::Read(file);

    KV_FUZZ_CHECK(c.accepted >= 0 && c.accepted <= 3);
    const bool networkFiled = file.size() <= SettingsFile::NetconfVersionAt
        || uint8_t(file[SettingsFile::NetconfVersionAt]) != SettingsFile::NoNetconfVersion;
    KV_FUZZ_CHECK((c.refusal == Refusal::None) == (c.accepted == (networkFiled ? 3 : 2)));
    KV_FUZZ_CHECK(c.accepted == 0 || file.size() >= SettingsFile::Size);
    // Every record read has its CRC noted; only the last may be refused for it.
    KV_FUZZ_CHECK(int(c.crcs.size()) == c.accepted || int(c.crcs.size()) == c.accepted + 1);
    for (int i = 0; i < c.accepted; ++i)
        KV_FUZZ_CHECK(c.crcs[size_t(i)].computed == c.crcs[size_t(i)].filed);
    if (int(c.crcs.size()) > c.accepted) {
        KV_FUZZ_CHECK(c.refusal == Refusal::ParamCrc || c.refusal == Refusal::InfoCrc
                      || c.refusal == Refusal::NetconfCrc);
        KV_FUZZ_CHECK(c.crcs.back().computed != c.crcs.back().filed);
    }
    if (c.accepted >= 1)
        KV_FUZZ_CHECK(std::memcmp(&c.param, data + SettingsFile::ParamAt, sizeof c.param) == 0);
    if (c.accepted >= 2)
        KV_FUZZ_CHECK(std::memcmp(&c.info, data + SettingsFile::InfoAt, sizeof c.info) == 0);

    // Without a network record of the device's own, the same file stops
    // where the network record begins, and only there.
    const SettingsFile::Contents noNetwork = SettingsFile::Read(file, false);
    KV_FUZZ_CHECK(noNetwork.refusal == (c.accepted >= 2 ? Refusal::None : c.refusal));
    KV_FUZZ_CHECK(noNetwork.accepted == (c.accepted >= 2 ? 2 : c.accepted));
    KV_FUZZ_CHECK(noNetwork.crcs.size() == (c.accepted >= 2 ? 2 : c.crcs.size()));

    if (c.refusal == Refusal::None && c.accepted == 3) {
        KV_FUZZ_CHECK(std::memcmp(&c.netconf, data + SettingsFile::NetconfAt, sizeof c.netconf) == 0);
        QByteArray again = SettingsFile::Write(c.param, c.info, c.netconf);
        KV_FUZZ_CHECK(again.size() == SettingsFile::Size);
        KV_FUZZ_CHECK(uint8_t(again[1]) == SettingsFile::Format);
        again[1] = file[1];
        KV_FUZZ_CHECK(again == file.left(SettingsFile::Size));
        // And what was written loads again, whole.
        KV_FUZZ_CHECK(SettingsFile::Read(again).refusal == Refusal::None);
    }
    return 0;
}
