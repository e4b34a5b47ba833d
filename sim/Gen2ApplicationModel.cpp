#include "sim/Gen2ApplicationModel.h"

#include "link/Commands.h"
#include "sim/Gen2BootloaderModel.h"

Gen2ApplicationModel::Gen2ApplicationModel(QObject* parent) : ApplicationModel(parent)
{
    deviceSerial = QByteArray("24000042");
    bootloaderInfo = BootloaderBlock();
    applicationInfo = ApplicationBlock();
}

void Gen2ApplicationModel::TakeOver(const Gen2BootloaderModel& bootloader)
{
    static_cast<Gen2Board&>(*this) = static_cast<const Gen2Board&>(bootloader);
    applicationInfo = bootloader.applicationInfo;
    bootloaderInfo = bootloader.bootloaderInfo;
    usbSerial = bootloader.usbSerial;
}

bool Gen2ApplicationModel::AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
    if (cmd == CmdStartBootloader) {
        emit BootloaderRequested();
        reply = None();
        return true;
    }
    const std::optional<QByteArray> answer = AnswerBoard(cmd, payload);
    if (answer)
        reply = With(*answer);
    return answer.has_value();
}
