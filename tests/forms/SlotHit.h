#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>

// Names a by-name slot call after what actually reached it: the sender's
// object name and the signal, as "on_<object>_<signal>".
class SlotHit {
public:
    static QString name(const QObject* sender, int signalIndex)
    {
        if (!sender)
            return QStringLiteral("on_?_?");
        const QMetaMethod signal = sender->metaObject()->method(signalIndex);
        return QStringLiteral("on_%1_%2").arg(sender->objectName(), QString::fromLatin1(signal.name()));
    }
};
