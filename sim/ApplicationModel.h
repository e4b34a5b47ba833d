#pragma once

#include <cstdint>

#include <QByteArray>
#include <QDateTime>

#include "firmware/FirmwareInfoBlock.h"
#include "link/Records.h"
#include "sim/DeviceModel.h"

// What both generations' application firmware holds and answers: parameter
// and information records, clock, serial numbers, firmware information and
// live values, and it runs the two calibrations. Set commands store a record
// of the exact size and answer the status 0; any other size is refused with
// the status 1 and stores nothing.
// Commands the firmware does not know get no reply (the transport still
// acknowledges them).
class ApplicationModel : public DeviceModel {
    Q_OBJECT

public:
    typeParamData parameters;
    typeInfoData information;
    QByteArray deviceSerial; // what reply 50 carries: 6 or 8 bytes
    QByteArray micSerial;    // what reply 53 carries: 6 bytes
    FirmwareInfoBlock bootloaderInfo;
    FirmwareInfoBlock applicationInfo;
    // When set, every live record reports this error (errorFlag 1).
    int liveError = -1;
    // What the calibrations (18 pre-amplifier gain, 19 microphone sensitivity
    // in volts) measure and answer. 0 or NaN is a failed calibration. The
    // device keeps its parameter record as it is: the tool stores the result
    // there and writes the record back.
    float preAmpCalibration = 1.25f;
    float micSensitivityCalibration = 0.0125f;

    // The device clock; set by command 31.
    QDateTime Clock() const;
    // The next live record; every call moves the levels on.
    LiveData NextLive();
    int LiveRecordsSent() const { return liveCount; }

protected:
    explicit ApplicationModel(QObject* parent);

    Reply Answer(uint8_t cmd, const QByteArray& payload) override;
    // Commands in which the generations differ; return false for unknown ones.
    virtual bool AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply) = 0;
    virtual void RestoreFactoryParameters();
    virtual int SerialLength() const = 0;

    template <typename Record> static Reply Store(Record& record, const QByteArray& payload)
    {
        if (!CopyRecord(record, reinterpret_cast<const uint8_t*>(payload.constData()), unsigned(payload.size())))
            return Status(Refused);
        return Status(0);
    }

private:
    Reply SetClock(const QByteArray& payload);

    qint64 clockOffset = 0;
    int liveCount = 0;
};
