#pragma once

#include <QLineEdit>
#include <QString>

// Entry field for a dotted IPv4 address. Shown padded to four three-digit
// groups (192.168.001.005) under an input mask, handed on plain
// (192.168.1.5). A mouse release always commits in MouseUpEvent; leaving the
// field commits in LostFocusEvent only an address that differs from the one
// last shown by SetPaddedAddress or last committed, so tabbing through the
// field sends nothing.
class cTcpLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool DHCP READ dhcp)

public:
    explicit cTcpLineEdit(QWidget* parent = nullptr);

    bool dhcp() const { return DHCP; }

    // Shows an address of four groups padded; any other text is ignored.
    void SetPaddedAddress(const QString& address);

signals:
    void MouseUpEvent(QString value);
    void LostFocusEvent(QString value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The plain form of an address; "0.0.0.0" unless it has four groups.
    QString Tcp232Output(QString value);

private:
    bool PadText(const QString& address);

    bool DHCP = false;
    QString CommittedAddress; // plain form
};
