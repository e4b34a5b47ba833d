#include "Gen2Board.h"

#include "Commands.h"
#include "DeviceModel.h"
#include "SimRecords.h"

namespace {

constexpr uint32_t StackPointer = 0x2000FFFC;

template <typename Record>
QByteArray Bytes(const Record& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record));
}

} // namespace

Gen2Board::Gen2Board() : network(SimRecords::Network()), serialFlash(SimRecords::SerialFlash())
{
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
        return Bytes(network);
    case CmdSetEthParameters: {
        const bool stored =
            CopyRecord(network, reinterpret_cast<const uint8_t*>(payload.constData()), unsigned(payload.size()));
        return QByteArray(1, char(stored ? 0 : DeviceModel::Refused));
    }
    case CmdFactoryEthParameters:
        network = SimRecords::Network();
        return QByteArray(1, '\0');
    case cmdFwGetBLDaddr:
        return Bytes(bootloaderAddress);
    case cmdINFO_IMG1:
        return Bytes(imageInfo[0]);
    case cmdINFO_IMG2:
        return Bytes(imageInfo[1]);
    case cmdINFO_SPI:
        return Bytes(serialFlash);
    default:
        return std::nullopt;
    }
}
