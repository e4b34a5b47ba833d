#pragma once

#include <QDialog>
#include <QStringList>

#include "tests/forms/SlotHit.h"

// The device-search dialog's by-name slots, recording as SlotShapeWindow does.
class SearchDialogSlots : public QDialog {
    Q_OBJECT

public:
    QStringList hits;

public slots:
    void on_pushButtonConnect_clicked() { hit(); }
    void on_pushButtonCancel_clicked() { hit(); }

private:
    void hit() { hits << SlotHit::name(sender(), senderSignalIndex()); }
};
