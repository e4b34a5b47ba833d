#pragma once

#include <cstdint>

#include <QSlider>

// Slider of a threshold row. A green/yellow threshold may not rise above its
// Limit, a yellow/red threshold may not fall below it; the limit is the
// partner threshold one decibel away. Values are device bytes: every int is
// taken by its low 8 bits. The value is committed in MouseEventUp on mouse
// release or loss of focus, after the bound was applied.
class ThresholdSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(bool GrYeLimit READ grYeLimit WRITE setGrYeLimit STORED true DESIGNABLE true)
    Q_PROPERTY(uchar Limit READ limit WRITE setLimit STORED true DESIGNABLE true)

public:
    explicit ThresholdSlider(QWidget* parent = nullptr);

    bool grYeLimit() const { return GrYeLimit; }
    void setGrYeLimit(bool upperBound) { GrYeLimit = upperBound; }
    uchar limit() const { return Limit; }
    void setLimit(uint8_t limit) { Limit = limit; }
    // The threshold last accepted.
    uint8_t current() const { return Current; }

    // A device report of this threshold and its bound.
    void setValueAndLimit(uint8_t value, uint8_t limit);

signals:
    void ThresholdChanged(int NewValue);
    void MouseEventUp(int Value);

public slots:
    // Takes a value of the coupled spin box; public so that the coupling can
    // be made by pointer.
    void setValueFromSpinbox(int NewValue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A turn of the wheel reaches the control only while it has the focus
    // (FocusedWheel); it commits like a release: the value it shows is stored.
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void reemitValueChanged(int NewValue);

private:
    bool Breaks(uint8_t value) const;

    uint8_t Limit = 0;
    uint8_t Current = 0;
    bool GrYeLimit = false; // true: Limit is an upper bound
};
