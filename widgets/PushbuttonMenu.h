#pragma once

#include <QPushButton>

// A button of the top menu row. It knows nothing of pages: a click is
// re-emitted as the menu-column page and then the content page it carries.
class PushbuttonMenu : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int MenuIndex READ menuIndex WRITE setMenuIndex DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int ControlIndex READ controlIndex WRITE setControlIndex DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit PushbuttonMenu(QWidget* parent = nullptr);

    int menuIndex() const { return MenuIndex; }
    int controlIndex() const { return ControlIndex; }
    void setMenuIndex(int index) { MenuIndex = index; }
    void setControlIndex(int index) { ControlIndex = index; }

signals:
    void ShowMenuPage(int index);
    void ShowMenuControlPage(int index);

private slots:
    void HandleButton();

private:
    int MenuIndex = -1;    // negative: no menu-column page
    int ControlIndex = -1; // negative: no content page
};
