#pragma once

#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Writes Intel HEX text for the firmware tests: data at any address in records
// of any length (with the extended linear address records they need), every
// record type, hand-made and broken lines. Fixtures are made with it, never
// taken from a product's file.
class HexWriter {
public:
    // One record line with its checksum; checksumDelta spoils it, countDelta
    // announces a byte count that does not match the data.
    static QString Line(int type, uint16_t offset, const QByteArray& data, int checksumDelta = 0, int countDelta = 0)
    {
        QByteArray bytes;
        bytes.append(char(data.size() + countDelta));
        bytes.append(char(offset >> 8));
        bytes.append(char(offset & 0xFF));
        bytes.append(char(type));
        bytes.append(data);
        uint8_t sum = 0;
        for (char b : bytes)
            sum = uint8_t(sum + uint8_t(b));
        bytes.append(char(uint8_t(-sum) + checksumDelta));
        return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
    }

    // Data at an absolute address, cut into records of recordLength bytes that
    // never cross a 64 KB boundary; a type-04 record goes before the first
    // record of every other 64 KB window.
    HexWriter& Data(uint32_t address, const QByteArray& bytes, int recordLength = 16)
    {
        int done = 0;
        while (done < bytes.size()) {
            const uint32_t at = address + uint32_t(done);
            if (!haveUpper || at >> 16 != upper)
                Linear(uint16_t(at >> 16));
            const int room = int(0x10000 - (at & 0xFFFF));
            const int n = std::min({recordLength, bytes.size() - done, room});
            lines << Line(0x00, uint16_t(at & 0xFFFF), bytes.mid(done, n));
            done += n;
        }
        return *this;
    }
    HexWriter& Linear(uint16_t value)
    {
        upper = value;
        haveUpper = true;
        lines << Line(0x04, 0, Word16(value));
        return *this;
    }
    // A type-02 record; the data records that follow carry their offsets themselves.
    HexWriter& SegmentBase(uint16_t value)
    {
        lines << Line(0x02, 0, Word16(value));
        return *this;
    }
    HexWriter& StartSegment(uint32_t csip)
    {
        lines << Line(0x03, 0, Word32(csip));
        return *this;
    }
    HexWriter& StartLinear(uint32_t entry)
    {
        lines << Line(0x05, 0, Word32(entry));
        return *this;
    }
    HexWriter& End()
    {
        lines << Line(0x01, 0, QByteArray());
        return *this;
    }
    // A line as it is: junk, blanks, broken records.
    HexWriter& Raw(const QString& line)
    {
        lines << line;
        return *this;
    }
    int LineCount() const { return lines.size(); }

    QByteArray Text(bool crlf = false) const
    {
        const QString end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        return (lines.join(end) + end).toLatin1();
    }
    bool Save(const QString& path, bool crlf = false) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(Text(crlf)) >= 0;
    }

private:
    static QByteArray Word16(uint16_t v)
    {
        QByteArray b;
        b.append(char(v >> 8));
        b.append(char(v & 0xFF));
        return b;
    }
    static QByteArray Word32(uint32_t v) { return Word16(uint16_t(v >> 16)) + Word16(uint16_t(v)); }

    QStringList lines;
    uint16_t upper = 0;
    bool haveUpper = false;
};
