#include "forms/PageScrollArea.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QScrollBar>
#include <QSizePolicy>
#include <QWidget>

PageScrollArea::PageScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->installEventFilter(this);
}

void PageScrollArea::setWidget(QWidget* page)
{
    QScrollArea::setWidget(page);
    if (page == nullptr)
        return;
    page->setAutoFillBackground(false);
    FollowPage();
    PlacePage();
}

// The scroll bar, while it shows, takes its width from the view; the page
// still needs all of its own.
int PageScrollArea::BarWidth() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->isVisibleTo(this) ? bar->sizeHint().width() : 0;
}

QSize PageScrollArea::sizeHint() const
{
    const QWidget* page = widget();
    if (page == nullptr)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return page->sizeHint() + QSize(frame + BarWidth(), frame);
}

QSize PageScrollArea::minimumSizeHint() const
{
    const QWidget* page = widget();
    const QSize own = QScrollArea::minimumSizeHint();
    if (page == nullptr)
        return own;
    return QSize(qMax(own.width(), page->minimumSizeHint().width() + 2 * frameWidth() + BarWidth()), own.height());
}

bool PageScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateGeometry();
    // The page asked for a new layout pass: its size hint or the way it
    // grows may have changed, and the layout around this area keeps the old
    // ones until told.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        FollowPage();
        updateGeometry();
        PlacePage();
    }
    return QScrollArea::eventFilter(watched, event);
}

bool PageScrollArea::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        PlacePage();
    return QScrollArea::viewportEvent(event);
}

// The layouts around see this area grow where the page itself would.
void PageScrollArea::FollowPage()
{
    const QWidget* page = widget();
    if (page == nullptr || page->layout() == nullptr)
        return;
    const Qt::Orientations grows = page->layout()->expandingDirections();
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(grows & Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    policy.setVerticalPolicy(grows & Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    if (policy != sizePolicy())
        setSizePolicy(policy);
}

// As wide and as tall as the view, but never below the page's minimum;
// only the height scrolls.
void PageScrollArea::PlacePage()
{
    QWidget* page = widget();
    if (page == nullptr)
        return;
    const int width = qMax(viewport()->width(), page->minimumSizeHint().width());
    int height = page->minimumSizeHint().height();
    if (page->hasHeightForWidth())
        height = qMax(height, page->heightForWidth(width));
    height = qMax(height, viewport()->height());
    if (page->size() != QSize(width, height))
        page->resize(width, height);
}
