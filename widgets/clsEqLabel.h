#pragma once

#include <QLabel>

// Value label of one equaliser band; shows only the values of its own band.
class clsEqLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Index READ index WRITE setIndex)

public:
    explicit clsEqLabel(QWidget* parent = nullptr);

    int index() const { return Index; }
    void setIndex(int band) { Index = band; }

public slots:
    // Public so that the window can connect a band's slider to it by pointer.
    void setEqValue(int Value, int index);

private:
    int Index = 0;
};
