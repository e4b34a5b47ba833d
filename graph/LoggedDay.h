#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

// The logged-day pieces that need no widget: the day list a mkII sends, the
// sample-file name a first-generation device is asked for, and the CSV file
// a downloaded day is exported to.
namespace LoggedDay {

// The BcdDate words of a day list, in payload order, exactly as received; a
// trailing part of a word is ignored.
QVector<uint32_t> DayList(const uint8_t* data, unsigned size);

// "Samples_ddMMyy.spl": 18 ASCII bytes, no terminator.
QByteArray SampleFileName(const QDate& date);

// "KAVRN-[serial-ddMMyy]". The serial number comes from the device and the
// name goes to a file dialog: every character outside [A-Za-z0-9_-] becomes
// "_", so the name can neither leave the folder nor carry control characters.
QString DefaultCsvName(const QString& serialNumber, const QDate& date);

// A text from the device or the installer as one CSV field: CR, LF and ";"
// would split the line or the field and are removed; a leading "=", "+", "-"
// or "@" would make a spreadsheet run the field as a formula and gets a "'"
// before it.
QString CsvField(const QString& text);

constexpr int MinutesPerDay = 1440;
constexpr int SeriesCount = 8;

// Everything the CSV file of one day holds. Values are indexed by minute of
// the day; a series shorter than a day reads 0 for the missing minutes.
struct CsvDay {
    QDate date;
    QString serialNumber;
    QString installationDate;
    QString company;
    QString contact;
    QString phone;
    QString email;
    QString website;
    QString address;
    QString town;
    QString zipcode;
    QString country;
    std::array<QVector<double>, SeriesCount> values;
};

// The whole file: twelve header lines, an empty one, the column header and a
// row per minute, each ended by a single LF, in the system's locale encoding.
QByteArray CsvText(const CsvDay& day);

// The factor that puts a graph of width x height on a page of pageWidth x
// pageHeight as large as it fits, keeping its proportions; 0 (draw nothing)
// when either has no size.
double PrintScale(double pageWidth, double pageHeight, int width, int height);

} // namespace LoggedDay
