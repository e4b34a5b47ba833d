#pragma once

#include <QDateEdit>

// Date field of the history page: a date of the last 365 days, picked from
// the calendar only. The range follows the PC's date at each focus change, so
// a window left open across midnight moves on with it.
class DatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRangeFromToday();
};
