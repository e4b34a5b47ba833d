#include "app/MainWindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>

#include <hidapi.h>

#include "app/IniLocation.h"
#include "app/ProgramVersion.h"
#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "forms/Forms.h"
#include "link/LogText.h"
#include "link/UdpBroadcast.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "widgets/UIControls.h"
#include "widgets/UserDialogs.h"

namespace {

constexpr ushort PidApplicationGen1 = 2;
constexpr ushort PidApplicationGen2 = 3;
constexpr ushort PidBootloaderGen2 = 0x0E9B;

const char* const SearchedDeviceName = "Kavrin_mkII";
constexpr int SearchDelayMs = 1000;

UserDialogs& RealDialogs()
{
    static UserDialogs real;
    return real;
}

} // namespace

QString MainWindow::DefaultIniPath()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const IniLocation::Choice ini =
        IniLocation::Choose(programFolder, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // Said once, so that a user can see where the settings are kept and why.
    const QByteArray path = EscapeLogText(ini.path).toUtf8();
    const QByteArray folder = EscapeLogText(programFolder).toUtf8();
    switch (ini.place) {
    case IniLocation::Place::BesideProgram:
        qDebug("MainWindow::DefaultIniPath-> ini file %s", path.constData());
        break;
    case IniLocation::Place::InstalledProgram:
        qDebug("MainWindow::DefaultIniPath-> ini file %s (installed in %s)", path.constData(), folder.constData());
        break;
    case IniLocation::Place::FolderNotWritable:
        qDebug("MainWindow::DefaultIniPath-> ini file %s (%s cannot be written)", path.constData(), folder.constData());
        break;
    }
    return ini.path;
}

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(QCoreApplication::arguments(), DefaultIniPath(), Discovery::Port, parent)
{
}

MainWindow::MainWindow(const QStringList& arguments, const QString& iniPath, quint16 discoveryPort, QWidget* parent)
    : QMainWindow(parent)
{
    ui = std::make_unique<Ui_MainWindow>();
    VersionMajor = ProgramVersion::Major();
    VersionMinor = ProgramVersion::Minor();
    BuildDate = QStringLiteral("30-04-2024");
    // Every flag, the service text and the translator and locale start as
    // their declarations give them.

    // Also connects every on_<object>_<signal> slot of the window by name.
    SetUpMainForm(*ui, this);

    IniPath = iniPath;
    // The catalogue is in place before any combo box is filled, so the
    // fillers already write the chosen language.
    InitLanguage();
    ReadSwitches(arguments);

    // The links start scanning now, but no device notice is handled before
    // the event loop runs.
    CreateGen1Bootloader();
    CreateApplicationLink(UsbAppGen1, PidApplicationGen1);
    CreateGen2Bootloader();
    CreateApplicationLink(UsbAppGen2, PidApplicationGen2);
    CreateUpdater();
    // The first broadcast leaves now, before the window is shown.
    CreateDeviceSearch(discoveryPort);
    CreateTcpLink();
    // Every link stands: the routing table can point at them.
    InitRoutes();

    WireWindow();
    ComposeTitle();
    showMaximized();
}

void MainWindow::ReadSwitches(const QStringList& arguments)
{
    DebugMode = arguments.contains(QStringLiteral("-debug"));
    CalibrationMode = arguments.contains(QStringLiteral("-cal"));
    ui->groupBoxLanguage->setVisible(DebugMode);
    ui->pushButtonCmdDebug->setVisible(DebugMode);
    ui->groupBox_2->setVisible(DebugMode);
    ui->pushButtonDeleteSamples->setVisible(DebugMode);
    ui->pushButtonDeleteSamples_2->setVisible(DebugMode);
}

