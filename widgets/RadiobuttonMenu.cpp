/*
 * Re-emits a click as ShowMenuControlPage with ControlIndex, unless that index is negative.
 */
#include "widgets/RadiobuttonMenu.h"

RadiobuttonMenu::RadiobuttonMenu(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QRadioButton::clicked, this, &RadiobuttonMenu::HandleButton);
}

void RadiobuttonMenu::HandleButton()
{
    if (ControlIndex >= 0)
        emit ShowMenuControlPage(ControlIndex);
}
