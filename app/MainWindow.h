#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QAbstractSocket>
#include <QDate>
#include <QLocale>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "graph/LoggedDayDownload.h"
#include "link/ConnectionKind.h"
#include "link/DiscoveryDatagram.h"
#include "link/Records.h"
#include "link/UnconfirmedEdits.h"

class QComboBox;
class QEvent;
class QLineEdit;
class QPrinter;
class QTimer;
class Ui_MainWindow;
class UIControls;
class UserDialogs;
class cApplication;
class cBootloader;
class cBootloaderMKII;
class cFwUpdater;
class cTcpClient;
class clsEqLabel;
class clsEqSlider;
class TimeSlotSpinBox;
class TimeSlotTimeEdit;
class UdpBroadcast;
class cTcpLineEdit;
struct FwMessage;
struct FwReplyAction;
struct ParameterView;
namespace SettingsFile {
struct Contents;
}

// The program's only main window. It owns the form, every link to the device
// and the control-filling object, creates them in a fixed order, wires them,
// and takes them down again in a fixed order. Its members are declared in
// one block per source file, in the order of the files (app/ before link/),
// the data last: the slots of each area of the window live in their own
// source files (navigation and control enabling in app/, supervision and
// dispatch in link/).
class MainWindow : public QMainWindow {
    Q_OBJECT

