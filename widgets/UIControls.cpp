/*
 * Builds the form's fixed-choice combo boxes from constant item tables. Each item text is put
 * together piece by piece, so that ItemText serves both the first fill and every later
 * retranslation. The slider rows are coupled by two valueChanged connections, one in each
 * direction, and their min and max labels are written from a prefix, the value and a unit.
 */
#include "widgets/UIControls.h"

#include <array>
#include <initializer_list>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include "widgets/ThresholdSlider.h"

namespace {

// One piece of an item text. Words are translated one by one and joined with
// the literal pieces (" 1", " "), which are never translated.
struct Piece {
    // A null text ends an item's pieces; ItemText stops at the first one.
    const char* text;
    bool translated;
};

// Up to three pieces, and the integer stored as the item's data.
struct Item {
    std::array<Piece, 3> pieces;
    // Goes into Qt::UserRole through addItem, so the form reads it back with currentData.
    int data;
};

using Items = std::initializer_list<Item>;

// QT_TRANSLATE_NOOP only marks the word for extraction under the "UIControls" context and leaves
// it unchanged; tr then looks it up under that same context.
constexpr Piece T(const char* text)
{
    return {text, true};
}
constexpr Piece L(const char* text)
{
    return {text, false};
}
// Fills the unused piece slots.
constexpr Piece None{nullptr, false};

// The order of each table is the order of its combo indices, and RetranslateCombo depends on that
// order.
const Items EnableItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "Enabled")), None, None}, 1},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Disabled")), None, None}, 0},
};

const Items WeightingItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "A-weighted")), None, None}, 0},
    {{T(QT_TRANSLATE_NOOP("UIControls", "C-weighted")), None, None}, 1},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Unweighted")), None, None}, 2},
};

// 16 and 10 are the device's codes of the slow and fast time weightings;
// 254 and 255 select an Leq period counted in seconds or in minutes.
const Items TimeWeightingItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "Slow")), None, None}, 16},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Fast")), None, None}, 10},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Leq ")), T(QT_TRANSLATE_NOOP("UIControls", "sec")), None}, 254},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Leq ")), T(QT_TRANSLATE_NOOP("UIControls", "min")), None}, 255},
};

// With None as the third piece, an entry reads tr("Time Slot") followed by " 1", so only the word
// is translated and the number stays as it is.
const Items TimeSlotItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "Time Slot")), L(" 1"), None}, 0},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Time Slot")), L(" 2"), None}, 1},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Time Slot")), L(" 3"), None}, 2},
};

// The Orange entry reads tr("Orange"), " " and tr("Display"), which gives "Orange Display" when no
// translation is loaded.
const Items DisplayColourItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "Disabled")), None, None}, 0},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Orange")), L(" "), T(QT_TRANSLATE_NOOP("UIControls", "Display"))}, 1},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Red")), L(" "), T(QT_TRANSLATE_NOOP("UIControls", "Display"))}, 2},
};

const Items DisplaySelectItems = {
    {{T(QT_TRANSLATE_NOOP("UIControls", "Display")), L(" 1"), None}, 0},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Display")), L(" 2"), None}, 1},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Display")), L(" 3"), None}, 2},
    {{T(QT_TRANSLATE_NOOP("UIControls", "Disabled")), None, None}, 3},
};

// ClearFirst replaces whatever the combo holds, while Append keeps the existing items and adds the
// table after them.
enum class Fill { ClearFirst, Append };

QString ItemText(const Item& item)
{
    QString text;
    for (const Piece& piece : item.pieces) {
        if (!piece.text)
            break;
        // A literal piece is taken as Latin-1 and is never looked up.
        text += piece.translated ? UIControls::tr(piece.text) : QString::fromLatin1(piece.text);
    }
    return text;
}

void FillCombo(QComboBox* combo, const Items& items, Fill fill)
{
    // A ClearFirst table can be filled again without doubling its items.
    if (fill == Fill::ClearFirst)
        combo->clear();
    for (const Item& item : items)
        combo->addItem(ItemText(item), item.data);
}

// Works by position: item i of the table renames combo index i. Stopping at count() means a combo
// that is shorter than its table is not overrun, and any items beyond the table keep their text.
void RetranslateCombo(QComboBox* combo, const Items& items)
{
    int index = 0;
    for (const Item& item : items) {
        if (index >= combo->count())
            return;
        combo->setItemText(index++, ItemText(item));
    }
}

// Range labels read prefix, value, unit ("+30dB", "1min").
QString RangeText(const QString& prefix, int value, const QString& unit)
{
    // For example, "+", 30 and "dB" give "+30dB"; an empty prefix with -12 gives "-12dB".
    return prefix + QString::number(value) + unit;
}

} // namespace

