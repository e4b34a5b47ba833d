#include "firmware/cBootloader.h"

#include <cstring>

#include <QDebug>
#include <QMetaObject>

#include <hidapi.h>

#include "firmware/FirmwareInfoBlock.h"
#include "firmware/ImagePatch.h"
#include "firmware/cFwUpdater.h"
#include "link/HidReport.h"
#include "link/LogText.h"
#include "link/UsbScan.h"

namespace {

constexpr int FoundTick = 100;
constexpr int RescanTick = 1000;
// Sectors 0 to 10; 88 is the bootloader's own sector.
constexpr int32_t LastErasableCode = 87;

void PutWord(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

cBootloader::cBootloader(QObject* parent) : QObject(parent)
{
    connect(&serviceTimer, &QTimer::timeout, this, &cBootloader::TimeOut);
}

// The box is shown after the tick that asked for it: a box shown inside the
// tick would hold the engine's own timer, so a lost device would go unseen
// while it is open.
template <typename After>
void cBootloader::BoxThen(FwMessage::Icon icon, const QString& title, const QString& text, After after)
{
    const FwMessage message{icon, title, text};
    QMetaObject::invokeMethod(
        this,
        [this, message, after] {
            emit MessageRequested(message);
            after();
        },
        Qt::QueuedConnection);
}

cBootloader::~cBootloader()
{
    serviceTimer.stop();
    if (device != nullptr)
        hid_close(device);
    device = nullptr;
}

bool cBootloader::Refuse(const QString& reason)
{
    return ImagePatch::Refuse(image, refusal, reason);
}

bool cBootloader::OpenFile(const QString& fileName)
{
    checksum = 0;
    chunkRemaining = 0;
    chunkData = nullptr;
    const ImagePatch::SegmentRefusals texts{tr("the image is made of %1 separate pieces"),
                                            tr("the image is shorter than one page")};
    if (ImagePatch::OpenOneSegment(image, fileName, PageSize, texts, refusal) != ImagePatch::Opened::OneSegment)
        return false;
    const HexSegment& segment = image.ReadSegment();
    const uint32_t start = uint32_t(segment.start);
    // The bootloader sits right above the application area and the sectors
    // are found from the address, so the image has to begin at the flash.
    if (start != FlashStart)
        return Refuse(tr("the image does not start at the beginning of the flash (0x08000000)"));
    if (uint32_t(segment.data.size()) > ApplicationArea)
        return Refuse(tr("the image reaches into sector 11, which holds the bootloader"));
    // The build's last 40 bytes are its information block; a file with fewer
    // has none, and the bootloader would start whatever lies there.
    if (uint32_t(segment.filled) < ImagePatch::BlockSize)
        return Refuse(tr("the image holds fewer than 40 bytes, too few for its information block"));
    uint32_t resetVector = 0;
    if (!PatchImage(start, resetVector)) {
        checksum = 0;
        return Refuse(tr("the jump stub or the checksum cannot be written into the image"));
    }

    qDebug().noquote() << "OpenFile->filename: " + fileName;
    qDebug(" Total segments        : %u", unsigned(image.SegmentCount()));
    qDebug(" Segment size          : %u", unsigned(image.ReadSegment().data.size()));
    qDebug(" Total pages in segment: %u", unsigned(image.ReadSegment().pageCount));
    qDebug().noquote() << " Application address   : 0x" + QString("%1").arg(resetVector, 8, 16, QChar('0'));
    qDebug().noquote() << " Checksum value        : 0x" + QString("%1").arg(checksum, 8, 16, QChar('0'));
    bytesDone = 0;
    currentSectorCode = -1;
    // A chunk of the image this one replaces must never be sent.
    chunkRemaining = 0;
    chunkData = nullptr;
    return true;
}

// The jump stub, the vector table and the checksum, each written into the
// image or the whole preparation fails: an image without any of them would
// not start, or start the old application's remains.
bool cBootloader::PatchImage(uint32_t start, uint32_t& resetVector)
{
    const uint32_t blockEnd = start + ApplicationArea;
    // A shorter image gets its information block where the bootloader looks
    // for it, at the end of the area; the blank pages between are never sent.
    image.MoveInfoBlock(blockEnd);
    return image.ReadUInt32(start + 4, resetVector)
        && ImagePatch::WriteJumpStub(image, blockEnd, ImagePatch::Gen1StackPointer, resetVector)
        && ImagePatch::PatchVectorTable(image, start, ImagePatch::Gen1StackPointer, ApplicationArea + 1)
        && image.XorRange(start, blockEnd - 4, checksum) && image.WriteUInt32(blockEnd - 4, checksum);
}

void cBootloader::setPollUsbEnabled(bool enabled)
{
    pollEnabled = enabled;
    if (enabled)
        serviceTimer.start(FoundTick);
    else
        serviceTimer.stop();
}

int32_t cBootloader::SectorCode(uint32_t address)
{
    if (address < FlashStart || address > FlashStart + 0xFFFFF)
        return -1;
    const uint32_t offset = address & 0xFFFFF;
    if (offset < 0x10000)
        return int32_t(offset / 0x4000) * 8;
    if (offset < 0x20000)
        return 32;
    return int32_t(offset / 0x20000 + 4) * 8;
}

void cBootloader::StartUpdate()
{
    if (!image.FileOpened()) {
        qDebug("StartUpdate-> no image prepared, nothing started");
        return;
    }
    // From the first chunk, whatever an update before this one got to.
    image.Rewind();
    chunkRemaining = 0;
    chunkData = nullptr;
    bytesDone = 0;
    currentSectorCode = -1;
    awaited = 0;
    confirmed = false;
    startPending = true;
    updateRunning = true;
    underWay = true;
    errorCount = 0;
    emit UpdateStarted();
}

int cBootloader::SendCommand(uint8_t code, uint32_t address, uint32_t value, const uint8_t* data)
{
    if (device == nullptr || (code == 0 && data == nullptr))
        return -1;
    HidReport report = {};
    if (code == 0) {
        std::memcpy(report.bytes + 1, data, ReportBytes);
    } else {
        // A command is a one-packet message of eight bytes: address, value.
        uint8_t parameters[8];
        PutWord(parameters, address);
        PutWord(parameters + 4, value);
        report = HidReport::Packet(code, parameters, int(sizeof parameters), 1);
    }
    if (hid_write(device, report.bytes, sizeof report.bytes) < 0) {
        UsbDisableOnError();
        return -1;
    }
    if (code != 0) {
        // Every command but the application start is answered.
        awaited = code == cmdSTART_APP ? 0 : code;
        awaitedSince.start();
    }
    return 0;
}

void cBootloader::TimeOut()
{
    if (device == nullptr) {
        UsbRescan();
        return;
    }
    if (startPending) {
        startPending = false;
        SendCommand(cmdINFO_BOOT, 0, 0);
    }
    UsbRead();
    // Judged after the read, so that a reply that came while the event loop
    // was held up still counts.
    if (device != nullptr && ReplyOverdue()) {
        qWarning("UsbReplyTimeOut-> bootloader: no reply to %s (%u) within %d ms, device dropped", CommandName(awaited),
                 unsigned(awaited), ReplyTimeoutMs);
        UsbDisableOnError();
    }
}

bool cBootloader::ReplyOverdue() const
{
    return awaited != 0 && awaitedSince.isValid() && awaitedSince.elapsed() >= ReplyTimeoutMs;
}

const char* cBootloader::CommandName(uint8_t code)
{
    switch (code) {
    case cmdSYNC:
        return "cmdSYNC";
    case cmdINFO_BOOT:
        return "cmdINFO_BOOT";
    case cmdINFO_APP:
        return "cmdINFO_APP";
    case cmdFINISH:
        return "cmdFINISH";
    case cmdCHECKSUM:
        return "cmdCHECKSUM";
    case cmdWRITE:
        return "cmdWRITE";
    case cmdERASE:
        return "cmdERASE";
    default:
        break;
    }
    return "an unknown command";
}

void cBootloader::UsbRescan()
{
    const UsbScanResult found = UsbOpenLastListed(VendorId, ProductId, openFailures);
    if (found.device == nullptr) {
        // Also after a listed device failed to open: one without access
        // rights must not flood the log every 100 ms.
        serviceTimer.setInterval(RescanTick);
        if (connected) {
            connected = false;
            emit IsDisConnected();
        }
        return;
    }
    device = found.device;
    hid_set_nonblocking(device, 1);
    qDebug("UsbRescan-> bootloader device connected!");
    if (!connected) {
        connected = true;
        emit IsConnected();
    }
    serviceTimer.setInterval(FoundTick);
}

void cBootloader::UsbDisableOnError()
{
    if (device != nullptr)
        hid_close(device);
    device = nullptr;
    connected = false;
    updateRunning = false;
    // Nothing asked of this connection will answer; a reply once the device
    // is found again confirms nothing and starts no step.
    confirmed = false;
    awaited = 0;
    qDebug("UsbDisableOnError-> bootloader device disconnected!");
    emit IsDisConnected();
    if (!underWay)
        return;
    // The flash may be half written: the installer has to start again.
    underWay = false;
    BoxThen(FwMessage::Icon::Critical, tr("Update finised"),
            cFwUpdater::RetryText(cFwUpdater::tr("Update failed, unknown fault detected")), [this] {
                emit setProgressBar(0);
                emit UpdateFailed();
            });
}

void cBootloader::UsbRead()
{
    if (device == nullptr)
        return;
    uint8_t in[HidReport::WriteSize] = {};
    const int read = hid_read(device, in, sizeof in);
    if (read < 0) {
        UsbDisableOnError();
        return;
    }
    if (read == 0)
        return;
    if (read < HidReport::DataAt || in[HidReport::DataCountAt] > read - HidReport::DataAt) {
        qDebug("UsbRead-> reply dropped: bytes read: %d, payload length: %u", read,
               read > HidReport::DataCountAt ? unsigned(in[HidReport::DataCountAt]) : 0u);
        return;
    }
    const uint8_t code = in[HidReport::CommandAt];
    if (Awaited(code))
        TakeReply(code, in + HidReport::DataAt, in[HidReport::DataCountAt]);
}

bool cBootloader::Awaited(uint8_t code)
{
    // Every reply moves the update one step on (a sync erases or writes the
    // flash, a finish reports the outcome); with no update started, and none
    // confirmed waiting for its finish, a reply asks for nothing the
    // installer did.
    if (!updateRunning && !confirmed) {
        qDebug("UsbRead-> reply %u outside an update, dropped", unsigned(code));
        return false;
    }
    // Only the answer to the command sent last: a reply twice or unasked
    // would erase, write or sync out of turn, or confirm a checksum that was
    // never asked for.
    if (code != awaited) {
        qDebug("UsbRead-> reply %u not awaited (awaiting %u), ignored", unsigned(code), unsigned(awaited));
        return false;
    }
    awaited = 0;
    return true;
}

void cBootloader::TakeReply(uint8_t code, const uint8_t* payload, int length)
{
    switch (code) {
    case cmdSYNC:
        Sync();
        break;
    case cmdINFO_BOOT:
        emit BootloaderInfo(FormatFirmwareInfo(payload, unsigned(length)));
        SendCommand(cmdINFO_APP, 0, 0);
        break;
    case cmdINFO_APP:
        emit ApplicationInfo(FormatFirmwareInfo(payload, unsigned(length)));
        SendCommand(cmdFINISH, 0, 0);
        break;
    case cmdFINISH:
        FinishReply();
        break;
    case cmdCHECKSUM:
        ChecksumReply(payload, length);
        break;
    case cmdWRITE:
    case cmdERASE:
        // A reply without its count cannot say the flash is good.
        errorCount += length > 0 ? payload[0] : 1u;
        SendCommand(cmdSYNC, 0, 0);
        break;
    default:
        break;
    }
}

void cBootloader::FinishReply()
{
    if (!confirmed) {
        SendCommand(cmdSYNC, 0, 0);
        return;
    }
    confirmed = false;
    underWay = false;
    BoxThen(FwMessage::Icon::Warning, tr("Update finised"),
            tr("Update succesfull, new application is started") + QStringLiteral("...."), [this] {
                emit setProgressBar(0);
                emit UpdateFinished();
                SendCommand(cmdSTART_APP, 0, 0);
            });
}

void cBootloader::Sync()
{
    if (chunkRemaining == 0) {
        uint32_t address = 0;
        const uint8_t* bytes = nullptr;
        const int n = image.SegmentCount() > 0 ? image.NextPage(address, bytes) : 0;
        if (n <= 0) {
            if (errorCount > 0) {
                underWay = false;
                const uint32_t errors = errorCount;
                BoxThen(FwMessage::Icon::Critical, tr("Update finised"),
                        tr("Update failed") + QStringLiteral(", ") + tr("flash erase/write error(s) detected")
                            + QStringLiteral(". ") + tr("Try again please") + QStringLiteral("..\n")
                            + tr("Do not switch off power during update") + QStringLiteral("!"),
                        [this, errors] {
                            qCritical("UsbRead->cmdSYNC flash erase/write errors detected: %u", unsigned(errors));
                            emit setProgressBar(0);
                            emit UpdateFailed();
                        });
            } else {
                SendCommand(cmdCHECKSUM, 0, 0);
            }
            return;
        }
        chunkAddress = address;
        chunkData = bytes;
        chunkRemaining = uint32_t(n);
    }
    const int32_t code = SectorCode(chunkAddress);
    if (code < 0 || code > LastErasableCode) {
        // The bootloader's own sector, or beyond the flash: nothing is sent.
        qDebug("UsbRead->cmdSYNC chunk at 0x%08x outside the application area, update stopped", chunkAddress);
        return;
    }
    if (code != currentSectorCode) {
        currentSectorCode = code;
        SendCommand(cmdERASE, 0, uint32_t(code));
        return;
    }
    bool blank = true;
    for (uint32_t i = 0; i < chunkRemaining && blank; ++i)
        blank = chunkData[i] == 0xFF;
    if (blank) {
        bytesDone += chunkRemaining;
        chunkRemaining = 0;
        ReportProgress();
        SendCommand(cmdSYNC, 0, 0);
        return;
    }
    SendChunk();
}

void cBootloader::SendChunk()
{
    const uint32_t n = chunkRemaining;
    if (SendCommand(cmdWRITE, chunkAddress & 0xFFFFF, n) < 0)
        return;
    // The bootloader takes whole reports; the tail of a short last one is
    // blank flash.
    QByteArray padded;
    const uint8_t* from = chunkData;
    if (n % ReportBytes != 0) {
        padded = QByteArray(reinterpret_cast<const char*>(chunkData), int(n));
        padded.append(QByteArray(int(ReportBytes - n % ReportBytes), char(0xFF)));
        from = reinterpret_cast<const uint8_t*>(padded.constData());
    }
    const uint32_t reports = (n + ReportBytes - 1) / ReportBytes;
    for (uint32_t r = 0; r < reports; ++r) {
        if (SendCommand(0, 0, 0, from + r * ReportBytes) < 0)
            return;
        bytesDone += ReportBytes;
        ReportProgress();
    }
    chunkRemaining = 0;
    chunkData = nullptr;
}

void cBootloader::ReportProgress()
{
    emit setProgressBar(int(uint64_t(bytesDone) * 100 / ApplicationArea));
}

void cBootloader::ChecksumReply(const uint8_t* payload, int length)
{
    uint32_t programmed = 0;
    const bool complete = length >= 4;
    if (complete)
        std::memcpy(&programmed, payload, 4);
    if (complete && programmed == checksum) {
        confirmed = true;
        updateRunning = false;
        SendCommand(cmdINFO_APP, 0, 0);
        return;
    }
    underWay = false;
    const uint32_t calculated = checksum;
    BoxThen(FwMessage::Icon::Critical, QStringLiteral("Update finised"),
            tr("Update failed, checksum fault detected") + QStringLiteral(". ") + tr("Try again please")
                + QStringLiteral("..\n") + tr("Do not switch off power during update"),
            [this, calculated, programmed] {
                emit setProgressBar(0);
                qCritical("UsbRead->cmdCHECKSUM calculated checksum: 0x%08x, programmed checksum: 0x%08x",
                          unsigned(calculated), unsigned(programmed));
                emit UpdateFailed();
            });
}

QString cBootloader::FormatFirmwareInfo(const uint8_t* data, unsigned length) const
{
    const QString text = ::FormatFirmwareInfo(data, length);
    FirmwareInfoBlock block;
    if (length == sizeof block) {
        std::memcpy(&block, data, sizeof block);
        const QByteArray id(block.id, 2);
        qDebug(" ID           : %s", qUtf8Printable(EscapeLogText(id)));
        qDebug(" Build state  : %s", qUtf8Printable(FirmwareVersionText(block)));
        qDebug(" Build date   : %s", qUtf8Printable(FirmwareDateText(block)));
    }
    return text;
}
