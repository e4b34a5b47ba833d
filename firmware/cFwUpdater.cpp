#include "firmware/cFwUpdater.h"

#include <cstring>

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QSysInfo>

#include "firmware/FirmwareInfoBlock.h"
#include "firmware/ImagePatch.h"
#include "link/Commands.h"

namespace {

const QString Rule(QChar c)
{
    return QString(93, c);
}

QString Hex(uint32_t value)
{
    return QString::number(value, 16);
}

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

cFwUpdater::cFwUpdater(QObject* parent) : QObject(parent)
{
    replyTimer.setSingleShot(true);
    replyTimer.setInterval(ReplyTimeoutMs);
    connect(&replyTimer, &QTimer::timeout, this, &cFwUpdater::WaitedTooLong);
    qDebug() << "endian platform (0=big, 1=little):" << (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0);
}

bool cFwUpdater::Refuse(const QString& reason)
{
    return ImagePatch::Refuse(image, refusal, reason);
}

bool cFwUpdater::RefuseWithBox(const char* logLine, const QString& text)
{
    qDebug() << logLine;
    refusal = text;
    emit MessageRequested(FwMessage{FwMessage::Icon::Critical, tr("Error"), refusal});
    image.setFileOpened(false);
    return false;
}

bool cFwUpdater::OpenFile(const QString& fileName)
{
    checksum = 0;
    // An earlier file's version must never name or write this one's image.
    version = 0;
    buildDate = 0;
    imageFilePath.clear();
    const ImagePatch::SegmentRefusals texts{tr("the image is made of %1 separate pieces"),
                                            tr("the image is shorter than one page")};
    const ImagePatch::Opened opened = ImagePatch::OpenOneSegment(image, fileName, PageSize, texts, refusal);
    if (opened == ImagePatch::Opened::Unreadable)
        return false;
    const bool ready = opened == ImagePatch::Opened::OneSegment && PrepareImage(fileName);
    qDebug().noquote() << Rule('-');
    pageIndex = 0;
    totalPages = uint32_t(image.Segment(0).pageCount);
    return ready;
}

bool cFwUpdater::PrepareImage(const QString& fileName)
{
    const HexSegment& segment = image.ReadSegment();
    const uint32_t start = uint32_t(segment.start);
    const uint32_t last = start + uint32_t(segment.data.size()) - 1;
    qDebug().noquote() << Rule('=');
    qDebug().noquote() << "OpenFile->filename      : " + fileName;
    qDebug().noquote() << Rule('=');
    qDebug().noquote() << " Application stx addr   : 0x" + Hex(start);
    qDebug().noquote() << " Application etx addr   : 0x" + Hex(last);
    qDebug().noquote() << " Bootloader  stx addr   : 0x" + Hex(bootloaderAddress);
    qDebug().noquote() << Rule('-');

    if (!FitsBelowBootloader(start, last))
        return false;
    // The build's last 40 bytes are its information block; a file with fewer
    // has none, and the bootloader would start whatever lies there.
    if (uint32_t(segment.filled) < ImagePatch::BlockSize)
        return RefuseWithBox("Error: the image holds fewer than 40 bytes, no room for its information block!",
                             tr("ERROR! - The loaded image cannot be prepared for the bootloader"));
    if (!PatchImage(start))
        return RefuseWithBox("Error: the jump stub or the checksum cannot be written into the image!",
                             tr("ERROR! - The loaded image cannot be prepared for the bootloader"));
    LogPreparedImage();
    WriteImageFile();
    return true;
}

// The image is sent into the pages between its start and the bootloader,
// whose address the device gave.
bool cFwUpdater::FitsBelowBootloader(uint32_t start, uint32_t last)
{
    if (bootloaderAddress <= last)
        return RefuseWithBox("Error: insufficient application flash memory in cpu!",
                             tr("ERROR! - Insufficient application flash memory for loaded image"));
    if (start < FlashStart || bootloaderAddress - start > cIntelHex::MaxImageBytes)
        return Refuse(tr("the image does not lie in the device's flash below the bootloader"));
    // What is sent reaches up to the bootloader; it is staged in one slot
    // of the serial flash, and a larger image would run into the next.
    if (bootloaderAddress - start > SlotDistance)
        return RefuseWithBox("Error: the image is larger than one slot of the serial flash!",
                             tr("ERROR! - Insufficient application flash memory for loaded image"));
    if ((bootloaderAddress - start) % PageSize != 0)
        return Refuse(tr("the image does not fill whole pages below the bootloader"));
    return true;
}

// The jump stub, the vector table and the checksum, each written into the
// image or the whole preparation fails: an image without any of them would
// not start, or be refused by the bootloader only after its upload.
bool cFwUpdater::PatchImage(uint32_t start)
{
    // Also when the pages end at the bootloader: the block is where the
    // build's data ends, and page padding may follow it.
    if (image.MoveInfoBlock(bootloaderAddress)) {
        qDebug() << " relocate application firmware information";
        qDebug().noquote() << " Application stx addr   : 0x" + Hex(start);
        qDebug().noquote() << " Application etx addr   : 0x" + Hex(bootloaderAddress - 1);
        qDebug().noquote() << Rule('-');
    }

    uint32_t resetVector = 0;
    const bool patched = image.ReadUInt32(start + 4, resetVector)
        && ImagePatch::WriteJumpStub(image, bootloaderAddress, ImagePatch::Gen2StackPointer, resetVector)
        && ImagePatch::PatchVectorTable(image, start, ImagePatch::Gen2StackPointer, bootloaderAddress - start + 1);
    checksum = patched ? image.XorAllButLastWord() : 0;
    if (!patched || !image.WriteUInt32(bootloaderAddress - 4, checksum)) {
        checksum = 0;
        return false;
    }
    const uint32_t blockStart = bootloaderAddress - ImagePatch::BlockSize;
    image.ReadUInt16(blockStart + ImagePatch::VersionOffset, version);
    image.ReadUInt16(blockStart + ImagePatch::BuildDateOffset, buildDate);
    return true;
}

void cFwUpdater::LogPreparedImage() const
{
    FirmwareInfoBlock block{};
    block.version = version;
    block.buildDate = buildDate;
    qDebug().noquote() << " Total segments         : " + QString::number(image.SegmentCount());
    qDebug().noquote() << " Bytes to write         : " + QString::number(image.ReadSegment().data.size());
    qDebug().noquote() << " Total sectors (4kB)    : " + QString::number(image.ReadSegment().pageCount);
    qDebug().noquote() << " Checksum value         : 0x" + Hex(checksum);
    qDebug().noquote() << " Build date             : " + FirmwareDateText(block);
    qDebug().noquote() << " Major version          : " + QString::number(version >> 8);
    qDebug().noquote() << " Minor version          : " + QString("%1").arg(version & 0xFF, 2, 10, QChar('0'));
}

void cFwUpdater::WriteImageFile()
{
    // A copy of what is sent, for the installer's records; the upload does not
    // depend on it, so a failed write is only logged.
    const QString name = QStringLiteral("/ZRF_FW_%1_%2.bin").arg(version >> 8).arg(version & 0xFF, 2, 10, QChar('0'));
    const QString path = QDir::current().absolutePath() + name;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(image.ReadSegment().data) != image.ReadSegment().data.size()
        || !out.commit()) {
        qDebug().noquote() << "OpenFile-> image file not written:" << path << out.errorString();
        return;
    }
    imageFilePath = path;
}

