#pragma once

#include <cstdint>

#include <QTime>
#include <QTimeEdit>
#include <QValidator>

// Start time of the selected time slot on one weekday, held as a BCD time
// word between a lower and an upper limit. Only the digit bits of the word
// follow the shown time; the other bits belong to the device and survive an
// edit. Commits in MouseUpEvent on mouse release or loss of focus.
class TimeSlotTimeEdit : public QTimeEdit {
    Q_OBJECT
    // uint8_t and uint32_t under Qt's names for them: the meta-object does not
    // know the typedefs, and a property under one of them could not be set.
    Q_PROPERTY(uchar Day READ day WRITE setDay STORED true DESIGNABLE true)
    Q_PROPERTY(uint TimeStamp READ timeStamp WRITE setTimeStamp STORED true DESIGNABLE true)
    Q_PROPERTY(uint MaxTimeStamp READ maxTimeStamp WRITE setMaxTimeStamp STORED true DESIGNABLE true)
    Q_PROPERTY(uint MinTimeStamp READ minTimeStamp WRITE setMinTimeStamp STORED true DESIGNABLE true)

public:
    explicit TimeSlotTimeEdit(QWidget* parent = nullptr);

    uint8_t day() const { return Day; }
    void setDay(uint8_t day) { Day = day; }
    uint32_t timeStamp() const { return TimeStamp; }
    uint32_t maxTimeStamp() const { return MaxTimeStamp; }
    uint32_t minTimeStamp() const { return MinTimeStamp; }

    // A word that is no time of day is kept but changes neither the shown
    // time nor the range. None of these commits.
    void setTimeStamp(uint32_t timestamp);
    void setMaxTimeStamp(uint32_t timestamp);
    void setMinTimeStamp(uint32_t timestamp);

    // Steps the minutes or the seconds, whichever holds the cursor; the hours
    // do not step.
    void stepBy(int steps) override;

signals:
    void TimeStampChanged(uint32_t timestamp, uint8_t day);
    void MouseUpEvent(uint32_t timestamp, uint8_t day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While the range is stretched to show the device's start, that start is
    // the one time outside the limits that the text may hold: any other the
    // user puts there (by pasting, deleting, dropping) is not taken, as
    // outside a range that was never stretched.
    QValidator::State validate(QString& input, int& pos) const override;
    // A turn of the wheel reaches the control only while it has the focus
    // (FocusedWheel); it commits like a release: the value it shows is stored.
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void reemitTimeChanged(QTime time);

private:
    void ApplyLimits();
    bool WithinLimits(const QTime& time) const;

private:
    uint8_t Day = 0; // 0 = Monday .. 6 = Sunday
    uint32_t TimeStamp = 0;
    uint32_t MaxTimeStamp = 0;
    uint32_t MinTimeStamp = 0;
    bool rangeStretched = false; // the range takes in a start outside the limits
};
