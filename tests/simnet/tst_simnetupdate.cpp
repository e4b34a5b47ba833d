/*
 * Runs a full firmware update over TCP against the simulated bootloader, using frames the test
 * builds itself, then restarts the device into its application. The test converts a generated
 * image to a hex file, loads it through the updater, and writes each 4096-byte page as nine data
 * frames. It sends the whole update in one write and collects the pipelined replies with Peer,
 * which reassembles frames from the byte stream. It then checks the flash against the image and
 * the reboot, and queries the application over a second connection.
 */
#include <QtTest>

#include <QTcpSocket>

#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/net/SimNetDevice.h"
#include "tests/support/EventWait.h"
#include "tests/support/FirmwareFixture.h"

// A whole second-generation update over TCP against the simulator's mkII
// running its bootloader, written by the test's own frames: the image lands
// in the flash byte for byte, and the restart command brings the device back
// as its application, showing the new firmware.
class tst_simnetupdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updateOverTcpThenRestartIntoTheApplication();

private:
    QTemporaryDir dir;
};

namespace {

const QHostAddress DeviceAddress(QStringLiteral("10.77.0.2"));

QByteArray U32(uint32_t v)
{
    // Copies the four bytes of v in host byte order.
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// Command, a zero byte, the payload length (u16 little-endian), the payload.
QByteArray Frame(uint8_t cmd, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(cmd));
    f.append('\0');
    f.append(char(payload.size() & 0xFF));
    f.append(char(payload.size() >> 8));
    return f + payload;
}

struct Peer {
    QTcpSocket socket;
    QByteArray stream;
    QVector<std::pair<int, QByteArray>> replies;

    bool Connect(SimTcpServer& server)
    {
        socket.connectToHost(server.ServerAddress(), server.ServerPort());
        return EventWait::For([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    void Take()
    {
        stream += socket.readAll();
        while (stream.size() >= 4) {
            // The length sits in bytes 2 and 3, low byte first; byte 1 is not read.
            const int n = uint8_t(stream[2]) | uint8_t(stream[3]) << 8;
            // A frame not yet complete stays in stream until later reads finish it.
            if (stream.size() < 4 + n)
                return;
            replies.append({uint8_t(stream[0]), stream.mid(4, n)});
            stream.remove(0, 4 + n);
        }
    }
    bool WaitFor(int count, int timeoutMs = 30000)
    {
        return EventWait::For(
            [&] {
                Take();
                return replies.size() >= count;
            },
            timeoutMs);
    }
};

} // namespace

void tst_simnetupdate::initTestCase()
{
    QVERIFY(dir.isValid());
    // The hex file is written into this temporary directory, and any relative path used during the
    // run resolves here too.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void tst_simnetupdate::updateOverTcpThenRestartIntoTheApplication()
{
    SimNetDevice device(SimNetDevice::Firmware::Bootloader, SimNetDevice::Numbered(3));
    QVERIFY2(device.Start(DeviceAddress, 0, 0), qPrintable(device.ErrorString()));
    Gen2BootloaderModel& boot = *device.Bootloader();

    const QString hex = dir.filePath("app.hex");
    QVERIFY(FirmwareFixture::SaveHex(hex, 0x08000000,
                                     FirmwareFixture::Image(0x9000, 0x20010000, 0x08000405, 0x0206, 0x30AE)));
    cFwUpdater updater;
    updater.setBootloaderAddress(boot.bootloaderAddress);
    QVERIFY(updater.OpenFile(hex));
    const QByteArray image = updater.Image().ReadSegment().data;
    // Integer division, so only whole pages are sent.
    const int pages = image.size() / 4096;

    Peer peer;
    QVERIFY(peer.Connect(device.Tcp()));
    QByteArray out;
    for (int p = 0; p < pages; ++p) {
        const QByteArray page = image.mid(p * 4096, 4096);
        // The first frame carries a 16-byte header (target address from 0x190000 plus 4096 per
        // page, page count, page index, 1) and the page's first 496 bytes; the eight frames that
        // follow carry 450 bytes each, since 496 + 8 × 450 = 4096.
        out += Frame(cmdFwDataPacket0,
                     U32(uint32_t(p) * 4096 + 0x190000) + U32(uint32_t(pages)) + U32(uint32_t(p)) + U32(1)
                         + page.left(496));
        for (int k = 1; k <= 8; ++k)
            out += Frame(uint8_t(cmdFwDataPacket0 + k), page.mid(496 + 450 * (k - 1), 450));
    }
    out += Frame(cmdINFO_IMG2, {}) + Frame(cmdFwCheckSum, {}) + Frame(cmdFwProgramStmFlash, U32(1));
    peer.socket.write(out);
    // One reply per data frame, plus one each for the image info, checksum and program commands.
    QVERIFY(peer.WaitFor(pages * 9 + 3));
    for (int i = 0; i < pages * 9; ++i) {
        QCOMPARE(peer.replies[i].first, cmdFwDataPacket0 + i % 9);
        QCOMPARE(peer.replies[i].second, QByteArray(1, '\0'));
    }
    // The image info reply is the image's last 40 bytes.
    QCOMPARE(peer.replies[pages * 9].second, image.right(40));
    QCOMPARE(peer.replies[pages * 9 + 1].second, QByteArray(1, '\0'));
    QCOMPARE(peer.replies[pages * 9 + 2].second, QByteArray(1, '\0'));
    QCOMPARE(boot.Flash(), image);
    QCOMPARE(boot.UpdateErrors(), QStringList());

    peer.socket.write(Frame(CmdReboot, {}));
    // The device ends the connection when it restarts.
    QVERIFY(EventWait::For([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; }, 10000));
    QVERIFY(device.Runs() == SimNetDevice::Firmware::Application);
    // The restart keeps the same bootloader model object rather than a new one.
    QVERIFY(device.FormerBootloader() == &boot);
    QVERIFY(device.Application() != nullptr);

    // The same TCP front end now serves the application, so a fresh connection talks to it.
    Peer again;
    QVERIFY(again.Connect(device.Tcp()));
    again.socket.write(Frame(cmdINFO_APP, {}) + Frame(CmdGetSerialNumberKv, {}) + Frame(cmdINFO_IMG2, {}));
    QVERIFY(again.WaitFor(3));
    QCOMPARE(again.replies[0].second, image.right(40));
    QCOMPARE(again.replies[1].second, SimNetDevice::Numbered(3).serial); // the application's 8 bytes
    QCOMPARE(again.replies[2].second, image.right(40));
}

QTEST_GUILESS_MAIN(tst_simnetupdate)
#include "tst_simnetupdate.moc"
