#include "sim/Gen2BootloaderModel.h"

#include <QDateTime>

#include "link/Commands.h"
#include "sim/SimRecords.h"

Gen2BootloaderModel::Gen2BootloaderModel(QObject* parent)
    : DeviceModel(parent), bootloaderInfo(BootloaderBlock()), applicationInfo(ApplicationBlock())
{
}

bool Gen2BootloaderModel::AnswerUpdate(uint8_t, const QByteArray&, Reply&)
{
    return false;
}

DeviceModel::Reply Gen2BootloaderModel::Answer(uint8_t cmd, const QByteArray& payload)
{
    if (const std::optional<QByteArray> answer = AnswerBoard(cmd, payload))
        return With(*answer);
    Reply reply;
    if (AnswerUpdate(cmd, payload, reply))
        return reply;
    switch (cmd) {
    case CmdGetSerialNumberKv:
        return With(serialText);
    case cmdINFO_BOOT:
        return WithRecord(bootloaderInfo);
    case cmdINFO_APP:
        return WithRecord(applicationInfo);
    case CmdGetTimeDate:
        return WithRecord(SimRecords::Clock(QDateTime::currentDateTime()));
    default:
        return None();
    }
}
