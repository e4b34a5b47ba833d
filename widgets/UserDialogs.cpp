/*
 * Each method hands its arguments to the matching static Qt dialog call, or builds the dialog on
 * the stack and runs it modally with exec. It returns only after the user has closed that dialog.
 */
#include "widgets/UserDialogs.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

QString UserDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                  const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString UserDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                  const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QMessageBox::StandardButton UserDialogs::Question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void UserDialogs::Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The box lives on the stack, so it is destroyed as soon as exec returns.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void UserDialogs::PrintPreview(QWidget* parent, QPrinter* printer, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(printer, parent);
    // The dialog is the context object of this connection, so the connection ends when the dialog
    // is destroyed at the end of the method.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    // The printer is passed in and is not destroyed here; the caller still holds it.
    dialog.exec();
}
