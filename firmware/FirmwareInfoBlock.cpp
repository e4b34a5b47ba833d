/*
 * Turns a firmware information block into text: the version and the packed build date are unpacked
 * and zero-padded, and raw reply bytes become a block only at exactly its size.
 */
#include "firmware/FirmwareInfoBlock.h"

#include <cstring>

QString FirmwareVersionText(const FirmwareInfoBlock& block)
{
    // Version 0x0203 gives major 2 and minor 3, shown as 2.03.
    return QString::number(block.version >> 8) + "." + QString("%1").arg(block.version & 0xFF, 2, 10, QChar('0'));
}

QString FirmwareDateText(const FirmwareInfoBlock& block)
{
    const int day = block.buildDate & 0x1F;
    const int month = (block.buildDate >> 5) & 0x0F;
    const int year = 2000 + (block.buildDate >> 9);
    return QString("%1/%2/%3").arg(day, 2, 10, QChar('0')).arg(month, 2, 10, QChar('0')).arg(year, 4, 10, QChar('0'));
}

QString FormatFirmwareInfo(const uint8_t* data, unsigned length)
{
    FirmwareInfoBlock block;
    if (length != sizeof block || data == nullptr)
        return QStringLiteral(" invalid length received!");
    std::memcpy(&block, data, sizeof block);
    return FirmwareVersionText(block) + " build at: " + FirmwareDateText(block);
}