bool cFwUpdater::StartUpdate()
{
    // Only an image that passed the preparation since it was last sent.
    if (!image.FileOpened() || image.SegmentCount() == 0 || totalPages == 0) {
        qDebug("StartUpdate-> no prepared image");
        return false;
    }
    running = true;
    errorCount = 0;
    // A later connect of the bootloader must not send it again.
    image.setFileOpened(false);
    SendPage();
    emit UpdateStarted();
    return true;
}

void cFwUpdater::SendPage()
{
    const uint32_t flashAddress = pageIndex * PageSize + SlotAddress - (imageNo == 0 ? SlotDistance : 0);
    uint32_t address = 0;
    const uint8_t* bytes = nullptr;
    const int chunk = image.NextPage(address, bytes);
    if (chunk != int(PageSize)) {
        qDebug().noquote() << " Bytes to write this page  : " + QString::number(chunk);
        // The update goes no further; the bound of the reply before still
        // runs, so it ends all the same.
        awaiting = Awaiting::Nothing;
        return;
    }
    PutU32(pageHeader, flashAddress);
    PutU32(pageHeader + 4, totalPages);
    PutU32(pageHeader + 8, pageIndex);
    PutU32(pageHeader + 12, imageNo);
    std::memcpy(pageHeader + HeaderBytes, bytes, FirstPacketBytes);
    // The link sends the nine one by one, each after the reply to the one
    // before, so their statuses come back in this order.
    nextPacket = 0;
    AwaitReply(Awaiting::PacketStatus);
    emit SendFwPacket(cmdFwDataPacket0, pageHeader, int(sizeof pageHeader), true);
    for (int k = 0; k < 8; ++k) {
        std::memcpy(packetBuffer, bytes + FirstPacketBytes + PacketBytes * k, PacketBytes);
        emit SendFwPacket(uint8_t(cmdFwDataPacket1 + k), packetBuffer, PacketBytes, true);
    }
}

