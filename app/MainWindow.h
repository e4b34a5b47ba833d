#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QLocale>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "ConnectionKind.h"
#include "Records.h"

class QTimer;
class Ui_MainWindow;
class UIControls;
class UserDialogs;
class cApplication;
class cBootloaderMKII;
class clsEqLabel;
class clsEqSlider;
class TimeSlotSpinBox;
class TimeSlotTimeEdit;

// The program's only main window. It owns the form, every link to the device
// and the control-filling object, creates them in a fixed order, wires them,
// and takes them down again in a fixed order. The slots of each area of the
// window live in their own source files (navigation and control enabling here
// in app/, supervision and dispatch in link/).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The program's own start: its command line, the ini file beside the program.
    explicit MainWindow(QWidget* parent = nullptr);
    // Any command line and ini file, for tests and tools that run the window
    // somewhere else than beside the program.
    MainWindow(const QStringList& arguments, const QString& iniPath, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The program's directory + "/Kv_configurator.ini".
    static QString DefaultIniPath();

    // Every file dialog and question or message box of the window goes through
    // these; the real dialogs unless another answerer is set (null: the real
    // ones again). The answerer must outlive its use by the window.
    void SetDialogs(UserDialogs* answerer);
    UserDialogs& Dialogs() const;

private slots:
    void ShowPageMenu(int index);
    void ShowPageMenuControl(int index);
    void ControlsSetDisabled(bool IsDisabled);
    void ShowDebugInformation(const QString& msg);
    void HideDebugInformation();

private:
    void InitControls();
    void InitLegendBoxes();
    void InitDisplayRows();
    void InitEqualiser();
    void InitTimeSlots();
    void InitSanctionAndSystemRows();
    void InitMenuButtons();
    void ResetLivePage(bool bootloaderConnected);
    // What each link reports right now; a link that does not exist reads as down.
    LinkStates CurrentLinks() const;

    std::unique_ptr<Ui_MainWindow> ui;
    bool DebugMode = false;
    bool CalibrationMode = false;
    bool ParamValid = false;
    bool InfoValid = false;
    QString VersionMajor;
    QString VersionMinor;
    QString BuildDate;
    // The first-generation bootloader client is declared here once it exists.
    std::unique_ptr<cApplication> UsbAppGen1;       // first-generation application, PID 2
    std::unique_ptr<UIControls> Controls;
    std::unique_ptr<cBootloaderMKII> UsbBootGen2;   // second-generation bootloader, PID 0x0E9B
    std::unique_ptr<cApplication> UsbAppGen2;       // second-generation application, PID 3
    // The firmware updater is declared here once it exists.
    std::array<TimeSlotSpinBox*, 21> TimeSlotSpinBoxes{};  // 3 x day + display
    std::array<TimeSlotTimeEdit*, 7> TimeSlotTimeEdits{};  // by day, 0 = Monday
    typeParamData Kvparam{};
    typeParamData KvparamShadow{};
    typeInfoData Kvinfo{};
    typeInfoData KvinfoShadow{};
    LiveData KvLive{};
    uint8_t DeviceSerial[8] = {};
    uint8_t MicSerial[8] = {};
    LegacyNetconfData KvNetconfLegacy{};
    typeNetconfData Netconf{};
    typeNetconfData NetconfShadow{};
    bool NetconfValid = false;
    // The TCP link and the discovery dialog are declared here once they are built.
    std::array<clsEqSlider*, 31> EqSliders{};  // by band 0..30
    std::array<clsEqLabel*, 31> EqLabels{};
    bool ServiceMode = false;
    std::unique_ptr<QTimer> ResultTimer;
    QString ServiceText;
    QTranslator Translator;
    QLocale Locale;
    QString IniPath;

    UserDialogs* DialogAnswerer = nullptr;  // null: the real dialogs
};
