/*
 * Checks typed text against the service code: the ini entry, or the built-in default, is split
 * into salt and digest, and SHA-256 of salt plus text must equal that digest.
 */
#include "app/ServiceCode.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSettings>
#include <QtGlobal>

const char* const ServiceCode::IniKey = "Service/CodeHash";

namespace {

// The default code, as the ini entry would name it.
const char* const DefaultEntry =
    "587e1fbf02ac47a9ac2a0642:bb3ef53c3e1b8450e4419161b32d5d9433436b277a126e7e40755a2c410cf26b";

constexpr int DigestBytes = 32;

struct Entry {
    QByteArray salt;
    QByteArray digest;
};

bool Parse(const QString& text, Entry& entry)
{
    // The last colon splits, so a salt may itself hold colons; no colon, or one at the start,
    // leaves no salt and fails.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString hex = text.mid(colon + 1).trimmed();
    // All 64 characters must be hex digits so that fromHex yields exactly 32 bytes.
    if (hex.size() != 2 * DigestBytes)
        return false;
    for (QChar c : hex) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    entry.salt = text.left(colon).toUtf8();
    entry.digest = QByteArray::fromHex(hex.toLatin1());
    return entry.digest.size() == DigestBytes;
}

// Every byte is looked at, so the time taken tells nothing about the code.
bool SameDigest(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool ServiceCode::Accepts(const QString& iniPath, const QString& typed)
{
    QString text = QString::fromLatin1(DefaultEntry);
    {
        const QSettings ini(iniPath, QSettings::IniFormat);
        // An absent key keeps the default; a present but malformed entry fails below and does not
        // fall back.
        if (ini.contains(QLatin1String(IniKey)))
            text = ini.value(QLatin1String(IniKey)).toString();
    }
    Entry entry;
    if (!Parse(text, entry)) {
        qWarning("ServiceCode::Accepts-> %s in the ini file is not <salt>:<sha256 hex>; no service code is accepted",
                 IniKey);
        return false;
    }
    // The salt bytes come first, then the UTF-8 of the typed text, as the ini format defines.
    const QByteArray digest = QCryptographicHash::hash(entry.salt + typed.toUtf8(), QCryptographicHash::Sha256);
    return SameDigest(digest, entry.digest);
}
