#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

#include "firmware/FirmwareInfoBlock.h"
#include "link/Records.h"

// What a mkII holds whichever of its two firmwares runs: the network record,
// the two image slots of the serial flash, where the bootloader sits and the
// serial flash itself. The application and the bootloader answer the commands
// on these alike, so both models take them from here.
struct Gen2Board {
    Gen2Board();

    typeNetconfData network;
    FirmwareInfoBlock imageInfo[2];
    uint32_t bootloaderAddress = 0x00060000;
    SpiMemoryInfo serialFlash;

    // The firmwares the board comes with.
    static FirmwareInfoBlock BootloaderBlock();
    static FirmwareInfoBlock ApplicationBlock();

    // The reply to a command on the board's own records; nothing for any other.
    std::optional<QByteArray> AnswerBoard(uint8_t cmd, const QByteArray& payload);
};
