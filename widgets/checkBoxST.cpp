#include "widgets/checkBoxST.h"

checkBoxST::checkBoxST(QWidget* parent) : QCheckBox(parent)
{
    // The text stays as the form set it until a name or unit is given.
}

void checkBoxST::SetLegendName(const QString& name)
{
    LegendName = name;
    ShowLegend();
}

void checkBoxST::SetLegendType(const QString& type)
{
    LegendType = type;
    ShowLegend();
}

void checkBoxST::NewLegendType(QString NewType)
{
    SetLegendType(NewType);
}

void checkBoxST::ShowLegend()
{
    setText(LegendName + QStringLiteral(" - ") + LegendType);
}
