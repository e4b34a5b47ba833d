/*
 * Reads an Intel HEX file into one or more segments padded with 0xFF, then hands the bytes out
 * page by page and reads or patches words in them. Open resets all read state, feeds each record
 * line to ParseRecord, and ParseRecord places data through StoreData and Pad; a gap of a page or
 * more starts a new segment. NextPage walks the segments in order using readSegment and
 * readOffset. The word reads and writes, the XOR sums and MoveInfoBlock all work on the segment at
 * readSegment, with words stored little-endian.
 */
#include "firmware/cIntelHex.h"

#include <QDebug>
#include <QTextStream>

namespace {

// Only ASCII hex digits in either case pass, so a digit from another script makes the record fail.
bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

cIntelHex::cIntelHex(QObject* parent) : QObject(parent)
{
    // The list is never empty, so segments.back() and segments[readSegment] are valid even before
    // any file is opened; Open restores this on every path.
    segments.emplace_back();
}

bool cIntelHex::Refuse(int lineNumber, const QString& reason)
{
    // A line number of zero or less gives the reason alone, without the line prefix.
    errorText = lineNumber > 0 ? tr("line %1: %2").arg(lineNumber).arg(reason) : reason;
    qDebug().noquote() << "IntelHex-> file refused:" << errorText;
    return false;
}

// All read state is cleared before the file is touched, so a failed open leaves nothing of an
// earlier image. A page size of zero is refused because pages are later counted by dividing by it.
bool cIntelHex::Open(const QString& fileName, uint32_t size)
{
    linearBase = 0;
    segmentBase = 0;
    nextAddress = 0;
    totalPages = 0;
    readSegment = 0;
    readOffset = 0;
    firstData = false;
    imageBytes = 0;
    pageSize = size;
    errorText.clear();
    segments.clear();
    segments.emplace_back();

    if (file.isOpen())
        file.close();
    file.setFileName(fileName);
    if (pageSize == 0 || fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "IntelHex-> Can't open hex file";
        errorText = tr("the file cannot be opened");
        fileOpened = false;
        return false;
    }

    QTextStream in(&file);
    bool good = true;
    // A line that does not start with ':' is skipped, unless a ':' follows leading blanks; that
    // line is refused rather than silently lost.
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char(':'))) {
            if (!ParseRecord(line, lineNumber)) {
                good = false;
                break;
            }
            continue;
        }
        if (line.trimmed().startsWith(QLatin1Char(':'))) {
            good = Refuse(lineNumber, tr("the record does not start at the beginning of the line"));
            break;
        }
    }
    file.close();

    if (!good) {
        segments.clear();
        segments.emplace_back();
        fileOpened = false;
        return false;
    }
    for (HexSegment& segment : segments) {
        // The page count is truncated, so 10000 bytes with 4096-byte pages count as 2. The end
        // record's padding normally leaves whole pages.
        segment.pageCount = int32_t(uint32_t(segment.data.size()) / pageSize);
        totalPages += uint32_t(segment.pageCount);
    }
    fileOpened = true;
    return true;
}

