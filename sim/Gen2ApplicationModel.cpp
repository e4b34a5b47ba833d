#include "Gen2ApplicationModel.h"

#include "Commands.h"
#include "SimRecords.h"

namespace {
constexpr uint32_t StackPointer = 0x2000FFFC;
}

Gen2ApplicationModel::Gen2ApplicationModel(QObject* parent)
    : ApplicationModel(parent), network(SimRecords::Network()), serialFlash(SimRecords::SerialFlash())
{
    deviceSerial = QByteArray("24000042");
    bootloaderInfo = SimRecords::FirmwareBlock(StackPointer, 0x08060405, 2, 1, 2023, 6, 19);
    applicationInfo = SimRecords::FirmwareBlock(StackPointer, 0x08000405, 2, 3, 2024, 5, 14);
    imageInfo[0] = SimRecords::FirmwareBlock(StackPointer, 0x08000405, 2, 2, 2024, 1, 30);
    imageInfo[1] = applicationInfo;
}

bool Gen2ApplicationModel::AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
    switch (cmd) {
    case CmdGetEthParameters:
        reply = WithRecord(network);
        return true;
    case CmdSetEthParameters:
        reply = Store(network, payload);
        return true;
    case CmdFactoryEthParameters:
        network = SimRecords::Network();
        reply = Status(0);
        return true;
    case cmdFwGetBLDaddr:
        reply = WithRecord(bootloaderAddress);
        return true;
    case cmdINFO_IMG1:
        reply = WithRecord(imageInfo[0]);
        return true;
    case cmdINFO_IMG2:
        reply = WithRecord(imageInfo[1]);
        return true;
    case cmdINFO_SPI:
        reply = WithRecord(serialFlash);
        return true;
    default:
        return false;
    }
}
