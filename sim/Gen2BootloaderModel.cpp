/*
 * Models the mkII bootloader. It receives an image page by page into one of two serial-flash
 * slots, checks it and programs the application flash from it. Answer tries the board records
 * first, then the update commands, then the info commands. A page is nine packets, checked for
 * size, order and header and kept only if whole; a slot is programmed only when every page arrived
 * unspoilt and its checksum holds. Host errors are logged and answered with Fault.
 */
#include "sim/Gen2BootloaderModel.h"

#include <cstring>

#include <QDateTime>

#include "link/Commands.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/SimRecords.h"

namespace {

// A page's data is the 496 bytes after the 16-byte header of packet 0 plus 450 bytes in each of
// packets 1 to 8: 496 + 8 × 450 = 4096.
constexpr int FirstPacketBytes = 496;
constexpr int PacketBytes = 450;
constexpr int HeaderBytes = 16;
constexpr int BlockBytes = 40;

// Little-endian, four bytes read from at onward.
uint32_t Word(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

uint32_t SlotBase(uint32_t image)
{
    // The serial-flash base of an image slot. Any image number other than 1 maps to slot 0's base.
    return image == 1 ? 0x190000u : 0x120000u;
}

} // namespace

Gen2BootloaderModel::Gen2BootloaderModel(QObject* parent)
    : DeviceModel(parent), bootloaderInfo(BootloaderBlock()), applicationInfo(ApplicationBlock())
{
    // The application the board came with: code of its own, its block at the
    // end of the application flash.
    flash = QByteArray(FlashBytes(), '\0');
    for (int i = 0; i < flash.size(); ++i)
        flash[i] = char(0xA0 ^ (i >> 4));
    flash.replace(flash.size() - BlockBytes, BlockBytes, RecordBytes(applicationInfo));
}

void Gen2BootloaderModel::TakeOver(const Gen2ApplicationModel& application)
{
    // Copies the board part, slots and network record included, so the bootloader answers as the
    // application did.
    static_cast<Gen2Board&>(*this) = static_cast<const Gen2Board&>(application);
    bootloaderInfo = application.bootloaderInfo;
    applicationInfo = application.applicationInfo;
    usbSerial = application.usbSerial;
    flash = QByteArray(FlashBytes(), '\0');
    for (int i = 0; i < flash.size(); ++i)
        flash[i] = char(0xA0 ^ (i >> 4));
    flash.replace(flash.size() - BlockBytes, BlockBytes, RecordBytes(applicationInfo));
}

void Gen2BootloaderModel::PoweredUp()
{
    DeviceModel::PoweredUp();
    // What was in the serial flash stays; a page and an upload half received do not.
    nextPacket = 0;
    pageSpoilt = false;
    uploadImage = -1;
    uploadTotal = 0;
    nextPage = 0;
    pagesStored = 0;
    silent = false;
}

DeviceModel::Reply Gen2BootloaderModel::Error(const QString& text)
{
    errors << text;
    return Status(Fault);
}

bool Gen2BootloaderModel::AnswerUpdate(uint8_t cmd, const QByteArray& payload, Reply& reply)
{
    if (cmd >= cmdFwDataPacket0 && cmd <= cmdFwDataPacket8) {
        // k is the packet number, 0 to 8, counted from cmdFwDataPacket0.
        reply = Packet(cmd - cmdFwDataPacket0, payload);
        return true;
    }
    switch (cmd) {
    case cmdFwCheckSum: {
        reply = Status(
            !updateFaults.checksumFault && uploadImage >= 0 && UploadVerifies(uint32_t(uploadImage)) ? 0 : Fault);
        return true;
    }
    case cmdFwProgramStmFlash: {
        if (payload.size() != 4) {
            reply = Error(QStringLiteral("189 with %1 bytes").arg(payload.size()));
            return true;
        }
        const uint32_t image = Word(payload, 0);
        if (image > 1) {
            reply = Error(QStringLiteral("189 for image %1").arg(image));
            return true;
        }
        if (updateFaults.programStatus != 0) {
            // Erased before the fault struck while programming.
            if (updateFaults.programStatus == 3)
                flash.fill(char(0xFF));
            reply = Status(uint8_t(updateFaults.programStatus));
            return true;
        }
        if (!UploadVerifies(image)) {
            // An upload that does not verify answers 1 and leaves the flash as it was.
            reply = Status(1);
            return true;
        }
        Program(image);
        reply = Status(0);
        return true;
    }
    case CmdReboot:
        ++restarts;
        // No reply is sent: the device restarts.
        emit Restarting();
        reply = None();
        return true;
    default:
        return false;
    }
}

DeviceModel::Reply Gen2BootloaderModel::Packet(int k, const QByteArray& payload)
{
    const int expectedSize = k == 0 ? HeaderBytes + FirstPacketBytes : PacketBytes;
    if (k == 0) {
        // A packet 0 that arrives before the previous page ended logs the unfinished page and
        // starts afresh.
        if (nextPacket != 0)
            errors << QStringLiteral("page %1: 190 before packet %2").arg(header.pageIndex).arg(nextPacket);
        nextPacket = 0;
        pageSpoilt = false;
        page.clear();
    }
    // The page index is read from the raw header before any check, so faults can match on packet 0
    // of a page.
    const uint32_t pageIndex = k == 0 && payload.size() >= HeaderBytes ? Word(payload, 8) : header.pageIndex;
    // Silence lasts until PoweredUp.
    if (updateFaults.silentFrom.Matches(pageIndex, k))
        silent = true;
    if (silent)
        return None();
    // A one-shot fault that cuts delivery is set on this packet's command, so Send loses the
    // Status(0) reply. The page restarts from packet 0.
    if (updateFaults.loseLinkAt.Matches(pageIndex, k)) {
        SimFault cut;
        cut.delivery.cutAfter = 0;
        cut.times = 1;
        SetFault(uint8_t(cmdFwDataPacket0 + k), cut);
        nextPacket = 0;
        return Status(0);
    }
    // A wrong size or a packet out of order resets to packet 0, so the host must resend the page
    // from its start.
    if (payload.size() != expectedSize) {
        nextPacket = 0;
        return Error(QStringLiteral("packet %1 of page %2 with %3 bytes").arg(k).arg(pageIndex).arg(payload.size()));
    }
    if (k != nextPacket) {
        nextPacket = 0;
        return Error(QStringLiteral("packet %1 of page %2 out of order").arg(k).arg(pageIndex));
    }
    if (k == 0) {
        PageHeader h{Word(payload, 0), Word(payload, 4), Word(payload, 8), Word(payload, 12)};
        if (h.imageNo > 1)
            return Error(QStringLiteral("page %1 for image %2").arg(h.pageIndex).arg(h.imageNo));
        // Page n of an image sits at the slot base plus n pages: page 2 of image 1 is at 0x190000
        // + 2 × PageSize.
        if (h.address != SlotBase(h.imageNo) + h.pageIndex * PageSize)
            return Error(QStringLiteral("page %1 at serial-flash address 0x%2").arg(h.pageIndex).arg(h.address, 0, 16));
        if (h.totalPages == 0 || h.totalPages > SlotBytes / PageSize || h.pageIndex >= h.totalPages)
            return Error(QStringLiteral("page %1 of %2 pages").arg(h.pageIndex).arg(h.totalPages));
        // Page 0 starts a new upload and refills the target slot with 0xFF at its new length.
        if (h.pageIndex == 0) {
            // A new upload; whatever came before is given up.
            uploadImage = int(h.imageNo);
            uploadTotal = h.totalPages;
            nextPage = 0;
            pagesStored = 0;
            uploadFaulty = false;
            slot[h.imageNo] = QByteArray(int(h.totalPages * PageSize), char(0xFF));
        } else if (int(h.imageNo) != uploadImage || h.totalPages != uploadTotal || h.pageIndex != nextPage) {
            return Error(QStringLiteral("page %1 of %2 for image %3 where page %4 of %5 for image %6 was due")
                             .arg(h.pageIndex)
                             .arg(h.totalPages)
                             .arg(h.imageNo)
                             .arg(nextPage)
                             .arg(uploadTotal)
                             .arg(uploadImage));
        }
        header = h;
        page = payload.mid(HeaderBytes);
    } else {
        page += payload;
    }
    nextPacket = k + 1;
    uint8_t status = 0;
    // A failing packet still advances the page, but the page is marked spoilt and the packet
    // answers the fault's status.
    if (updateFaults.failing.Matches(header.pageIndex, k)) {
        pageSpoilt = true;
        status = updateFaults.failStatus;
    }
    if (k == 8) {
        nextPacket = 0;
        // nextPage advances even for a spoilt page, so the upload still completes but stays
        // faulty.
        ++nextPage;
        if (pageSpoilt) {
            uploadFaulty = true;
        } else {
            slot[header.imageNo].replace(int(header.pageIndex * PageSize), int(PageSize), page);
            ++pagesStored;
        }
        // Once the last page is in, the slot's info block is taken from its final 40 bytes.
        if (nextPage == uploadTotal) {
            const QByteArray& s = slot[header.imageNo];
            std::memcpy(&imageInfo[header.imageNo], s.constData() + s.size() - BlockBytes, BlockBytes);
        }
    }
    return Status(status);
}

void Gen2BootloaderModel::SendUnaskedBefore(uint8_t cmd)
{
    Unasked& u = updateFaults.unasked;
    if (u.sent || u.before == 0 || u.before != cmd)
        return;
    const bool packet = cmd >= cmdFwDataPacket0 && cmd <= cmdFwDataPacket8;
    // For data packets, the unasked message waits for page u.page.
    if (packet && header.pageIndex != uint32_t(u.page))
        return;
    u.sent = true;
    // Sent once only. It is called only when a reply goes out, and it leaves ahead of that reply.
    SendUnsolicited(u.cmd, QByteArray(1, char(u.status)));
}

bool Gen2BootloaderModel::UploadVerifies(uint32_t image) const
{
    // Only a slot that got every page of its upload whole is ever programmed.
    return int(image) == uploadImage && !uploadFaulty && pagesStored == int(uploadTotal) && SlotVerifies(image);
}

bool Gen2BootloaderModel::SlotVerifies(uint32_t image) const
{
    const QByteArray& s = slot[image & 1];
    // The slot must hold at least two whole words and be no larger than the flash. Its words
    // except the last must XOR to the last: words 1, 2, 3 and 0 verify, since 1 ^ 2 ^ 3 = 0.
    if (s.size() < 8 || s.size() % 4 != 0 || s.size() > FlashBytes())
        return false;
    uint32_t x = 0;
    for (int at = 0; at < s.size() - 4; at += 4)
        x ^= Word(s, at);
    return x == Word(s, s.size() - 4);
}

void Gen2BootloaderModel::Program(uint32_t image)
{
    const QByteArray& s = slot[image & 1];
    // The slot is padded with 0xFF to the full flash size. The info block comes from the slot's
    // end, not the flash's.
    flash = s + QByteArray(FlashBytes() - s.size(), char(0xFF));
    std::memcpy(&applicationInfo, s.constData() + s.size() - BlockBytes, BlockBytes);
}

DeviceModel::Reply Gen2BootloaderModel::Answer(uint8_t cmd, const QByteArray& payload)
{
    // Once silent, nothing is answered, board commands included.
    if (silent)
        return None();
    if (const std::optional<QByteArray> answer = AnswerBoard(cmd, payload))
        return With(*answer);
    Reply reply;
    if (AnswerUpdate(cmd, payload, reply)) {
        if (reply.send)
            SendUnaskedBefore(cmd);
        return reply;
    }
    switch (cmd) {
    case CmdGetSerialNumberKv:
        return With(serialText);
    case cmdINFO_BOOT:
        return WithRecord(bootloaderInfo);
    case cmdINFO_APP:
        return WithRecord(applicationInfo);
    case CmdGetTimeDate:
        return WithRecord(SimRecords::Clock(QDateTime::currentDateTime()));
    default:
        // Unknown commands get no reply.
        return None();
    }
}
