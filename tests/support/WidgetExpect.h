#pragma once

#include <QImage>
#include <QLCDNumber>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

// Expectations on the form written as "object.property=value", so that a
// table row lists what an installer would see. Besides the Qt properties:
// "shown" is the widget's own visibility (not its page's), "lcd" the text an
// LCD number draws (it keeps none to read back).
inline QString Is(const char* object, const char* property, const QString& value)
{
    return QStringLiteral("%1.%2=%3").arg(QLatin1String(object), QLatin1String(property), value);
}
inline QString Is(const char* object, const char* property, long long value)
{
    return Is(object, property, QString::number(value));
}

// The failed expectations, each with what the widget showed instead.
inline QStringList Unmet(const QWidget& root, const QStringList& expectations)
{
    QStringList failures;
    for (const QString& e : expectations) {
        const int dot = e.indexOf(QLatin1Char('.'));
        const int eq = e.indexOf(QLatin1Char('='));
        const QString object = e.left(dot);
        const QString property = e.mid(dot + 1, eq - dot - 1);
        const QString value = e.mid(eq + 1);
        auto* widget = root.findChild<QWidget*>(object);
        if (widget == nullptr) {
            failures << e + QStringLiteral(": no such widget");
            continue;
        }
        QString actual;
        if (property == QLatin1String("shown")) {
            actual = QVariant(!widget->isHidden()).toString();
        } else if (property == QLatin1String("lcd")) {
            auto* lcd = qobject_cast<QLCDNumber*>(widget);
            const QImage shown = lcd->grab().toImage();
            const QString before = QString::number(lcd->value());
            lcd->display(value);
            actual = lcd->grab().toImage() == shown ? value : QStringLiteral("something else");
            lcd->display(before);
        } else {
            const QVariant v = widget->property(qPrintable(property));
            if (!v.isValid()) {
                failures << e + QStringLiteral(": no such property");
                continue;
            }
            // Byte properties read as numbers, not as characters.
            actual = v.userType() == QMetaType::UChar ? QString::number(v.value<uchar>()) : v.toString();
        }
        if (actual != value)
            failures << e + QStringLiteral(" but is ") + actual;
    }
    return failures;
}
