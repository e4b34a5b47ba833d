/*
 * Turns log-only device replies into diagnostic text lines. Lines picks a formatter by reply code,
 * and each formatter switches on the code again to word its lines. The helpers read multi-byte
 * values with memcpy into local variables, so unaligned payloads are read the same way as aligned
 * ones on the little-endian host that Records.h requires. Each formatter first checks the payload
 * size it needs and returns a single "invalid length" line when the size is wrong, so it never
 * reads past the given size.
 */
#include "link/ReplyLog.h"

#include <cmath>
#include <cstring>

#include "link/Commands.h"
#include "link/LogText.h"
#include "link/Records.h"

namespace {

QString Hex2(unsigned value)
{
    // The argument is narrowed to unsigned short to match %02hx, so a byte prints with two digits,
    // such as 0x0a.
    return QString::asprintf("0x%02hx", static_cast<unsigned short>(value));
}

float Float(const uint8_t* data)
{
    float v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

uint32_t U32(const uint8_t* data)
{
    uint32_t v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

QString Fixed(double value)
{
    // %f prints six decimals, so 50 prints as 50.000000.
    return QString::asprintf("%f", value);
}

const char* SetCommandName(uint8_t cmd)
{
    switch (cmd) {
    case CmdSetParameters:
        return "CmdSetParameters";
    case CmdSetInforMation:
        return "CmdSetInforMation";
    case CmdSetTimeDate:
        return "CmdSetTimeDate";
    case CmdSetSerialNumber:
        return "CmdSetSerialNumber";
    case CmdSetMicSerialNumber:
        return "CmdSetMicSerialNumber";
    case CmdSetEthParameters:
        return "CmdSetEthParameters";
    default:
        // Status only passes the six set codes, so "?" is never reached from there.
        return "?";
    }
}

QString Manufacturer(uint8_t id)
{
    // Known JEDEC manufacturer IDs map to names; any other ID prints as hex.
    switch (id) {
    case 0x01:
        return QStringLiteral("Cypress/Spansion");
    case 0x1F:
        return QStringLiteral("Adesto");
    case 0x20:
        return QStringLiteral("Micron");
    case 0x52:
        return QStringLiteral("Alliance");
    case 0x89:
        return QStringLiteral("Intel");
    case 0x9D:
        return QStringLiteral("ISSI");
    case 0xBF:
        return QStringLiteral("SST");
    case 0xC2:
        return QStringLiteral("Macronix");
    case 0xEF:
        return QStringLiteral("Winbond");
    default:
        return Hex2(id);
    }
}

QString Capacity(uint8_t code)
{
    // Four capacity codes map to sizes; any other code prints as hex.
    switch (code) {
    case 0x14:
        return QStringLiteral("2MB");
    case 0x15:
        return QStringLiteral("4MB");
    case 0x16:
        return QStringLiteral("8MB");
    case 0x17:
        return QStringLiteral("16MB");
    default:
        return Hex2(code);
    }
}

QStringList Bytes(uint8_t cmd, const uint8_t* data, unsigned size)
{
    QStringList lines;
    // Switch presses get a heading line first and then print their bytes in decimal; the other two
    // codes print bytes in hex.
    if (cmd == CmdSwitchPressed)
        lines << QStringLiteral("ProcessMsg-> CmdSwitchPressed: switch pressed");
    for (unsigned i = 0; i < size; ++i) {
        switch (cmd) {
        case CmdDebug:
            lines << QStringLiteral("ProcessMsg-> CmdDebug: pData[%1]: %2").arg(i).arg(Hex2(data[i]));
            break;
        case CmdSwitchPressed:
            lines << QStringLiteral("ProcessMsg-> pData[%1]: %2").arg(i).arg(data[i]);
            break;
        default:
            // Lines only sends CmdGetCurSampleNo to this branch.
            lines << QStringLiteral("ProcessMsg-> CmdGetCurSampleNo: pData[%1]: %2").arg(i).arg(Hex2(data[i]));
            break;
        }
    }
    return lines;
}

QStringList Text(uint8_t cmd, const uint8_t* data, unsigned size)
{
    if (cmd == CmdFat32Error) {
        if (size < 1)
            return {QStringLiteral("ProcessMsg-> CmdFat32Error: invalid length received: %1").arg(size)};
        // The byte is read as signed, so 0xFE logs as -2.
        return {QStringLiteral("ProcessMsg-> CmdFat32Error: %1").arg(int(int8_t(data[0])))};
    }
    // An empty payload gives an empty text after the prefix.
    const QString text = EscapeLogText(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    switch (cmd) {
    case CmdLog:
        return {QStringLiteral("ProcessMsg-> CmdLog: ") + text};
    case CmdFat32Dir:
        return {QStringLiteral("ProcessMsg-> CmdFat32Dir: ") + text};
    default:
        return {QStringLiteral("ProcessMsg-> CmdFat32Deleted: ") + text};
    }
}

QStringList Sample(uint8_t cmd, const uint8_t* data, unsigned size)
{
    // A sample is exactly one float32, so any other size gets a line named after the command; the
    // four level codes all report under CmdGetmVSample.
    if (size != 4) {
        switch (cmd) {
        case CmdGetPreAmpGain:
            return {QStringLiteral("ProcessMsg-> CmdGetPreAmpGain: invalid length received")};
        case CmdGetMicSens:
            return {QStringLiteral("ProcessMsg-> CmdGetMicSens: invalid length received")};
        default:
            return {QStringLiteral("ProcessMsg-> CmdGetmVSample: invalid length received")};
        }
    }
    const double v = Float(data);
    // The sample is taken as a linear value: 1.0 gives 0 dB and 0.1 gives -20 dB, while 0 gives
    // -inf from log10.
    const double db = 20.0 * std::log10(v);
    switch (cmd) {
    case CmdGetdBAsample:
        return {"ProcessMsg-> CmdGetdBAsample: " + Fixed(db) + " dBA"};
    case CmdGetdBCsample:
        return {"ProcessMsg-> CmdGetdBCsample: " + Fixed(db) + " dBC"};
    case CmdGetdBsample:
        return {"ProcessMsg-> CmdGetdBsample: " + Fixed(db) + " dB",
                "ProcessMsg-> CmdGetdBsample: " + Fixed(v * 1000.0) + " mV"};
    case CmdGetmVSample:
        return {"ProcessMsg-> CmdGetmVSample: " + Fixed(v * 1000.0) + " mV",
                "ProcessMsg-> CmdGetmVSample: " + Fixed(db) + " dBV"};
    case CmdGetPreAmpGain:
        return {"ProcessMsg-> CmdGetPreAmpGain: " + Fixed(v)};
    default:
        return {"ProcessMsg-> CmdGetMicSens: " + Fixed(v * 1000.0) + " mV"};
    }
}

QStringList Status(uint8_t cmd, const uint8_t* data, unsigned size)
{
    const QString name = QLatin1String(SetCommandName(cmd));
    // Only the status byte is read; an empty reply is no success.
    if (size < 1)
        return {QStringLiteral("ProcessMsg-> %1: invalid length received: %2").arg(name).arg(size)};
    const uint8_t status = data[0];
    // Setting the date and time has its own wording and shows a failing status as a hex HAL error
    // code.
    if (cmd == CmdSetTimeDate) {
        if (status == StatusReply::Done)
            return {QStringLiteral("ProcessMsg-> CmdSetTimeDate succesfull changed")};
        return {QStringLiteral("ProcessMsg-> CmdSetTimeDate HAL error code: ") + Hex2(status)};
    }
    if (status == StatusReply::Done)
        return {QStringLiteral("ProcessMsg-> %1: Settings succesfull saved!").arg(name)};
    return {QStringLiteral("ProcessMsg-> %1: Settings saving error: , %2").arg(name, Hex2(status))};
}

QStringList Count(uint8_t cmd, const uint8_t* data, unsigned size)
{
    const bool create = cmd == CmdCreateSampleFile;
    if (size != 4) {
        return {QStringLiteral("ProcessMsg-> %1: invalid length received: %2")
                    .arg(create ? "CmdCreateSampleFile" : "CmdGetSamplesSectorCount")
                    .arg(size)};
    }
    // The count is read as a little-endian uint32.
    const uint32_t n = U32(data);
    if (create)
        return {QStringLiteral(
                    "ProcessMsg-> CmdCreateSampleFile: New sample files saved, total sd card sectors (512 bytes): %1")
                    .arg(n)};
    return {QStringLiteral("ProcessMsg-> CmdGetSamplesSectorCount: Total samples: %1").arg(n)};
}

QStringList SerialFlash(const uint8_t* data, unsigned size)
{
    SpiMemoryInfo info;
    // CopyRecord accepts only a non-null payload of exactly sizeof(SpiMemoryInfo) bytes (104,
    // printed as 0x68).
    if (!CopyRecord(info, data, size)) {
        return {QStringLiteral("ProcessMsg->cmdINFO_SPI invalid size received"),
                QStringLiteral("received size      : ") + QString::number(size),
                QStringLiteral("SpiMemoryInfo size : 0x") + QString::number(sizeof(SpiMemoryInfo), 16)};
    }
    const QString rule(93, QLatin1Char('='));
    QStringList lines{QStringLiteral("ProcessMsg->cmdINFO_SPI"), rule,
                      QStringLiteral("memory max address : 0x") + QString::number(info.memoryMaxAddress, 16), rule};
    // Each of the four chips gets five lines and a rule, so a valid reply gives 28 lines.
    for (const SpiChipInfo& chip : info.chip) {
        lines << QStringLiteral("spi manufacturer: ") + Manufacturer(chip.manufacturerId)
              << QStringLiteral("spi capacity    : ") + Capacity(chip.capacityCode)
              << QStringLiteral("spi max address : 0x") + QString::number(chip.maxAddress, 16)
              << QStringLiteral("spi max sectors : ") + QString::number(chip.sectorCount)
              << QStringLiteral("spi unique id   : 0x") + QString::number(chip.uniqueId, 16) << rule;
    }
    return lines;
}

QStringList Unlisted(uint8_t cmd, const uint8_t* data, unsigned size)
{
    // The code line comes first and is followed by every byte, so an empty payload gives one line.
    QStringList lines{QStringLiteral("ProcessMsg-> default: cmd: ") + Hex2(cmd)};
    for (unsigned i = 0; i < size; ++i)
        lines << QStringLiteral("ProcessMsg-> default: pData[%1]: %2").arg(i).arg(Hex2(data[i]));
    return lines;
}

} // namespace

namespace ReplyLog {

QStringList Lines(uint8_t cmd, const uint8_t* data, unsigned size)
{
    // The groups follow the reply codes listed in the header; any code not listed falls to
    // Unlisted.
    switch (cmd) {
    case CmdDebug:
    case CmdSwitchPressed:
    case CmdGetCurSampleNo:
        return Bytes(cmd, data, size);
    case CmdFat32Error:
    case CmdLog:
    case CmdFat32Dir:
    case CmdFat32Deleted:
        return Text(cmd, data, size);
    case CmdGetdBAsample:
    case CmdGetdBCsample:
    case CmdGetdBsample:
    case CmdGetmVSample:
    case CmdGetPreAmpGain:
    case CmdGetMicSens:
        return Sample(cmd, data, size);
    case CmdSetParameters:
    case CmdSetInforMation:
    case CmdSetTimeDate:
    case CmdSetSerialNumber:
    case CmdSetMicSerialNumber:
    case CmdSetEthParameters:
        return Status(cmd, data, size);
    case CmdCreateSampleFile:
    case CmdGetSamplesSectorCount:
        return Count(cmd, data, size);
    case cmdINFO_SPI:
        return SerialFlash(data, size);
    default:
        return Unlisted(cmd, data, size);
    }
}

} // namespace ReplyLog
