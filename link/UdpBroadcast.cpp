#include "link/UdpBroadcast.h"

#include <QComboBox>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QNetworkDatagram>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QUdpSocket>

#include "forms/SearchDialogForm.h"
#include "link/DiscoverySender.h"
#include "link/LogText.h"
#include "link/cTcpClient.h"

UdpBroadcast::UdpBroadcast(QWidget* parent, quint16 port)
    : QDialog(parent), ui(std::make_unique<Ui_UdpBroadcast>()), searchTimer(nullptr), socket(nullptr), port(port),
      deviceName(QStringLiteral("none"))
{
    ui->setupUi(this);
    FitDeviceList();
    setWindowTitle(tr("Kavrin devices found"));
    setWindowFlags(windowFlags()
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setModal(true);

    socket = new QUdpSocket(this);
    connect(socket, &QUdpSocket::readyRead, this, &UdpBroadcast::readyRead);
    // Devices answer the request's sender directly; others may broadcast to
    // the port. Bound to the any address both kinds arrive, and sharing lets
    // a device simulator on this machine listen on the same port.
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        qDebug().noquote() << QStringLiteral("UdpBroadcast::UdpBroadcast -> cannot bind port %1: %2")
                                  .arg(port)
                                  .arg(EscapeLogText(socket->errorString()));

    searchTimer = new QTimer(this);
    searchTimer->setObjectName(QStringLiteral("searchTimer"));
    connect(searchTimer, &QTimer::timeout, this, &UdpBroadcast::TimeOut);
    ui->labelInfo->clear();
}

UdpBroadcast::~UdpBroadcast() = default;

namespace {

// The character of chars that takes the most room in metrics' font.
QChar Widest(const QFontMetrics& metrics, const char* chars)
{
    QChar widest;
    int most = -1;
    for (const char* c = chars; *c != '\0'; ++c) {
        const int advance = metrics.horizontalAdvance(QLatin1Char(*c));
        if (advance > most) {
            most = advance;
            widest = QLatin1Char(*c);
        }
    }
    return widest;
}

} // namespace

// The list is made wide enough for the widest entry it can ever hold, before
// any device answers, so that no entry is cut: the last byte of a MAC
// address is what tells devices apart on site. That entry has an address of
// four groups of three digits and a MAC address of six pairs of hex digits,
// each as wide as the font's widest. The dialog's layout grows with the list,
// but not past the screen.
void UdpBroadcast::FitDeviceList()
{
    ensurePolished(); // the style sheet gives the list its font
    QComboBox* list = ui->comboBoxFoundDevices;
    const QFontMetrics metrics(list->font());
    const QString group(3, Widest(metrics, "0123456789"));
    const QString pair(2, Widest(metrics, "0123456789abcdef"));
    const QString widestEntry = QStringLiteral("IP: ") + (group + QLatin1Char('.')).repeated(4).chopped(1)
        + QStringLiteral(", MAC: ") + (pair + QLatin1Char('-')).repeated(6).chopped(1);

    // What the list's frame and arrow take beside the field its entry is
    // drawn in, and the pixel the label keeps free on either side there.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.frame = list->hasFrame();
    constexpr int Probe = 1000;
    option.rect = QRect(0, 0, Probe, list->sizeHint().height());
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    const int width = metrics.horizontalAdvance(widestEntry) + 2 + (Probe - field.width());
    list->setMinimumWidth(width);

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const int over = minimumSizeHint().width() - screen->availableGeometry().width();
    if (over > 0)
        list->setMinimumWidth(qMax(0, width - over));
}

void UdpBroadcast::SearchDevice()
{
    if (searchTimer->isActive())
        return;
    ui->comboBoxFoundDevices->clear();
    devices.clear();
    devicesDroppedLogged = false;
    networks = Discovery::AttachedNetworks();
    // Whatever arrived before this request answers no part of it. Under a
    // flood this would never end; past the bound the rest is read as replies,
    // which still have to be well-formed ones.
    for (int n = 0; n < DatagramsPerNotice && socket->hasPendingDatagrams(); ++n)
        socket->receiveDatagram(0);

    const QByteArray request = Discovery::DiscoveryRequest();
    const bool sent = socket->writeDatagram(request, QHostAddress::Broadcast, port) == request.size();
    // Searching repeats every second while nobody answers; one line tells a
    // network that takes no broadcast, not one per search.
    if (!sent && !sendFailed)
        qDebug().noquote() << QStringLiteral("UdpBroadcast::SearchDevice -> request not sent: %1")
                                  .arg(EscapeLogText(socket->errorString()));
    sendFailed = !sent;
    searchTimer->start(searchDelay);
}

void UdpBroadcast::readyRead()
{
    // A flood on the port must not hold the event loop: what is left waits
    // for the next turn, after the timers and the window had theirs. Every
    // read re-arms the socket's notice, so the socket announces the rest by
    // itself as long as anything waits. Read one byte past a reply's size:
    // enough to tell a longer datagram, never a big buffer for one.
    for (int n = 0; n < DatagramsPerNotice && socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = socket->receiveDatagram(Discovery::ReplySize + 1);
        if (!searchTimer->isActive())
            continue;
        TakeReply(datagram.data(), datagram.senderAddress());
    }
}

void UdpBroadcast::TakeReply(const QByteArray& datagram, const QHostAddress& sender)
{
    // Our own request loops back as a broadcast; at 4 bytes the size check
    // drops it with every other datagram that is not a reply.
    const std::optional<Discovery::DiscoveryReply> reply = Discovery::ParseDiscoveryReply(datagram);
    if (!reply || !reply->Matches(deviceName))
        return;
    if (!Discovery::SenderAccepted(sender, networks))
        return;
    for (const FoundDevice& device : qAsConst(devices)) {
        if (device.mac == reply->mac)
            return;
    }
    if (devices.size() >= MaxDevices) {
        if (!devicesDroppedLogged)
            qDebug().noquote() << QStringLiteral("UdpBroadcast::readyRead -> more than %1 devices answered, the "
                                                 "others are not listed")
                                      .arg(MaxDevices);
        devicesDroppedLogged = true;
        return;
    }
    const FoundDevice device{sender.toString(), reply->mac};
    devices.append(device);
    ui->comboBoxFoundDevices->addItem(QStringLiteral("IP: ") + device.address + QStringLiteral(", MAC: ") + device.mac,
                                      device.address);
}

void UdpBroadcast::TimeOut()
{
    searchTimer->stop();
    emit SearchTimeOut();
}

void UdpBroadcast::on_pushButtonConnect_clicked()
{
    ui->labelInfo->clear();
    const int row = ui->comboBoxFoundDevices->currentIndex();
    if (row < 0 || row >= devices.size())
        return;
    emit connectToServer(devices.at(row).address, cTcpClient::DefaultPort);
}

void UdpBroadcast::on_pushButtonCancel_clicked()
{
    ui->labelInfo->clear();
    hide();
}

void UdpBroadcast::setErrorInfo(QString info)
{
    ui->labelInfo->setText(tr("Error: ") + info);
    show();
}

void UdpBroadcast::SearchDeviceOnDisconnected()
{
    searchTimer->stop();
    SearchDevice();
}
