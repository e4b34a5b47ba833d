// The Intel HEX reader and the image preparation of both generations, over
// any file (see ImageInput.h for the selector byte in front). The same
// reader and engines take every input, as the window's do from one file to
// the next. A prepared image must be what its device is sent: one piece in
// whole pages, in the right place, no larger than a slot (second
// generation), its checksum in its last word, and every byte of the file in
// it where the file put it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "firmware/ImagePatch.h"
#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "firmware/cIntelHex.h"
#include "link/Commands.h"
#include "sim/DeviceModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/ImageInput.h"

namespace {

struct Engines {
    Engines()
    {
        FuzzQuietLog();
        // The second generation keeps a copy of each prepared image in the
        // working directory.
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            qFatal("no scratch folder");
        path = dir.filePath(QStringLiteral("image.hex"));
        // The address the simulated bootloader gives, as the window takes it.
        Gen2BootloaderModel boot2;
        QObject::connect(&boot2, &DeviceModel::Outgoing, [this](const SimOutgoing& out) {
            if (out.message.payload.size() >= 4)
                std::memcpy(&deviceAddress, out.message.payload.constData(), 4);
        });
        boot2.Receive(cmdFwGetBLDaddr, QByteArray());
        if (deviceAddress == 0)
            qFatal("the simulated bootloader gave no address");
    }
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString path;
    uint32_t deviceAddress = 0;
    cIntelHex reader;
    cBootloader gen1;
    cFwUpdater gen2;
};

uint32_t XorOfWords(const QByteArray& bytes, int upTo)
{
    uint32_t x = 0;
    for (int i = 0; i + 4 <= upTo; i += 4) {
        uint32_t w;
        std::memcpy(&w, bytes.constData() + i, 4);
        x ^= w;
    }
    return x;
}

uint32_t WordAt(const QByteArray& bytes, int at)
{
    uint32_t w;
    std::memcpy(&w, bytes.constData() + at, 4);
    return w;
}

// The file's data bytes by address, read with a parser of the target's own
// (the file was accepted, so every record is whole and checked): a data
// record's bytes at its offset plus the bases of the last type-02 and
// type-04 records. A record without bytes places nothing.
struct FileBytes {
    std::map<uint32_t, uint8_t> at;
    uint32_t end = 0; // just behind the last byte placed
};

FileBytes ReadFileBytes(const QString& path)
{
    FileBytes bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the scratch file");
    QTextStream in(&file);
    uint32_t linear = 0;
    uint32_t segment = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(QLatin1Char(':')))
            continue;
        const QByteArray record = QByteArray::fromHex(line.trimmed().mid(1).toLatin1());
        const int count = uint8_t(record[0]);
        const uint32_t offset = uint32_t(uint8_t(record[1])) << 8 | uint8_t(record[2]);
        const int type = uint8_t(record[3]);
        const uint32_t value = count == 2 ? (uint32_t(uint8_t(record[4])) << 8 | uint8_t(record[5])) : 0;
        if (type == 0x02)
            segment = value * 16;
        else if (type == 0x04)
            linear = value << 16;
        if (type != 0x00)
            continue;
        for (int i = 0; i < count; ++i) {
            const uint32_t address = offset + segment + linear + uint32_t(i);
            bytes.at[address] = uint8_t(record[4 + i]);
            bytes.end = address + 1;
        }
    }
    return bytes;
}

// Every byte of the file is where the file put it in the prepared image,
// but for the vector table (patched) and the information block: the 40
// bytes that end where the file's data ends, which the preparation moves
// (if need be) to end at blockEnd and whose build-written middle (bytes 20
// to 35) it keeps, writing the jump stub before and the checksum behind. The
// block's old place and everything between are 0xFF.
void CheckFileBytesArrive(const QString& path, const HexSegment& s, uint32_t blockEnd)
{
    constexpr uint32_t Block = ImagePatch::BlockSize;
    const FileBytes file = ReadFileBytes(path);
    const uint32_t start = uint32_t(s.start);
    KV_FUZZ_CHECK(!file.at.empty() && file.at.begin()->first == start);
    KV_FUZZ_CHECK(start + uint32_t(s.data.size()) == blockEnd);
    const bool hasBlock = file.end - start >= Block;
    const auto imageByte = [&](uint32_t address) { return uint8_t(s.data[int(address - start)]); };
    for (const auto& [address, byte] : file.at) {
        if (hasBlock && address >= file.end - Block) {
            const uint32_t inBlock = address - (file.end - Block);
            if (inBlock >= 20 && inBlock < ImagePatch::ChecksumOffset)
                KV_FUZZ_CHECK(imageByte(blockEnd - Block + inBlock) == byte);
            continue;
        }
        if (address < start + 8 || (address >= blockEnd - Block))
            continue;
        KV_FUZZ_CHECK(imageByte(address) == byte);
    }
    if (hasBlock)
        for (uint32_t address = std::max(file.end - Block, start + 8); address < blockEnd - Block; ++address)
            KV_FUZZ_CHECK(imageByte(address) == 0xFF);
}

void CheckRefused(const cIntelHex& image, const QString& refusal)
{
    KV_FUZZ_CHECK(!image.FileOpened());
    KV_FUZZ_CHECK(!refusal.isEmpty());
}

