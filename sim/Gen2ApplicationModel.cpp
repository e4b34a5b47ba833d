#include "sim/Gen2ApplicationModel.h"

#include <QTimer>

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
    const SimLoggedDays::Answer logged = loggedDays.Gen2(cmd, payload);
    if (logged.handled) {
        reply = logged.reply ? With(logged.payload) : None();
        // What the device sends by itself follows its reply.
        const QVector<SimMessage> after = logged.after;
        if (!after.isEmpty())
            QTimer::singleShot(0, this, [this, after] {
                for (const SimMessage& m : after)
                    SendUnsolicited(m.cmd, m.payload);
            });
        return true;
    }
    const std::optional<QByteArray> answer = AnswerBoard(cmd, payload);
    if (answer)
        reply = With(*answer);
    return answer.has_value();
}
