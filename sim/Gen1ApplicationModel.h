#pragma once

#include <QTimer>

#include "link/Records.h"
#include "sim/ApplicationModel.h"
#include "sim/SimLoggedDays.h"

// First-generation application firmware (USB 0x0483:0x0002). Its network
// record is the 24-byte read-only form; after command 81 it sends a live
// record by itself every LivePeriodMs until 82 or a power cycle. Command 7
// restarts it into its bootloader (see Gen1Device): it answers nothing and
// asks to leave the bus.
class Gen1ApplicationModel : public ApplicationModel {
    Q_OBJECT

public:
    static constexpr int DefaultLivePeriodMs = 250;
    // A day goes out one message at a time, this far apart, and a message
    // waits while the host has more than HostRoom reports unread: its
    // buffer holds 64, and a host slower than the device must not lose
    // part of the day.
    static constexpr int DayMessageGapMs = 10;
    static constexpr int HostRoom = 32;

    explicit Gen1ApplicationModel(QObject* parent = nullptr);

    unsigned short UsbVendorId() const override { return 0x0483; }
    unsigned short UsbProductId() const override { return 0x0002; }
    QString UsbSerial() const override { return usbSerial; }
    QString UsbProduct() const override { return QStringLiteral("Kavrin"); }
    void PoweredUp() override;

    bool LiveMode() const { return liveTimer.isActive(); }
    // Part of a day asked for has still to go out.
    bool SendingDay() const { return !dayLeft.isEmpty(); }
    void SetLivePeriod(int ms) { livePeriodMs = ms; }

    QString usbSerial = QStringLiteral("KV240017A3");
    LegacyNetconfData network;
    QByteArray macText; // reply 51, NUL-terminated
    SimLoggedDays loggedDays = SimLoggedDays::Gen1Days(QDate::currentDate());

signals:
    // Command 7: the device restarts into its bootloader.
    void BootloaderRequested();

protected:
    bool AnswerGeneration(uint8_t cmd, const QByteArray& payload, Reply& reply) override;
    int SerialLength() const override { return 6; }

private:
    QTimer liveTimer;
    QTimer dayTimer;
    QVector<SimMessage> dayLeft; // what is still to be sent of the day asked for
    int livePeriodMs = DefaultLivePeriodMs;
};
