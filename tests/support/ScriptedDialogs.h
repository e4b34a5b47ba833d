#pragma once

#include <functional>

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

#include "widgets/UserDialogs.h"

// Answers the window's dialogs from lists the test fills, in order, and
// keeps what each dialog was opened with. A file dialog with no answer left
// is cancelled (an empty name); a question with none left is closed, which a
// question box reports as its Cancel button.
class ScriptedDialogs : public UserDialogs {
public:
    struct Asked {
        QString kind; // "open", "save", "question" or "message"
        QString caption;
        QString text; // the initial name of a file dialog, the text of a box
        QString filter;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon; // of a message box
    };

    QStringList fileNames;
    QList<QMessageBox::StandardButton> answers;
    QVector<Asked> asked;
    // The message boxes among them, in the order they were shown.
    QVector<Asked> Boxes() const
    {
        QVector<Asked> boxes;
        for (const Asked& a : asked)
            if (a.kind == QLatin1String("message"))
                boxes.append(a);
        return boxes;
    }
    // Runs while a message box would be open, before it returns.
    std::function<void()> whileShown;

    QString OpenFileName(QWidget*, const QString& caption, const QString& directory, const QString& filter) override
    {
        asked.append({QStringLiteral("open"), caption, directory, filter, {}, QMessageBox::NoButton});
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& directory, const QString& filter) override
    {
        asked.append({QStringLiteral("save"), caption, directory, filter, {}, QMessageBox::NoButton});
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QMessageBox::StandardButton Question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override
    {
        asked.append({QStringLiteral("question"), title, text, QString(), buttons, defaultButton});
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    void Message(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) override
    {
        asked.append({QStringLiteral("message"), title, text, QString(), QMessageBox::Ok, QMessageBox::NoButton, icon});
        if (whileShown)
            whileShown();
    }
};