void UIControls::FillEnableCombo(QComboBox* combo)
{
    FillCombo(combo, EnableItems, Fill::ClearFirst);
}
void UIControls::FillWeightingCombo(QComboBox* combo)
{
    FillCombo(combo, WeightingItems, Fill::ClearFirst);
}
void UIControls::FillTimeWeightingCombo(QComboBox* combo)
{
    FillCombo(combo, TimeWeightingItems, Fill::ClearFirst);
}
// The three slots follow any items the combo already holds.
void UIControls::FillTimeSlotCombo(QComboBox* combo)
{
    FillCombo(combo, TimeSlotItems, Fill::Append);
}
void UIControls::FillDisplayColourCombo(QComboBox* combo)
{
    FillCombo(combo, DisplayColourItems, Fill::ClearFirst);
}
// The three displays and Disabled follow any items the combo already holds.
void UIControls::FillDisplaySelectCombo(QComboBox* combo)
{
    FillCombo(combo, DisplaySelectItems, Fill::Append);
}

void UIControls::RetranslateEnableCombo(QComboBox* combo)
{
    RetranslateCombo(combo, EnableItems);
}
void UIControls::RetranslateWeightingCombo(QComboBox* combo)
{
    RetranslateCombo(combo, WeightingItems);
}
void UIControls::RetranslateTimeWeightingCombo(QComboBox* combo)
{
    RetranslateCombo(combo, TimeWeightingItems);
}
void UIControls::RetranslateTimeSlotCombo(QComboBox* combo)
{
    RetranslateCombo(combo, TimeSlotItems);
}
void UIControls::RetranslateDisplayColourCombo(QComboBox* combo)
{
    RetranslateCombo(combo, DisplayColourItems);
}
void UIControls::RetranslateDisplaySelectCombo(QComboBox* combo)
{
    RetranslateCombo(combo, DisplaySelectItems);
}

void UIControls::CoupleSliderSpinBox(QSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel, int max,
                                     int min, const QString& prefix, const QString& unit)
{
    // Both start at the minimum, set before they are linked.
    spinBox->setRange(min, max);
    spinBox->setValue(spinBox->minimum());
    slider->setRange(min, max);
    slider->setValue(slider->minimum());
    // The two connections form a loop that ends after one round trip, because each control emits
    // valueChanged only when its value really changes.
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    SetRangeLabels(maxLabel, minLabel, max, min, prefix, unit);
}

void UIControls::CoupleGrYeSliderSpinBox(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel,
                                         int max, int min, const QString& prefix, const QString& unit)
{
    CoupleThreshold(slider, spinBox, maxLabel, minLabel, max, min, prefix, unit, true);
}

void UIControls::CoupleYeRdSliderSpinBox(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel,
                                         int max, int min, const QString& prefix, const QString& unit)
{
    CoupleThreshold(slider, spinBox, maxLabel, minLabel, max, min, prefix, unit, false);
}

void UIControls::CoupleThreshold(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel,
                                 int max, int min, const QString& prefix, const QString& unit, bool upperBound)
{
    // The spin box starts at min, just as in CoupleSliderSpinBox.
    spinBox->setRange(min, max);
    spinBox->setValue(spinBox->minimum());
    // The slider keeps its value until the device's parameters set it.
    slider->setRange(min, max);
    // True for the GrYe row and false for the YeRd row; CoupleThreshold is their only difference.
    slider->setGrYeLimit(upperBound);
    // A typed value passes the slider's bound; the value the slider settles
    // on comes back to the spin box.
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), slider, &ThresholdSlider::setValueFromSpinbox);
    connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    SetGrYeRangeLabels(maxLabel, minLabel, max, min, prefix, unit);
}

void UIControls::SetRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                                const QString& unit)
{
    // With min 0 and prefix "+", the label reads "+0dB"; only a negative minimum drops the prefix.
    minLabel->setText(RangeText(min < 0 ? QString() : prefix, min, unit));
    maxLabel->setText(RangeText(prefix, max, unit));
}

void UIControls::SetGrYeRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                                    const QString& unit)
{
    minLabel->setText(RangeText(prefix, min, unit));
    maxLabel->setText(RangeText(prefix, max, unit));
}

void UIControls::SetYeRdRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                                    const QString& unit)
{
    // YeRd rows use exactly the same label rule as GrYe rows.
    SetGrYeRangeLabels(maxLabel, minLabel, max, min, prefix, unit);
}
