#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QPrinter;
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

    // The print preview of printer: paint draws the page each time the
    // preview or the print asks for it. Returns once the preview is closed.
    virtual void PrintPreview(QWidget* parent, QPrinter* printer, const std::function<void(QPrinter*)>& paint);
};
