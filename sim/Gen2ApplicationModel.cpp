/*
 * Models the second-generation application firmware. Logged-day commands go to SimLoggedDays; any
 * other command goes to the board's records through AnswerBoard.
 */
#include "sim/Gen2ApplicationModel.h"

#include <QTimer>

Gen2ApplicationModel::Gen2ApplicationModel(QObject* parent) : ApplicationModel(parent)
{
    deviceSerial = QByteArray("24000042");
    bootloaderInfo = BootloaderBlock();
    applicationInfo = ApplicationBlock();
}

bool Gen2ApplicationModel::AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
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
    // False for any command that neither part answers.
    return answer.has_value();
}