    // app/MainWindow.cpp: construction in a fixed order, teardown, the dialogs.
public:
    // The program's own start: its command line, its ini file (DefaultIniPath).
    explicit MainWindow(QWidget* parent = nullptr);
    // Any command line and ini file, for tests and tools that run the window
    // somewhere else than beside the program. discoveryPort is where the
    // device search broadcasts and listens; only tests that must not hear
    // each other's devices use another one.
    MainWindow(const QStringList& arguments, const QString& iniPath, quint16 discoveryPort = Discovery::Port,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // "Kv_configurator.ini" in the program's directory where that can be
    // written, else in the user's configuration folder; logs which.
    static QString DefaultIniPath();

    // Every file dialog and question or message box of the window goes through
    // these; the real dialogs unless another answerer is set (null: the real
    // ones again). The answerer must outlive its use by the window.
    void SetDialogs(UserDialogs* answerer);
    UserDialogs& Dialogs() const;

private:
    // Tests reach the records and call the ticks through this one class
    // (tests/app/MainWindowProbe.h); nothing in the program uses it.
    friend class MainWindowProbe;

    // The constructor's steps, in the order it takes them.
    void ReadSwitches(const QStringList& arguments);
    void CreateGen1Bootloader();
    void CreateApplicationLink(std::unique_ptr<cApplication>& link, ushort pid);
    void CreateGen2Bootloader();
    void CreateUpdater();
    void CreateDeviceSearch(quint16 discoveryPort);
    void CreateTcpLink();
    void WireWindow();
    void ComposeTitle();

    // app/MainWindowCommandSlots.cpp: the buttons that send one command at
    // once, the service access and the web-site button.
private slots:
    void on_pushButtonSaveSerialNumber_clicked();
    void on_pushButtonSaveSerialNumberMic_clicked();
    void on_lineEditService_editingFinished();
    void on_pushButtonServicePassword_clicked();
    void on_pushButtonRtc_clicked();
    void on_pushButtonPreAmp_clicked();
    void on_pushButtonMicSensitivity_clicked();
    void on_pushButtonReboot_clicked();
    void on_pushButtonLedTest_clicked();
    void on_pushButtonCmdDebug_clicked();
    void on_pushButton_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButtonMervoWebsite_clicked();

    // app/MainWindowFirmwareSlots.cpp: the firmware group, the file, the
    // update of whichever device is connected, and the groups held while an
    // update runs.
private slots:
    void on_pushButtonLoadHexFile_clicked();
    void on_pushButtonUpdateFirmware_clicked();
    void UpdateStarted();
    void UpdateFinished();

private:
    // The update's hand-overs: a prepared second-generation image starts once
    // its bootloader has connected, and the updated device restarts after the
    // success box.
    void StartPreparedUpdate();
    void RestartUpdatedDevice();
    // The first generation's update of the firmware group: prepare the file,
    // then start the engine once the application was told to restart.
    bool PrepareGen1Update(const QString& fileName);
    void StartGen1Update();
    void Gen1UpdateFailed();
    void ShowFwMessage(const FwMessage& message);
    void NoFirmwareFileWarning();

    // app/MainWindowHistory.cpp: the history page's logged days, asking for
    // a day, export, print and delete; their replies come through
    // ProcessLoggedDayReply and ProcessDeleteReply (app/MainWindowLoggedDay.cpp).
private slots:
    void on_pushButtonHistory_clicked();
    void on_comboBoxLogData_currentIndexChanged(int index);
    void on_dateEditSampleDate_userDateChanged(QDate date);
    void on_pushButtonExportGraph_clicked();
    void on_pushButtonPrintGraph_clicked();
    void renderPlot(QPrinter* printer);
    void on_pushButtonDeleteSamples_clicked();
    void on_pushButtonDeleteSamples_2_clicked();

private:
    // Clears the graph and asks a first-generation device for the date
    // field's day again; a language change calls it too.
    void AskPickerDayAgain();
    void ClearLoggedDay();

    // app/MainWindowInit.cpp: the controls' ranges, lists and connections,
    // set once by the constructor.
private:
    void InitControls();
    void InitLegendBoxes();
    void InitDisplayRows();
    void InitEqualiser();
    void InitTimeSlots();
    void InitSanctionAndSystemRows();
    void InitMenuButtons();

    // app/MainWindowLanguage.cpp: the remembered language and the language
    // switch.
protected:
    // Retranslates the window on the language change.
    void changeEvent(QEvent* event) override;

private slots:
    void LanguageChanged(int index);

private:
    struct NetworkTexts {
        QString ipAddress, gateway, subnet, dns, port, macAddress, deviceName;
    };
    void InitLanguage();
    void LoadIniSettings();
    void SaveIniSettings();
    NetworkTexts ShownNetworkTexts() const;
    void RestoreNetworkTexts(const NetworkTexts& shown);
    void RestoreDeviceTexts();

    // app/MainWindowLoggedDay.cpp: the replies of a logged day's download
    // and of a delete, by generation.
private:
    bool FirstGenerationLink() const;
    bool SecondGenerationLink() const;
    void TakeDayList(const uint8_t* data, uint size);
    void TakeSampleDay(const uint8_t* data, uint size);
    void TakeGraphLegend(const uint8_t* data, uint size);
    void TakeGraphSamples(const uint8_t* data, uint size);
    void ProcessLoggedDayReply(uint cmd, const uint8_t* data, uint size);
    void ProcessDeleteReply(uint cmd, const uint8_t* data, uint size);
    void TakeSampleFileReply(uint cmd, const uint8_t* data, uint size);

    // app/MainWindowNavigation.cpp: the page menus, control enabling, the
    // debug pane and the live page's reset.
private slots:
    void ShowPageMenu(int index);
    void ShowPageMenuControl(int index);
    void ControlsSetDisabled(bool IsDisabled);
    void ShowDebugInformation(const QString& msg);
    void HideDebugInformation();

private:
    void ResetLivePage(bool bootloaderConnected);

    // app/MainWindowNetworkSlots.cpp: the network page's edits and the
    // serial-number fields.
private slots:
    void SetIpAddress(QString IP);
    void SetGateway(QString GW);
    void SetSubnet(QString SubNet);
    void SetDNS(QString DNS);
    void on_checkBoxDHCP_stateChanged(int state);
    void on_lineEditSetSerialNumber_editingFinished();
    void on_lineEditSetSerialNumberMic_editingFinished();

private:
    void ShowHeldAddress(cTcpLineEdit* edit, const char (&field)[16]);
    void CommitSerial(const QString& text, bool accepted, uint8_t (&serial)[8], QLineEdit* shown, QLineEdit* edit);

    // app/MainWindowParameterSlots.cpp: each edit of the configuration,
    // circuit-breaker and equaliser pages becomes a change of the working
    // parameter record; the write-back tick sends what changed.
private slots:
    void on_comboFilter_1_currentIndexChanged(int index);
    void on_comboFilter_2_currentIndexChanged(int index);
    void on_comboFilter_3_currentIndexChanged(int index);
    void on_comboBoxResponse_1_currentIndexChanged(int index);
    void on_comboBoxResponse_2_currentIndexChanged(int index);
    void on_comboBoxResponse_3_currentIndexChanged(int index);
    void on_spinBoxLeq_1_MouseUpEvent(int value);
    void on_spinBoxLeq_2_MouseUpEvent(int value);
    void on_spinBoxLeq_3_MouseUpEvent(int value);
    void on_horizontalSliderLeq_1_MouseUpEvent(int value);
    void on_horizontalSliderLeq_2_MouseUpEvent(int value);
    void on_horizontalSliderLeq_3_MouseUpEvent(int value);
    void on_horizontalSliderGrYe_1_MouseEventUp(int NewValue);
    void on_horizontalSliderGrYe_2_MouseEventUp(int NewValue);
    void on_horizontalSliderGrYe_3_MouseEventUp(int NewValue);
    void on_horizontalSliderGrYe_4_MouseEventUp(int NewValue);
    void on_spinBoxGrYe_1_MouseUpEvent(int NewValue);
    void on_spinBoxGrYe_2_MouseUpEvent(int NewValue);
    void on_spinBoxGrYe_3_MouseUpEvent(int NewValue);
    void on_spinBoxGrYe_4_MouseUpEvent(int NewValue);
    void on_horizontalSliderYeRd_1_MouseEventUp(int NewValue);
    void on_horizontalSliderYeRd_2_MouseEventUp(int NewValue);
    void on_horizontalSliderYeRd_3_MouseEventUp(int NewValue);
    void on_horizontalSliderYeRd_4_MouseEventUp(int NewValue);
    void on_spinBoxYeRd_1_MouseUpEvent(int NewValue);
    void on_spinBoxYeRd_2_MouseUpEvent(int NewValue);
    void on_spinBoxYeRd_3_MouseUpEvent(int NewValue);
    void on_spinBoxYeRd_4_MouseUpEvent(int NewValue);
    void on_checkBoxVuMeterLinked_stateChanged(int state);
    void on_horizontalSliderMicrophoneCorrection_MouseUpEvent(int value);
    void on_spinBoxMicrophoneCorrection_MouseUpEvent(int value);
    void on_horizontalSliderDisplayIllumination_MouseUpEvent(int value);
    void on_spinBoxDisplayIllumination_MouseUpEvent(int value);
    void on_checkBoxAutoAmbientLight_stateChanged(int state);
    void on_comboBoxTheaterMode_currentIndexChanged(int index);
    void on_comboBoxDST_currentIndexChanged(int index);
    void on_comboBoxSanction_currentIndexChanged(int index);
    void on_spinBoxSanctionDelay_MouseUpEvent(int seconds);
    void on_horizontalSliderSanctionDelay_MouseUpEvent(int seconds);
    void on_spinBoxSanctionTime_MouseUpEvent(int seconds);
    void on_horizontalSliderSanctionTime_MouseUpEvent(int seconds);

private:
    // Every equaliser band's commit, connected band by band by InitControls.
    // A plain member, not a slot: its name matches no object of the form, so
    // the form's connection by name must not look for one.
    void on_EqSlider_NewLevel(int NewValue, int index);
    // The editing slots' shared steps.
    void CommitFilter(int display, int index);
    void CommitResponse(int display, QComboBox* combo, int index);
    void CommitLeq(int display, int value);
    void CommitGrYe(int row, int NewValue);
    void CommitYeRd(int row, int NewValue);
    void RefreshSanctionText();

    // app/MainWindowTimeSlotEdits.cpp: an edited time slot into the working
    // parameter record.
private slots:
    void TimeSlotTimeStampChanged(uint32_t timestamp, uint8_t day);
    void TimeSlotCorrectionChanged(int8_t correction, uint8_t day, uint8_t displaynr);

    // app/MainWindowTimeSlots.cpp: the time-slot view of the selected slot.
private slots:
    void on_comboBoxSelectTimeSlot_currentIndexChanged(int index);
    uint32_t CorrectTimeStamp(uint32_t aTime, int32_t Correction);

    // link/MainWindowConnection.cpp: connection supervision, command routing,
    // polling and write-back; a decided kind is shown, then started.
private slots:
    void ConnectionChange();
    // False when the link refused the message or none is up.
    bool StoreMsgInTxBuff(uint8_t Cmd, uint8_t* pData, int size, bool WaitForReply);
    void PollingTimerUsb();
    void PollingTimerTcp();
    void SavingTimerUsb();
    void SavingTimerTcp();

private:
    void ShowConnectionKind(ConnectionKind kind);
    void StartConnectionKind(ConnectionKind kind);
    void QueueConnectSequence(ConnectionKind kind);
    void ShowLivePageAndEnableControls();
    void ResetNetworkFields();
    void WriteBack(bool networkOnEveryLink);
    // A message with this command is queued or in flight on the link the
    // routing picks.
    bool RoutePending(uint8_t cmd) const;
    // A set command and its re-read (0: none), true once the link took both.
    bool SendExchange(uint8_t set, uint8_t* data, int size, uint8_t reread);

    // link/MainWindowDiscovery.cpp: LAN discovery, the end of each search,
    // the search button and the TCP socket's state, which nothing reports to it.
private slots:
    void DeviceSearchTimeOut();
    void on_pushButtonSearchDevice_clicked();
    void TcpHandleStateChange(QAbstractSocket::SocketState socketState);

    // link/MainWindowDispatch.cpp: every message from the device.
private slots:
    void ProcessMsg(uint cmd, uint8_t* data, uint size);

private:
    // The handler of each group of commands (null: the reply only goes to the
    // log), and the groups that have no handler elsewhere.
    using ReplyHandler = void (MainWindow::*)(uint cmd, const uint8_t* data, uint size);
    static ReplyHandler ReplyHandlerOf(uint cmd);
    void ProcessRecordReply(uint cmd, const uint8_t* data, uint size);
    void ProcessLedTestReply(uint cmd, const uint8_t* data, uint size);
    void ProcessLiveReply(uint cmd, const uint8_t* data, uint size);
    void ProcessCalibrationResult(uint cmd, const uint8_t* data, uint size);
    void ProcessRestoreReply(uint cmd, const uint8_t* data, uint size);
    void ProcessFirmwareInfo(uint cmd, const uint8_t* data, uint size);

    // link/MainWindowLinkLoss.cpp: what the user is told when a link goes.
private:
    // On every link change: tells the user when the link the window talked
    // to was dropped with an edit the device has not confirmed.
    void SayEditLostWithLink(ConnectionKind before, ConnectionKind kind, const LinkStates& links);

    // link/MainWindowLinks.cpp: the links, the routes and the current one,
    // and the firmware update as the supervision and the dispatcher see it.
private:
    // What each link reports right now; a link that does not exist reads as down.
    LinkStates CurrentLinks() const;
    // The kind of the links up, or while an update holds its link the kind
    // it runs on (the route follows it either way).
    ConnectionKind CurrentKind() const;
    // The link behind each route: where a message goes, what it has queued,
    // and the sender its replies come from.
    struct RoutedLink {
        const QObject* link = nullptr;
        std::function<bool(uint8_t cmd, uint8_t* data, int size, bool wait)> store;
        std::function<bool(uint8_t cmd)> pending;
    };
    void InitRoutes();
    // Null for the routes that drop a message.
    const RoutedLink* LinkFor(Route route) const;
    // The route of the kind shown: where every message goes, whose ticks
    // run and whose replies are heard.
    Route CurrentRoute() const;
    // The link a message sent now goes out on, and the link the reply being
    // handled came in on (-1 for none), as Route values.
    int LinkNow() const;
    int ReplyLink() const;
    // The reply or tick being handled comes from the current route's link
    // (or from no link at all: a direct call).
    bool HeardOnCurrentRoute() const;
    // The update's states, its replies, its end on a link change.
    bool FirmwareUpdateRunning() const;
    bool Gen1BootloaderUpdateRunning() const;
    bool UpdateRuns() const;
    void ProcessUpdateReply(uint cmd, const uint8_t* data, uint size);
    void ApplyUpdateAction(const FwReplyAction& action);
    // An update keeps the kind it runs on while that link stays up: another
    // link's notice is held until the update ends, then decided anew.
    bool UpdateHoldsItsLink(const LinkStates& links) const;
    void DecideAfterUpdate();
    // A link change that reaches the supervision while an update runs has
    // taken the update's link: the update ends.
    void EndUpdateOnLinkChange();
    // The awaited reply has not come: the update's link is dropped and
    // opened again (its loss ends the update).
    void UpdateReplyOverdue();

    // link/MainWindowLive.cpp: the live page.
private:
    void ProcessLiveValues(const uint8_t* data, uint size);
    void ShowLeqUnits();

    // link/MainWindowRefresh.cpp: records and identity into both copies and
    // the controls.
private:
    void RefreshParameters(const uint8_t* data, uint size);
    // The parameter record's controls by group, in the order a refresh sets them.
    void RefreshDisplayRows(const ParameterView& v);
    void RefreshThresholdRows(const ParameterView& v);
    void RefreshVuRow(const ParameterView& v);
    void RefreshSanction(const ParameterView& v);
    void RefreshMicrophoneAndIllumination(const ParameterView& v);
    void RefreshEqualiser(const ParameterView& v);
    void RefreshInformation(const uint8_t* data, uint size);
    void RefreshNetwork(const uint8_t* data, uint size);
    void RefreshNetworkGen2(const uint8_t* data, uint size);
    void RefreshNetworkGen1(const uint8_t* data, uint size);
    void RefreshClock(const uint8_t* data, uint size);
    void RefreshSerialNumber(const uint8_t* data, uint size);
    void RefreshMicSerialNumber(const uint8_t* data, uint size);
    void RefreshMacAddress(const uint8_t* data, uint size);

    // link/MainWindowSettings.cpp: settings files and the two default restores.
private slots:
    void on_pushButtonSaveSettings_clicked();
    void on_pushButtonLoadSettings_clicked();
    void on_pushButtonDefaultParameters_clicked();
    void on_pushButtonDefaultTimeSlots_clicked();

private:
    // The backup button of the settings group, and one record a load takes
    // from its file.
    void OfferBackup();
    void TakeFileRecord(int record, const SettingsFile::Contents& contents, const QString& fileName);

    // The data, in the order the window creates and takes down what it owns.
private:
    std::unique_ptr<Ui_MainWindow> ui;
    bool DebugMode = false;
    bool CalibrationMode = false;
    bool ParamValid = false;
    bool InfoValid = false;
    QString VersionMajor;
    QString VersionMinor;
    QString BuildDate;
    std::unique_ptr<cBootloader> UsbBootGen1; // first-generation bootloader client and update engine
    std::unique_ptr<cApplication> UsbAppGen1; // first-generation application, PID 2
    std::unique_ptr<UIControls> Controls;
    std::unique_ptr<cBootloaderMKII> UsbBootGen2; // second-generation bootloader, PID 0x0E9B
    std::unique_ptr<cApplication> UsbAppGen2;     // second-generation application, PID 3
    std::unique_ptr<cFwUpdater> FwUpdate;
    std::array<TimeSlotSpinBox*, 21> TimeSlotSpinBoxes{}; // 3 x day + display
    std::array<TimeSlotTimeEdit*, 7> TimeSlotTimeEdits{}; // by day, 0 = Monday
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
    std::unique_ptr<cTcpClient> TcpLink;
    std::array<RoutedLink, LinkRoutes> routes; // by Route
    // The kind ConnectionChange last decided; a link's notice held while an
    // update ran; a search that found a device while an update ran.
    ConnectionKind shownKind = ConnectionKind::None;
    bool linkChangeHeld = false;
    bool searchHeld = false;
    // The sets sent over the shown kind's link that the device has not
    // answered yet.
    UnconfirmedEdits unconfirmedEdits;
    // A 112-byte network record came from the device now connected: only
    // then does a settings file carry a network record.
    bool networkRecordReceived = false;
    // The parameter and information records came from the device now
    // connected: only then is a backup offered.
    bool parameterRecordReceived = false;
    bool informationRecordReceived = false;
    std::unique_ptr<UdpBroadcast> DeviceSearch; // a top-level dialog
    std::array<clsEqSlider*, 31> EqSliders{};   // by band 0..30
    std::array<clsEqLabel*, 31> EqLabels{};
    bool ServiceMode = false;
    std::unique_ptr<QTimer> ResultTimer;
    QString ServiceText;
    QTranslator Translator;
    QLocale Locale;
    QString IniPath;

    UserDialogs* DialogAnswerer = nullptr; // null: the real dialogs

    LoggedDayDownload Download;
};