FwReplyAction cFwUpdater::SendNextPage()
{
    ++pageIndex;
    const uint32_t progress = std::min<uint32_t>(totalPages == 0 ? 100 : pageIndex * 100 / totalPages, 100);
    qDebug().noquote() << "percentage: " + QString::number(progress);
    emit setProgressBar(int(progress));
    if (pageIndex < totalPages) {
        SendPage();
        return {};
    }
    qDebug().noquote() << "spi update done, number of errors: " + QString::number(errorCount);
    readBackPending = true;
    emit SendFwPacket(imageNo == 0 ? cmdINFO_IMG1 : cmdINFO_IMG2, nullptr, 0, true);
    // A slot with faulty pages is neither verified nor programmed; the
    // device stays in its bootloader for another try.
    if (errorCount != 0)
        return EndOnFault(tr("Update failed") + QStringLiteral(", ") + tr("flash erase/write error(s) detected"));
    AwaitReply(Awaiting::Checksum);
    emit SendFwPacket(cmdFwCheckSum, nullptr, 0, false);
    return {};
}

void cFwUpdater::CountError()
{
    ++errorCount;
}

void cFwUpdater::FinishUpdate()
{
    // Once per update: a box closed after the link was lost ends nothing more.
    if (!running)
        return;
    running = false;
    awaiting = Awaiting::Nothing;
    readBackPending = false;
    replyTimer.stop();
    emit UpdateFinished(errorCount);
}

FwReplyAction cFwUpdater::LinkLost()
{
    FwReplyAction action;
    if (!running)
        return action;
    qDebug().noquote() << "update ended, the link was lost; errors: " + QString::number(errorCount);
    // Once the programming has answered, its own box tells the outcome.
    if (awaiting == Awaiting::Answered) {
        FinishUpdate();
        return action;
    }
    return EndOnFault(tr("Update failed, unknown fault detected"));
}

FwReplyAction cFwUpdater::EndOnFault(const QString& fault)
{
    FinishUpdate();
    FwReplyAction action;
    action.boxShown = true;
    action.box = FwMessage{FwMessage::Icon::Critical, tr("Update finised"), RetryText(fault)};
    return action;
}

QString cFwUpdater::RetryText(const QString& fault)
{
    return fault + QStringLiteral(". ") + tr("Try again please") + QStringLiteral("..\n")
        + tr("Do not switch off power during update");
}

void cFwUpdater::TakeBootloaderAddress(const uint8_t* data, uint size)
{
    if (size != 4)
        return;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | data[i];
    qDebug().noquote() << "ProcessMsg->cmdFwGetBLDaddr : 0x" + Hex(value);
    const uint32_t offset = (value | FlashStart) - FlashStart;
    // An address outside the flash would let an image of any size pass
    // as fitting; without one every image is refused.
    if (offset == 0 || offset > cIntelHex::MaxImageBytes) {
        qDebug().noquote() << "ProcessMsg->cmdFwGetBLDaddr : outside the flash, not taken";
        bootloaderAddress = 0;
        return;
    }
    setBootloaderAddress(value);
}

FwReplyAction cFwUpdater::TakeSlotInfo(uint cmd, const uint8_t* data, uint size)
{
    FwReplyAction action;
    if (running)
        readBackPending = false;
    const QString text = FormatFirmwareInfo(data, size);
    if (cmd == cmdINFO_IMG1) {
        qDebug().noquote() << "ProcessMsg->cmdINFO_IMG1    : " + text;
    } else {
        qDebug().noquote() << "ProcessMsg->cmdINFO_IMG2    : " + text;
        action.flashInfoShown = true;
        action.flashInfo = text;
    }
    return action;
}

void cFwUpdater::AwaitReply(Awaiting step)
{
    awaiting = step;
    replyTimer.start();
}

void cFwUpdater::WaitedTooLong()
{
    if (!running)
        return;
    switch (awaiting) {
    case Awaiting::PacketStatus:
        qWarning("UpdateReplyTimeOut-> no answer to cmd %u (page %u) within %d ms, update given up",
                 unsigned(cmdFwDataPacket0 + nextPacket), unsigned(pageIndex), ReplyTimeoutMs);
        break;
    case Awaiting::Checksum:
    case Awaiting::Program: {
        // The verification goes out behind the slot's read-back.
        const uint8_t readBack = imageNo == 0 ? cmdINFO_IMG1 : cmdINFO_IMG2;
        const uint8_t step = awaiting == Awaiting::Program ? cmdFwProgramStmFlash : cmdFwCheckSum;
        qWarning("UpdateReplyTimeOut-> no answer to cmd %u within %d ms, update given up",
                 unsigned(readBackPending ? readBack : step), ReplyTimeoutMs);
        break;
    }
    case Awaiting::Nothing:
    case Awaiting::Answered:
        qWarning("UpdateReplyTimeOut-> page %u was not sent, update given up after %d ms", unsigned(pageIndex),
                 ReplyTimeoutMs);
        break;
    }
    emit ReplyOverdue();
}

