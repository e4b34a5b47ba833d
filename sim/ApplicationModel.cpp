/*
 * Simulates the application firmware's answers: Answer first offers each command to the
 * generation's AnswerGeneration, then serves the shared commands from the public records and
 * fields. Set commands go through Store, which refuses any payload of the wrong size, or through
 * their own size checks. The clock is kept as an offset in seconds from the host clock, and every
 * live record is built from a counter, so successive calls move a sine wave along.
 */
#include "sim/ApplicationModel.h"

#include <cmath>
#include <cstring>

#include "link/Commands.h"
#include "sim/SimRecords.h"

ApplicationModel::ApplicationModel(QObject* parent)
    : DeviceModel(parent), parameters(SimRecords::Parameters()), information(SimRecords::Information()),
      micSerial("M24117")
{
    // Both firmware information blocks answer as all-zero records until someone fills them.
    std::memset(&bootloaderInfo, 0, sizeof bootloaderInfo);
    std::memset(&applicationInfo, 0, sizeof applicationInfo);
}

QDateTime ApplicationModel::Clock() const
{
    // Adding the stored offset to the current time keeps the simulated clock running after it was
    // set.
    return QDateTime::currentDateTime().addSecs(clockOffset);
}

void ApplicationModel::RestoreFactoryParameters()
{
    parameters = SimRecords::Parameters();
}

namespace {

uint8_t Colour(int level, int greenYellow, int yellowRed)
{
    // Example with thresholds 90 and 100: a level of 80 gives 1, 95 gives 2, and 100 or more gives
    // 0.
    if (level >= yellowRed)
        return 0;
    if (level >= greenYellow)
        return 2;
    return 1;
}

} // namespace

LiveData ApplicationModel::NextLive()
{
    LiveData live;
    std::memset(&live, 0, sizeof live);
    const double t = liveCount++ * 0.35;
    for (int k = 0; k < 3; ++k) {
        const DisplaySettings& d = parameters.display[k];
        LiveDisplay& out = live.display[k];
        // t grows by 0.35 per call, and each display is shifted by k radians, so levels swing
        // between 72 and 96.
        const int level = int(std::lround(84 + 12 * std::sin(t + k)));
        out.level = uint8_t(level);
        out.colour = Colour(level, d.thresholdGrYe, d.thresholdYeRd);
        out.weighting = d.filter;
        // A response of 254 or more is passed through as the Leq state with a value 3 below the
        // level; any lower response sets both to 0.
        out.leqState = d.response >= 254 ? d.response : 0;
        out.leqValue = out.leqState != 0 ? uint8_t(level - 3) : 0;
    }
    live.vuMinimum = 50;
    live.vuMaximum = 130;
    live.vuValue = live.display[0].level;
    live.vuColour = Colour(live.vuValue, parameters.vuThresholdGrYe, parameters.vuThresholdYeRd);
    // -1 means no error, so the error fields stay zero.
    if (liveError >= 0) {
        live.errorCode = uint8_t(liveError);
        live.errorFlag = 1;
    }
    return live;
}

DeviceModel::Reply ApplicationModel::SetClock(const QByteArray& payload)
{
    DeviceDateTime t;
    if (!CopyRecord(t, reinterpret_cast<const uint8_t*>(payload.constData()), unsigned(payload.size())))
        return Status(Refused);
    // The weekday only has to lie in 1..7; it is not checked against the date.
    if (!QDate::isValid(t.year, t.month, t.day) || !QTime::isValid(t.hour, t.minute, t.second) || t.weekday < 1
        || t.weekday > 7)
        return Status(Refused);
    const QDateTime wanted(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    if (!wanted.isValid())
        return Status(Refused);
    // Example: a wanted time one hour ahead of now stores 3600, and Clock then runs an hour ahead.
    clockOffset = QDateTime::currentDateTime().secsTo(wanted);
    return Status(0);
}

DeviceModel::Reply ApplicationModel::Answer(uint8_t cmd, const QByteArray& payload)
{
    Reply reply;
    // Generation-specific answers come first, so a generation can take over any shared command.
    if (AnswerGeneration(cmd, payload, reply))
        return reply;
    switch (cmd) {
    case CmdGetParameters:
        return WithRecord(parameters);
    case CmdSetParameters:
        return Store(parameters, payload);
    case CmdFactoryParameters:
        RestoreFactoryParameters();
        return Status(0);
    case CmdGetInformation:
        return WithRecord(information);
    case CmdSetInforMation:
        return Store(information, payload);
    case CmdFactoryInformation:
        information = SimRecords::Information();
        return Status(0);
    case CmdGetTimeDate:
        return WithRecord(SimRecords::Clock(Clock()));
    case CmdSetTimeDate:
        return SetClock(payload);
    case CmdGetSerialNumberKv:
        return With(deviceSerial);
    case CmdSetSerialNumber:
        if (payload.size() != 8)
            return Status(Refused);
        // An 8-byte payload is required, but only the generation's SerialLength bytes are kept.
        deviceSerial = payload.left(SerialLength());
        return Status(0);
    case CmdGetMicSerialNumber:
        return With(micSerial);
    case CmdSetMicSerialNumber:
        if (payload.size() != 8)
            return Status(Refused);
        // The microphone serial also requires 8 bytes in and keeps the first 6.
        micSerial = payload.left(6);
        return Status(0);
    case CmdCalibratePreAmp:
        return WithRecord(preAmpCalibration);
    case CmdCalibrateMicSens:
        return WithRecord(micSensitivityCalibration);
    case CmdGetLiveValues:
        return WithRecord(NextLive());
    case CmdLedTest:
        return With(QByteArray());
    case CmdDebug:
        return With(QByteArray::fromHex("0102a5ff"));
    case cmdINFO_BOOT:
        return WithRecord(bootloaderInfo);
    case cmdINFO_APP:
        return WithRecord(applicationInfo);
    default:
        // None means no reply at all for commands the firmware does not know.
        return None();
    }
}
