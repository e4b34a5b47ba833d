#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class ThresholdSlider;

// Fills the form's fixed-choice combo boxes (translated texts, integer item
// data in Qt::UserRole), couples each slider row's slider and spin box, and
// writes the row's range labels. Holds nothing of its own. The retranslate
// twins are static: the language can change before an instance exists.
class UIControls : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void FillEnableCombo(QComboBox* combo);
    void FillWeightingCombo(QComboBox* combo);
    void FillTimeWeightingCombo(QComboBox* combo);
    void FillTimeSlotCombo(QComboBox* combo);
    void FillDisplayColourCombo(QComboBox* combo);
    void FillDisplaySelectCombo(QComboBox* combo);

    // Texts only, by index; item data, current index and a missing item are
    // left alone.
    static void RetranslateEnableCombo(QComboBox* combo);
    static void RetranslateWeightingCombo(QComboBox* combo);
    static void RetranslateTimeWeightingCombo(QComboBox* combo);
    static void RetranslateTimeSlotCombo(QComboBox* combo);
    static void RetranslateDisplayColourCombo(QComboBox* combo);
    static void RetranslateDisplaySelectCombo(QComboBox* combo);

    // Note the order: maximum before minimum throughout.
    void CoupleSliderSpinBox(QSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel, int max, int min,
                             const QString& prefix, const QString& unit);
    void CoupleGrYeSliderSpinBox(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel,
                                 int max, int min, const QString& prefix, const QString& unit);
    void CoupleYeRdSliderSpinBox(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel,
                                 int max, int min, const QString& prefix, const QString& unit);

    // A negative minimum is shown without the prefix ("-12dB", not "+-12dB").
    void SetRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                        const QString& unit);
    // Threshold rows: the prefix always.
    void SetGrYeRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                            const QString& unit);
    void SetYeRdRangeLabels(QLabel* maxLabel, QLabel* minLabel, int max, int min, const QString& prefix,
                            const QString& unit);

private:
    void CoupleThreshold(ThresholdSlider* slider, QSpinBox* spinBox, QLabel* maxLabel, QLabel* minLabel, int max,
                         int min, const QString& prefix, const QString& unit, bool upperBound);
};
