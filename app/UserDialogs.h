#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The window's questions to the user: file dialogs, question boxes and
// message boxes. The base class opens the real, modal dialogs; a test derives
// from it to answer them without a person at the screen.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // The chosen file name, or an empty string when the dialog was cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter);
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter);

    // The button that closed the box; NoButton when it was closed otherwise.
    virtual QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton);

    // A modal box with one OK button; returns once it is closed.
    virtual void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
};
