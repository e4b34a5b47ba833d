#pragma once

#include <QCheckBox>
#include <QString>

// Legend check box of the graph: its text is "<series name> - <unit>".
class checkBoxST : public QCheckBox {
    Q_OBJECT

public:
    explicit checkBoxST(QWidget* parent = nullptr);

    void SetLegendName(const QString& name);
    void SetLegendType(const QString& type);

public slots:
    // Public so that the graph's legend-title signals can be connected to it
    // by pointer.
    void NewLegendType(QString NewType);

private:
    void ShowLegend();

    QString LegendName = QStringLiteral("ST");
    QString LegendType = QStringLiteral("dB");
};
