#pragma once

#include <QScrollArea>
#include <QSize>

class QEvent;
class QObject;
class QWidget;

// Holds one page of the form. A page that needs more height than the window
// gives it scrolls instead of squeezing its controls below their minimum
// size. Across, nothing changes: the page keeps its minimum width, and the
// area asks for the scroll bar's width besides while the bar shows. A page
// that fits lays out exactly as without this area: no frame, no background
// of its own, the page's size hint and the page's way of growing.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget* parent = nullptr);

    // The form's set-up hands the page over through this one; QScrollArea
    // would make the page paint the window colour over the frame behind it.
    void setWidget(QWidget* page);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int BarWidth() const;
    void FollowPage();
    void PlacePage();
};
