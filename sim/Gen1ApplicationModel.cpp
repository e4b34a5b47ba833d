/*
 * Models the first-generation application firmware. Logged-day commands are answered through
 * SimLoggedDays, and the day that follows goes out from a timer, one unsolicited message per tick;
 * the bootloader, network, MAC and live-mode commands are handled here. Both timers send through
 * SendUnsolicited, so their messages meet their command's faults. PoweredUp stops both timers and
 * drops any day still going out.
 */
#include "sim/Gen1ApplicationModel.h"

#include "link/Commands.h"
#include "sim/SimRecords.h"

Gen1ApplicationModel::Gen1ApplicationModel(QObject* parent)
    : ApplicationModel(parent), network(SimRecords::LegacyNetwork()), macText("00-1E-C0-12-9A-3F", 18)
{
    deviceSerial = QByteArray("240017");
    bootloaderInfo = SimRecords::FirmwareBlock(0x2002FFFC, 0x080001C5, 1, 4, 2019, 3, 11);
    applicationInfo = SimRecords::FirmwareBlock(0x2002FFFC, 0x08020405, 3, 12, 2023, 10, 2);
    connect(&liveTimer, &QTimer::timeout, this,
            [this] { SendUnsolicited(CmdGetLiveValues, WithRecord(NextLive()).payload); });
    dayTimer.setInterval(DayMessageGapMs);
    connect(&dayTimer, &QTimer::timeout, this, [this] {
        if (dayLeft.isEmpty()) {
            dayTimer.stop();
            return;
        }
        // While more than HostRoom reports are unread, a tick passes without taking a message, so
        // a slow host holds the day back rather than losing part of it.
        if (HostBacklog() > HostRoom)
            return;
        const SimMessage next = dayLeft.takeFirst();
        SendUnsolicited(next.cmd, next.payload);
    });
}

void Gen1ApplicationModel::PoweredUp()
{
    ApplicationModel::PoweredUp();
    liveTimer.stop();
    dayTimer.stop();
    dayLeft.clear();
}

bool Gen1ApplicationModel::AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
    const SimLoggedDays::Answer logged = loggedDays.Gen1(cmd, payload, QDate::currentDate());
    if (logged.handled) {
        // A device that answers the request for a day with an error code
        // has no day to send: the code alone goes out.
        const SimFault* fault = FaultFor(cmd);
        // The answer becomes that status alone only when a fault with a status is due now and the
        // request has a day to follow.
        if (logged.reply && fault != nullptr && fault->status >= 0 && !logged.after.isEmpty()) {
            reply = Status(uint8_t(fault->status));
            dayLeft.clear();
            return true;
        }
        reply = logged.reply ? With(logged.payload) : None();
        // The day follows the answer, sent by the device itself; a new
        // request takes the place of a day still going out.
        dayLeft = logged.after;
        // start() restarts a timer that is already running, so a new request's day begins a full
        // gap later.
        if (!dayLeft.isEmpty())
            dayTimer.start();
        return true;
    }
    switch (cmd) {
    case CmdStartBootloader:
        reply = None();
        emit BootloaderRequested();
        return true;
    case CmdGetEthParameters:
        reply = WithRecord(network);
        return true;
    case CmdSetEthParameters:
        // The legacy network record is read-only: every set is refused.
        reply = Status(Refused);
        return true;
    case CmdFactoryEthParameters:
        network = SimRecords::LegacyNetwork();
        reply = Status(0);
        return true;
    case CmdGetMacAddress:
        reply = With(macText);
        return true;
    case CmdEnableLiveMode:
        // The period is read here, so SetLivePeriod takes effect at the next enable.
        liveTimer.start(livePeriodMs);
        reply = Status(0);
        return true;
    case CmdDisableLiveMode:
        liveTimer.stop();
        reply = Status(0);
        return true;
    // Any other command is left to the caller.
    default:
        return false;
    }
}
