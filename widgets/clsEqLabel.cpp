/*
 * Ignores every value whose band index differs from Index.
 */
#include "widgets/clsEqLabel.h"

clsEqLabel::clsEqLabel(QWidget* parent) : QLabel(parent)
{
}

void clsEqLabel::setEqValue(int Value, int index)
{
    if (index == Index)
        setText(QString::number(Value));
}
