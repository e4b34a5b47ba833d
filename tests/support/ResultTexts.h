#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

#include "tests/support/LogCapture.h"

// The texts the window's result label shows, in the order shown. The label
// has no signal of its own, so the text is noted at every log line and when
// asked; each step of the window that shows a result logs a line before the
// next result can follow, so a text shown and replaced within one slot is
// seen all the same. Texts shown before it was made are not noted.
class ResultTexts {
public:
    ResultTexts(LogCapture& capture, const QLabel* resultLabel) : log(capture), label(resultLabel)
    {
        shownBefore = label->isHidden() ? QString() : label->text();
        log.onLine = [this](const QString&) { Note(); };
    }
    ~ResultTexts() { log.onLine = nullptr; }
    ResultTexts(const ResultTexts&) = delete;
    ResultTexts& operator=(const ResultTexts&) = delete;

    QStringList Shown()
    {
        Note();
        return texts;
    }

private:
    void Note()
    {
        if (label->isHidden())
            return;
        const QString text = label->text();
        if (texts.isEmpty() ? text != shownBefore : text != texts.last())
            texts << text;
    }

    LogCapture& log;
    const QLabel* label;
    QString shownBefore;
    QStringList texts;
};
