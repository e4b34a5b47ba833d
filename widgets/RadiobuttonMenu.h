#pragma once

#include <QRadioButton>

// A button of the configuration menu: a user click is re-emitted as the
// content page it carries. A checked state set from code emits nothing.
class RadiobuttonMenu : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(int ControlIndex READ controlIndex WRITE setControlIndex DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit RadiobuttonMenu(QWidget* parent = nullptr);

    int controlIndex() const { return ControlIndex; }
    void setControlIndex(int index) { ControlIndex = index; }

signals:
    // Same signal set as PushbuttonMenu; never emitted by this class.
    void ShowMenuPage(int index);
    void ShowMenuControlPage(int index);

private slots:
    void HandleButton();

private:
    int ControlIndex = -1; // negative: no content page
};
