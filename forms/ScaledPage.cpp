#include "forms/ScaledPage.h"

#include <algorithm>
#include <cmath>

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QStringList>

namespace {

int Scaled(int length, double factor)
{
    return int(std::lround(length * factor));
}

QSize Scaled(const QSize& size, double factor)
{
    const auto side = [factor](int length) {
        return length >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : Scaled(length, factor);
    };
    return QSize(side(size.width()), side(size.height()));
}

// The largest factor, in hundredths, that brings need into room.
double Within(const QSize& room, const QSize& need, double factor)
{
    const double across = need.width() > room.width() ? double(room.width()) / need.width() : 1.0;
    const double down = need.height() > room.height() ? double(room.height()) / need.height() : 1.0;
    return std::floor(factor * std::min(across, down) * 100.0) / 100.0;
}

} // namespace

ScaledPage::ScaledPage(QWidget* parent) : QWidget(parent)
{
}

QWidget* ScaledPage::Content() const
{
    return findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void ScaledPage::childEvent(QChildEvent* event)
{
    // The form hands the content over as a child; its layout requests tell
    // when its texts and sizes change.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

// The sizes the content was built with, read once the style sheets have given
// every label its font.
void ScaledPage::Capture() const
{
    QWidget* content = Content();
    if (captured || content == nullptr || content->layout() == nullptr)
        return;
    captured = true;
    content->ensurePolished();
    for (QWidget* w : content->findChildren<QWidget*>()) {
        w->ensurePolished();
        Part part{w, w->minimumSize(), w->maximumSize()};
        if (auto* label = qobject_cast<QLabel*>(w)) {
            part.labelMargin = label->margin();
            if (!label->objectName().isEmpty())
                part.points = label->font().pointSizeF();
        }
        parts << part;
    }
    QList<QLayout*> layouts = content->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
        gaps << Gap{layout, layout->spacing(), layout->contentsMargins()};
    builtMinimum = content->layout()->minimumSize();
    builtHint = content->layout()->sizeHint();
}

QSize ScaledPage::sizeHint() const
{
    Capture();
    return captured ? builtHint : QWidget::sizeHint();
}

QSize ScaledPage::minimumSizeHint() const
{
    Capture();
    if (!captured)
        return QWidget::minimumSizeHint();
    return QSize(int(std::ceil(builtMinimum.width() * MinimumScale)),
                 int(std::ceil(builtMinimum.height() * MinimumScale)));
}

void ScaledPage::Apply(double factor)
{
    QStringList fonts;
    for (const Part& part : qAsConst(parts)) {
        QWidget* w = part.widget;
        if (w == nullptr)
            continue;
        w->setMinimumSize(Scaled(part.minimum, factor));
        w->setMaximumSize(Scaled(part.maximum, factor));
        auto* label = qobject_cast<QLabel*>(w);
        if (label == nullptr)
            continue;
        label->setMargin(Scaled(part.labelMargin, factor));
        if (part.points > 0 && factor < 1.0) {
            const double points = std::max(MinimumPoints, std::round(part.points * factor * 2.0) / 2.0);
            fonts << QStringLiteral("QLabel#%1 { font-size: %2pt; }").arg(label->objectName()).arg(points);
        }
    }
    // The form's sheets give the labels their fonts, and a sheet wins over a
    // font set on a widget. A sheet nearer to the label wins over one
    // further up, so this one's sizes hold; the window's own colour sheets on
    // the labels are nearer still and leave the fonts alone.
    const QString sheet = fonts.join(QLatin1Char('\n'));
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    for (const Gap& gap : qAsConst(gaps)) {
        if (gap.layout == nullptr)
            continue;
        if (gap.spacing >= 0)
            gap.layout->setSpacing(Scaled(gap.spacing, factor));
        const QMargins& m = gap.margins;
        gap.layout->setContentsMargins(Scaled(m.left(), factor), Scaled(m.top(), factor), Scaled(m.right(), factor),
                                       Scaled(m.bottom(), factor));
        // Nested layouts keep their sizes until told; the next reading of the
        // content's minimum must see the new ones.
        gap.layout->invalidate();
    }
    scale = factor;
}

// The largest scale, up to 1, at which the content's minimum fits the room.
// A new size searches from the estimate down; a change inside the content
// (a longer text) only shrinks further when the present scale no longer
// fits, so that the layout passes that each scale brings settle.
void ScaledPage::Fit(bool resized)
{
    QWidget* content = Content();
    Capture();
    if (fitting || content == nullptr || !captured)
        return;
    fitting = true;
    const QSize room = size();
    double factor = scale;
    if (resized)
        factor = std::max(MinimumScale, std::min(1.0, Within(room, builtMinimum, 1.0)));
    // Parts that keep their size (a bar's height, a border) make the first
    // guess too large; each try comes down by what is still missing.
    for (int tries = 0; tries < 8; ++tries) {
        if (factor != scale)
            Apply(factor);
        const QSize need = content->layout()->minimumSize();
        const double smaller = std::max(MinimumScale, Within(room, need, factor));
        if (smaller >= factor || factor <= MinimumScale)
            break;
        factor = std::min(smaller, factor - 0.01);
    }
    content->setGeometry(rect());
    fitting = false;
}

void ScaledPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Fit(true);
}

bool ScaledPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::LayoutRequest)
        Fit(false);
    return QWidget::eventFilter(watched, event);
}
