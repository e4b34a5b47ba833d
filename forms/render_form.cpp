// Renders the main form offscreen: every content page beside the menu page
// that leads to it, once enabled (lamp green) and once disabled (lamp red),
// as PNG files for review. Run through scripts/render-form.sh.
//   kv_render_form OUTPUT_FOLDER [--all] [--language NAME]
// Without --all the groups the tool hides when started without switches
// stay hidden, so the pages look as an installer sees them. --language
// draws the form through the program's catalogue of that name ("dutch_NL"
// for ":/translations/Kv_language_dutch_NL.qm"), in that language's locale.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "forms/Forms.h"

namespace {

struct Shot {
    const char* file;
    int menuPage;
    int controlPage;
    RadiobuttonMenu* Ui_MainWindow::*radio;
};

const Shot shots[] = {
    {"0-live", 1, 0, nullptr},
    {"1-configuration", 0, 1, &Ui_MainWindow::radioButtonDisplays},
    {"2-time-slots", 0, 2, &Ui_MainWindow::radioButtonTimeSlots},
    {"3-circuit-breaker", 0, 3, &Ui_MainWindow::radioButtonCircuitBreaker},
    {"4-history", 4, 4, nullptr},
    {"5-calibration", 0, 5, &Ui_MainWindow::radioButtonCalibration},
    {"6-system", 0, 6, &Ui_MainWindow::radioButtonSystem},
    {"7-information", 2, 7, nullptr},
    {"8-debug", 3, 8, nullptr},
};

void hideAsAtStart(Ui_MainWindow& ui)
{
    // Shown only with "-debug".
    ui.groupBoxLanguage->hide();
    ui.pushButtonCmdDebug->hide();
    ui.groupBox_2->hide();
    ui.pushButtonDeleteSamples->hide();
    ui.pushButtonDeleteSamples_2->hide();
    // Shown only in calibration or service mode.
    ui.groupBoxDeleteSamples->hide();
    ui.groupBoxSerialNumber->hide();
    ui.groupBoxPreAmp->hide();
    ui.groupBoxMicEq->hide();
    // No first-generation device: the day is picked from a list.
    ui.dateEditSampleDate->hide();
    ui.labelResultText->hide();
}

// Every page beside its menu, enabled and disabled, into out; false (with
// the reason on standard error) when a file cannot be written.
bool RenderShots(QApplication& app, QMainWindow& window, Ui_MainWindow& ui, const QDir& out)
{
    for (const Shot& shot : shots) {
        ui.stackedWidgetMenu->setCurrentIndex(shot.menuPage);
        ui.stackedWidgetControls->setCurrentIndex(shot.controlPage);
        if (shot.radio)
            (ui.*shot.radio)->setChecked(true);
        for (const bool enabled : {true, false}) {
            ui.labelConnectState->setEnabled(enabled);
            ui.stackedWidgetControls->currentWidget()->setEnabled(enabled);
            app.processEvents();
            const QString name =
                QStringLiteral("%1-%2.png")
                    .arg(QLatin1String(shot.file), enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            if (!window.grab().save(out.filePath(name), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                return false;
            }
        }
        ui.stackedWidgetControls->currentWidget()->setEnabled(true);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool all = args.removeAll(QStringLiteral("--all")) > 0;
    QString language;
    const int languageAt = args.indexOf(QStringLiteral("--language"));
    if (languageAt >= 0 && languageAt + 1 < args.size()) {
        language = args.takeAt(languageAt + 1);
        args.removeAt(languageAt);
    }
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: kv_render_form OUTPUT_FOLDER [--all] [--language NAME]\n");
        return 2;
    }
    QTranslator translator;
    if (!language.isEmpty()) {
        const QString catalogue = QStringLiteral(":/translations/Kv_language_%1.qm").arg(language);
        if (!translator.load(catalogue)) {
            std::fprintf(stderr, "no catalogue %s\n", qPrintable(catalogue));
            return 2;
        }
        QCoreApplication::installTranslator(&translator);
        QLocale::setDefault(QLocale(translator.language()));
    }
    QDir out(args.first());
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.first()));
        return 1;
    }

    QMainWindow window;
    Ui_MainWindow ui;
    SetUpMainForm(ui, &window);
    if (!all)
        hideAsAtStart(ui);
    window.resize(1920, 1080);
    window.show();
    return RenderShots(app, window, ui, out) ? 0 : 1;
}
