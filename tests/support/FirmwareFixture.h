#pragma once

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "firmware/FirmwareInfoBlock.h"
#include "tests/support/HexWriter.h"

// Application images as a firmware build leaves them: a vector table (stack
// pointer, reset vector), code bytes of a pattern of their own and a
// firmware information block in the last 40 bytes, whose build-written part
// (identification, date, version) is set and whose stub and checksum are not.
namespace FirmwareFixture {

inline void PutWord(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline uint32_t Word(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

// size is at least 48: the vector table and the block.
inline QByteArray Image(int size, uint32_t stackPointer, uint32_t resetVector, uint16_t version, uint16_t buildDate)
{
    Q_ASSERT(size >= 48);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + (i >> 8)) & 0xFF);
    PutWord(b, 0, stackPointer);
    PutWord(b, 4, resetVector);
    FirmwareInfoBlock block;
    std::memset(&block, 0x11, sizeof block);
    block.id[0] = 'K';
    block.id[1] = 'V';
    block.buildDate = buildDate;
    block.version = version;
    std::memcpy(b.data() + size - int(sizeof block), &block, sizeof block);
    return b;
}

// 14/05/2024.
constexpr uint16_t May14th2024 = 0x30AE;

inline bool SaveHex(const QString& path, uint32_t address, const QByteArray& image, int recordLength = 32)
{
    HexWriter w;
    w.Data(address, image, recordLength).StartLinear(0x08000405).End();
    return w.Save(path);
}

} // namespace FirmwareFixture
