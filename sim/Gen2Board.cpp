/*
 * Holds the mkII board records and turns their get, set and factory-reset commands into reply
 * payloads for both firmware models.
 */
#include "sim/Gen2Board.h"

#include "link/Commands.h"
#include "sim/DeviceModel.h"
#include "sim/SimRecords.h"

namespace {

constexpr uint32_t StackPointer = 0x2000FFFC;

} // namespace

Gen2Board::Gen2Board() : network(SimRecords::Network()), serialFlash(SimRecords::SerialFlash())
{
    // Slot 0 holds an older image than the application the board ships with; slot 1 holds that
    // application.
    imageInfo[0] = SimRecords::FirmwareBlock(StackPointer, 0x08000405, 2, 2, 2024, 1, 30);
    imageInfo[1] = ApplicationBlock();
}

FirmwareInfoBlock Gen2Board::BootloaderBlock()
{
    return SimRecords::FirmwareBlock(StackPointer, 0x08060405, 2, 1, 2023, 6, 19);
}

FirmwareInfoBlock Gen2Board::ApplicationBlock()
{
    return SimRecords::FirmwareBlock(StackPointer, 0x08000405, 2, 3, 2024, 5, 14);
}

std::optional<QByteArray> Gen2Board::AnswerBoard(uint8_t cmd, const QByteArray& payload)
{
    switch (cmd) {
    case CmdGetEthParameters:
        return RecordBytes(network);
    case CmdSetEthParameters: {
        // The reply status is 0 when CopyRecord stored the payload and Refused when it did not.
        const bool stored =
            CopyRecord(network, reinterpret_cast<const uint8_t*>(payload.constData()), unsigned(payload.size()));
        return QByteArray(1, char(stored ? 0 : DeviceModel::Refused));
    }
    case CmdFactoryEthParameters:
        network = SimRecords::Network();
        return QByteArray(1, '\0');
    case cmdFwGetBLDaddr:
        return RecordBytes(bootloaderAddress);
    case cmdINFO_IMG1:
        return RecordBytes(imageInfo[0]);
    case cmdINFO_IMG2:
        return RecordBytes(imageInfo[1]);
    case cmdINFO_SPI:
        return RecordBytes(serialFlash);
    default:
        // nullopt lets the calling model go on to its own commands.
        return std::nullopt;
    }
}