bool cFwUpdater::Awaited(uint cmd, Awaiting step, bool due)
{
    if (!running) {
        qDebug("ProcessMsg-> update reply %u while no update runs, ignored", cmd);
        return false;
    }
    if (awaiting != step || !due) {
        qDebug("ProcessMsg-> update reply %u not awaited, ignored", cmd);
        return false;
    }
    return true;
}

FwReplyAction cFwUpdater::TakePacketStatus(uint cmd, const uint8_t* data, uint size)
{
    const int packet = int(cmd) - cmdFwDataPacket0;
    if (packet < 0 || packet > 8 || !Awaited(cmd, Awaiting::PacketStatus, packet == nextPacket))
        return {};
    // Any other size is no status: the packet is still waited for.
    if (size != 1) {
        qDebug("ProcessMsg-> cmdFwDataPacket%d: invalid length received: %u", packet, size);
        return {};
    }
    if (data[0] != 0) {
        qDebug("cmdFwDataPacket%d fault", packet);
        CountError();
    }
    if (++nextPacket < 9) {
        AwaitReply(Awaiting::PacketStatus);
        return {};
    }
    return SendNextPage();
}

FwReplyAction cFwUpdater::TakeChecksum(const uint8_t* data, uint size)
{
    FwReplyAction action;
    if (!Awaited(cmdFwCheckSum, Awaiting::Checksum, true))
        return action;
    // The answer that was waited for, but no status: the update cannot go on.
    if (size != 1) {
        qDebug("ProcessMsg-> cmdFwCheckSum: invalid length received: %u", size);
        CountError();
        return EndOnFault(tr("Update failed, unknown fault detected"));
    }
    const uint8_t status = data[0];
    qDebug().noquote() << "ProcessMsg->cmdFwCheckSum: 0x" + Hex(status);
    if (status == 0) {
        AwaitReply(Awaiting::Program);
        action.program = true;
        return action;
    }
    qDebug("ProcessMsg->cmdFwCheckSum fault");
    CountError();
    FinishUpdate();
    action.boxShown = true;
    // Not a slip: the checksum fault's box keeps its title untranslated in
    // every language, as the first generation's does, while its sentences
    // are translated; the other boxes of the update translate their titles.
    action.box = FwMessage{FwMessage::Icon::Critical, QStringLiteral("Update finised"),
                           RetryText(tr("Update failed, checksum fault detected"))};
    return action;
}

FwReplyAction cFwUpdater::TakeProgram(const uint8_t* data, uint size)
{
    FwReplyAction action;
    if (!Awaited(cmdFwProgramStmFlash, Awaiting::Program, true))
        return action;
    // Answered: what follows waits for the user to close the box.
    awaiting = Awaiting::Answered;
    replyTimer.stop();
    action.boxShown = true;
    action.finishAfterBox = true;
    action.box.title = tr("Update finised");
    action.box.icon = FwMessage::Icon::Critical;
    if (size != 1) {
        qDebug("ProcessMsg-> cmdFwProgramStmFlash: invalid length received: %u", size);
        CountError();
        action.box.text = RetryText(tr("Update failed, unknown fault detected"));
        return action;
    }
    const uint8_t status = data[0];
    qDebug().noquote() << "ProcessMsg->cmdFwProgramStmFlash: 0x" + Hex(status);
    if (status == 0) {
        action.box.icon = FwMessage::Icon::Warning;
        action.box.text = tr("Update succesfull, new application is started") + QStringLiteral("....");
        action.restartAfterBox = true;
        return action;
    }
    qDebug().noquote() << "ProcessMsg->cmdFwProgramStmFlash fault: 0x" + Hex(status);
    CountError();
    switch (status) {
    case 1:
        action.box.text = RetryText(tr("Update failed, checksum fault detected"));
        break;
    case 2:
        action.box.text = RetryText(tr("Update failed, erase fault detected"));
        break;
    case 3:
        action.box.text = RetryText(tr("Update failed, programming fault detected"));
        break;
    default:
        action.box.text = RetryText(tr("Update failed, unknown fault detected"));
        break;
    }
    return action;
}
