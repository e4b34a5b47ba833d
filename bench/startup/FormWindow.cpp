// The second yardstick of the start-up benchmark: the tool's main form alone,
// built by its set-up into a plain Qt main window and shown like the tool's
// window, on the pages the tool starts on. No links, no slots, no controls
// filled: what is left is what the form itself costs, so that the tool's own
// share of its start-up stands apart from the form's.
#include <QApplication>
#include <QMainWindow>

#include "bench/startup/ShowLikeTool.h"
#include "forms/Forms.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    Ui_MainWindow form;
    SetUpMainForm(form, &window);
    form.stackedWidgetMenu->setCurrentIndex(1);
    form.stackedWidgetControls->setCurrentIndex(0);
    window.setWindowTitle(QStringLiteral("form"));
    return ShowLikeToolAndRun(application, window);
}
