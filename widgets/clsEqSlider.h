#pragma once

#include <QSlider>

// Slider of one equaliser band. Every new value goes out at once in
// LevelChanged (for the band's value label); the value is committed in
// NewLevel on mouse release or loss of focus.
class clsEqSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(int Index READ index WRITE setIndex)

public:
    explicit clsEqSlider(QWidget* parent = nullptr);

    int index() const { return Index; }
    void setIndex(int band) { Index = band; }

signals:
    void LevelChanged(int NewValue, int index);
    void NewLevel(int NewValue, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A turn of the wheel reaches the control only while it has the focus
    // (FocusedWheel); it commits like a release: the value it shows is stored.
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void reemitValueChanged(int NewValue);

private:
    int Index = 0; // band 0..30
    int LastValue = 0;
};