void MainWindow::CreateGen1Bootloader()
{
    UsbBootGen1 = std::make_unique<cBootloader>();
    connect(UsbBootGen1.get(), &cBootloader::setProgressBar, ui->progressBarFirmwareUpdate, &QProgressBar::setValue);
    connect(UsbBootGen1.get(), &cBootloader::IsConnected, this, &MainWindow::ConnectionChange);
    connect(UsbBootGen1.get(), &cBootloader::IsDisConnected, this, &MainWindow::ConnectionChange);
    connect(UsbBootGen1.get(), &cBootloader::BootloaderInfo, ui->lineEditBlValue, &QLineEdit::setText);
    connect(UsbBootGen1.get(), &cBootloader::ApplicationInfo, ui->lineEditAppValue, &QLineEdit::setText);
    connect(UsbBootGen1.get(), &cBootloader::UpdateStarted, this, &MainWindow::UpdateStarted);
    connect(UsbBootGen1.get(), &cBootloader::UpdateFinished, this, &MainWindow::UpdateFinished);
    connect(UsbBootGen1.get(), &cBootloader::UpdateFailed, this, &MainWindow::Gen1UpdateFailed);
    // The update's result boxes have no parent.
    connect(UsbBootGen1.get(), &cBootloader::MessageRequested, this, [this](const FwMessage& message) {
        Dialogs().Message(nullptr,
                          message.icon == FwMessage::Icon::Warning ? QMessageBox::Warning : QMessageBox::Critical,
                          message.title, message.text);
    });
    UsbBootGen1->setPollUsbEnabled(true);
}

// Both generations' applications are wired alike.
void MainWindow::CreateApplicationLink(std::unique_ptr<cApplication>& link, ushort pid)
{
    link = std::make_unique<cApplication>();
    link->setPID(pid);
    connect(link.get(), &cApplication::IsConnected, this, &MainWindow::ConnectionChange);
    connect(link.get(), &cApplication::IsDisConnected, this, &MainWindow::ConnectionChange);
    connect(link.get(), &cApplication::SavingInterval, this, &MainWindow::SavingTimerUsb);
    connect(link.get(), &cApplication::PollingInterval, this, &MainWindow::PollingTimerUsb);
    connect(link.get(), &cApplication::MsgReceived, this, &MainWindow::ProcessMsg);
    link->setPollUsbEnabled(true);
}

void MainWindow::CreateGen2Bootloader()
{
    UsbBootGen2 = std::make_unique<cBootloaderMKII>();
    UsbBootGen2->setPID(PidBootloaderGen2);
    // Its write-back tick stays unconnected: a bootloader holds no records.
    connect(UsbBootGen2.get(), &cBootloaderMKII::IsConnected, this, &MainWindow::ConnectionChange);
    connect(UsbBootGen2.get(), &cBootloaderMKII::IsDisConnected, this, &MainWindow::ConnectionChange);
    connect(UsbBootGen2.get(), &cBootloaderMKII::PollingInterval, this, &MainWindow::PollingTimerUsb);
    connect(UsbBootGen2.get(), &cBootloaderMKII::MsgReceived, this, &MainWindow::ProcessMsg);
    UsbBootGen2->setPollUsbEnabled(true);
}

void MainWindow::CreateUpdater()
{
    // Its logging signal stays unconnected; its boxes are the window's to show.
    FwUpdate = std::make_unique<cFwUpdater>();
    connect(FwUpdate.get(), &cFwUpdater::setProgressBar, ui->progressBarFirmwareUpdate, &QProgressBar::setValue);
    connect(FwUpdate.get(), &cFwUpdater::BootloaderInfo, ui->lineEditBlValue, &QLineEdit::setText);
    connect(FwUpdate.get(), &cFwUpdater::ApplicationInfo, ui->lineEditAppValue, &QLineEdit::setText);
    connect(FwUpdate.get(), &cFwUpdater::UpdateStarted, this, &MainWindow::UpdateStarted);
    connect(FwUpdate.get(), &cFwUpdater::UpdateFinished, this, &MainWindow::UpdateFinished);
    connect(FwUpdate.get(), &cFwUpdater::SendFwPacket, this, &MainWindow::StoreMsgInTxBuff);
    connect(FwUpdate.get(), &cFwUpdater::MessageRequested, this, &MainWindow::ShowFwMessage);
    connect(FwUpdate.get(), &cFwUpdater::ReplyOverdue, this, &MainWindow::UpdateReplyOverdue);
}

void MainWindow::CreateDeviceSearch(quint16 discoveryPort)
{
    DeviceSearch = std::make_unique<UdpBroadcast>(nullptr, discoveryPort);
    connect(DeviceSearch.get(), &UdpBroadcast::SearchTimeOut, this, &MainWindow::DeviceSearchTimeOut);
    DeviceSearch->setDeviceName(QString::fromLatin1(SearchedDeviceName));
    DeviceSearch->setSearchDelay(SearchDelayMs);
    DeviceSearch->SearchDevice();
}

