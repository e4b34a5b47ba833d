/*
 * Keeps the field padded to the mask's four three-digit groups and hands the address on in plain
 * form. PadText rewrites the shown text, Tcp232Output strips the padding, and CommittedAddress
 * holds the plain form last set or sent, which is what a focus-out is compared against.
 */
#include "widgets/cTcpLineEdit.h"

#include <QEvent>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString Mask = QStringLiteral("000.000.000.000");

} // namespace

cTcpLineEdit::cTcpLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(Mask);
    setText(Mask);
    CommittedAddress = Tcp232Output(text());
    installEventFilter(this);
}

bool cTcpLineEdit::PadText(const QString& address)
{
    // With KeepEmptyParts, "1..2.3" still has four groups and its empty group pads to "000".
    QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (QString& part : parts)
        part = part.rightJustified(3, QLatin1Char('0'));
    setText(parts.join(QLatin1Char('.')));
    return true;
}

void cTcpLineEdit::SetPaddedAddress(const QString& address)
{
    if (PadText(address))
        CommittedAddress = Tcp232Output(text());
}

QString cTcpLineEdit::Tcp232Output(QString value)
{
    QStringList parts = value.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return QStringLiteral("0.0.0.0");
    static const QRegularExpression leadingZeros(QStringLiteral("^[0]*"));
    for (QString& part : parts) {
        // "005" becomes "5"; "000" becomes empty and is then set to "0".
        part.remove(leadingZeros);
        if (part.isEmpty())
            part = QStringLiteral("0");
    }
    return parts.join(QLatin1Char('.'));
}

bool cTcpLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release sends the address even when it has not changed.
        PadText(text());
        emit MouseUpEvent(Tcp232Output(text()));
    } else if (event->type() == QEvent::FocusOut) {
        PadText(text());
        const QString address = Tcp232Output(text());
        if (address != CommittedAddress) {
            CommittedAddress = address;
            emit LostFocusEvent(address);
        }
    }
    return false;
}
