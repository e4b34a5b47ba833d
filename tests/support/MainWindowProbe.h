#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <QByteArray>
#include <QObject>

#include "app/MainWindow.h"
#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "link/Records.h"
#include "link/UdpBroadcast.h"
#include "link/cApplication.h"
#include "link/cBootloaderMKII.h"
#include "link/cTcpClient.h"
#include "sim/DeviceModel.h"
#include "sim/SimRecords.h"

// The one way tests reach inside the window: its records and valid flags,
// the reply dispatcher and the ticks. Everything else is tested through the
// form and the simulated device.
class MainWindowProbe {
public:
    explicit MainWindowProbe(MainWindow& window) : w(window) { }

    typeParamData& Param() { return w.Kvparam; }
    typeParamData& ParamShadow() { return w.KvparamShadow; }
    typeInfoData& Info() { return w.Kvinfo; }
    typeInfoData& InfoShadow() { return w.KvinfoShadow; }
    typeNetconfData& Netconf() { return w.Netconf; }
    typeNetconfData& NetconfShadow() { return w.NetconfShadow; }
    LiveData& Live() { return w.KvLive; }
    uint8_t* DeviceSerial() { return w.DeviceSerial; }
    uint8_t* MicSerial() { return w.MicSerial; }
    bool& ParamValid() { return w.ParamValid; }
    bool& InfoValid() { return w.InfoValid; }
    bool& NetconfValid() { return w.NetconfValid; }
    bool& ServiceMode() { return w.ServiceMode; }

    // A reply as a link hands it over, from a buffer of exactly its size, so
    // the sanitizers catch any read past the end.
    void Reply(uint8_t cmd, const QByteArray& payload)
    {
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(payload.size())]);
        if (!payload.isEmpty())
            std::memcpy(bytes.get(), payload.constData(), size_t(payload.size()));
        w.ProcessMsg(cmd, bytes.get(), uint(payload.size()));
    }
    template <typename Record> void ReplyRecord(uint8_t cmd, const Record& record) { Reply(cmd, RecordBytes(record)); }

    void Send(uint8_t cmd, const QByteArray& payload = QByteArray(), bool wait = false)
    {
        QByteArray copy = payload;
        w.StoreMsgInTxBuff(cmd, reinterpret_cast<uint8_t*>(copy.data()), copy.size(), wait);
    }

    // The window's own links, for spies on their ticks.
    cBootloader* UsbBootGen1() { return w.UsbBootGen1.get(); }
    cUsbHidLink* UsbAppGen1() { return w.UsbAppGen1.get(); }
    cUsbHidLink* UsbAppGen2() { return w.UsbAppGen2.get(); }
    cUsbHidLink* UsbBootGen2() { return w.UsbBootGen2.get(); }
    cTcpClient* TcpLink() { return w.TcpLink.get(); }
    UdpBroadcast* DeviceSearch() { return w.DeviceSearch.get(); }
    cFwUpdater& Updater() { return *w.FwUpdate; }

    void ConnectionChange() { w.ConnectionChange(); }
    void PollingTickUsb() { w.PollingTimerUsb(); }
    void PollingTickTcp() { w.PollingTimerTcp(); }
    void SavingTickUsb() { w.SavingTimerUsb(); }
    void SavingTickTcp() { w.SavingTimerTcp(); }
    uint32_t CorrectTimeStamp(uint32_t time, int32_t correction) { return w.CorrectTimeStamp(time, correction); }

    // From here on the links' polling and write-back ticks no longer reach
    // the window: the test runs them by hand. The links keep sending and
    // receiving on their own service ticks.
    void TakeOverTicks()
    {
        for (cUsbHidLink* link :
             {static_cast<cUsbHidLink*>(w.UsbAppGen1.get()), static_cast<cUsbHidLink*>(w.UsbAppGen2.get()),
              static_cast<cUsbHidLink*>(w.UsbBootGen2.get())}) {
            QObject::disconnect(link, &cUsbHidLink::PollingInterval, &w, nullptr);
            QObject::disconnect(link, &cUsbHidLink::SavingInterval, &w, nullptr);
        }
        QObject::disconnect(w.TcpLink.get(), &cTcpClient::PollingInterval, &w, nullptr);
        QObject::disconnect(w.TcpLink.get(), &cTcpClient::SavingInterval, &w, nullptr);
    }

private:
    MainWindow& w;
};

// The window has taken in a second-generation application's three records
// and asked for its microphone's serial number: its connect sequence is
// through, whatever link it came over.
inline bool Gen2RecordsTaken(MainWindowProbe& probe, const DeviceModel& model)
{
    return probe.ParamValid() && probe.InfoValid() && probe.NetconfValid()
        && model.ReceivedCount(CmdGetMicSerialNumber) > 0;
}
