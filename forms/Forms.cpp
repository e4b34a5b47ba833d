// The only translation unit that compiles the main form's set-up, so a form
// that no longer matches its widget classes fails here rather than in a
// dependant.
#include "forms/Forms.h"

void SetUpMainForm(Ui_MainWindow& form, QMainWindow* window)
{
    form.setupUi(window);
}

void RetranslateMainForm(Ui_MainWindow& form, QMainWindow* window)
{
    form.retranslateUi(window);
}
