#include "tests/fit/SeenFaults.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QWidget>

#include "qcustomplot.h"

namespace {

// The name a failure message gives a widget: its object name, or for the
// toolkit's own parts (a spin box's text, a scroll area's viewport) the
// part's name under the named widget that holds it.
QString Name(const QWidget* w)
{
    const QString own = w->objectName();
    if (!own.isEmpty() && !own.startsWith(QLatin1String("qt_")))
        return own;
    const QString part = own.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : own;
    return w->parentWidget() != nullptr ? Name(w->parentWidget()) + QLatin1Char('/') + part : part;
}

QString Size(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString Geometry(const QRect& r)
{
    return QStringLiteral("%1,%2 %3").arg(r.x()).arg(r.y()).arg(Size(r.size()));
}

QList<QWidget*> VisibleChildren(const QWidget* parent)
{
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible())
            children << child;
    return children;
}

// The scroll area whose viewport this is, if any.
const QAbstractScrollArea* AreaOfViewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area != nullptr && area->viewport() == w ? area : nullptr;
}

// How much room a text takes in the widget's font, measured as the toolkit
// measures it when it sizes a widget for its text: each line's advance, and
// one font height plus a line spacing for each further line.
QSize TextSize(const QWidget* w, const QString& text)
{
    const QFontMetrics metrics(w->font());
    QString shown = text;
    // A single '&' marks the mnemonic and takes no room.
    shown.replace(QLatin1String("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const QStringList lines = shown.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSize(width, metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing());
}

void Fits(QStringList& faults, const QWidget* w, const QString& what, const QString& text, const QSize& room)
{
    const QSize need = TextSize(w, text);
    if (need.width() > room.width() || need.height() > room.height())
        faults << QStringLiteral("%1: %2 \"%3\" needs %4 and has %5").arg(Name(w), what, text, Size(need), Size(room));
}

void CheckLabel(QStringList& faults, const QLabel* label)
{
    if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
        return;
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.adjust(label->indent(), 0, 0, 0);
    Fits(faults, label, QStringLiteral("text"), label->text(), room.size());
}

void CheckButton(QStringList& faults, const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button) != nullptr)
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button) != nullptr)
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    // The text is drawn centred on the button's height; only the button's
    // own edges cut it there.
    Fits(faults, button, QStringLiteral("text"), button->text(), QSize(room.width(), button->height()));
}

void CheckLineEdit(QStringList& faults, const QLineEdit* edit)
{
    QStringList texts{edit->displayText()};
    // A spin box's text shows its widest values too, at either end of its range.
    if (const auto* spin = qobject_cast<const QSpinBox*>(edit->parentWidget())) {
        for (const int value : {spin->minimum(), spin->maximum()})
            texts << spin->prefix() + spin->locale().toString(value) + spin->suffix();
    }
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins());
    // The line edit keeps two pixels free on either side of its text.
    room.adjust(2, 0, -2, 0);
    for (const QString& text : texts)
        if (!text.isEmpty())
            Fits(faults, edit, QStringLiteral("text"), text, room.size());
}

void CheckCombo(QStringList& faults, const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The label is drawn one pixel in from either side of the field.
    const QSize room(field.width() - 2, field.height());
    // Every item shows there once it is chosen.
    for (int i = 0; i < combo->count(); ++i)
        Fits(faults, combo, QStringLiteral("item"), combo->itemText(i), room);
}

void CheckGroupTitle(QStringList& faults, const QGroupBox* box)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (!box->rect().contains(label))
        faults << QStringLiteral("%1: title \"%2\" at %3 reaches out of the box (%4)")
                      .arg(Name(box), box->title(), Geometry(label), Size(box->size()));
    else
        Fits(faults, box, QStringLiteral("title"), box->title(), label.size());
}

// The view shows all of its content, or its scroll bar reaches the rest.
void CheckScrolling(QStringList& faults, const QAbstractScrollArea* area)
{
    const auto* scroll = qobject_cast<const QScrollArea*>(area);
    const QWidget* content = scroll != nullptr ? scroll->widget() : nullptr;
    if (content == nullptr || !content->isVisible())
        return;
    const QSize view = area->viewport()->size();
    const struct {
        const char* across;
        int hidden;
        const QScrollBar* bar;
    } ways[] = {{"down", content->height() - view.height(), area->verticalScrollBar()},
                {"across", content->width() - view.width(), area->horizontalScrollBar()}};
    for (const auto& way : ways) {
        if (way.hidden <= 0)
            continue;
        const bool reaches = way.bar->isVisible() && way.bar->isEnabled() && way.bar->maximum() >= way.hidden;
        if (!reaches)
            faults << QStringLiteral("%1: %2 px of its content %3 cannot be scrolled to (content %4, view %5)")
                          .arg(Name(area))
                          .arg(way.hidden)
                          .arg(QLatin1String(way.across), Size(content->size()), Size(view));
    }
}

// An axis caption runs along its axis, centred on it, and is cut or lies over
// the plot's other texts where it is longer than the axis.
void CheckPlotCaptions(QStringList& faults, const QCustomPlot* plot)
{
    for (QCPAxisRect* rect : plot->axisRects()) {
        for (QCPAxis* axis : rect->axes()) {
            if (!axis->visible() || axis->label().isEmpty())
                continue;
            const int need = QFontMetrics(axis->labelFont()).horizontalAdvance(axis->label());
            const int room = axis->orientation() == Qt::Vertical ? rect->height() : rect->width();
            if (need > room)
                faults << QStringLiteral("%1: axis caption \"%2\" needs %3 and has %4")
                              .arg(Name(plot), axis->label())
                              .arg(need)
                              .arg(room);
        }
    }
}

void CheckTexts(QStringList& faults, const QWidget* w)
{
    if (const auto* plot = qobject_cast<const QCustomPlot*>(w))
        CheckPlotCaptions(faults, plot);
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        CheckLabel(faults, label);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        CheckButton(faults, button);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        CheckLineEdit(faults, edit);
    else if (const auto* combo = qobject_cast<const QComboBox*>(w))
        CheckCombo(faults, combo);
    else if (const auto* box = qobject_cast<const QGroupBox*>(w))
        CheckGroupTitle(faults, box);
}

void Walk(QStringList& faults, const QWidget* w)
{
    CheckTexts(faults, w);
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
        CheckScrolling(faults, area);
    const QList<QWidget*> children = VisibleChildren(w);
    const bool viewport = AreaOfViewport(w) != nullptr;
    for (int i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        if (!viewport && !w->rect().contains(child->geometry()))
            faults << QStringLiteral("%1 at %2 reaches out of %3 (%4)")
                          .arg(Name(child), Geometry(child->geometry()), Name(w), Size(w->size()));
        for (int j = i + 1; j < children.size(); ++j) {
            const QRect overlap = child->geometry() & children[j]->geometry();
            if (!overlap.isEmpty())
                faults << QStringLiteral("%1 at %2 lies over %3 at %4")
                              .arg(Name(children[j]), Geometry(children[j]->geometry()), Name(child),
                                   Geometry(child->geometry()));
        }
        Walk(faults, child);
    }
}

} // namespace

namespace SeenFaults {

QStringList In(QWidget* window)
{
    QStringList faults;
    Walk(faults, window);
    return faults;
}

} // namespace SeenFaults
