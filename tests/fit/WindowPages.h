#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

// A page as an installer reaches it: the menu page, the content page and, for
// the configuration pages, the menu radio button that leads there.
struct WindowPage {
    int menu;
    int control;
    const char* radio;
};

// Every page a user can reach; the debug page (8, under menu page 3) is not
// among them.
const WindowPage ReachablePages[] = {
    {1, 0, nullptr},
    {0, 1, "radioButtonDisplays"},
    {0, 2, "radioButtonTimeSlots"},
    {0, 3, "radioButtonCircuitBreaker"},
    {4, 4, nullptr},
    {0, 5, "radioButtonCalibration"},
    {0, 6, "radioButtonSystem"},
    {2, 7, nullptr},
};

// The command lines the window is started with.
struct WindowMode {
    const char* name;
    QStringList arguments;
};

inline QVector<WindowMode> WindowModes()
{
    return {
        {"normal", {}},
        {"-cal", {QStringLiteral("-cal")}},
        {"-debug", {QStringLiteral("-debug")}},
        {"-cal -debug", {QStringLiteral("-cal"), QStringLiteral("-debug")}},
    };
}

// Brings the page to the front as the navigation does.
inline void ShowPage(QWidget* window, const WindowPage& page)
{
    if (page.radio != nullptr)
        window->findChild<QAbstractButton*>(QString::fromLatin1(page.radio))->setChecked(true);
    window->findChild<QStackedWidget*>(QStringLiteral("stackedWidgetMenu"))->setCurrentIndex(page.menu);
    window->findChild<QStackedWidget*>(QStringLiteral("stackedWidgetControls"))->setCurrentIndex(page.control);
    QCoreApplication::processEvents();
}
