/*
 * Turns a logged day into the data and names the program files it under. It unpacks the device's
 * packed list of day words, builds the sample file name and the default CSV name from a date, and
 * writes the whole day as semicolon-separated CSV text. CsvText passes each header value except
 * the date through CsvField before writing it. PrintScale fits a picture of given pixel size onto
 * a page.
 */
#include "graph/LoggedDay.h"

#include <cstring>

#include <QStringList>
#include <QTextCodec>
#include <QtGlobal>

namespace LoggedDay {

QVector<uint32_t> DayList(const uint8_t* data, unsigned size)
{
    QVector<uint32_t> days;
    if (data == nullptr)
        return days;
    // Only whole 32-bit words are read, in native byte order; a tail shorter than four bytes is
    // dropped, so a size of 10 gives two words. memcpy avoids an unaligned read.
    for (unsigned at = 0; at + sizeof(uint32_t) <= size; at += sizeof(uint32_t)) {
        uint32_t word;
        std::memcpy(&word, data + at, sizeof word);
        days.append(word);
    }
    return days;
}

QByteArray SampleFileName(const QDate& date)
{
    return QByteArrayLiteral("Samples_") + date.toString(QStringLiteral("ddMMyy")).toLatin1()
        + QByteArrayLiteral(".spl");
}

QString DefaultCsvName(const QString& serialNumber, const QDate& date)
{
    QString serial = serialNumber;
    // Anything but ASCII letters, digits, '_' and '-' becomes '_', so the serial can sit in a file
    // name; "AB/12 3" gives "AB_12_3".
    for (QChar& c : serial) {
        const ushort u = c.unicode();
        const bool keep =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return QStringLiteral("KAVRN-[") + serial + QStringLiteral("-") + date.toString(QStringLiteral("ddMMyy"))
        + QStringLiteral("]");
}

QString CsvField(const QString& text)
{
    QString field = text;
    // Line breaks and semicolons go, so a value can never split a row or a field. A leading '=',
    // '+', '-' or '@' gets an apostrophe so a spreadsheet reads the value as text.
    field.remove(QLatin1Char('\r'));
    field.remove(QLatin1Char('\n'));
    field.remove(QLatin1Char(';'));
    if (!field.isEmpty()) {
        const QChar first = field.at(0);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@'))
            field.prepend(QLatin1Char('\''));
    }
    return field;
}

namespace {

QString Value(const QVector<double>& series, int minute)
{
    // A series shorter than the day gives 0 for the minutes it lacks.
    const double v = minute < series.size() ? series[minute] : 0.0;
    // The stream default: general notation, six significant digits.
    return QString::number(v, 'g', 6);
}

} // namespace

QByteArray CsvText(const CsvDay& day)
{
    QString text;
    const auto line = [&text](const QString& l) {
        text += l;
        text += QLatin1Char('\n');
    };
    line(QStringLiteral("Date;") + day.date.toString(QStringLiteral("dd-MM-yyyy")));
    line(QStringLiteral("Serial Number;") + CsvField(day.serialNumber));
    line(QStringLiteral("Last instalation;") + CsvField(day.installationDate));
    line(QStringLiteral("Installer;") + CsvField(day.company));
    line(QStringLiteral("Contact;") + CsvField(day.contact));
    line(QStringLiteral("Phone;") + CsvField(day.phone));
    line(QStringLiteral("E-mail;") + CsvField(day.email));
    line(QStringLiteral("Website;") + CsvField(day.website));
    line(QStringLiteral("Address;") + CsvField(day.address));
    line(QStringLiteral("Place;") + CsvField(day.town));
    line(QStringLiteral("Zipcode;") + CsvField(day.zipcode));
    line(QStringLiteral("Country;") + CsvField(day.country));
    line(QString());
    line(QStringLiteral("Timestamp (hh:mm:ss);Top display;Top limit;Bottom left display;Bottom left limit;"
                        "Bottom right;Bottom right limit;A-weighed;C-weighted"));
    // One row per minute, e.g. minute 605 gives "10:05:00", then one field per series in the order
    // of day.values.
    for (int i = 0; i < MinutesPerDay; ++i) {
        QString row =
            QStringLiteral("%1:%2:00").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        for (const QVector<double>& series : day.values) {
            row += QLatin1Char(';');
            row += Value(series, i);
        }
        line(row);
    }
    // Encoded with the system locale's codec, not UTF-8.
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

double PrintScale(double pageWidth, double pageHeight, int width, int height)
{
    // Zero for an empty picture or page; the negated form also catches NaN. The smaller ratio
    // keeps the aspect, so an 800 by 600 page and a 400 by 400 picture give min(2, 1.5) = 1.5.
    if (width <= 0 || height <= 0 || !(pageWidth > 0.0) || !(pageHeight > 0.0))
        return 0.0;
    return qMin(pageWidth / width, pageHeight / height);
}

} // namespace LoggedDay
