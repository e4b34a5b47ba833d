#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTranslator>

// Answers every lookup with the source text in brackets and notes the
// contexts asked for, so a test can tell translated texts from fixed ones.
class BracketTranslator : public QTranslator {
public:
    mutable QSet<QByteArray> contexts;

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        contexts.insert(context);
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
};
