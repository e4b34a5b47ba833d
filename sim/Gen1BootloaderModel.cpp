/*
 * Simulates the first-generation bootloader on the HID bus. HostWrote strips the report number and
 * routes each 64-byte report to DataReport while a write's chunk is still due, and to
 * HandleCommand otherwise. Every answer goes through Reply, which applies the per-code reply
 * faults and the one unasked report before Push builds the input report. The flash starts filled
 * with a pattern rather than erased, so a write into an unerased sector is caught. Received
 * commands and protocol errors are kept for tests to inspect.
 */
#include "sim/Gen1BootloaderModel.h"

#include <cstring>

#include "sim/SimRecords.h"

namespace {

constexpr int ReportBytes = 64;
constexpr int BlockBytes = 40;
// Sector n starts at SectorStarts[n]; sector 11 is the bootloader's.
constexpr int SectorStarts[] = {0x00000, 0x04000, 0x08000, 0x0C000, 0x10000, 0x20000,
                                0x40000, 0x60000, 0x80000, 0xA0000, 0xC0000, 0xE0000};
// Shared by every instance and incremented in each constructor, so each model gets its own path;
// the first is /dev/hidraw200.
int hidrawNumber = 200;

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

Gen1BootloaderModel::Gen1BootloaderModel(QObject* parent)
    : QObject(parent), bootloaderInfo(SimRecords::FirmwareBlock(0x2002FFFC, 0x080E0405, 1, 2, 2019, 3, 4))
{
    info.vendorId = VendorId;
    info.productId = ProductId;
    info.path = "/dev/hidraw" + QByteArray::number(hidrawNumber++);
    info.serial = QStringLiteral("KV19000017");
    info.manufacturer = QStringLiteral("Kavrin");
    info.product = QStringLiteral("Kavrin bootloader");
    // An older application fills the area, so every sector needs its erase.
    flash = QByteArray(AreaBytes, '\0');
    for (int i = 0; i < AreaBytes; ++i)
        flash[i] = char(0x3C ^ (i >> 6));
    flash.replace(AreaBytes - BlockBytes, BlockBytes,
                  RecordBytes(SimRecords::FirmwareBlock(0x2002FFFC, 0x08000405, 1, 4, 2021, 9, 1)));
}

Gen1BootloaderModel::~Gen1BootloaderModel()
{
    Unplug();
}

void Gen1BootloaderModel::Plug()
{
    if (Plugged())
        return;
    // A plug-in always starts between commands, not silent, with the silence countdown restarted.
    chunkReportsLeft = 0;
    silent = false;
    silentCountdown = faults.silentAfter;
    busId = SimHidBus::Instance().Attach(info, this);
}

void Gen1BootloaderModel::Unplug()
{
    // busId is kept after detaching, but Plugged also asks the bus, so it turns false.
    if (busId >= 0)
        SimHidBus::Instance().Detach(busId);
}

bool Gen1BootloaderModel::Plugged() const
{
    return busId >= 0 && SimHidBus::Instance().Attached(busId);
}

QVector<int> Gen1BootloaderModel::ReceivedCodes() const
{
    QVector<int> codes;
    for (const Command& c : received)
        codes << c.code;
    return codes;
}

int Gen1BootloaderModel::Erases(int sectorCode) const
{
    int n = 0;
    for (const Command& c : received)
        n += c.code == 247 && int(c.value) == sectorCode ? 1 : 0;
    return n;
}

int Gen1BootloaderModel::SectorStart(int code)
{
    // Valid codes are multiples of 8 up to 88, one per sector: code 40 is sector 5 at offset
    // 0x20000. Code 88 passes here, but it starts at AreaBytes, which the erase rejects.
    if (code < 0 || code % 8 != 0 || code / 8 > 11)
        return -1;
    return SectorStarts[code / 8];
}

bool Gen1BootloaderModel::FaultPending(uint8_t code) const
{
    const auto it = replyFaults.find(code);
    return it != replyFaults.end() && it->second.Pending();
}

void Gen1BootloaderModel::Reply(uint8_t code, const QByteArray& answer)
{
    if (silent)
        return;
    QByteArray payload = answer;
    const auto it = replyFaults.find(code);
    if (it != replyFaults.end() && it->second.Strikes()) {
        const SimFault& f = it->second;
        if (f.noReply)
            return;
        // A cut link unplugs instead of replying, so the host sees the device leave the bus.
        if (f.delivery.cutAfter >= 0) {
            Unplug();
            return;
        }
        f.SpoilPayload(payload);
    }
    // The unasked report, when due, goes out just before this reply.
    SendUnasked(code);
    Push(code, payload);
}

void Gen1BootloaderModel::SendUnasked(uint8_t before)
{
    Unasked& u = faults.unasked;
    if (u.sent || u.before == 0 || u.before != before)
        return;
    // The first `after` calls for the matching code only count down; the report goes out once, on
    // the next call.
    if (u.after > 0) {
        --u.after;
        return;
    }
    u.sent = true;
    Push(u.code, u.payload);
}

void Gen1BootloaderModel::Push(uint8_t code, const QByteArray& payload)
{
    // Byte 2 stays zero, and everything after the payload is zero padding.
    QByteArray r(ReportBytes, '\0');
    r[0] = char(0x02);
    r[1] = char(code);
    r[3] = char(payload.size());
    r.replace(4, payload.size(), payload);
    SimHidBus::Instance().PushInput(busId, r);
}

void Gen1BootloaderModel::HostWrote(int, const uint8_t* data, size_t length)
{
    // The host's write carries a leading report number 0 ahead of the 64 report bytes, 65 bytes in
    // all. Anything else is logged and ignored.
    if (length != size_t(ReportBytes + 1) || data[0] != 0) {
        errors << QStringLiteral("report of %1 bytes, report number %2").arg(length).arg(length > 0 ? data[0] : -1);
        return;
    }
    if (chunkReportsLeft > 0)
        DataReport(data + 1);
    else
        HandleCommand(data + 1);
}

void Gen1BootloaderModel::DataReport(const uint8_t* report)
{
    ++dataReports;
    // The count goes on the last command, which is the 246 that started this chunk.
    ++received.last().dataReports;
    chunk.append(reinterpret_cast<const char*>(report), ReportBytes);
    --chunkReportsLeft;
    // The lost link strikes only within the chunk at loseLinkInWrite, once its count of data
    // reports is reached. The chunk is then abandoned with no reply.
    if (faults.loseLinkInWrite >= 0 && uint32_t(faults.loseLinkInWrite) == chunkAddress
        && received.last().dataReports == faults.loseLinkAfterReports) {
        chunkReportsLeft = 0;
        Unplug();
        return;
    }
    if (chunkReportsLeft == 0)
        FinishWrite();
}

void Gen1BootloaderModel::FinishWrite()
{
    int writeErrors = 0;
    // The last data report is padded: a write of 100 bytes takes 2 reports, 128 bytes, of which
    // the first 100 are kept.
    const QByteArray bytes = chunk.left(int(chunkLength));
    for (int i = 0; i < bytes.size(); ++i) {
        // A single byte that is not erased fails the whole chunk: nothing is written and the reply
        // carries one error.
        if (flash[int(chunkAddress) + i] != char(0xFF)) {
            errors << QStringLiteral("write at 0x%1 into flash that was not erased")
                          .arg(chunkAddress + uint32_t(i), 0, 16);
            writeErrors = 1;
            break;
        }
    }
    if (writeErrors == 0)
        flash.replace(int(chunkAddress), bytes.size(), bytes);
    if (faults.writeErrorsAt >= 0 && uint32_t(faults.writeErrorsAt) == chunkAddress)
        writeErrors += faults.writeErrors;
    // The reply byte is the error count, zero on success.
    Reply(246, QByteArray(1, char(writeErrors)));
}

void Gen1BootloaderModel::HandleCommand(const uint8_t* report)
{
    Command c;
    c.code = report[1];
    c.address = Word(report + 4);
    c.value = Word(report + 8);
    received << c;
    // A bad header is logged, but the command is still handled.
    if (report[0] != 0x02 || report[2] != 0x11 || report[3] != 0x08)
        errors << QStringLiteral("command %1: header %2")
                      .arg(c.code)
                      .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(report), 4).toHex()));
    for (int i = 12; i < ReportBytes; ++i) {
        if (report[i] != 0) {
            errors << QStringLiteral("command %1: byte %2 not zero").arg(c.code).arg(i + 1);
            break;
        }
    }
    // The countdown lets the first silentAfter commands of this code through. With silentAfter 2,
    // the third such command and everything after it, of any code, go unanswered until the next
    // Plug.
    if (faults.silentFrom >= 0 && c.code == faults.silentFrom && silentCountdown-- <= 0)
        silent = true;

    switch (c.code) {
    // Both are answered with an empty payload.
    case 240:
    case 243:
        Reply(c.code);
        break;
    case 241:
        Reply(c.code, RecordBytes(bootloaderInfo));
        break;
    case 242:
        Reply(c.code, flash.right(BlockBytes));
        break;
    case 245: {
        uint32_t x = 0;
        const uint8_t* f = reinterpret_cast<const uint8_t*>(flash.constData());
        // XOR of every 32-bit word of the area except the last.
        for (int at = 0; at < AreaBytes - 4; at += 4)
            x ^= Word(f + at);
        if (faults.checksumMismatch)
            x ^= 1;
        Reply(c.code, RecordBytes(x));
        break;
    }
    case 246:
        // A rejected write answers 1 at once and expects no data reports. An accepted one answers
        // only after its last data report, in FinishWrite.
        if (c.address > 0xFFFFF || c.value == 0 || c.address + c.value > uint32_t(AreaBytes)) {
            errors << QStringLiteral("write of %1 bytes at 0x%2").arg(c.value).arg(c.address, 0, 16);
            Reply(c.code, QByteArray(1, '\1'));
            break;
        }
        chunkAddress = c.address;
        chunkLength = c.value;
        // Rounds up: 100 bytes need (100 + 63) / 64 = 2 reports.
        chunkReportsLeft = int((c.value + ReportBytes - 1) / ReportBytes);
        chunk.clear();
        break;
    case 247: {
        const int start = SectorStart(int(c.value));
        int eraseErrors = 0;
        if (start < 0 || start >= AreaBytes) {
            errors << QStringLiteral("erase of sector code %1").arg(c.value);
            eraseErrors = 1;
        } else {
            // The next sector's start ends this one, so sector 10 ends at AreaBytes.
            const int end = SectorStarts[c.value / 8 + 1];
            flash.replace(start, end - start, QByteArray(end - start, char(0xFF)));
        }
        if (faults.eraseErrorsAt >= 0 && uint32_t(faults.eraseErrorsAt) == c.value)
            eraseErrors += faults.eraseErrors;
        Reply(c.code, QByteArray(1, char(eraseErrors)));
        break;
    }
    case 248:
        // Emitted before unplugging; no reply is sent.
        emit ApplicationStarted();
        Unplug();
        break;
    default:
        // Unknown codes get no reply.
        errors << QStringLiteral("unknown command %1").arg(c.code);
        break;
    }
}