bool cIntelHex::ParseRecord(const QString& text, int lineNumber)
{
    // Trailing blanks (and a stray carriage return) are not part of the record.
    QString line = text;
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    for (int i = 1; i < line.size(); ++i)
        if (!IsHexDigit(line[i]))
            return Refuse(lineNumber, tr("the record holds a character that is not hexadecimal"));
    // The shortest record is ':' followed by 10 hex digits (count, two address bytes, type,
    // checksum), and a valid length is always odd.
    if (line.size() < 11 || line.size() % 2 == 0)
        return Refuse(lineNumber, tr("the record is truncated"));
    const QByteArray bytes = QByteArray::fromHex(line.mid(1).toLatin1());
    const int count = uint8_t(bytes[0]);
    if (bytes.size() != count + 5)
        return Refuse(lineNumber, tr("the byte count does not match the record's length"));
    // All bytes, the checksum included, must sum to zero modulo 256.
    uint8_t sum = 0;
    for (char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    if (sum != 0)
        return Refuse(lineNumber, tr("the record's checksum is wrong"));

    const uint32_t offset = uint32_t(uint8_t(bytes[1])) << 8 | uint8_t(bytes[2]);
    const int type = uint8_t(bytes[3]);
    const QByteArray data = bytes.mid(4, count);
    // The first two data bytes, read big-endian, carry the base of an address record.
    const uint32_t value = count >= 2 ? (uint32_t(uint8_t(data[0])) << 8 | uint8_t(data[1])) : 0;
    switch (type) {
    case 0x00:
        // A record without bytes carries nothing to place: it must neither
        // start the image, nor pad up to its address, nor move the data's end
        // (where the information block is looked for).
        if (count > 0)
            StoreData(offset + segmentBase + linearBase, data);
        break;
    case 0x01:
    case 0x05: {
        HexSegment& last = segments.back();
        // An end record (01) or a type 05 record pads the last segment up to a whole page. For
        // example, 5000 bytes with 4096-byte pages leave a rest of 904, so 3192 bytes of 0xFF
        // follow.
        const uint32_t rest = uint32_t(last.data.size()) % pageSize;
        if (rest != 0)
            Pad(nextAddress + (pageSize - rest));
        break;
    }
    case 0x02:
    case 0x04:
        if (count != 2)
            return Refuse(lineNumber, tr("an address record must carry two bytes"));
        // Type 02 moves the base by the value times 16, and type 04 sets the upper 16 bits, so a
        // value of 0x0800 gives 0x08000000.
        if (type == 0x02)
            segmentBase = value * 16;
        else
            linearBase = value << 16;
        break;
    // Other record types, such as 03, are accepted and ignored.
    default:
        break;
    }
    // imageBytes also counts padding, so a file whose gaps would pad past MaxImageBytes is refused
    // as soon as the limit is crossed.
    if (imageBytes > MaxImageBytes)
        return Refuse(lineNumber, tr("the image is larger than any device's flash"));
    return true;
}

void cIntelHex::Pad(uint32_t untilAddress)
{
    HexSegment& last = segments.back();
    // Appends 0xFF from nextAddress up to untilAddress and counts it in imageBytes; untilAddress
    // must not lie below nextAddress.
    const uint32_t n = untilAddress - nextAddress;
    last.data.append(int(n), char(0xFF));
    imageBytes += n;
    nextAddress = untilAddress;
}

void cIntelHex::StoreData(uint32_t address, const QByteArray& bytes)
{
    // The first data record fixes the segment's start at its own address, even if that address is
    // not on a page boundary.
    if (!firstData) {
        firstData = true;
        nextAddress = address;
        segments.back().start = int32_t(address);
    }
    // Suppose start is 0x08000000, nextAddress is 0x08000100 and the data is at 0x08003010.
    // Padding first runs to 0x08001000. The remaining 0x2010 bytes are a page or more, so a new
    // segment opens at 0x08003000 and takes 0x10 bytes of padding. An address below nextAddress
    // makes the unsigned difference wrap, so it also opens a new segment at its page.
    if (address != nextAddress) {
        const uint32_t start = uint32_t(segments.back().start);
        if (nextAddress < address) {
            // The page boundary counts from the segment's start, so a segment
            // that does not start on a page keeps whole pages.
            const uint32_t used = nextAddress - start;
            const uint32_t boundary = start + (used + pageSize - 1) / pageSize * pageSize;
            Pad(address < boundary ? address : boundary);
        }
        if (address - nextAddress < pageSize) {
            Pad(address);
        } else {
            HexSegment segment;
            segment.start = int32_t(address - address % pageSize);
            segments.push_back(segment);
            nextAddress = uint32_t(segment.start);
            Pad(address);
        }
    }
    segments.back().data.append(bytes);
    // filled marks the end of real data, before any trailing padding; MoveInfoBlock and the
    // preparation look for the information block there.
    segments.back().filled = segments.back().data.size();
    imageBytes += uint32_t(bytes.size());
    nextAddress += uint32_t(bytes.size());
}

int cIntelHex::NextPage(uint32_t& address, const uint8_t*& bytes)
{
    // Moves to the next segment once the current one is used up. At the end of the last segment it
    // returns 0. The pointer stays valid only while that segment's data is not changed.
    int left = segments[size_t(readSegment)].data.size() - readOffset;
    if (left == 0 && size_t(readSegment) + 1 < segments.size()) {
        ++readSegment;
        readOffset = 0;
        left = segments[size_t(readSegment)].data.size();
    }
    const HexSegment& segment = segments[size_t(readSegment)];
    address = uint32_t(segment.start) + uint32_t(readOffset);
    bytes = reinterpret_cast<const uint8_t*>(segment.data.constData()) + readOffset;
    const int n = left < int(pageSize) ? left : int(pageSize);
    readOffset += n;
    return n;
}

bool cIntelHex::InReadSegment(uint32_t address, uint32_t width, uint32_t& offset) const
{
    const HexSegment& segment = ReadSegment();
    offset = address - uint32_t(segment.start);
    // An address below the start wraps to a huge offset and fails here too.
    return offset <= uint32_t(segment.data.size()) && width <= uint32_t(segment.data.size()) - offset;
}

bool cIntelHex::ReadUInt16(uint32_t address, uint16_t& value) const
{
    uint32_t offset = 0;
    if (!InReadSegment(address, 2, offset))
        return false;
    const QByteArray& d = ReadSegment().data;
    value = uint16_t(uint8_t(d[int(offset)]) | uint8_t(d[int(offset) + 1]) << 8);
    return true;
}

bool cIntelHex::ReadUInt32(uint32_t address, uint32_t& value) const
{
    uint32_t offset = 0;
    if (!InReadSegment(address, 4, offset))
        return false;
    const QByteArray& d = ReadSegment().data;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(d[int(offset) + i]);
    return true;
}

bool cIntelHex::WriteUInt16(uint32_t address, uint16_t value)
{
    uint32_t offset = 0;
    if (!InReadSegment(address, 2, offset))
        return false;
    QByteArray& d = segments[size_t(readSegment)].data;
    d[int(offset)] = char(value & 0xFF);
    d[int(offset) + 1] = char(value >> 8);
    return true;
}

bool cIntelHex::WriteUInt32(uint32_t address, uint32_t value)
{
    uint32_t offset = 0;
    if (!InReadSegment(address, 4, offset))
        return false;
    QByteArray& d = segments[size_t(readSegment)].data;
    for (int i = 0; i < 4; ++i)
        d[int(offset) + i] = char((value >> (8 * i)) & 0xFF);
    return true;
}

bool cIntelHex::XorRange(uint32_t from, uint32_t to, uint32_t& result) const
{
    const HexSegment& segment = ReadSegment();
    const uint32_t size = uint32_t(segment.data.size());
    // The range is half-open, from inclusive and to exclusive, must be non-empty and a whole
    // number of words. The reads below cannot fail once it has been checked.
    const uint32_t fromOffset = from - uint32_t(segment.start);
    const uint32_t toOffset = to - uint32_t(segment.start);
    if (from < uint32_t(segment.start) || to < uint32_t(segment.start) || fromOffset >= toOffset || toOffset > size
        || (toOffset - fromOffset) % 4 != 0)
        return false;
    uint32_t x = 0;
    for (uint32_t a = from; a < to; a += 4) {
        uint32_t word = 0;
        ReadUInt32(a, word);
        x ^= word;
    }
    result = x;
    return true;
}

uint32_t cIntelHex::XorAllButLastWord() const
{
    const HexSegment& segment = ReadSegment();
    const uint32_t size = uint32_t(segment.data.size());
    // A segment of 4 bytes or fewer sums to 0. For 8192 bytes, the words at offsets 0 through 8184
    // are XORed and the word at 8188, where the checksum is written, is left out.
    if (size <= 4)
        return 0;
    uint32_t x = 0;
    const QByteArray& d = segment.data;
    for (uint32_t offset = 0; offset < size - 4; offset += 4) {
        uint32_t word = 0;
        for (uint32_t i = 0; i < 4; ++i)
            word |= uint32_t(offset + i < size ? uint8_t(d[int(offset + i)]) : 0) << (8 * i);
        x ^= word;
    }
    return x;
}

bool cIntelHex::MoveInfoBlock(uint32_t endAddress)
{
    constexpr int BlockSize = 40;
    HexSegment& segment = segments[size_t(readSegment)];
    const uint32_t start = uint32_t(segment.start);
    const uint32_t dataEnd = start + uint32_t(segment.filled);
    // A firmware build ends with its block; page padding behind it is 0xFF
    // and would carry no version, date or identification at all.
    if (segment.filled < BlockSize || endAddress <= dataEnd || endAddress - start > MaxImageBytes)
        return false;
    const QByteArray block = segment.data.mid(segment.filled - BlockSize, BlockSize);
    // The old place is cleared before the block is written at its new place, so when the two
    // overlap the copy is not wiped afterwards.
    segment.data.replace(segment.filled - BlockSize, BlockSize, QByteArray(BlockSize, char(0xFF)));
    const int size = int(endAddress - start);
    if (segment.data.size() < size)
        segment.data.append(size - segment.data.size(), char(0xFF));
    segment.data.replace(size - BlockSize, BlockSize, block);
    // With start 0x08000000, filled 0x5028 and endAddress 0x08070000, the block moves from offset
    // 0x5000 to 0x6FFD8. The data grows to 0x70000 bytes, filled becomes 0x70000 and pageCount
    // becomes 112.
    segment.filled = size;
    segment.pageCount = int32_t(uint32_t(segment.data.size()) / pageSize);
    return true;
}
