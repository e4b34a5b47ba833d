#pragma once

// The generated main form, Ui_MainWindow, and the one place that builds it.
// Include this header rather than ui_mainwindow.h directly: a target with
// AUTOUIC on that includes a ui_*.h header itself makes CMake look for the .ui
// file beside its own sources and stop with an AutoUic error.
#include "ui_mainwindow.h"

class QMainWindow;

// Builds the form's widgets on window and connects every
// on_<object>_<signal> slot of window by name. The set-up and its texts are
// some 5 000 generated lines: compiled in forms/ alone, so that a caller
// compiles only the form's members.
void SetUpMainForm(Ui_MainWindow& form, QMainWindow* window);

// Puts the form's texts back through the installed catalogues.
void RetranslateMainForm(Ui_MainWindow& form, QMainWindow* window);
