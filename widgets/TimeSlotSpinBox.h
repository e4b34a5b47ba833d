#pragma once

#include <cstdint>

#include <QSpinBox>

// Level correction (-30..0 dB) of one display on one weekday in the selected
// time slot. Commits in MouseUpEvent on mouse release or loss of focus, with
// its day and display so the window knows the field to change.
class TimeSlotSpinBox : public QSpinBox {
    Q_OBJECT
    // uint8_t and uint32_t under Qt's names for them: the meta-object does not
    // know the typedefs, and a property under one of them could not be set.
    Q_PROPERTY(uchar Day READ day WRITE setDay STORED true DESIGNABLE true)
    Q_PROPERTY(uchar DisplayNr READ displayNr WRITE setDisplayNr STORED true DESIGNABLE true)

public:
    explicit TimeSlotSpinBox(QWidget* parent = nullptr);

    uint8_t day() const { return Day; }
    void setDay(uint8_t day) { Day = day; }
    uint8_t displayNr() const { return DisplayNr; }
    void setDisplayNr(uint8_t display) { DisplayNr = display; }

signals:
    void CorrectionChanged(int8_t correction, uint8_t day, uint8_t displaynr);
    void MouseUpEvent(int8_t correction, uint8_t day, uint8_t displaynr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A turn of the wheel reaches the control only while it has the focus
    // (FocusedWheel); it commits like a release: the value it shows is stored.
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void reemitValueChanged(int NewValue);

private:
    uint8_t Day = 0;       // 0 = Monday .. 6 = Sunday
    uint8_t DisplayNr = 0; // 0..2
    int8_t LastValue = 0;
};
