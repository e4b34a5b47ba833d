// Writes the fuzz targets' seed corpora: valid messages, datagrams and files
// as the device simulator and the test fixtures make them, and a few near
// misses of each. Run it again after a record or the simulator changes:
//   build/plain/tests/fuzz/kv_fuzz_corpus tests/fuzz/corpus
// Each target's folder is emptied first, so the corpus is exactly what this
// program makes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTemporaryDir>

#include "firmware/FirmwareInfoBlock.h"
#include "firmware/ImagePatch.h"
#include "firmware/cBootloader.h"
#include "firmware/cFwUpdater.h"
#include "link/Commands.h"
#include "link/DiscoveryDatagram.h"
#include "link/HidReport.h"
#include "link/SettingsFile.h"
#include "link/TcpFrame.h"
#include "sim/DeviceModel.h"
#include "sim/Gen1ApplicationModel.h"
#include "sim/Gen2ApplicationModel.h"
#include "sim/Gen2BootloaderModel.h"
#include "sim/SimLoggedDays.h"
#include "sim/SimRecords.h"
#include "sim/net/SimDiscoveryResponder.h"
#include "tests/fuzz/DispatchInput.h"
#include "tests/fuzz/ImageInput.h"
#include "tests/support/FirmwareFixture.h"
#include "tests/support/HexWriter.h"
#include "tests/support/UsbTestDevice.h"

