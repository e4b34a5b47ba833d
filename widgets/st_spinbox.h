#pragma once

#include <QSpinBox>

// Spin box of a slider row. It follows every value quietly and commits the
// latest one in MouseUpEvent when a mouse button is released on it (arrows or
// text) or it loses the focus, changed or not.
class st_spinbox : public QSpinBox {
    Q_OBJECT
    Q_PROPERTY(int MaxLimit READ maxLimit WRITE setMaxLimit STORED true DESIGNABLE true)

public:
    explicit st_spinbox(QWidget* parent = nullptr);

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
