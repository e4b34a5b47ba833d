#pragma once

#include <memory>

#include <QDialog>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>
#include <QVector>

#include "link/DiscoveryDatagram.h"

class QTimer;
class QUdpSocket;
class Ui_UdpBroadcast;

// Finds second-generation devices on the local network and, when more than
// one answers, lets the user pick one. A search broadcasts the discovery
// request and collects replies for SearchDelay ms, then emits SearchTimeOut;
// the owner decides from DevicesFound and Devices() what follows (search
// again, connect to the one device, or show this dialog).
//
// Wiring expected of the owner (the main window):
//   SearchTimeOut()                   -> its DeviceSearchTimeOut()
//   connectToServer(QString, ushort)  -> cTcpClient::connectToHost
//   cTcpClient::Error(QString)        -> setErrorInfo(QString)
//   cTcpClient::IsDisConnected()      -> SearchDeviceOnDisconnected(), made
//                                        after the link's loss reaches the
//                                        connection supervision
// The owner must not start a TCP connection from a finished search while its
// TCP link is connected or connecting: the abort would start a new search,
// whose end meets the same case again.
class UdpBroadcast : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DeviceName READ DeviceName WRITE setDeviceName)
    Q_PROPERTY(int DevicesFound READ DevicesFound)
    Q_PROPERTY(int SearchDelay READ SearchDelay WRITE setSearchDelay)

public:
    struct FoundDevice {
        QString address; // the reply's sender, dotted quad
        QString mac;     // lower-case hex pairs joined by "-"
    };

    static constexpr int DefaultSearchDelay = 1000;
    // Bounds against a flood on the discovery port: datagrams read per
    // ready-read notice, devices listed per search.
    static constexpr int DatagramsPerNotice = 64;
    static constexpr int MaxDevices = 64;

    // port: where the request goes and where the replies are received; only
    // tests that must not hear each other use another one.
    explicit UdpBroadcast(QWidget* parent = nullptr, quint16 port = Discovery::Port);
    ~UdpBroadcast() override;

    QString DeviceName() const { return deviceName; }
    void setDeviceName(const QString& name) { deviceName = name; }
    int DevicesFound() const { return devices.size(); }
    int SearchDelay() const { return searchDelay; }
    void setSearchDelay(int ms) { searchDelay = ms; }
    quint16 Port() const { return port; }

    // The devices of the current (or last) search in order of arrival; kept
    // until the next search starts.
    const QVector<FoundDevice>& Devices() const { return devices; }

    void SearchDevice();

signals:
    void SearchTimeOut();
    void connectToServer(QString hostaddress, ushort port);

public slots:
    void readyRead();
    void TimeOut();
    void on_pushButtonConnect_clicked();
    void on_pushButtonCancel_clicked();
    void setErrorInfo(QString info);
    void SearchDeviceOnDisconnected();

private:
    void FitDeviceList();
    void TakeReply(const QByteArray& datagram, const QHostAddress& sender);

    std::unique_ptr<Ui_UdpBroadcast> ui;
    QTimer* searchTimer;
    QUdpSocket* socket;
    quint16 port;
    QVector<FoundDevice> devices;
    QString deviceName;
    int searchDelay = DefaultSearchDelay;
    QList<QNetworkAddressEntry> networks;
    bool sendFailed = false;
    bool devicesDroppedLogged = false;
};