namespace {

// Folder that each target's subfolder is made under; main sets it from the one argument before any
// file is put.
QString root;
// Count of files written by Put, printed by main at the end.
int written = 0;

// Writes bytes to root/target/name, replacing any file there. The target folder must already
// exist, which main ensures. A failed open or a short write stops the program, so a corpus is
// never left half-written without notice; only whole writes are counted.
void Put(const QString& target, const QString& name, const QByteArray& bytes)
{
    QFile f(root + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
    ++written;
}

QByteArray Byte(int b)
{
    // One byte holding the low 8 bits of b; for example, Byte(0x14) is a single byte 0x14.
    return QByteArray(1, char(b));
}

// Every message a device model sends while it answers one request.
std::vector<SimMessage> Answers(DeviceModel& model, uint8_t cmd, const QByteArray& payload)
{
    // The functor connection has no context object, so it is direct: Outgoing is collected while
    // Receive runs.
    std::vector<SimMessage> out;
    const QMetaObject::Connection c =
        QObject::connect(&model, &DeviceModel::Outgoing, [&](const SimOutgoing& m) { out.push_back(m.message); });
    model.Receive(cmd, payload);
    // Disconnecting matters because the lambda holds a reference to the local vector, which dies
    // on return; a later emission would otherwise write through a dangling reference.
    QObject::disconnect(c);
    return out;
}

// A device message paired with the dispatch input kind it is filed under, which later becomes the
// first byte of a dispatch seed.
struct Reply {
    int kind; // DispatchInput::Kind
    SimMessage message;
};

// The replies of the simulator's three device kinds to every request with an
// empty payload, and to the logged-day requests with a day number.
std::vector<Reply> DeviceReplies()
{
    // Each model is kept for the whole sweep, so a reply may reflect state left by earlier
    // requests to the same model.
    Gen1ApplicationModel gen1;
    Gen2ApplicationModel gen2;
    Gen2BootloaderModel boot2;
    std::vector<Reply> replies;
    const auto collect = [&](DeviceModel& model, int kind, uint8_t cmd, const QByteArray& payload) {
        // Requests that restart or wipe the simulated device are left out:
        // their replies say nothing the others do not.
        if (cmd == CmdStartBootloader || cmd == CmdReboot)
            return;
        // A message already collected under the same kind is skipped; the same message under
        // another kind is kept. The search is linear over all replies so far.
        for (const SimMessage& m : Answers(model, cmd, payload)) {
            bool seen = false;
            for (const Reply& r : replies)
                seen = seen || (r.message == m && r.kind == kind);
            if (!seen)
                replies.push_back(Reply{kind, m});
        }
    };
    // Commands 2 to 255 are asked in turn. The second-generation replies are split between links
    // by the command's parity: odd commands are filed as TCP, even ones as USB. For example,
    // command 3 goes to TcpApplication and command 4 to UsbApplicationGen2.
    for (int cmd = 2; cmd < 256; ++cmd) {
        collect(gen1, DispatchInput::UsbApplicationGen1, uint8_t(cmd), QByteArray());
        collect(gen2, cmd % 2 ? DispatchInput::TcpApplication : DispatchInput::UsbApplicationGen2, uint8_t(cmd),
                QByteArray());
        collect(boot2, cmd % 2 ? DispatchInput::TcpBootloader : DispatchInput::UsbBootloaderGen2, uint8_t(cmd),
                QByteArray());
    }
    // The payload is four copies of the day byte, so day 0 sends four zero bytes and day 1 sends
    // four 0x01 bytes. Only the two application models are asked here.
    for (const uint8_t cmd : {CmdGetSampleDay, CmdGetSampleToDay, CmdGetSampleFile, CmdGraphLegend}) {
        for (int day = 0; day < 2; ++day) {
            collect(gen1, DispatchInput::UsbApplicationGen1, cmd, QByteArray(4, char(day)));
            collect(gen2, DispatchInput::UsbApplicationGen2, cmd, QByteArray(4, char(day)));
        }
    }
    return replies;
}

void HidReports(const std::vector<Reply>& replies)
{
    const QString t = QStringLiteral("hidreport");
    int n = 0;
    for (const Reply& r : replies) {
        // At most the first 24 replies get report seeds; roundtrip-longest and reports-short-reads
        // come after the loop.
        if (n >= 24)
            break;
        const QByteArray& p = r.message.payload;
        // As the link reads them: 64 bytes each, without the report number.
        QByteArray stream(1, '\0');
        const int count = HidReport::PacketCount(p.size());
        for (int k = 1; k <= count; ++k) {
            const HidReport report =
                HidReport::Packet(r.message.cmd, reinterpret_cast<const uint8_t*>(p.constData()), p.size(), k);
            stream += Byte(HidReport::ReadSize);
            stream += QByteArray(reinterpret_cast<const char*>(report.bytes + 1), HidReport::ReadSize);
            // The device's acknowledge of each packet the tool sent.
            if (k == 1) {
                // The acknowledge is built as an empty first packet of the same command, with its
                // packet byte replaced, and is written right after the first data packet.
                HidReport ack = HidReport::Packet(r.message.cmd, nullptr, 0, 1);
                ack.bytes[1 + HidReport::PacketByteAt] = HidReport::BareAcknowledge;
                stream += Byte(HidReport::ReadSize);
                stream += QByteArray(reinterpret_cast<const char*>(ack.bytes + 1), HidReport::ReadSize);
            }
        }
        // Names are zero-padded to two digits, such as reports-03 and roundtrip-03. The roundtrip
        // seed is a selector byte of 1, the command and the raw payload.
        Put(t, QStringLiteral("reports-%1").arg(n, 2, 10, QChar('0')), stream);
        Put(t, QStringLiteral("roundtrip-%1").arg(n, 2, 10, QChar('0')), Byte(1) + Byte(r.message.cmd) + p);
        ++n;
    }
    // The longest message, and reads shorter than a report.
    Put(t, QStringLiteral("roundtrip-longest"), Byte(1) + Byte(CmdGraphSamples) + QByteArray(900, char(0x5A)));
    // Starts with the same zero byte as the other report streams, followed by hand-made reads
    // shorter than ReadSize.
    Put(t, QStringLiteral("reports-short-reads"),
        QByteArray::fromHex("00"
                            "0402140a3c"
                            "020214"
                            "00"));
}

void TcpFrames(const std::vector<Reply>& replies)
{
    const QString t = QStringLiteral("tcpframe");
    QByteArray all;
    int n = 0;
    for (const Reply& r : replies) {
        // Only replies filed under the two TCP kinds are framed; the USB kinds are skipped.
        if (r.kind != DispatchInput::TcpApplication && r.kind != DispatchInput::TcpBootloader)
            continue;
        const QByteArray frame = TcpFrame::Build(r.message.cmd, r.message.payload);
        // Every TCP reply is added to stream-all, but only the first 16 also get a file of their
        // own.
        if (n < 16)
            Put(t, QStringLiteral("frame-%1").arg(n, 2, 10, QChar('0')), frame);
        all += frame;
        ++n;
    }
    Put(t, QStringLiteral("stream-all"), all);
    // The last frame's final byte is dropped and two other bytes are appended, so the stream no
    // longer ends where stream-all ends.
    Put(t, QStringLiteral("stream-cut-in-header"), all.left(all.size() - 1) + QByteArray::fromHex("1400"));
    // A hand-made header followed by 64 bytes of 0x01.
    Put(t, QStringLiteral("frame-oversize"), QByteArray::fromHex("500001ff") + QByteArray(64, char(1)));
}

void DiscoveryReplies()
{
    const QString t = QStringLiteral("discovery");
    const QByteArray mac = QByteArray::fromHex("024b56000001");
    const QByteArray sim = SimDiscoveryResponder::Reply(mac, QStringLiteral("Kavrin_mkII-1"));
    struct Case {
        const char* name;
        quint32 sender;
        int networks;
        QByteArray datagram;
    };
    // The same device with a longer name; the sim-long-name case below files it with a network
    // count of 2.
    QByteArray longName = SimDiscoveryResponder::Reply(mac, QStringLiteral("Kavrin_mkII-1234567890"));
    const Case cases[] = {
        {"sim-loopback", 0x7F000002, 0, sim},
        {"sim-namespace", 0x0A4D0002, 1, sim},
        {"sim-other-network", 0xC0A80105, 1, sim},
        {"sim-long-name", 0x0A4D0002, 2, longName},
        {"other-name", 0x0A4D0002, 1, SimDiscoveryResponder::Reply(mac, QStringLiteral("Printer"))},
        {"request-looped-back", 0x0A4D0001, 1, Discovery::DiscoveryRequest()},
        {"one-byte-longer", 0x0A4D0002, 1, sim + Byte(0)},
    };
    for (const Case& c : cases) {
        // Single-datagram layout: a zero byte, then the sender's address as four bytes with the
        // most significant byte first, then the network count byte, then the datagram. For
        // example, sender 0x0A4D0002 becomes 0A 4D 00 02.
        QByteArray input(1, '\0');
        for (int i = 3; i >= 0; --i)
            input += Byte(int(c.sender >> (8 * i)) & 0xFF);
        input += Byte(c.networks);
        input += c.datagram;
        Put(t, QString::fromLatin1(c.name), input);
    }
    // Searches: two devices, one of them twice, among the looped-back
    // request, a stranger and a datagram one byte too long.
    const auto datagrams = [](const QList<QByteArray>& list) {
        // Search layout: a first byte of 1, then each datagram preceded by its size as one byte.
        // Byte keeps only the low 8 bits, so sizes up to 255 are represented correctly.
        QByteArray input(1, '\1');
        for (const QByteArray& d : list)
            input += Byte(d.size()) + d;
        return input;
    };
    const QByteArray second =
        SimDiscoveryResponder::Reply(QByteArray::fromHex("024b56000002"), QStringLiteral("Kavrin_mkII-2"));
    // search-one holds the simulator's reply alone. search-mixed also holds a second device, the
    // simulator's reply repeated, the looped-back request, a stranger and a datagram one byte too
    // long.
    Put(t, QStringLiteral("search-one"), datagrams({sim}));
    Put(t, QStringLiteral("search-mixed"),
        datagrams({Discovery::DiscoveryRequest(), sim, second, sim,
                   SimDiscoveryResponder::Reply(mac, QStringLiteral("Printer")), sim + Byte(0)}));
}

void SettingsFiles()
{
    const QString t = QStringLiteral("settings");
    typeParamData param = SimRecords::Parameters();
    typeInfoData info = SimRecords::Information();
    typeNetconfData netconf = SimRecords::Network();
    // The saved file that every other settings seed here is derived from.
    const QByteArray file = SettingsFile::Write(param, info, netconf);
    Put(t, QStringLiteral("saved"), file);
    QByteArray older = file;
    // Byte 1 is the format byte. One seed carries the format just below the current one and
    // another carries the one just above it.
    older[1] = char(SettingsFile::Format - 1);
    Put(t, QStringLiteral("older-format"), older);
    QByteArray newer = file;
    newer[1] = char(SettingsFile::Format + 1);
    Put(t, QStringLiteral("newer-format"), newer);
    // One byte short of Size, so even the first record cannot be accepted by the size rule.
    Put(t, QStringLiteral("cut-off"), file.left(SettingsFile::Size - 1));
    Put(t, QStringLiteral("trailing-bytes"), file + QByteArray("tail"));
    // Flipping bit 0x40 at offset 5 into each record leaves that record's filed CRC stale. Each
    // seed's name carries the absolute offset of the flipped byte.
    for (const int at : {SettingsFile::ParamAt + 5, SettingsFile::InfoAt + 5, SettingsFile::NetconfAt + 5}) {
        QByteArray spoilt = file;
        spoilt[at] = char(spoilt[at] ^ 0x40);
        Put(t, QStringLiteral("crc-spoilt-at-%1").arg(at), spoilt);
    }
    QByteArray wrongVersion = file;
    // The information record keeps a version one above the expected version, while every other
    // byte is as saved.
    wrongVersion[SettingsFile::InfoVersionAt] = char(SettingsFile::InfoVersion + 1);
    Put(t, QStringLiteral("info-version"), wrongVersion);
    typeNetconfData notReceived = SimRecords::Network();
    // Saved with the network flag false, from a freshly made network record.
    Put(t, QStringLiteral("no-network"), SettingsFile::Write(param, info, notReceived, false));
}

void FirmwareBlocks(const std::vector<Reply>& replies)
{
    const QString t = QStringLiteral("fwinfo");
    const FirmwareInfoBlock block =
        SimRecords::FirmwareBlock(ImagePatch::Gen2StackPointer, 0x08000405, 2, 3, 2024, 5, 14);
    // The block's raw in-memory bytes, exactly sizeof block long.
    const QByteArray bytes(reinterpret_cast<const char*>(&block), int(sizeof block));
    Put(t, QStringLiteral("block"), bytes);
    // Two neighbours of the exact size: the first 39 bytes, and the block plus one zero byte.
    Put(t, QStringLiteral("block-short"), bytes.left(39));
    Put(t, QStringLiteral("block-long"), bytes + Byte(0));
    int n = 0;
    // The raw payloads of every collected information reply, numbered in collection order across
    // all kinds.
    for (const Reply& r : replies)
        if (r.message.cmd == cmdINFO_APP || r.message.cmd == cmdINFO_BOOT || r.message.cmd == cmdINFO_IMG1
            || r.message.cmd == cmdINFO_IMG2)
            Put(t, QStringLiteral("reply-%1").arg(n++), r.message.payload);
}

QByteArray Hex(uint32_t address, const QByteArray& image, int recordLength = 32)
{
    HexWriter w;
    // One data run split into records of recordLength bytes, then a start-linear record 0x405 past
    // the run's address, then the end record.
    w.Data(address, image, recordLength).StartLinear(address + 0x405).End();
    return w.Text();
}

void HexFiles(uint32_t bootloaderAddress)
{
    const QString t = QStringLiteral("intelhex");
    using FirmwareFixture::Image;
    using FirmwareFixture::May14th2024;
    const uint32_t flash = cBootloader::FlashStart;
    const auto put = [&](const char* name, int selector, const QByteArray& text) {
        // Each hex seed is a selector byte that picks the reader under test, followed by the
        // file's text.
        Put(t, QString::fromLatin1(name), Byte(selector) + text);
    };
    const QByteArray gen1 =
        Image(int(cBootloader::PageSize) + 512, ImagePatch::Gen1StackPointer, flash + 0x405, 0x0203, May14th2024);
    put("gen1-page-and-a-bit", ImageInput::Gen1, Hex(flash, gen1));
    put("gen1-short-of-a-page", ImageInput::Gen1, Hex(flash, gen1.left(int(cBootloader::PageSize) - 8)));
    // The same gen-1 image placed 0x4000 bytes above the start of flash.
    put("gen1-not-at-flash", ImageInput::Gen1, Hex(flash + 0x4000, gen1));

    // A gen-2 image below its bootloader, one that ends short of it (its
    // block moves up), and one that reaches into it.
    const int pages = 2;
    const QByteArray gen2 =
        Image(pages * int(cFwUpdater::PageSize), ImagePatch::Gen2StackPointer, flash + 0x405, 0x0110, May14th2024);
    // The start is chosen so that the image ends exactly at the bootloader's address. For example,
    // a bootloader at address B and a two-page image give a start of B minus two pages.
    const uint32_t start = bootloaderAddress - uint32_t(gen2.size());
    put("gen2-below-bootloader", ImageInput::Gen2Device, Hex(start, gen2));
    // gen2-short drops the last 300 bytes. gen2-into-bootloader starts 0x1000 higher, so its end
    // lies 0x1000 bytes past the bootloader's address.
    put("gen2-short", ImageInput::Gen2Device, Hex(start, gen2.left(gen2.size() - 300)));
    put("gen2-into-bootloader", ImageInput::Gen2Device, Hex(start + 0x1000, gen2));
    // The same text as gen2-below-bootloader, read through the selector that has no bootloader
    // address.
    put("gen2-no-address", ImageInput::Gen2NoAddress, Hex(start, gen2));
    // A record without bytes behind the build's data: it places nothing, so
    // the block is still the data's last 40 bytes.
    HexWriter empty;
    // The empty record's address field is 16 bits, so only the low 16 bits of the address are
    // kept. That address is start + size - 200, which lies 100 bytes past the end of the data
    // written, because that data stops 300 bytes short of the full image.
    empty.Data(start, gen2.left(gen2.size() - 300), 32)
        .Raw(HexWriter::Line(0x00, uint16_t((start + uint32_t(gen2.size()) - 200) & 0xFFFF), QByteArray()))
        .End();
    put("gen2-empty-record", ImageInput::Gen2Device, empty.Text());

    // Record shapes of their own: segment bases, start records, CRLF,
    // two pieces, junk between records, a broken checksum.
    HexWriter segmented;
    segmented.SegmentBase(0x1000).Raw(HexWriter::Line(0x00, 0x0000, QByteArray(16, char(0xA5))));
    segmented.StartSegment(0x10000000).End();
    // Text(true) gives the CRLF line ends that the comment above lists.
    put("segment-base", ImageInput::Reader16K, segmented.Text(true));
    HexWriter pieces;
    // Two 64-byte runs 0x20000 bytes apart, so the reader must handle a gap between pieces.
    pieces.Data(flash, QByteArray(64, char(1))).Data(flash + 0x20000, QByteArray(64, char(2))).End();
    put("two-pieces", ImageInput::Reader4K, pieces.Text());
    HexWriter junk;
    // A comment line, and an end record indented by two spaces, come before the real end record.
    junk.Raw(QStringLiteral("; comment"))
        .Data(flash, QByteArray(20, char(3)))
        .Raw(QStringLiteral("  :00000001FF"))
        .End();
    put("record-not-at-line-start", ImageInput::Reader4K, junk.Text());
    HexWriter broken;
    // The extra argument to Line is what spoils this record's checksum.
    broken.Linear(0x0800).Raw(HexWriter::Line(0x00, 0, QByteArray(16, char(4)), 1)).End();
    put("bad-checksum", ImageInput::Reader16K, broken.Text());
    HexWriter backwards;
    // The higher address is written first.
    backwards.Data(flash + 0x100, QByteArray(32, char(5))).Data(flash, QByteArray(32, char(6))).End();
    put("backwards", ImageInput::Reader4K, backwards.Text());
}

// Sessions: what a bootloader answers to the target's update of two pages
// (each packet's status, the verification, the programming), done well and
// with the faults an update must not take for success; what a device
// answers to a day's download, the whole day and a day with blocks nobody
// asked for.
void DispatchSessions()
{
    using DispatchInput::Encode;
    const QString t = QStringLiteral("dispatch");
    const auto status = [](uint8_t cmd, int value) { return Encode(cmd, Byte(value)); };
    // Nine status replies, one for each data packet code from cmdFwDataPacket0 upward. Only the
    // packet at faultAt reports 3; the default of -1 matches none, so the page is clean.
    const auto page = [&](int faultAt = -1) {
        QByteArray out;
        for (int k = 0; k < 9; ++k)
            out += status(uint8_t(cmdFwDataPacket0 + k), k == faultAt ? 3 : 0);
        return out;
    };
    const QByteArray checked = status(cmdFwCheckSum, 0);
    const QByteArray programmed = status(cmdFwProgramStmFlash, 0);
    struct Update {
        const char* name;
        QByteArray replies;
    };
    // Each entry is the whole sequence of bootloader replies for a two-page update. The clean case
    // is two pages, then the checksum, then the programming.
    const Update updates[] = {
        {"done", page() + page() + checked + programmed},
        {"unasked-188-before-the-last-page", page() + checked + page() + checked + programmed},
        {"unasked-189-in-a-page", page().left(12) + programmed + page().mid(12) + page() + checked + programmed},
        {"198-twice", page() + status(cmdFwDataPacket8, 0) + page() + checked + programmed},
        {"188-twice", page() + page() + checked + checked + programmed},
        {"page-fault", page() + page(4) + checked + programmed},
        {"verification-fault", page() + page() + status(cmdFwCheckSum, 1) + programmed},
        {"verification-of-two-bytes", page() + page() + Encode(cmdFwCheckSum, QByteArray(2, '\0')) + programmed},
        {"programming-fault", page() + page() + checked + status(cmdFwProgramStmFlash, 2)},
    };
    // Every update is written twice, once for each link, with identical replies and only the
    // selector byte different.
    for (const Update& u : updates) {
        Put(t, QStringLiteral("update-usb-%1").arg(QLatin1String(u.name)),
            Byte(DispatchInput::UpdateOverUsb) + u.replies);
        Put(t, QStringLiteral("update-tcp-%1").arg(QLatin1String(u.name)),
            Byte(DispatchInput::UpdateOverTcp) + u.replies);
    }

    SimLoggedDays gen2 = SimLoggedDays::Gen2Days();
    // The last simulated day is the one downloaded: 24 hour blocks, then the end block.
    const int last = gen2.days.size() - 1;
    QByteArray blocks;
    for (int hour = 0; hour < 24; ++hour)
        blocks += Encode(CmdGraphSamples, gen2.Block(last, hour));
    const QByteArray legend = Encode(CmdGraphLegend, gen2.Legend(last));
    // The USB and TCP day seeds share these replies: the day list, the day reply, the legend, the
    // blocks and the end block.
    const QByteArray mkIIDay = Encode(CmdGetSampleDayList, gen2.DayList())
        + Encode(CmdGetSampleDay, QByteArray::fromHex("00000300")) + legend + blocks
        + Encode(CmdGraphSamples, SimLoggedDays::EndBlock());
    for (const int session : {int(DispatchInput::DayOverUsbGen2), int(DispatchInput::DayOverTcp)}) {
        const QString link = session == DispatchInput::DayOverTcp ? QStringLiteral("tcp") : QStringLiteral("usb");
        Put(t, QStringLiteral("day-%1").arg(link), Byte(session) + mkIIDay);
        // Byte cuts of the hour blocks surround a repeated day list, so blocks arrive when none
        // was asked for.
        Put(t, QStringLiteral("day-%1-blocks-unasked").arg(link),
            Byte(session) + blocks.left(3 * 391) + Encode(CmdGetSampleDayList, gen2.DayList()) + blocks.left(391));
        Put(t, QStringLiteral("day-%1-not-found").arg(link),
            Byte(session) + Encode(CmdGetSampleDayList, gen2.DayList()) + Encode(CmdGetSampleDay, QByteArray(4, '\0'))
                + legend + blocks.left(391));
    }
    // These days are built from the current date, so the gen-1 seeds can differ from one run to
    // the next.
    SimLoggedDays gen1 = SimLoggedDays::Gen1Days(QDate::currentDate());
    QByteArray gen1Blocks;
    for (int hour = 0; hour < 24; ++hour)
        gen1Blocks += Encode(CmdGraphSamples, gen1.Block(3, hour));
    Put(t, QStringLiteral("day-gen1"),
        Byte(DispatchInput::DayOverUsbGen1) + Encode(CmdGetSampleToDay, QByteArray::fromHex("80240000"))
            + Encode(CmdGraphLegend, gen1.Legend(3)) + gen1Blocks);
    // The day request is answered with the not-found code alone, followed by a cut of the blocks.
    Put(t, QStringLiteral("day-gen1-error-code"),
        Byte(DispatchInput::DayOverUsbGen1) + Encode(CmdGetSampleToDay, Byte(SimLoggedDays::NotFound))
            + gen1Blocks.left(391));
}

void DispatchReplies(const std::vector<Reply>& replies)
{
    const QString t = QStringLiteral("dispatch");
    int n = 0;
    for (const Reply& r : replies) {
        // The live values and the day's samples come in many alike; a few do.
        Put(t, QStringLiteral("%1-k%2-%3").arg(n++, 3, 10, QChar('0')).arg(r.kind).arg(r.message.cmd),
            Byte(r.kind) + Byte(r.message.cmd) + r.message.payload);
    }
    // Replies no device sent this way: an unknown code, a calibration result,
    // and the update's bootloader address over every link kind.
    Put(t, QStringLiteral("unknown-code"), Byte(DispatchInput::UsbApplicationGen2) + Byte(99) + Byte(0xFF));
    // The float's four bytes are stored in host byte order.
    float gain = 0.5f;
    Put(t, QStringLiteral("calibration"),
        Byte(DispatchInput::UsbApplicationGen2) + Byte(CmdCalibratePreAmp)
            + QByteArray(reinterpret_cast<const char*>(&gain), 4));
    // One seed for each kind from 0 up to KindCount, each carrying the bootloader address command
    // with four zero bytes.
    for (int kind = 0; kind < DispatchInput::KindCount; ++kind)
        Put(t, QStringLiteral("no-link-%1").arg(kind), Byte(kind) + Byte(cmdFwGetBLDaddr) + QByteArray(4, '\0'));
    // Session seeds go into the same dispatch folder as the single replies.
    DispatchSessions();
}

// A first-generation bootloader's reply as read: one packet, 64 bytes.
QByteArray Boot1Reply(uint8_t cmd, const QByteArray& payload = QByteArray())
{
    // Only packet 1 is built, so a payload longer than one packet holds is cut to what that packet
    // takes.
    const HidReport r =
        HidReport::Packet(cmd, reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(), 1);
    // A length byte and then the report without its report number, matching the stream layout used
    // for the report seeds.
    return Byte(HidReport::ReadSize) + QByteArray(reinterpret_cast<const char*>(r.bytes + 1), HidReport::ReadSize);
}

// The replies, in order, of a first-generation bootloader that answers every
// command of an update of the image in `path` as it should, as the client
// asks for them.
QVector<QByteArray> Boot1Replies(const QString& path, const QByteArray& info, uint32_t& sum)
{
    UsbTestDevice device{cBootloader::VendorId, cBootloader::ProductId, QStringLiteral("BOOT1")};
    cBootloader client;
    // The checksum is taken from the client after the file opens, so the checksum reply matches
    // the image being updated.
    if (!client.OpenFile(path))
        qFatal("the first-generation image was not prepared");
    sum = client.Checksum();
    client.TimeOut(); // finds and opens the device
    client.StartUpdate();
    QVector<QByteArray> replies;
    int seen = 0;
    int dataLeft = 0;
    // Each tick runs the client's timer and the event loop, then reads every report written since
    // the last tick.
    for (int tick = 0; tick < 1000; ++tick) {
        client.TimeOut();
        QCoreApplication::processEvents();
        const QVector<QByteArray> written = device.Written();
        uint8_t asked = 0;
        for (; seen < written.size(); ++seen) {
            // Data reports that follow a write command are skipped. Their count is the write's
            // length, read in host byte order from offset 9, divided by ReportBytes and rounded
            // up. For example, a length of 2×ReportBytes+1 skips 3 reports.
            if (dataLeft > 0) {
                --dataLeft;
                continue;
            }
            // Only the last command written within a tick is answered.
            asked = uint8_t(written[seen][1 + HidReport::CommandAt]);
            if (asked == cBootloader::cmdWRITE) {
                uint32_t length = 0;
                std::memcpy(&length, written[seen].constData() + 9, 4);
                dataLeft = int((length + cBootloader::ReportBytes - 1) / cBootloader::ReportBytes);
            }
        }
        switch (asked) {
        case cBootloader::cmdSTART_APP:
            // The start-application command ends the session, and it gets no reply.
            return replies;
        case cBootloader::cmdINFO_BOOT:
        case cBootloader::cmdINFO_APP:
            replies << Boot1Reply(asked, info);
            break;
        case cBootloader::cmdCHECKSUM:
            replies << Boot1Reply(asked, QByteArray(reinterpret_cast<const char*>(&sum), 4));
            break;
        case cBootloader::cmdWRITE:
        case cBootloader::cmdERASE:
            replies << Boot1Reply(asked, Byte(0));
            break;
        // Zero means the client wrote no new command this tick, so the update has stalled.
        case 0:
            qFatal("the first-generation update stopped after %d replies", int(replies.size()));
            break;
        default:
            replies << Boot1Reply(asked);
            break;
        }
        // The leading length byte is dropped before the reply is handed to the device.
        device.Send(replies.last().mid(1));
    }
    qFatal("the first-generation update did not end");
    return replies;
}

// The index of the n-th reply (from 0) of this code.
int Nth(const QVector<QByteArray>& replies, uint8_t code, int n)
{
    // Replies carry a length byte at the front, which is why the command is read at 1 + CommandAt.
    // n counts down once for each match, so n = 0 returns the first match.
    for (int i = 0; i < replies.size(); ++i)
        if (uint8_t(replies[i][1 + HidReport::CommandAt]) == code && n-- == 0)
            return i;
    qFatal("no reply %u number %d", unsigned(code), n);
    return -1;
}

QByteArray Joined(const QVector<QByteArray>& replies)
{
    QByteArray all;
    for (const QByteArray& r : replies)
        all += r;
    return all;
}

// Sessions of a bootloader for the page the target prepares: every reply
// as asked, with faults in them, with a reply nobody asked for before one
// that was, with every reply twice, and with one missing.
void Boot1Sessions()
{
    const QString t = QStringLiteral("boot1");
    // The temporary folder, and the image in it, last until this function returns, which is after
    // Boot1Replies has read the image.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.hex"));
    const QByteArray image =
        FirmwareFixture::Image(int(cBootloader::PageSize), ImagePatch::Gen1StackPointer,
                               cBootloader::FlashStart + 0x405, 0x0203, FirmwareFixture::May14th2024);
    if (!FirmwareFixture::SaveHex(path, cBootloader::FlashStart, image))
        qFatal("the first-generation image was not written");
    const FirmwareInfoBlock block =
        SimRecords::FirmwareBlock(ImagePatch::Gen1StackPointer, cBootloader::FlashStart + 0x405, 1, 7, 2023, 3, 1);
    const QByteArray info(reinterpret_cast<const char*>(&block), int(sizeof block));
    uint32_t sum = 0;
    const QVector<QByteArray> asked = Boot1Replies(path, info, sum);
    const QByteArray checksum(reinterpret_cast<const char*>(&sum), 4);
    // Selector 1 marks an update that was started; not-started uses selector 0 with the same
    // replies.
    Put(t, QStringLiteral("update"), Byte(1) + Joined(asked));
    // The same replies when no update was started.
    Put(t, QStringLiteral("not-started"), Byte(0) + Joined(asked));

    // Copies the good session and replaces the n-th reply of the given code with a new payload.
    const auto changed = [&](uint8_t code, int n, const QByteArray& payload) {
        QVector<QByteArray> r = asked;
        r[Nth(r, code, n)] = Boot1Reply(code, payload);
        return Byte(1) + Joined(r);
    };
    Put(t, QStringLiteral("update-wrong-checksum"), changed(cBootloader::cmdCHECKSUM, 0, QByteArray(4, '\0')));
    Put(t, QStringLiteral("update-write-errors"), changed(cBootloader::cmdWRITE, 0, Byte(2)));
    Put(t, QStringLiteral("update-erase-errors"), changed(cBootloader::cmdERASE, 1, Byte(1)));

    struct Unasked {
        const char* name;
        uint8_t before;
        int n;
        uint8_t code;
        QByteArray payload;
    };
    const Unasked unasked[] = {
        {"unasked-245-checksum-before-the-first-sync", cBootloader::cmdSYNC, 0, cBootloader::cmdCHECKSUM, checksum},
        {"unasked-245-checksum-before-the-finish", cBootloader::cmdFINISH, 0, cBootloader::cmdCHECKSUM, checksum},
        {"unasked-240-before-the-first-erase", cBootloader::cmdERASE, 0, cBootloader::cmdSYNC, QByteArray()},
        {"unasked-243-before-the-first-write", cBootloader::cmdWRITE, 0, cBootloader::cmdFINISH, QByteArray()},
        {"unasked-246-before-a-sync", cBootloader::cmdSYNC, 2, cBootloader::cmdWRITE, Byte(0)},
        {"unasked-247-before-the-checksum", cBootloader::cmdCHECKSUM, 0, cBootloader::cmdERASE, Byte(0)},
        {"unasked-243-before-the-new-information", cBootloader::cmdINFO_APP, 1, cBootloader::cmdFINISH, QByteArray()},
    };
    for (const Unasked& u : unasked) {
        QVector<QByteArray> r = asked;
        // The stray reply is inserted just before the n-th reply of before, so it arrives ahead of
        // the one that was asked for.
        r.insert(Nth(r, u.before, u.n), Boot1Reply(u.code, u.payload));
        Put(t, QLatin1String(u.name), Byte(1) + Joined(r));
    }
    // A device that, asked for its first sync, claims the image's checksum
    // and answers the information and finish that a confirmed update asks
    // for next, with nothing erased or written.
    QVector<QByteArray> claimed = asked;
    const int firstSync = Nth(claimed, cBootloader::cmdSYNC, 0);
    // Each insertion goes at the same index and pushes the previous one later. Inserted in
    // reverse, they end up as checksum, information, finish, placed just before the first sync.
    claimed.insert(firstSync, Boot1Reply(cBootloader::cmdFINISH));
    claimed.insert(firstSync, Boot1Reply(cBootloader::cmdINFO_APP, info));
    claimed.insert(firstSync, Boot1Reply(cBootloader::cmdCHECKSUM, checksum));
    Put(t, QStringLiteral("unasked-245-checksum-242-243-before-the-first-sync"), Byte(1) + Joined(claimed));
    QVector<QByteArray> twice;
    for (const QByteArray& r : asked)
        twice << r << r;
    Put(t, QStringLiteral("every-reply-twice"), Byte(1) + Joined(twice));
    QVector<QByteArray> lost = asked;
    // Index 1 is the second sync reply; only that one is removed.
    lost.remove(Nth(lost, cBootloader::cmdSYNC, 1));
    Put(t, QStringLiteral("a-sync-reply-lost"), Byte(1) + Joined(lost));
}

uint32_t Gen2BootloaderAddress()
{
    Gen2BootloaderModel boot2;
    // The first reply with at least four bytes wins. Its first four bytes are read in host byte
    // order and combined with the flash start by OR.
    for (const SimMessage& m : Answers(boot2, cmdFwGetBLDaddr, QByteArray()))
        if (m.payload.size() >= 4) {
            uint32_t a;
            std::memcpy(&a, m.payload.constData(), 4);
            return a | cFwUpdater::FlashStart;
        }
    qFatal("the simulated bootloader gave no address");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Anything other than exactly one folder argument exits with status 2 before any folder is
    // touched.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    for (const char* target :
         {"hidreport", "tcpframe", "discovery", "settings", "fwinfo", "intelhex", "dispatch", "boot1"}) {
        QDir dir(root + QLatin1Char('/') + QLatin1String(target));
        // Each target's folder is removed and made again, so no stale seed survives a rerun.
        dir.removeRecursively();
        if (!QDir().mkpath(dir.path()))
            qFatal("cannot make %s", qPrintable(dir.path()));
    }
    // The collected replies feed the report, frame, firmware-block and dispatch seeds, so they are
    // gathered before those seeds are made.
    const std::vector<Reply> replies = DeviceReplies();
    HidReports(replies);
    TcpFrames(replies);
    DiscoveryReplies();
    SettingsFiles();
    FirmwareBlocks(replies);
    HexFiles(Gen2BootloaderAddress());
    DispatchReplies(replies);
    Boot1Sessions();
    std::printf("%d seed inputs written under %s\n", written, argv[1]);
    return 0;
}
