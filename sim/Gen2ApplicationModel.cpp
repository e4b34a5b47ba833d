#include "sim/Gen2ApplicationModel.h"

Gen2ApplicationModel::Gen2ApplicationModel(QObject* parent) : ApplicationModel(parent)
{
    deviceSerial = QByteArray("24000042");
    bootloaderInfo = BootloaderBlock();
    applicationInfo = ApplicationBlock();
}

bool Gen2ApplicationModel::AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
    const std::optional<QByteArray> answer = AnswerBoard(cmd, payload);
    if (answer)
        reply = With(*answer);
    return answer.has_value();
}