void MainWindow::CreateTcpLink()
{
    // Its socket state reaches nothing. The loss goes to the supervision
    // before the discovery searches again, so the search starts with the
    // disconnected state shown.
    TcpLink = std::make_unique<cTcpClient>();
    connect(TcpLink.get(), &cTcpClient::IsConnected, this, &MainWindow::ConnectionChange);
    connect(TcpLink.get(), &cTcpClient::IsDisConnected, this, &MainWindow::ConnectionChange);
    connect(TcpLink.get(), &cTcpClient::MsgReceived, this, &MainWindow::ProcessMsg);
    connect(TcpLink.get(), &cTcpClient::PollingInterval, this, &MainWindow::PollingTimerTcp);
    connect(TcpLink.get(), &cTcpClient::SavingInterval, this, &MainWindow::SavingTimerTcp);
    connect(DeviceSearch.get(), &UdpBroadcast::connectToServer, TcpLink.get(), &cTcpClient::connectToHost);
    connect(TcpLink.get(), &cTcpClient::Error, DeviceSearch.get(), &UdpBroadcast::setErrorInfo);
    connect(TcpLink.get(), &cTcpClient::IsDisConnected, DeviceSearch.get(), &UdpBroadcast::SearchDeviceOnDisconnected);
}

// The form's own wiring once every link stands: the address fields, the
// result display, the control filling and the controls' identities.
void MainWindow::WireWindow()
{
    // The DNS field stays unconnected: the device's DNS server follows its
    // gateway.
    connect(ui->lineEditIpAddress, &cTcpLineEdit::LostFocusEvent, this, &MainWindow::SetIpAddress);
    connect(ui->lineEditGatewayAddress, &cTcpLineEdit::LostFocusEvent, this, &MainWindow::SetGateway);
    connect(ui->lineEditSubnet, &cTcpLineEdit::LostFocusEvent, this, &MainWindow::SetSubnet);

    ResultTimer = std::make_unique<QTimer>();
    connect(ResultTimer.get(), &QTimer::timeout, this, &MainWindow::HideDebugInformation);
    ui->labelResultText->hide();

    Controls = std::make_unique<UIControls>();

    InitControls();

    ControlsSetDisabled(true);
}

// Composed once: a later language change leaves the title as it is.
void MainWindow::ComposeTitle()
{
    setWindowTitle(QStringLiteral("Kavrin ") + tr("configurator") + QStringLiteral(" - ") + VersionMajor
                   + QStringLiteral(".") + VersionMinor + QStringLiteral(" ") + tr("@") + QStringLiteral(" ")
                   + BuildDate);
}

MainWindow::~MainWindow()
{
    SaveIniSettings();
    // From here on no slot of the window may run: a link may report its loss
    // while it closes, and the form's edit widgets commit on the focus loss
    // that the window's end brings, when the window's members are gone.
    for (QObject* owned : std::initializer_list<QObject*>{UsbBootGen1.get(), UsbAppGen1.get(), Controls.get(),
                                                          UsbBootGen2.get(), UsbAppGen2.get(), FwUpdate.get(),
                                                          TcpLink.get(), DeviceSearch.get(), ResultTimer.get()})
        if (owned != nullptr)
            disconnect(owned, nullptr, this, nullptr);
    // The TCP link reports the loss of an open connection while it closes;
    // that must not start a search either.
    if (TcpLink && DeviceSearch) {
        disconnect(TcpLink.get(), nullptr, DeviceSearch.get(), nullptr);
        disconnect(DeviceSearch.get(), nullptr, TcpLink.get(), nullptr);
    }
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);

    // The widgets stay: they are children of the window and go with it.
    ui.reset();

    routes = {};

    UsbBootGen1.reset();
    UsbAppGen1.reset();
    Controls.reset();
    UsbBootGen2.reset();
    UsbAppGen2.reset();
    FwUpdate.reset();
    TcpLink.reset();
    DeviceSearch.reset();
    ResultTimer.reset();

    // Once, after the last HID user is gone; the links never call it.
    hid_exit();
}

void MainWindow::SetDialogs(UserDialogs* answerer)
{
    DialogAnswerer = answerer;
}

UserDialogs& MainWindow::Dialogs() const
{
    return DialogAnswerer != nullptr ? *DialogAnswerer : RealDialogs();
}
