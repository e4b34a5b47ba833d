#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

// One contiguous piece of a firmware image.
struct HexSegment {
    int32_t start = 0;     // absolute address of data[0]
    int32_t pageCount = 0; // data size / page size
    QByteArray data;
    // The bytes up to the end of the last record the file put here; the
    // padding to whole pages behind them is not part of the firmware.
    int32_t filled = 0;
};

// An Intel HEX firmware file read into memory as contiguous segments, each
// padded with 0xFF to whole pages at its end. The update engines read it page
// by page and patch it with the word accessors before it is sent.
// A file with any malformed record (checksum, byte count, characters, a record
// that does not start its line) is refused whole: a corrupt image must never
// reach a device. ErrorText() says why, with the line number.
class cIntelHex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool FileOpened READ FileOpened WRITE setFileOpened)

public:
    // No device holds more; a larger image is refused before it can exhaust
    // memory with gaps and backward jumps.
    static constexpr uint32_t MaxImageBytes = 16u * 1024 * 1024;

    explicit cIntelHex(QObject* parent = nullptr);

    bool Open(const QString& fileName, uint32_t pageSize);
    // The next chunk of at most one page, from the read position on; 0 once
    // the last segment is exhausted.
    int NextPage(uint32_t& address, const uint8_t*& bytes);
    // The read position back at the first segment's start, so that the image
    // is sent again from its beginning.
    void Rewind()
    {
        readSegment = 0;
        readOffset = 0;
    }

    // Little-endian access to the segment at the read position; false for an
    // address range outside it.
    bool ReadUInt16(uint32_t address, uint16_t& value) const;
    bool ReadUInt32(uint32_t address, uint32_t& value) const;
    bool WriteUInt16(uint32_t address, uint16_t value);
    bool WriteUInt32(uint32_t address, uint32_t value);

    // XOR of the 32-bit words in [from, to) of the read segment.
    bool XorRange(uint32_t from, uint32_t to, uint32_t& result) const;
    uint32_t XorAllButLastWord() const;
    // Moves the read segment's firmware information block, the 40 bytes that
    // end where the file's data ends (not its padding), so that they end at
    // endAddress; the place they leave and the bytes up to endAddress become
    // 0xFF. False (and nothing changed) when the block already ends there or
    // endAddress lies before the data's end or beyond the segment's reach.
    bool MoveInfoBlock(uint32_t endAddress);

    bool FileOpened() const { return fileOpened; }
    void setFileOpened(bool opened) { fileOpened = opened; }

    int SegmentCount() const { return int(segments.size()); }
    const HexSegment& Segment(int index) const { return segments[size_t(index)]; }
    // The segment at the read position.
    const HexSegment& ReadSegment() const { return segments[size_t(readSegment)]; }
    uint32_t TotalPages() const { return totalPages; }
    uint32_t PageSize() const { return pageSize; }
    // Why the last Open failed; empty after a successful one.
    QString ErrorText() const { return errorText; }

private:
    bool ParseRecord(const QString& line, int lineNumber);
    void StoreData(uint32_t address, const QByteArray& bytes);
    void Pad(uint32_t untilAddress);
    bool Refuse(int lineNumber, const QString& reason);
    bool InReadSegment(uint32_t address, uint32_t width, uint32_t& offset) const;

    std::vector<HexSegment> segments;
    QFile file;
    uint32_t linearBase = 0;
    uint32_t segmentBase = 0;
    uint32_t nextAddress = 0;
    uint32_t pageSize = 0;
    uint32_t totalPages = 0;
    uint64_t imageBytes = 0; // over every segment, gaps included
    int readSegment = 0;
    int readOffset = 0;
    bool firstData = false;
    bool fileOpened = false;
    QString errorText;
};
