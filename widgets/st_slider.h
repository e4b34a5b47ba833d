#pragma once

#include <QSlider>

// Plain slider of a slider row: follows every value quietly and commits the
// latest one in MouseUpEvent on mouse release or loss of focus.
class st_slider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(int MaxLimit READ maxLimit WRITE setMaxLimit STORED true DESIGNABLE true)

public:
    explicit st_slider(QWidget* parent = nullptr);

    int maxLimit() const { return MaxLimit; }
    // Lowering the limit below the value commits the limit before the value
    // is pulled down to it.
    void setMaxLimit(int limit);

signals:
    void MouseUpEvent(int NewValue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A turn of the wheel reaches the control only while it has the focus
    // (FocusedWheel); it commits like a release: the value it shows is stored.
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void reemitValueChanged(int NewValue);

private:
    int LastValue = 0;
    int MaxLimit;
};
