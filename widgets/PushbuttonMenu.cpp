#include "widgets/PushbuttonMenu.h"

PushbuttonMenu::PushbuttonMenu(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &PushbuttonMenu::HandleButton);
}

void PushbuttonMenu::HandleButton()
{
    // The menu page first: its receiver may pick a content page by itself,
    // and the one this button carries has to win.
    if (MenuIndex >= 0)
        emit ShowMenuPage(MenuIndex);
    if (ControlIndex >= 0)
        emit ShowMenuControlPage(ControlIndex);
}
