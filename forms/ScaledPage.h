#pragma once

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QVector>
#include <QWidget>

class QEvent;
class QLayout;
class QObject;
class QResizeEvent;

// Holds a page that must be seen whole, without scrolling: the live
// display. Given at least the room its content was built for, the content
// lays out exactly as built. Given less, every size the content sets shrinks
// in one proportion (frames, displays and their maximum sizes, label fonts
// and margins, the spacing of its layouts), so the displays shrink together
// instead of lying over one another or being cut. It shrinks no further than
// MinimumScale, and no label font below MinimumPoints.
class ScaledPage : public QWidget {
    Q_OBJECT

public:
    static constexpr double MinimumScale = 0.4;
    static constexpr double MinimumPoints = 7.0;

    explicit ScaledPage(QWidget* parent = nullptr);

    // 1 when the content has the room it was built for.
    double Scale() const { return scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A widget of the content with the sizes it was built with.
    struct Part {
        QPointer<QWidget> widget;
        QSize minimum;
        QSize maximum;
        int labelMargin = 0;
        double points = 0; // the label's font as built; 0 for a widget that is no label
    };
    struct Gap {
        QPointer<QLayout> layout;
        int spacing;
        QMargins margins;
    };

    QWidget* Content() const;
    void Capture() const;
    void Apply(double factor);
    void Fit(bool resized);

    mutable bool captured = false;
    mutable QVector<Part> parts;
    mutable QVector<Gap> gaps;
    mutable QSize builtMinimum;
    mutable QSize builtHint;
    double scale = 1.0;
    bool fitting = false;
};
