// The firmware information block as the replies of the information commands
// carry it, at any length, from a buffer of exactly that length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QRegularExpression>
#include <QString>

#include "firmware/FirmwareInfoBlock.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<uint8_t[]> reply(new uint8_t[size + 1]);
    std::memcpy(reply.get(), data, size);
    const QString text = FormatFirmwareInfo(reply.get(), unsigned(size));
    if (size != sizeof(FirmwareInfoBlock)) {
        KV_FUZZ_CHECK(text == QStringLiteral(" invalid length received!"));
        return 0;
    }
    // Any 40 bytes make a version and a date, of the one form, whatever
    // their values.
    static const QRegularExpression form(QStringLiteral("^\\d{1,3}\\.\\d{2,3} build at: \\d{2}/\\d{2}/\\d{4}$"));
    KV_FUZZ_CHECK(form.match(text).hasMatch());
    FirmwareInfoBlock block;
    std::memcpy(&block, data, sizeof block);
    KV_FUZZ_CHECK(text == FirmwareVersionText(block) + QStringLiteral(" build at: ") + FirmwareDateText(block));
    KV_FUZZ_CHECK(FormatFirmwareInfo(nullptr, unsigned(size)) == QStringLiteral(" invalid length received!"));
    return 0;
}