void Gen1(Engines& e)
{
    cBootloader& b = e.gen1;
    if (!b.OpenFile(e.path)) {
        CheckRefused(b.Image(), b.RefusalText());
        return;
    }
    const cIntelHex& image = b.Image();
    KV_FUZZ_CHECK(image.FileOpened() && image.SegmentCount() == 1);
    const HexSegment& s = image.Segment(0);
    KV_FUZZ_CHECK(uint32_t(s.start) == cBootloader::FlashStart);
    KV_FUZZ_CHECK(uint32_t(s.data.size()) == cBootloader::ApplicationArea);
    KV_FUZZ_CHECK(WordAt(s.data, 0) == ImagePatch::Gen1StackPointer);
    const int last = s.data.size() - 4;
    KV_FUZZ_CHECK(WordAt(s.data, last) == b.Checksum());
    KV_FUZZ_CHECK(XorOfWords(s.data, last) == b.Checksum());
    CheckFileBytesArrive(e.path, s, cBootloader::FlashStart + cBootloader::ApplicationArea);
}

// The bootloader's address comes in as the device's reply to its request.
void Gen2(Engines& e, uint32_t address)
{
    cFwUpdater& u = e.gen2;
    uint8_t reply[4];
    std::memcpy(reply, &address, sizeof reply);
    u.TakeBootloaderAddress(reply, sizeof reply);
    if (!u.OpenFile(e.path)) {
        CheckRefused(u.Image(), u.RefusalText());
        return;
    }
    const cIntelHex& image = u.Image();
    KV_FUZZ_CHECK(image.FileOpened() && image.SegmentCount() == 1);
    const HexSegment& s = image.Segment(0);
    const uint64_t start = uint32_t(s.start);
    const uint64_t end = start + uint64_t(s.data.size());
    // Ends right below the bootloader, in whole pages.
    KV_FUZZ_CHECK(end == u.BootloaderAddress());
    KV_FUZZ_CHECK(s.data.size() > 0 && uint32_t(s.data.size()) % cFwUpdater::PageSize == 0);
    KV_FUZZ_CHECK(u.TotalPages() == uint32_t(s.data.size()) / cFwUpdater::PageSize);
    KV_FUZZ_CHECK(WordAt(s.data, 0) == ImagePatch::Gen2StackPointer);
    const int last = s.data.size() - 4;
    KV_FUZZ_CHECK(WordAt(s.data, last) == u.Checksum());
    KV_FUZZ_CHECK(XorOfWords(s.data, last) == u.Checksum());
    // No more than one slot of the serial flash.
    KV_FUZZ_CHECK(uint32_t(s.data.size()) <= cFwUpdater::SlotDistance);
    CheckFileBytesArrive(e.path, s, u.BootloaderAddress());
}

void Reader(Engines& e, uint32_t pageSize)
{
    cIntelHex& r = e.reader;
    if (!r.Open(e.path, pageSize)) {
        KV_FUZZ_CHECK(!r.FileOpened() && !r.ErrorText().isEmpty());
        KV_FUZZ_CHECK(r.SegmentCount() == 1 && r.Segment(0).data.isEmpty());
        return;
    }
    KV_FUZZ_CHECK(r.FileOpened() && r.ErrorText().isEmpty());
    uint64_t bytes = 0;
    uint32_t pages = 0;
    for (int i = 0; i < r.SegmentCount(); ++i) {
        const HexSegment& s = r.Segment(i);
        KV_FUZZ_CHECK(s.pageCount == int32_t(uint32_t(s.data.size()) / pageSize));
        bytes += uint64_t(s.data.size());
        pages += uint32_t(s.pageCount);
    }
    KV_FUZZ_CHECK(pages == r.TotalPages());
    KV_FUZZ_CHECK(bytes <= uint64_t(cIntelHex::MaxImageBytes) + pageSize);
    // Page by page, the engines read every byte once, each chunk where its
    // segment says.
    uint64_t read = 0;
    uint32_t address = 0;
    const uint8_t* chunk = nullptr;
    for (int n; (n = r.NextPage(address, chunk)) > 0;) {
        KV_FUZZ_CHECK(uint32_t(n) <= pageSize);
        const HexSegment& s = r.ReadSegment();
        const uint32_t offset = address - uint32_t(s.start);
        KV_FUZZ_CHECK(uint64_t(offset) + uint64_t(n) <= uint64_t(s.data.size()));
        KV_FUZZ_CHECK(chunk == reinterpret_cast<const uint8_t*>(s.data.constData()) + offset);
        read += uint64_t(n);
    }
    KV_FUZZ_CHECK(read == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engines e;
    if (size < 1)
        return 0;
    const auto selector = ImageInput::Selector(data[0] % ImageInput::Count);
    size_t skip = 1;
    uint32_t replied = 0;
    if (selector == ImageInput::Gen2FromReply) {
        if (size < 5)
            return 0;
        std::memcpy(&replied, data + 1, 4);
        skip = 5;
    }
    {
        QFile f(e.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data + skip), qint64(size - skip)) != qint64(size - skip))
            qFatal("cannot write the scratch file");
    }
    switch (selector) {
    case ImageInput::Gen1:
        Gen1(e);
        break;
    case ImageInput::Gen2Device:
        Gen2(e, e.deviceAddress);
        break;
    case ImageInput::Gen2NoAddress:
        // A reply outside the flash is not taken: the updater knows no address.
        Gen2(e, 0);
        break;
    case ImageInput::Gen2FromReply:
        Gen2(e, replied);
        break;
    case ImageInput::Reader4K:
        Reader(e, cFwUpdater::PageSize);
        break;
    case ImageInput::Reader16K:
    case ImageInput::Count:
        Reader(e, cBootloader::PageSize);
        break;
    }
    return 0;
}
