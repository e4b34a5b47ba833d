#include "app/MainWindow.h"

#include <QtDebug>

#include "link/UdpBroadcast.h"
#include "link/cTcpClient.h"

// Every search ends here: no device, search again; one, connect to it;
// several, let the user pick one.
void MainWindow::DeviceSearchTimeOut()
{
    const QVector<UdpBroadcast::FoundDevice>& devices = DeviceSearch->Devices();
    for (int n = 0; n < devices.size(); ++n) {
        qDebug().noquote() << QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:%1, IP:  %2")
                                  .arg(n + 1)
                                  .arg(devices.at(n).address);
        qDebug().noquote() << QStringLiteral("MainWindow::DeviceSearchTimeOut -> device:%1, MAC: %2")
                                  .arg(n + 1)
                                  .arg(devices.at(n).mac);
    }

    // With a connection up or on its way, connecting again would abort it,
    // and the abort's own search would end in this case again, for ever.
    if (TcpLink->Connected() || TcpLink->Connecting())
        return;

    if (DeviceSearch->DevicesFound() == 0) {
        DeviceSearch->SearchDevice();
        return;
    }
    // An update keeps its link: what was found is searched for again once
    // the update has ended.
    if (UpdateRuns()) {
        searchHeld = true;
        qDebug("MainWindow::DeviceSearchTimeOut -> an update runs, nothing connected");
        return;
    }
    if (DeviceSearch->DevicesFound() == 1)
        TcpLink->connectToHost(devices.first().address, cTcpClient::DefaultPort);
    else
        DeviceSearch->show();
}

// Connected, the link's loss starts the next search. Otherwise the button
// searches itself, so that a device can be found again after the user
// cancelled the device list or a connect failed; a connect on its way is
// left to finish.
void MainWindow::on_pushButtonSearchDevice_clicked()
{
    if (TcpLink->Connected())
        TcpLink->disconnectFromHost(0);
    else if (!TcpLink->Connecting())
        DeviceSearch->SearchDevice();
}

void MainWindow::TcpHandleStateChange(QAbstractSocket::SocketState socketState)
{
    qDebug() << "SocketState: " << socketState;
}
